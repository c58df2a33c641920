// Questions about the whole set of definitions, asked by screens, editors, the item rules and the
// history simulation. Every walk goes in ascending definition id order.

#include <algorithm>
#include <cctype>

#include "Kelvane/log/Logger.h"
#include "data/entities/DefinitionRead.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/json/JsonRead.h"

namespace {

using nlohmann::json;

// Changes A to Z alone and leaves other bytes as they are, so accented letters in UTF-8 text match
// only in the same case.
std::string lowered(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Expects text already passed through lowered, so that callers lower it once per search. With
// "sword" the name "Iron Sword" passes; empty text lets through definitions without a name too.
bool namePasses(const json& definition, const std::string& loweredText)
{
    return loweredText.empty() || lowered(nameOf(definition)).find(loweredText) != std::string::npos;
}

// The number at `object`.`key` truncated to an integer; nullopt when it is missing or not a number.
std::optional<int> numberAt(const json& object, std::string_view key)
{
    const json* value = findMember(object, key);
    if (!value || !value->is_number())
        return std::nullopt;
    // A number that jsonInt refuses counts as missing, so one bad value does not stop a walk over
    // the whole set.
    try {
        return jsonInt(*value, key);
    } catch (const DataReadError&) {
        return std::nullopt;
    }
}

// Gives nullopt when either level is missing. Callers compare the result directly with a number:
// nullopt == 16 is false and nullopt != 16 is true, so a missing value never counts as a match.
std::optional<int> nestedNumber(const json& definition, std::string_view key, std::string_view inner)
{
    const json* object = findMember(definition, key);
    return object ? numberAt(*object, inner) : std::nullopt;
}

// An entry whose id is missing or not a text matches nothing.
bool idEquals(const json& entry, const std::string& id)
{
    const json* value = findMember(entry, "id");
    return value && value->is_string() && value->get_ref<const std::string&>() == id;
}

// A missing or non-numeric value counts as 0, which sorts such definitions below those with a
// positive value.
double sortValue(const json& definition)
{
    const json* value = findMember(definition, "value");
    return value && value->is_number() ? value->get<double>() : 0.0;
}

// The stable sort keeps equal values in the order they came in, which is ascending id. Values 5,
// 2, 5 for ids a, b, c come out as b, a, c.
json sortedByValue(std::vector<json> list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const json& a, const json& b) { return sortValue(a) < sortValue(b); });
    return json(std::move(list));
}

} // namespace

// Matches on the display name, not the id, ignoring the case of plain letters. Empty text returns
// the whole set, and the result holds copies that later edits do not reach.
nlohmann::json EntityDatabase::searchDefinitions(const std::string& text) const
{
    const std::string needle = lowered(text);
    json result = json::array();
    for (const auto& [id, definition] : definitions_) {
        if (namePasses(definition, needle))
            result.push_back(definition);
    }
    return result;
}

nlohmann::json EntityDatabase::craftableItemsIn(const std::string& text, const std::set<std::string>& ids,
                                                const std::vector<int>& itemTypes) const
{
    const std::string needle = lowered(text);
    json result = json::array();
    for (const auto& [id, definition] : definitions_) {
        // The set membership test comes first, so definitions outside `ids` are dropped before
        // their JSON is searched.
        if (!ids.count(id) || !listsComponent(definition, "craftable") || !hasKey(definition, "item"))
            continue;
        const std::optional<int> type = nestedNumber(definition, "item", "type");
        // An empty type list accepts every item, even one without a type. With a list such as {3,
        // 4}, an item lacking a numeric type is left out.
        const bool typeFits = itemTypes.empty() || (type && std::find(itemTypes.begin(), itemTypes.end(),
                                                                      *type) != itemTypes.end());
        if (typeFits && namePasses(definition, needle))
            result.push_back(definition);
    }
    return result;
}

// Walks the wanted ids instead of the whole store; a std::set is sorted, so the result is still in
// ascending id order. Ids without a definition are skipped.
nlohmann::json EntityDatabase::craftableStructuresIn(const std::string& text,
                                                     const std::set<std::string>& ids) const
{
    const std::string needle = lowered(text);
    json result = json::array();
    for (const std::string& id : ids) {
        auto found = definitions_.find(id);
        if (found == definitions_.end())
            continue;
        const json& definition = found->second;
        // What separates a structure from an item here is the missing "item" key; both list the
        // "craftable" component.
        if (listsComponent(definition, "craftable") && !hasKey(definition, "item") &&
            namePasses(definition, needle))
            result.push_back(definition);
    }
    return result;
}

