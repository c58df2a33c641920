/*
 * Builds a BuildingDefinition from one JSON file. Plain values are read first, then the
 * productions, whose inputs are either listed in the file or taken from the crafting cost of the
 * staged product entities. The building's kinds gather in one set from its "type", its food
 * products and its "enables" list, with wealth as the fallback, so the order of these steps
 * matters. Wrong values throw, and the index contexts around the nested readers tell which element
 * was meant.
 */
#include "data/mods/loaders/BuildingReader.h"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "components/ComponentType.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/loaders/LoaderHelpers.h"

using nlohmann::json;

namespace {

// The number of rows is part of the type: a row added without raising it does not compile, and
// raising it without a row leaves an empty name at the end. The search goes through the rows one
// by one, so their order is free.
constexpr std::array<std::pair<std::string_view, ComponentType>, 16> componentNames{{
    {"collidable", ComponentType::Collidable},
    {"container", ComponentType::Container},
    {"damage_applier", ComponentType::DamageApplier},
    {"food", ComponentType::Food},
    {"fuel", ComponentType::Fuel},
    {"light_source", ComponentType::LightSource},
    {"liquid_source", ComponentType::LiquidSource},
    {"map_connector", ComponentType::MapConnector},
    {"on_enter", ComponentType::OnEnter},
    {"openable", ComponentType::Openable},
    {"producer", ComponentType::Producer},
    {"random_resource", ComponentType::RandomResource},
    {"resource", ComponentType::Resource},
    {"resting_place", ComponentType::RestingPlace},
    {"tool", ComponentType::Tool},
    {"water", ComponentType::Water},
}};

// An input names either an entity by id or a resource type by number, and the side left out gets
// "" or -1. {"id": "wood", "amount": 2} becomes {"wood", -1, 2}. The amount has no default, so an
// entry without it throws.
std::vector<ProductInput> readInputs(const json& takes)
{
    std::vector<ProductInput> inputs;
    for (std::size_t i = 0; i < takes.size(); ++i) {
        inputs.push_back(withContext(fmt::format("takes[{}]", i), [&] {
            return ProductInput{readId(takes[i], "id", ""), readInt(takes[i], "type", -1),
                                readInt(takes[i], "amount")};
        }));
    }
    return inputs;
}

ProductionEntry readProduction(const json& product, const BuildingDefinition& definition,
                               const StagedEntities& staged)
{
    ProductionEntry entry;
    // A production without "entities" is allowed and has no products.
    if (presentMember(product, "entities")) {
        const json& entities = readArray(product, "entities");
        for (std::size_t i = 0; i < entities.size(); ++i) {
            entry.products.push_back(withContext(fmt::format("entities[{}]", i), [&] {
                return ProductOutput{readId(entities[i], "id"), readDouble(entities[i], "daily")};
            }));
        }
    }
    // "takes" has two useful forms: an array lists the inputs, and the text "craftable" derives
    // them from the products. Another text or type leaves the inputs empty without an error.
    const json* takes = presentMember(product, "takes");
    if (takes && takes->is_array())
        entry.inputs = readInputs(*takes);
    else if (takes && takes->is_string() && takes->get<std::string>() == "craftable")
        addCraftableInputs(definition, product, entry, staged);
    return entry;
}

BuildingRequirement readRequirement(const json& object)
{
    BuildingRequirement requirement;
    requirement.entities = readTextList(object, "entities", {});
    // A missing component reads as "", which matches no name and gives 0, the same as an unknown
    // name. The count, by contrast, is required.
    requirement.component = componentTypeFromName(readText(object, "component", ""));
    requirement.count = readInt(object, "count");
    return requirement;
}

// Each element of a staged definition's crafting list must carry its id and amount.
void appendCraftingInputs(const json& craftable, std::string_view key, bool byType, ProductionEntry& entry)
{
    // Both crafting lists are optional; an entity may have one, both or neither.
    const json* list = presentMember(craftable, key);
    if (!list)
        return;
    if (!list->is_array())
        throw DataReadError(
            fmt::format("craftable.{}: expected an array, found {}", key, jsonValueText(*list)));
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& element = (*list)[i];
        withContext(fmt::format("craftable.{}[{}]", key, i), [&] {
            // The two lists use "id" differently. In "resource_types" it is a number, so {"id": 3,
            // "amount": 2} becomes {"", 3, 2}; in "resources" it is an entity id, so {"id":
            // "nail", "amount": 4} becomes {"nail", -1, 4}.
            if (byType)
                entry.inputs.push_back({"", readInt(element, "id"), readInt(element, "amount")});
            else
                entry.inputs.push_back({readId(element, "id"), -1, readInt(element, "amount")});
        });
    }
}

} // namespace

int componentTypeFromName(std::string_view name)
{
    for (const auto& [componentName, type] : componentNames) {
        if (componentName == name)
            return static_cast<int>(type);
    }
    return 0;
}

