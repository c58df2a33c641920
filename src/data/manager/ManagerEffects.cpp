#include "Kelvane/log/Logger.h"
#include "components/Effects.h"
#include "data/manager/Manager.h"

Effects& Manager::getOrAddEffects(int entity)
{
    if (entities.find(entity) == nullptr) {
        // Whatever a handler writes here is dropped with the next call.
        static Effects detached;
        detached = Effects{};
        Kelvane::getLogger("errors.log")->warn("Effects asked for entity {}, which no longer exists.", entity);
        return detached;
    }
    return getOrAdd<Effects>(entity);
}
