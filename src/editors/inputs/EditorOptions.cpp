#include "editors/inputs/EditorOptions.h"

#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "Kelvane/log/Logger.h"
#include "Kelvane/text/Markup.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/character/CharacterDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/DialogueDatabase.h"

namespace {

// Drops the entries whose shown text is empty, naming them in one line of the error log; the others'
// texts are escaped, as the boxes draw them as mark-up and a name from a mod must draw as written.
template <class Key>
std::map<Key, std::string> namedOptionsOnly(std::map<Key, std::string> options, const char* what)
{
    std::vector<std::string> dropped;
    for (auto it = options.begin(); it != options.end();) {
        if (it->second.empty()) {
            if constexpr (std::is_same_v<Key, int>)
                dropped.push_back(std::to_string(it->first));
            else
                dropped.push_back(it->first);
            it = options.erase(it);
        } else {
            it->second = Kelvane::escapeMarkup(it->second);
            ++it;
        }
    }
    if (!dropped.empty())
        Kelvane::getLogger("errors.log")
            ->error("The entity editor leaves out the {} without a name: {}.", what, fmt::join(dropped, ", "));
    return options;
}

} // namespace

EditorOptions EditorOptions::fromRegistries()
{
    EditorOptions options;
    options.itemTypes = namedOptionsOnly(MessageDatabase::instance().listItemTypes(), "item types");
    options.dialogues = namedOptionsOnly(DialogueDatabase::instance().listDialogues(), "dialogues");
    std::map<std::string, std::string> abilities;
    for (const Ability& ability : AbilityDatabase::instance().listAbilities())
        abilities.emplace(ability.id, ability.name);
    options.abilities = namedOptionsOnly(std::move(abilities), "abilities");
    options.tags = namedOptionsOnly(CharacterDatabase::instance().tagNames, "tags");
    return options;
}