nlohmann::json EntityDatabase::foodDefinitions() const
{
    json result = json::array();
    for (const auto& [id, definition] : definitions_) {
        if (listsComponent(definition, "food"))
            result.push_back(definition);
    }
    return result;
}

// Rebuilds the lookup tables from the definitions as they stand now, clearing them first so that
// entries of dropped definitions go. The tables keep the state of the last call, so a bulk change
// of definitions has to be followed by another one.
void EntityDatabase::rebuildCachedTables()
{
    foodTable_.clear();
    valueTable_.clear();
    fuelTable_.clear();
    baseLiquids_.clear();
    for (const auto& [id, definition] : definitions_) {
        // Food must list the component as well as give a numeric nutrition, while fuel needs just
        // a numeric "time" in its block.
        if (listsComponent(definition, "food")) {
            if (std::optional<int> nutrition = nestedNumber(definition, "food", "nutrition"))
                foodTable_.emplace(id, *nutrition);
        }
        if (std::optional<int> time = nestedNumber(definition, "fuel", "time"))
            fuelTable_.emplace(id, *time);
        const json* liquid = findMember(definition, "liquid_source");
        const json* cover = liquid ? findMember(*liquid, "base_liquid_cover") : nullptr;
        if (cover && cover->is_boolean() && cover->get<bool>()) {
            // emplace keeps the first entry for a liquid type. If ids a and b are both base covers
            // of type 3, the walk meets a first and type 3 stays with a.
            if (std::optional<int> type = numberAt(*liquid, "type"))
                baseLiquids_.emplace(*type, id);
        }
    }
    // Only definitions loaded now: the value templates of definitions a reload dropped stay behind.
    for (const auto& [id, value] : EntityTemplates::instance().values()) {
        if (definitions_.count(id))
            valueTable_.emplace(id, value.price);
    }
    // Made last because they are built from the finished maps; filling a map after this point
    // would leave its name table behind.
    foodNumbers_ = NameTable(foodTable_);
    valueNumbers_ = NameTable(valueTable_);
    fuelNumbers_ = NameTable(fuelTable_);
}

// Passing -1 returns the resource items of every type, including those whose resource has no
// numeric type.
nlohmann::json EntityDatabase::resourceItemsOfType(int resourceType) const
{
    json result = json::array();
    for (const auto& [id, definition] : definitions_) {
        // An item without a numeric type also fails this test, because nullopt differs from 16.
        if (!listsComponent(definition, "item") || nestedNumber(definition, "item", "type") != 16 ||
            !hasKey(definition, "resource"))
            continue;
        if (resourceType == -1 || nestedNumber(definition, "resource", "type") == resourceType)
            result.push_back(definition);
    }
    return result;
}

// The result -1 stands both for an unknown id and for a definition without a numeric resource
// type, so callers cannot tell the two apart.
int EntityDatabase::getResourceType(const std::string& id) const
{
    auto found = definitions_.find(id);
    if (found == definitions_.end())
        return -1;
    return nestedNumber(found->second, "resource", "type").value_or(-1);
}

nlohmann::json EntityDatabase::mapConnectorDefinitions() const
{
    json result = json::array();
    for (const auto& [id, definition] : definitions_) {
        if (listsComponent(definition, "map_connector"))
            result.push_back(definition);
    }
    return result;
}

nlohmann::json EntityDatabase::itemDefinitions() const
{
    json result = json::array();
    for (const auto& [id, definition] : definitions_) {
        if (listsComponent(definition, "item"))
            result.push_back(definition);
    }
    return result;
}

// Keeps craftable items with a value other than 0, which also drops those whose value is missing
// or not a number. They are ordered from cheapest to dearest, with equal values in id order.
std::vector<nlohmann::json> EntityDatabase::craftableValuables() const
{
    std::vector<json> result;
    for (const auto& [id, definition] : definitions_) {
        if (listsComponent(definition, "item") && listsComponent(definition, "value") &&
            listsComponent(definition, "craftable") && sortValue(definition) != 0.0)
            result.push_back(definition);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const json& a, const json& b) { return sortValue(a) < sortValue(b); });
    return result;
}

