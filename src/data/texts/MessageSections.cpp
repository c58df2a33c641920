// Reading the sections of "messages.json" into the message tables.

#include <array>
#include <functional>
#include <string_view>

#include <fmt/format.h>

#include "data/json/JsonRead.h"
#include "data/texts/MessageDatabase.h"

using Kelvane::Color;
using Kelvane::TextLabel;
using nlohmann::json;

namespace {

const Color successColor{0, 200, 0, 255};
const Color failColor{211, 25, 25, 255};
const Color timeOfYearColor{140, 140, 140, 155};

// Four components are red, green, blue, alpha; three leave alpha at 255. Sections whose colours carry
// no alpha read only the first three.
Color readColor(const json& entry, bool withAlpha)
{
    const json& parts = readArray(entry, "color");
    if (parts.size() < 3)
        throw DataReadError("color: expected at least three numbers, found " + jsonValueText(parts));
    // [10, 20, 30, 40] gives alpha 40 with withAlpha and 255 without; [10, 20, 30] gives 255
    // either way.
    const int alpha = withAlpha && parts.size() >= 4 ? jsonInt(parts[3], "color[3]") : 255;
    return Color(jsonInt(parts[0], "color[0]"), jsonInt(parts[1], "color[1]"), jsonInt(parts[2], "color[2]"),
                 alpha);
}

// The code is 1 for middle, 2 for right and 0 for everything else, including a missing align or a
// misspelt one, neither of which is an error.
int alignmentCode(const json& entry)
{
    const std::string align = readText(entry, "align", "");
    if (align == "middle")
        return 1;
    if (align == "right")
        return 2;
    return 0;
}

// Calls `read` for each element with its running index, naming the element in any error.
void forEachElement(std::string_view section, const json& elements, int firstIndex,
                    const std::function<void(const json&, int)>& read)
{
    // A json value of another kind also answers size(), null with 0, so without this check a null
    // section would pass as an empty one.
    if (!elements.is_array())
        throw DataReadError(std::string(section) + ": expected an array, found " + jsonValueText(elements));
    // The two counters differ when firstIndex is not 0: the first eq_slot element is handed index
    // -1, while an error in it names eq_slot[0], its place in the array.
    int index = firstIndex;
    for (std::size_t i = 0; i < elements.size(); ++i, ++index) {
        withContext(std::string(section) + fmt::format("[{}]", i), [&] {
            read(elements[i], index);
            return 0;
        });
    }
}

// Keys are array positions, starting at 0 in each document, so a later mod replaces texts by
// position: a section of 2 over a table of 5 changes 0 and 1 and keeps 2 to 4, unless an overwrite
// emptied the table first.
void readIndexedTexts(std::string_view section, const json& elements, std::map<int, std::string>& table)
{
    // Each element is the text itself; "text" just labels it in errors.
    forEachElement(section, elements, 0,
                   [&](const json& element, int index) { table[index] = jsonText(element, "text"); });
}

// The id comes from the element, so order and gaps in the array do not matter, and a repeated id
// keeps the last text. textKey names the member holding the text: death_causes uses text and
// history_events uses format.
void readIdNames(std::string_view section, const json& elements, std::map<int, std::string>& table,
                 std::string_view textKey = "name")
{
    forEachElement(section, elements, 0, [&](const json& element, int) {
        // The right side is evaluated first, so a text that fails to read throws before an empty
        // entry appears under the id.
        table[readInt(element, "id")] = readText(element, textKey);
    });
}

void readIndexedLabels(std::string_view section, const json& elements, std::map<int, TextLabel>& table,
                       Color color)
{
    forEachElement(section, elements, 0, [&](const json& element, int index) {
        table[index] = TextLabel(jsonText(element, "text"), color, 0);
    });
}

void readColoredNames(std::string_view section, const json& elements, std::map<int, TextLabel>& table)
{
    forEachElement(section, elements, 0, [&](const json& element, int index) {
        table[index] = TextLabel(readText(element, "name"), readColor(element, false), 0);
    });
}

// Appends instead of assigning by index, so a second mod's texts follow the first's: after 5
// entries, its first text gets index 5.
void appendTexts(std::string_view section, const json& elements, std::vector<std::string>& list)
{
    forEachElement(section, elements, 0,
                   [&](const json& element, int) { list.push_back(jsonText(element, "text")); });
}

// Merges by key: a key already in the table gets the new text and the others stay. Errors name the
// section and key joined by a dot.
void readObjectTexts(std::string_view section, const json& object, std::map<std::string, std::string>& table)
{
    if (!object.is_object())
        throw DataReadError(std::string(section) + ": expected an object, found " + jsonValueText(object));
    for (const auto& [key, value] : object.items())
        table[key] = jsonText(value, std::string(section) + "." + key);
}

using Database = MessageDatabase;
using SectionReadFunction = void (*)(Database&, const json&);
using SectionClearFunction = void (*)(Database&);

// The functions are plain pointers, so the lambdas in the tables below cannot capture; what they
// need comes in as the database and the section. The keys view string literals, which live as long
// as the program.
struct SectionReader
{
    std::string_view key;
    SectionReadFunction read;
};

struct SectionClearer
{
    std::string_view key;
    SectionClearFunction clear;
};

// Sections of readOrder without an entry here, such as biomes, npc_ages or skill_levels, are not
// emptied by an overwrite. The array size has to follow the list: one entry too many does not
// compile, while one too few leaves an empty key with a null function.
const std::array<SectionClearer, 33> clearedOnOverwrite{{
    {"main", [](Database& d) { d.messages.clear(); }},
    {"statistics", [](Database& d) { d.statistics.clear(); }},
    {"hit_location", [](Database& d) { d.hitLocations.clear(); }},
    {"ability",
     [](Database& d) {
         // One section feeds these three tables, so they are emptied together; a leftover effect
         // would otherwise answer for an id that has no outcomes.
         d.abilitySuccess.clear();
         d.abilityFail.clear();
         d.abilityEffects.clear();
     }},
    {"ability_target", [](Database& d) { d.abilityTargets.clear(); }},
    {"ability_requirement", [](Database& d) { d.abilityRequirements.clear(); }},
    {"aoe_shape", [](Database& d) { d.aoeShapes.clear(); }},
    {"year_part", [](Database& d) { d.yearParts.clear(); }},
    {"day_part", [](Database& d) { d.dayParts.clear(); }},
    {"item_type", [](Database& d) { d.itemTypes.clear(); }},
    // Only the ids: the slot names survive an overwrite.
    {"eq_slot", [](Database& d) { d.equipmentSlotIds.clear(); }},
    {"weapon_type", [](Database& d) { d.weaponTypes.clear(); }},
    {"damage_type", [](Database& d) { d.damageTypes.clear(); }},
    {"action_type", [](Database& d) { d.actionTypes.clear(); }},
    {"action_plan_description", [](Database& d) { d.actionPlanDescriptions.clear(); }},
    {"component_type",
     [](Database& d) {
         d.componentTypeNames.clear();
         d.componentTypeDescriptions.clear();
     }},
    {"liquid", [](Database& d) { d.liquids.clear(); }},
    {"input_state", [](Database& d) { d.inputStates.clear(); }},
    {"rarity", [](Database& d) { d.rarities.clear(); }},
    {"ai_behaviors", [](Database& d) { d.aiBehaviors.clear(); }},
    {"tool_types", [](Database& d) { d.toolTypes.clear(); }},
    {"container_types", [](Database& d) { d.containerTypes.clear(); }},
    {"comparisons", [](Database& d) { d.comparisons.clear(); }},
    {"death_causes", [](Database& d) { d.deathCauses.clear(); }},
    {"history_events", [](Database& d) { d.historyEvents.clear(); }},
    {"genders", [](Database& d) { d.genders.clear(); }},
    {"relation_types", [](Database& d) { d.relationTypes.clear(); }},
    {"difficulties", [](Database& d) { d.difficulties.clear(); }},
    {"resource_types", [](Database& d) { d.resourceTypes.clear(); }},
    {"world_sizes", [](Database& d) { d.worldSizes.clear(); }},
    {"temperatures", [](Database& d) { d.temperatures.clear(); }},
    {"precipitations", [](Database& d) { d.precipitations.clear(); }},
    {"crimes", [](Database& d) { d.crimes.clear(); }},
}};

// Sections are read in this order, not in the document's, which decides what is already loaded
// when a value throws. No reader relies on an earlier one. A section of the document that is not
// listed here is ignored, and the size rule of clearedOnOverwrite holds here too.
const std::array<SectionReader, 42> readOrder{{
    {"main",
     [](Database& d, const json& s) {
         // Messages are numbered by appending: with 120 loaded, the first of this document becomes
         // 120. Code asks for them by number, as for message 100, so inserting one in the middle
         // shifts the id of each message after it.
         forEachElement("main", s, 0, [&](const json& e, int) {
             d.messages.emplace_back(readText(e, "format"), readColor(e, true), alignmentCode(e));
         });
     }},
    {"statistics",
     [](Database& d, const json& s) {
         forEachElement("statistics", s, 0,
                        [&](const json& e, int) { d.statistics.push_back(readText(e, "description")); });
     }},
    {"hit_location", [](Database& d, const json& s) { readIndexedTexts("hit_location", s, d.hitLocations); }},
    {"ability",
     [](Database& d, const json& s) {
         forEachElement("ability", s, 0, [&](const json& e, int) {
             // The tables are filled one after the other: if fail cannot be read, success is
             // already stored, and getAbilityEffectOutcome then treats the id as unknown unless an
             // earlier mod supplied its fail text.
             const int id = readInt(e, "id");
             d.abilitySuccess[id] = TextLabel(readText(e, "success"), successColor, 0);
             d.abilityFail[id] = TextLabel(readText(e, "fail"), failColor, 0);
             d.abilityEffects[id] = readText(e, "effect");
         });
     }},
    {"ability_target",
     [](Database& d, const json& s) { readIndexedTexts("ability_target", s, d.abilityTargets); }},
    {"ability_requirement",
     [](Database& d, const json& s) { readIndexedTexts("ability_requirement", s, d.abilityRequirements); }},
    {"aoe_shape", [](Database& d, const json& s) { readIndexedTexts("aoe_shape", s, d.aoeShapes); }},
    {"year_part",
     [](Database& d, const json& s) { readIndexedLabels("year_part", s, d.yearParts, timeOfYearColor); }},
    {"day_part",
     [](Database& d, const json& s) { readIndexedLabels("day_part", s, d.dayParts, timeOfYearColor); }},
    {"item_type",
     [](Database& d, const json& s) { readIndexedLabels("item_type", s, d.itemTypes, d.itemTypeColor); }},
    {"eq_slot",
     [](Database& d, const json& s) {
         forEachElement("eq_slot", s, -1, [&](const json& e, int index) {
             d.equipmentSlotIds[index] = readText(e, "id");
             d.equipmentSlotNames[index] = readText(e, "name");
         });
     }},
    {"weapon_type", [](Database& d, const json& s) { readIndexedTexts("weapon_type", s, d.weaponTypes); }},
    {"damage_type", [](Database& d, const json& s) { readColoredNames("damage_type", s, d.damageTypes); }},
    {"action_type",
     [](Database& d, const json& s) {
         forEachElement("action_type", s, 0, [&](const json& e, int) {
             d.actionTypes[readInt(e, "id")] = {readText(e, "name"), readText(e, "description")};
         });
     }},
    {"action_plan_description",
     [](Database& d, const json& s) {
         readObjectTexts("action_plan_description", s, d.actionPlanDescriptions);
     }},
    {"component_type",
     [](Database& d, const json& s) {
         // The array position is the component type id, so an element inserted in between would
         // shift the names of the types after it, and with them the save names of their entity
         // blocks.
         forEachElement("component_type", s, 0, [&](const json& e, int index) {
             d.componentTypeNames[index] = readText(e, "name");
             d.componentTypeDescriptions[index] = readText(e, "description");
         });
     }},
    {"liquid", [](Database& d, const json& s) { readColoredNames("liquid", s, d.liquids); }},
    {"input_state",
     [](Database& d, const json& s) {
         forEachElement("input_state", s, 0, [&](const json& e, int) {
             // State 31 needs an entry of its own only for sub-modes outside 0 to 3, since
             // getInputState redirects the others.
             d.inputStates[readInt(e, "id")] = {readText(e, "name"), readText(e, "description")};
         });
     }},
    {"rarity", [](Database& d, const json& s) { readIndexedTexts("rarity", s, d.rarities); }},
    {"ai_behaviors", [](Database& d, const json& s) { readIndexedTexts("ai_behaviors", s, d.aiBehaviors); }},
    {"tool_types", [](Database& d, const json& s) { readIdNames("tool_types", s, d.toolTypes); }},
    {"container_types",
     [](Database& d, const json& s) { readIdNames("container_types", s, d.containerTypes); }},
    {"comparisons",
     [](Database& d, const json& s) {
         forEachElement("comparisons", s, 0, [&](const json& e, int) {
             d.comparisons[readInt(e, "value")] = TextLabel(readText(e, "name"), readColor(e, false), 0);
         });
     }},
    {"death_causes",
     [](Database& d, const json& s) { readIdNames("death_causes", s, d.deathCauses, "text"); }},
    {"history_events",
     [](Database& d, const json& s) { readIdNames("history_events", s, d.historyEvents, "format"); }},
    {"genders", [](Database& d, const json& s) { readIdNames("genders", s, d.genders); }},
    {"relation_types", [](Database& d, const json& s) { readIdNames("relation_types", s, d.relationTypes); }},
    {"difficulties", [](Database& d, const json& s) { readIdNames("difficulties", s, d.difficulties); }},
    {"milestone_steps",
     [](Database& d, const json& s) { readIdNames("milestone_steps", s, d.milestoneSteps); }},
    {"passive_effects",
     [](Database& d, const json& s) {
         forEachElement("passive_effects", s, 0, [&](const json& e, int) {
             const int id = readInt(e, "id");
             d.passiveEffectNames[id] = readText(e, "name");
             d.passiveEffectDescriptions[id] = readText(e, "description");
         });
     }},
    {"resource_types", [](Database& d, const json& s) { readIdNames("resource_types", s, d.resourceTypes); }},
    {"world_sizes", [](Database& d, const json& s) { readIdNames("world_sizes", s, d.worldSizes); }},
    {"starting_civilizations",
     [](Database& d, const json& s) { readIdNames("starting_civilizations", s, d.startingCivilizations); }},
    {"npc_ages", [](Database& d, const json& s) { readIdNames("npc_ages", s, d.npcAges); }},
    {"location_difficulties",
     [](Database& d, const json& s) { readIdNames("location_difficulties", s, d.locationDifficulties); }},
    {"ability_amplifier_type",
     [](Database& d, const json& s) { readIdNames("ability_amplifier_type", s, d.abilityAmplifierTypes); }},
    {"biomes", [](Database& d, const json& s) { readIdNames("biomes", s, d.biomes); }},
    {"temperatures", [](Database& d, const json& s) { appendTexts("temperatures", s, d.temperatures); }},
    {"precipitations",
     [](Database& d, const json& s) { appendTexts("precipitations", s, d.precipitations); }},
    {"skill_levels", [](Database& d, const json& s) { appendTexts("skill_levels", s, d.skillLevels); }},
    // The first text of a crime stays until an overwrite empties the table.
    {"crimes",
     [](Database& d, const json& s) {
         // emplace leaves a stored text alone, but the element is still read, so a value of the
         // wrong kind throws even for a crime that is already known.
         forEachElement("crimes", s, 0,
                        [&](const json& e, int index) { d.crimes.emplace(index, jsonText(e, "text")); });
     }},
    {"directions",
     [](Database& d, const json& s) {
         // Filled on the side and then moved in whole, so directions missing from this document
         // disappear even without an overwrite, and a bad value throws before the old table is
         // touched.
         std::map<std::string, std::string> replacement;
         readObjectTexts("directions", s, replacement);
         d.directions = std::move(replacement);
     }},
}};

} // namespace

void MessageDatabase::readSections(bool overwrite)
{
    // Without this check an array or a bare value would match no section and load nothing, with no
    // error.
    if (!document.is_object())
        throw DataReadError("messages: expected an object, found " + jsonValueText(document));
    // The sections present are all emptied before the first is read, so when a value throws, the
    // emptied tables of later sections stay empty. A document with only rarity empties and refills
    // the rarities and leaves the other tables as they are.
    if (overwrite) {
        for (const SectionClearer& section : clearedOnOverwrite) {
            if (document.contains(section.key))
                section.clear(*this);
        }
    }
    for (const SectionReader& section : readOrder) {
        if (auto found = document.find(section.key); found != document.end())
            section.read(*this, *found);
    }
}
