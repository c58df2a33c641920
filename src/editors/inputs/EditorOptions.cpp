/*
 * Builds the tables of ids and shown names that the entity editor's boxes offer, by copying them
 * out of the game's databases. fromRegistries fills one table after another, many of them through
 * namedOptionsOnly, which drops nameless entries and escapes the rest. The order matters where a
 * table is derived from an earlier one: numbered races and animations, item names and map
 * connectors need their source filled first. The result is a copy, so the databases have to be
 * loaded before the call, and later changes to them don't show.
 */
#include "editors/inputs/EditorOptions.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "Kelvane/log/Logger.h"
#include "Kelvane/text/Markup.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/animations/AnimationBuilder.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EquipmentKeys.h"
#include "data/json/JsonRead.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/Biome.h"
#include "data/world/DialogueDatabase.h"
#include "data/world/WeatherDatabase.h"

namespace {

// Drops the entries whose shown text is empty, naming them in one line of the error log; the others'
// texts are escaped, as the boxes draw them as mark-up and a name from a mod must draw as written.
template <class Key>
std::map<Key, std::string> namedOptionsOnly(std::map<Key, std::string> options, const char* what)
{
    // `options` came by value, so erasing and escaping leave a database's own map untouched.
    std::vector<std::string> dropped;
    for (auto it = options.begin(); it != options.end();) {
        if (it->second.empty()) {
            // The branch is picked at compile time, as a text key can't go through std::to_string
            // and a number can't be pushed as a string.
            if constexpr (std::is_same_v<Key, int>)
                dropped.push_back(std::to_string(it->first));
            else
                dropped.push_back(it->first);
            // erase hands back the next entry, which is why the loop header doesn't advance: an
            // extra step would skip one.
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

std::map<std::string, std::string> entityNames()
{
    // A failure yields an empty map and doesn't end fromRegistries. That calls this function
    // twice, for entities and for recipes, so a lasting failure is logged twice.
    try {
        return EntityDatabase::instance().listDisplayNames();
    } catch (const std::exception& error) {
        Kelvane::getLogger("errors.log")->error("The entity editor lists no entity definitions: {}", error.what());
        return {};
    }
}

// One animation at a time, so one without a name is left out alone.
std::map<std::string, std::string> animationNames()
{
    std::map<std::string, std::string> names;
    for (const auto& entry : EntityDatabase::instance().animations()) {
        try {
            names.merge(collectAnimationNames({entry}));
        } catch (const DataReadError&) {
            // The empty name is a marker: namedOptionsOnly later drops the entry and logs its id
            // along with the other nameless animations.
            names[entry.first] = "";
        }
    }
    return names;
}

// Every definition that lists "item", with its name and item type; one without a text name or a
// whole type is left out.
std::map<std::string, EditorOptions::Item> itemEntries()
{
    std::map<std::string, EditorOptions::Item> items;
    std::vector<std::string> dropped;
    for (const nlohmann::json& definition : EntityDatabase::instance().itemDefinitions()) {
        const nlohmann::json* id = findMember(definition, "id");
        const nlohmann::json* name = findMember(definition, "name");
        const nlohmann::json* item = findMember(definition, "item");
        const nlohmann::json* type = item ? findMember(*item, "type") : nullptr;
        // With no text id there is nothing to name in the log, so the entry is passed over
        // silently.
        if (!id || !id->is_string())
            continue;
        // The type must be a JSON integer: 3 passes, while 3.0 or "3" puts the id in the log line
        // instead.
        if (!name || !name->is_string() || name->get<std::string>().empty() || !type || !type->is_number_integer()) {
            dropped.push_back(id->get<std::string>());
            continue;
        }
        // Escaped here because this map doesn't go through namedOptionsOnly. Of equal ids, emplace
        // keeps the first.
        items.emplace(id->get<std::string>(),
                      EditorOptions::Item{Kelvane::escapeMarkup(name->get<std::string>()), type->get<int>()});
    }
    if (!dropped.empty())
        Kelvane::getLogger("errors.log")
            ->error("The entity editor leaves out the items without a name or type: {}.", fmt::join(dropped, ", "));
    return items;
}

// The options whose key is a whole number of at most nine digits, by that number.
std::map<int, std::string> byNumber(const std::map<std::string, std::string>& options)
{
    std::map<int, std::string> numbered;
    // Nine digits are at most 999999999, which fits a 32-bit int, so std::stoi can't overflow;
    // signs and letters are refused. "007" and "7" both mean 7, and "007" wins, as it sorts first
    // and emplace keeps the first.
    for (const auto& [key, name] : options)
        if (!key.empty() && key.size() <= 9 && key.find_first_not_of("0123456789") == std::string::npos)
            numbered.emplace(std::stoi(key), name);
    return numbered;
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
    options.damageTypes = namedOptionsOnly(MessageDatabase::instance().listDamageTypes(), "damage types");
    options.entities = namedOptionsOnly(entityNames(), "entity definitions");
    options.weaponTypes = namedOptionsOnly(MessageDatabase::instance().weaponTypes, "weapon types");
    options.animations = namedOptionsOnly(animationNames(), "animations");
    options.equipmentSlotNames = namedOptionsOnly(MessageDatabase::instance().equipmentSlotNames, "equipment slots");
    for (const auto& [number, id] : MessageDatabase::instance().equipmentSlotIds) {
        const std::string_view read = equipmentDefinitionKey(number);
        // Keeps the slot's id when it is a definition key itself or the number has none. Otherwise
        // the number's key is used and the id remembered as an alias: if slot 4 has id "a", no
        // definition key, and the number's key is "b", equipmentSlotKeys[4] is "b" and
        // equipmentSlotAliases maps "a" to 4.
        if (isEquipmentDefinitionKey(id) || read.empty()) {
            options.equipmentSlotKeys[number] = id;
        } else {
            options.equipmentSlotKeys[number] = std::string(read);
            options.equipmentSlotAliases.emplace(id, number);
        }
    }
    options.items = itemEntries();
    // The names were escaped in itemEntries; a pass through namedOptionsOnly would escape them
    // twice.
    for (const auto& [id, item] : options.items)
        options.itemNames.emplace(id, item.name);
    CharacterDatabase& characters = CharacterDatabase::instance();
    std::map<std::string, std::string> customSlots;
    for (const auto& [id, slot] : characters.customEqSlots)
        customSlots.emplace(id, slot.name);
    options.customSlots = namedOptionsOnly(std::move(customSlots), "custom slots");
    std::map<std::string, std::string> races;
    for (const auto& [id, race] : characters.races)
        races.emplace(id, race.name);
    options.races = namedOptionsOnly(std::move(races), "races");
    std::map<std::string, std::string> actions;
    for (const ProductionAction& action : characters.productionActions)
        actions.emplace(action.id, action.name); // the first of equal ids
    options.productionActions = namedOptionsOnly(std::move(actions), "production actions");
    options.behaviors = namedOptionsOnly(MessageDatabase::instance().aiBehaviors, "behaviours");
    std::map<std::string, std::string> skills;
    for (const auto& [id, skill] : SkillDatabase::instance().skills())
        skills.emplace(id, skill.name);
    options.skills = namedOptionsOnly(std::move(skills), "skills");
    std::map<std::string, std::string> milestoneNames;
    for (const auto& [id, milestone] : SkillDatabase::instance().milestones())
        milestoneNames.emplace(id, milestone.name);
    // Names are filtered first, then each remaining id is looked up again for its skill. `at`
    // finds it, as the ids come from the same map.
    for (auto& [id, name] : namedOptionsOnly(std::move(milestoneNames), "milestones"))
        options.milestones[id] = {name, SkillDatabase::instance().milestones().at(id).skillId};
    options.toolTypes = namedOptionsOnly(MessageDatabase::instance().toolTypes, "tool types");
    options.resourceTypes = namedOptionsOnly(MessageDatabase::instance().resourceTypes, "resource types");
    for (int biome = 1; biome <= 18; ++biome)
        options.biomes[biome] = biomeDisplayName(biome);
    std::map<std::string, std::string> backgrounds;
    for (const EntityDefinition& tile : EntityDatabase::instance().layerDefinitions())
        backgrounds.emplace(tile.name.definitionId, tile.name.name); // the first of equal ids
    options.backgrounds = namedOptionsOnly(std::move(backgrounds), "tile definitions");
    std::map<std::string, std::string> recipes;
    // Asks for the names again rather than using options.entities, whose names are already escaped
    // and would be escaped a second time below.
    for (const auto& [id, name] : entityNames())
        if (EntityDatabase::instance().getDefinitionJson(id).contains("craftable"))
            recipes.emplace(id, name);
    options.recipes = namedOptionsOnly(std::move(recipes), "recipes");
    // Both sources are already filtered and escaped, so a race or animation without a name has no
    // entry by number either.
    options.numberedRaces = byNumber(options.races);
    options.numberedAnimations = byNumber(options.animations);
    std::map<std::string, std::string> weathers;
    for (const WeatherDefinition& weather : WeatherDatabase::instance().definitions)
        weathers.emplace(weather.id, weather.name);
    options.weathers = namedOptionsOnly(std::move(weathers), "weathers");
    for (const auto& [id, name] : options.entities) {
        const nlohmann::json* components = findMember(EntityDatabase::instance().getDefinitionJson(id), "components");
        // A definition without a components array is passed over. The names come from
        // options.entities and need no further escaping.
        if (components && components->is_array() &&
            std::find(components->begin(), components->end(), "map_connector") != components->end())
            options.mapConnectors.emplace(id, name);
    }
    return options;
}