// Needs the "value" key. Food then passes whatever its item type, while other goods must list
// "item" and have type 16 or 17.
nlohmann::json EntityDatabase::tradeGoods() const
{
    json result = json::array();
    for (const auto& [id, definition] : definitions_) {
        if (!hasKey(definition, "value"))
            continue;
        const std::optional<int> type = nestedNumber(definition, "item", "type");
        if (listsComponent(definition, "food") ||
            (listsComponent(definition, "item") && (type == 16 || type == 17)))
            result.push_back(definition);
    }
    return result;
}

// Returns weapons from lowest to highest value; -1 takes every weapon type. An item of type 16 is
// left out even when it lists "weapon", but an item without a type is not.
nlohmann::json EntityDatabase::weaponDefinitions(int weaponType) const
{
    std::vector<json> list;
    for (const auto& [id, definition] : definitions_) {
        if (!hasKey(definition, "item") || !listsComponent(definition, "weapon") ||
            listsComponent(definition, "actor") || nestedNumber(definition, "item", "type") == 16)
            continue;
        if (weaponType == -1 || nestedNumber(definition, "weapon", "type") == weaponType)
            list.push_back(definition);
    }
    return sortedByValue(std::move(list));
}

nlohmann::json EntityDatabase::armorDefinitions(int itemType) const
{
    std::vector<json> list;
    for (const auto& [id, definition] : definitions_) {
        if (!hasKey(definition, "item"))
            continue;
        const std::optional<int> type = nestedNumber(definition, "item", "type");
        if (type == 16)
            continue;
        // The argument changes the test, not just the filter: -1 asks for the "armor" component,
        // while a given type matches on the item type alone and does not ask for that component.
        if (itemType == -1 ? listsComponent(definition, "armor") : type == itemType)
            list.push_back(definition);
    }
    return sortedByValue(std::move(list));
}

// A level of 0 or less returns every actor. For a level such as 5, actors without a numeric
// "level" under "experience_gainer" are left out.
nlohmann::json EntityDatabase::actorDefinitions(int level) const
{
    json result = json::array();
    for (const auto& [id, definition] : definitions_) {
        if (!listsComponent(definition, "actor"))
            continue;
        if (level <= 0 || nestedNumber(definition, "experience_gainer", "level") == level)
            result.push_back(definition);
    }
    return result;
}

nlohmann::json EntityDatabase::definitionsEquipping(const std::string& id) const
{
    const json& target = getDefinitionJson(id);
    const json* targetId = findMember(target, "id");
    json result = json::array();
    // Without a text id in the target there is nothing to compare with, so the answer is an empty
    // array.
    if (!targetId || !targetId->is_string())
        return result;
    const std::string wanted = targetId->get<std::string>();
    for (const auto& [definitionId, definition] : definitions_) {
        const json* equipment = findMember(definition, "equipment");
        if (!equipment || !equipment->is_object())
            continue;
        bool found = false;
        for (const auto& [key, entries] : equipment->items()) {
            // These two keys are passed over even if their entries carry the id; the remaining
            // arrays under "equipment" are searched for it.
            if (key == "disabled_slots" || key == "custom_slots" || !entries.is_array())
                continue;
            found = std::any_of(entries.begin(), entries.end(),
                                [&](const json& e) { return idEquals(e, wanted); });
            // Stops at the first array that holds the id, so a definition carrying the item in two
            // places is added once.
            if (found)
                break;
        }
        if (found)
            result.push_back(definition);
    }
    return result;
}