// Unlike the required keys, a missing, mistyped or unknown "type" is passed over without an error;
// readBuildingDefinition settles on a fallback once the products are known. The names must match
// exactly, including case.
void applyBuildingType(BuildingDefinition& definition, const json& file)
{
    const json* type = presentMember(file, "type");
    if (!type || !type->is_string())
        return;
    const std::string& name = type->get_ref<const std::string&>();
    if (name == "military")
        definition.kinds.insert(static_cast<int>(BuildingKind::Military));
    else if (name == "food")
        definition.kinds.insert(static_cast<int>(BuildingKind::Food));
    else if (name == "wealth")
        definition.kinds.insert(static_cast<int>(BuildingKind::Wealth));
}

// Inputs are appended, not summed: two products that both take 2 of "wood" leave two entries for
// it. Amounts are those of the crafting lists and are not multiplied by the product's "daily"
// value.
void addCraftableInputs(const BuildingDefinition& definition, const json& product, ProductionEntry& entry,
                        const StagedEntities& staged)
{
    const json* entities = presentMember(product, "entities");
    if (!entities)
        return;
    // Walks the JSON again, not entry.products. readProduction has already read this list as an
    // array with ids, which is what makes the plain loop work here.
    for (const json& element : *entities) {
        const std::string id = readId(element, "id");
        auto found = staged.find(id);
        if (found == staged.end()) {
            modLog()->warn(
                "Unable to add craftable cost to product {} in building {} - missing entity by this id", id,
                definition.id);
            // Leaves out this product alone; inputs from the other products are still added.
            continue;
        }
        const json* craftable = findMember(found->second, "craftable");
        if (!craftable) {
            modLog()->warn(
                "Unable to add craftable cost to product {} in building {} - entity is not craftable", id,
                definition.id);
            continue;
        }
        withContext("entity " + id, [&] {
            appendCraftingInputs(*craftable, "resource_types", true, entry);
            appendCraftingInputs(*craftable, "resources", false, entry);
        });
    }
}

// Adds a kind and removes none, so a building of "type" "military" with a food product ends up
// with both 3 and 1. Products that are not staged are ignored, and repeats change nothing because
// the kinds are a set.
void markFoodBuilding(BuildingDefinition& definition, const ProductionEntry& entry,
                      const StagedEntities& staged)
{
    for (const ProductOutput& output : entry.products) {
        auto found = staged.find(output.id);
        if (found != staged.end() && findMember(found->second, "food"))
            definition.kinds.insert(static_cast<int>(BuildingKind::Food));
    }
}

BuildingDefinition readBuildingDefinition(const json& file, const StagedEntities& staged)
{
    BuildingDefinition definition;
    definition.id = readId(file, "id");
    definition.name = readText(file, "name");
    definition.image = readInt(file, "image");
    const std::vector<int> workers = readIntList(file, "workers");
    // Further numbers in the list are ignored.
    if (workers.size() < 2)
        throw DataReadError(fmt::format("workers: expected two numbers, found {}", workers.size()));
    definition.workers = {workers[0], workers[1]};
    definition.occupation = readId(file, "occupation");
    // Keys read with the definition's own value as default keep what BuildingDefinition starts
    // with when the file leaves them out.
    definition.max = readInt(file, "max", definition.max);
    definition.tier = readInt(file, "tier", definition.tier);
    // A text "-1" is the old way of naming no race.
    definition.race = readId(file, "race", "");
    // The type test limits this to a JSON text; a number stays as readId returned it.
    if (const json* race = presentMember(file, "race"); race && race->is_string() && definition.race == "-1")
        definition.race.clear();
    applyBuildingType(definition, file);
    if (presentMember(file, "produces")) {
        const json& produces = readArray(file, "produces");
        for (std::size_t i = 0; i < produces.size(); ++i) {
            // The definition is handed over half filled: readProduction uses its id for log lines,
            // so the id must be read before this loop.
            ProductionEntry entry = withContext(fmt::format("produces[{}]", i), [&] {
                return readProduction(produces[i], definition, staged);
            });
            definition.productions.push_back(entry);
            markFoodBuilding(definition, entry, staged);
        }
    }
    // Has to follow both the type and the productions. Set earlier, the fallback would stay beside
    // a food kind that comes from a product.
    if (definition.kinds.empty())
        definition.kinds.insert(static_cast<int>(BuildingKind::Wealth));
    // A military building enables nothing.
    if (presentMember(file, "enables") && !definition.kinds.count(static_cast<int>(BuildingKind::Military))) {
        // Added beside the kinds already there, so a food building with "enables" is both food and
        // wealth. For a military building the list is not even read, and a mistyped one raises no
        // error.
        definition.kinds.insert(static_cast<int>(BuildingKind::Wealth));
        definition.enables = readTextList(file, "enables");
    }
    // Any number but 0 allows the player; a missing key does not.
    definition.allowPlayer = readInt(file, "allow_player", 0) != 0;
    definition.group = readText(file, "group", "");
    definition.minArea = readInt(file, "min_area", definition.minArea);
    if (presentMember(file, "required_entities")) {
        const json& requirements = readArray(file, "required_entities");
        for (std::size_t i = 0; i < requirements.size(); ++i)
            definition.requirements.push_back(withContext(fmt::format("required_entities[{}]", i),
                                                          [&] { return readRequirement(requirements[i]); }));
    }
    return definition;
}
