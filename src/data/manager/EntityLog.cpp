#include "data/manager/EntityLog.h"

#include <fmt/format.h>

#include "Kelvane/ecs/Manager.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/TextUtils.h"
#include "components/Name.h"

namespace {

// Well inside any file system's name limit, with room for the id and the folders.
constexpr std::size_t kMaxLogNameBytes = 64;

std::string cleanedEntityName(std::string name)
{
    Kelvane::removeSpecialCharacters(name);
    std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    if (name.size() > kMaxLogNameBytes) {
        std::size_t cut = kMaxLogNameBytes;
        // Never split a UTF-8 sequence: back off to the start of the one the cut falls in.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return name;
}

} // namespace

std::string entityLogName(Kelvane::Manager& manager, int entity)
{
    std::string name;
    if (manager.has<Name>(entity))
        name = cleanedEntityName(manager.getComponent<Name>(entity).getFullName());
    return fmt::format("logs/entity_{}_{}.log", entity, name);
}

const bool& debugLoggingFlag()
{
    return GlobalSettings::instance().debugEnabled;
}

bool selectEntityLog(Kelvane::Manager& manager, int entity)
{
    if (!debugLogging())
        return false;
    Kelvane::getLogger(entityLogName(manager, entity));
    return true;
}