// Looks in two places: the lists under the producer's products, and the corpse the definition
// leaves.
nlohmann::json EntityDatabase::definitionsProducing(const std::string& id) const
{
    json result = json::array();
    for (const auto& [definitionId, definition] : definitions_) {
        const json* producer = findMember(definition, "producer");
        const json* products = producer ? findMember(*producer, "products") : nullptr;
        if (products && products->is_object()) {
            const bool produces = std::any_of(products->begin(), products->end(), [&](const json& list) {
                return list.is_array() &&
                       std::any_of(list.begin(), list.end(), [&](const json& e) { return idEquals(e, id); });
            });
            if (produces)
                result.push_back(definition);
        }
        const json* corpse = findMember(definition, "corpse");
        if (!corpse)
            continue;
        // A corpse is either a single id or an array of entries with an "id"; a value of another
        // kind matches nothing.
        const bool leaves =
            (corpse->is_string() && corpse->get_ref<const std::string&>() == id) ||
            (corpse->is_array() &&
             std::any_of(corpse->begin(), corpse->end(), [&](const json& e) { return idEquals(e, id); }));
        if (leaves)
            result.push_back(definition);
    }
    return result;
}

nlohmann::json EntityDatabase::recipesUsing(const std::string& resourceId) const
{
    json result = json::array();
    for (const auto& [id, definition] : definitions_) {
        const json* craftable = findMember(definition, "craftable");
        const json* resources = craftable ? findMember(*craftable, "resources") : nullptr;
        // any_of stops at the first match, so a recipe naming the resource twice is listed once.
        if (resources && resources->is_array() &&
            std::any_of(resources->begin(), resources->end(),
                        [&](const json& e) { return idEquals(e, resourceId); }))
            result.push_back(definition);
    }
    return result;
}

// Holds an entry for each definition; those without a text name map to the empty text.
std::map<std::string, std::string> EntityDatabase::listDisplayNames() const
{
    std::map<std::string, std::string> names;
    for (const auto& [id, definition] : definitions_)
        names.emplace(id, nameOf(definition));
    return names;
}

// Returns a reference into the store, not a copy. It must not be kept across a removal of the
// definition, and after putDefinition it shows the new content.
const nlohmann::json& EntityDatabase::getDefinitionJson(const std::string& id) const
{
    auto found = definitions_.find(id);
    return found == definitions_.end() ? emptyDefinition_ : found->second;
}

void EntityDatabase::putDefinition(const nlohmann::json& definition)
{
    // Read before the store is touched, so a definition whose id cannot be read changes nothing.
    const std::string id = readId(definition, "id");
    definitions_[id] = definition;
    // The copies are dropped after the new JSON is stored. With the order reversed, rolePlanOf
    // could read the old JSON under the new version and cache a stale plan.
    dropDefinitionCopies(&id);
    if (const json* producer = findMember(definition, "producer")) {
        try {
            // The products live in the templates as well and must be renewed there. A read error
            // is logged, and the definition itself stays stored.
            EntityTemplates::instance().setProducts(id, *producer);
        } catch (const DataReadError& error) {
            Kelvane::getLogger("errors.log")
                ->error("Unable to read the products of {}: {}", id, error.what());
        }
    }
}

// Follows two steps, from the definition to its corpse and from the corpse's definition to its
// liquid type. The result is 0 when a step leads nowhere.
int EntityDatabase::corpseLiquidType(const std::string& id) const
{
    const json* corpse = findMember(getDefinitionJson(id), "corpse");
    if (!corpse)
        return 0;
    std::string corpseId;
    if (corpse->is_array()) {
        for (const json& entry : *corpse) {
            const json* id8 = findMember(entry, "id");
            // Of several entries with damage type 8, the last one with a text id wins, since the
            // loop does not stop at a match.
            if (numberAt(entry, "damage_type") == 8 && id8 && id8->is_string())
                corpseId = id8->get<std::string>();
        }
        if (corpseId.empty())
            return 0;
    } else if (corpse->is_string()) {
        corpseId = corpse->get<std::string>();
    }
    return nestedNumber(getDefinitionJson(corpseId), "liquid_source", "type").value_or(0);
}

int EntityDatabase::spawnBaseLiquid(int liquidType, Kelvane::Manager& manager,
                                    const Kelvane::GridPosition& position, int region)
{
    // Relies on the table filled by rebuildCachedTables; a liquid type without a base cover spawns
    // nothing and returns 0.
    auto found = baseLiquids_.find(liquidType);
    if (found == baseLiquids_.end())
        return 0;
    return createEntity(found->second, position, manager, 0, region, 0, {});
}
