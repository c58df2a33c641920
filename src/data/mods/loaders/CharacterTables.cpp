// The sections of "character.json" after "races": the tables every character shares.

#include <set>
#include <string>

#include <fmt/format.h>

#include "data/character/CharacterDatabase.h"
#include "data/mods/ModLoader.h"
#include "data/mods/StagedUndo.h"
#include "data/mods/loaders/CharacterFile.h"
#include "data/mods/loaders/CharacterNames.h"
#include "data/mods/loaders/LoaderHelpers.h"

using nlohmann::json;

namespace {

// Only warns: the callers add the id to the database anyway. The test looks at what is staged at
// this moment, so entities have to be staged before these tables are read for the warning to mean
// anything.
void warnUnknownEntity(const CharacterSource& source, std::string_view section, const std::string& id)
{
    if (!source.loader.stagedEntities.count(id))
        modLog()->warn("The {} of file {} list {}, which no loaded mod defines.", section, source.path, id);
}

// An id that no staged entity has is warned about and still becomes a base recipe; the entity's
// name is looked up for the log line alone.
void readBaseRecipes(const json& section, const CharacterSource& source)
{
    auto log = modLog();
    log->info("Loading {} base recipes.", jsonEntryCount(section));
    forEachCharacterEntry(section, "base_recipes", source.path, [&](const json& element, std::size_t) {
        const std::string id = jsonId(element, "id");
        warnUnknownEntity(source, "base recipes", id);
        CharacterDatabase::instance().addBaseRecipe(id);
        log->debug("Loaded base recipe [{}] {}.", id, stagedEntityName(source.loader.stagedEntities, id));
    });
    log->info("Loaded base recipes.");
}

// Here the entity id stands under "index", not "id". Both members are read before addBaseItem is
// called, so an entry whose id or amount can't be read adds nothing.
void readBaseItems(const json& section, const CharacterSource& source)
{
    auto log = modLog();
    log->info("Loading {} base items.", jsonEntryCount(section));
    forEachCharacterEntry(section, "base_items", source.path, [&](const json& element, std::size_t) {
        const std::string id = readId(element, "index");
        const int amount = readInt(element, "amount");
        warnUnknownEntity(source, "base items", id);
        CharacterDatabase::instance().addBaseItem(id, amount);
        log->debug("Loaded base item [{}] {} x{}.", id, stagedEntityName(source.loader.stagedEntities, id),
                   amount);
    });
    log->info("Loaded base items.");
}

// Each element is itself the ability's id, as text. Unlike recipes and items, an id that is not
// staged draws no warning; it is added all the same.
void readBaseAbilities(const json& section, const CharacterSource& source)
{
    auto log = modLog();
    log->info("Loading {} base abilities.", jsonEntryCount(section));
    forEachCharacterEntry(section, "base_abilities", source.path, [&](const json& element, std::size_t) {
        const std::string id = jsonText(element, "id");
        CharacterDatabase::instance().addBaseAbility(id);
        // The staged ability serves the log line only; an id without one is logged with an empty
        // name.
        auto staged = source.loader.stagedAbilities.find(id);
        log->debug("Loaded base ability [{}] {}.", id,
                   staged != source.loader.stagedAbilities.end() ? staged->second.name : std::string());
    });
    log->info("Loaded base abilities.");
}

// The options, id and name are all read before addTag, so a tag is added with everything it has or
// not at all.
void readTags(const json& section, const CharacterSource& source)
{
    auto log = modLog();
    log->info("Loading {} tags.", jsonEntryCount(section));
    forEachCharacterEntry(section, "tags", source.path, [&](const json& element, std::size_t) {
        std::vector<int> options;
        // Unknown option names are left out without a log line and the tag keeps the rest:
        // ["no_fatigue", "abc"] gives a single option, NoFatigue. Order and repeats stay as in the
        // file, and a tag without "options" gets an empty list.
        for (const std::string& name : readTextList(element, "options", {})) {
            if (const int option = tagOptionFromName(name); option >= 0)
                options.push_back(option);
        }
        const std::string id = readId(element, "id");
        const std::string name = readText(element, "name");
        CharacterDatabase::instance().addTag(id, name, options);
        log->debug("Loaded tag [{}] {}.", id, name);
    });
}

// A number read as a whole number, where true and false are refused.
int readWholeNumber(const json& object, std::string_view key, int fallback)
{
    const json* value = presentMember(object, key);
    if (!value)
        return fallback;
    // The test comes before jsonInt so that a boolean never reaches the number conversion; the
    // message carries the key and the value found.
    if (value->is_boolean())
        throw DataReadError(fmt::format("{}: expected a number, found {}", key, jsonValueText(*value)));
    return jsonInt(*value, key);
}

// Most reads pass the field's own current value as the fallback, so a member left out keeps the
// default that ProductionAction was built with. Defaults are therefore changed in that type, not
// here. The id, name and description are read without a fallback.
ProductionAction readProductionAction(const json& object)
{
    ProductionAction a;
    a.id = readId(object, "id");
    a.name = readText(object, "name");
    a.description = readText(object, "description");
    a.requiredTool = readInt(object, "required_tool", a.requiredTool);
    // Read with readWholeNumber rather than readInt, so true or false is refused here.
    a.timeStatisticScale = readWholeNumber(object, "time_statistic_scale", a.timeStatisticScale);
    a.timeStatisticMultiplier = readFloat(object, "time_statistic_multiplier", a.timeStatisticMultiplier);
    a.timeWeightScale = readFloat(object, "time_weight_scale", a.timeWeightScale);
    a.sound = readText(object, "sound", a.sound);
    a.image = readInt(object, "image", a.image);
    a.animation = readId(object, "animation", a.animation);
    a.key = readText(object, "key", a.key);
    a.actionKey = readInt(object, "askey", a.actionKey);
    a.ranged = readBool(object, "ranged", a.ranged);
    a.equipment = readBool(object, "equipment", a.equipment);
    a.loot = readBool(object, "loot", a.loot);
    a.durability = readInt(object, "durability", a.durability);
    a.raceRestriction = readTextList(object, "race_restriction", a.raceRestriction);
    a.food = readInt(object, "food", a.food);
    a.forceSingleItem = readBool(object, "force_single_item", a.forceSingleItem);
    a.inputState = readInt(object, "input_state", a.inputState);
    // The object describes one liquid and becomes one map entry from type to amount: {"type": 2,
    // "amount": 5} sets requiredLiquids[2] to 5. Without the object the map stays as the type's
    // defaults left it.
    if (const json* liquid = optionalObject(object, "require_liquid")) {
        withContext("require_liquid", [&] {
            const int amount = readInt(*liquid, "amount");
            // The type has to be checked by hand, because readWholeNumber below would turn a
            // missing one into its fallback 0 and file the amount under liquid type 0.
            if (!presentMember(*liquid, "type"))
                throw DataReadError("type: missing");
            a.requiredLiquids[readWholeNumber(*liquid, "type", 0)] = amount;
        });
    }
    a.requireUnlock = readBool(object, "require_unlock", a.requireUnlock);
    a.restrictToOwnRegion = readBool(object, "restrict_to_own_region", a.restrictToOwnRegion);
    a.restrictDefault = readBool(object, "restrict_default", a.restrictDefault);
    a.allowInProgress = readBool(object, "allow_in_progress", a.allowInProgress);
    return a;
}

// Each action goes two ways: into the database for use, and into the loader's staged
// productionActions. `entered` gathers the ids that were new to the staged table, which
// readCharacterTables hands back to its caller.
void readProductionActions(const json& section, const CharacterSource& source,
                           std::vector<std::string>& entered)
{
    auto log = modLog();
    log->info("Loading {} production actions.", jsonEntryCount(section));
    forEachCharacterEntry(section, "production_actions", source.path, [&](const json& element, std::size_t) {
        ProductionAction action = readProductionAction(element);
        // Has to come before the move into stageNewEntry below, which may leave the action empty.
        CharacterDatabase::instance().addProductionAction(action);
        log->debug("Loaded production action [{}] {}.", action.id, action.name);
        // Copied out because the action is moved in the next call, while its id is still needed
        // there as the key and afterwards for `entered`.
        const std::string id = action.id;
        // An id is recorded only when stageNewEntry reports that it was entered; the database call
        // above has run in either case.
        if (stageNewEntry(source.loader.productionActions, id, std::move(action)))
            entered.push_back(id);
    });
}

// Potential keys are read as the standard text-to-integer conversion reads them: blanks, a sign and the
// leading digits.
int potentialFromKey(const std::string& key)
{
    // std::stoi throws one exception type for text without a number and another for a number out
    // of range. Both become a DataReadError, the only type that readGoldForPotential catches. So
    // "12" gives 12, while "abc" and "99999999999" are reported with their key.
    try {
        return std::stoi(key);
    } catch (const std::exception&) {
        throw DataReadError(fmt::format("{}: not a potential value in the 32-bit range", key));
    }
}

// Builds the table and the default amount aside and stores them together at the end. One bad key
// or amount rejects the whole section and leaves the earlier values in force. A section that is
// accepted replaces both, so without a "default" member the default amount becomes 0, even if an
// earlier file had set another.
void readGoldForPotential(const json& section, const CharacterSource& source)
{
    if (!section.is_object()) {
        logCharacterFailure(source.path,
                            "gold_for_potential: expected an object, found " + jsonValueText(section));
        return;
    }
    // Potential 1 always costs nothing; a file's own entry for 1 does not change that.
    std::map<int, int> table{{1, 0}};
    int defaultAmount = 0;
    try {
        withContext("gold_for_potential", [&] {
            // "default" is picked out before the conversion, which would refuse it. emplace keeps
            // a key that is already there, which is what protects the seeded entry for 1, though
            // an amount given for 1 is still read and has to be valid. Keys that convert to the
            // same number also meet here: with "05" and "5" the first in key order, "05", wins.
            for (const auto& [key, amount] : section.items()) {
                if (key == "default")
                    defaultAmount = jsonInt(amount, key);
                else
                    table.emplace(potentialFromKey(key), jsonInt(amount, key));
            }
        });
    } catch (const DataReadError& error) {
        logCharacterFailure(source.path, error.what());
        return;
    }
    // Reached only when every entry was read, so the table and its default always come from the
    // same file.
    CharacterDatabase& characters = CharacterDatabase::instance();
    characters.goldForPotential = std::move(table);
    characters.defaultGoldForPotential = defaultAmount;
}

// Reads one slot and stores nothing itself; readCustomSlots decides what happens to the result.
CustomEqSlot readCustomSlot(const json& object)
{
    CustomEqSlot slot;
    slot.id = readId(object, "id");
    slot.name = readText(object, "name");
    slot.icon = readInt(object, "icon");
    // A name that is no known slot does not fail the entry: replacedSlot is then -1.
    slot.replacedSlot = equipSlotFromName(readText(object, "replace"));
    slot.itemTypes = readIntList(object, "item_types");
    return slot;
}

// The crime and custom slot tables are replaced whole by each file that has them.
template <class Read> void replaceWhole(const std::string& path, Read read)
{
    // Works only if `read` assigns to the database as its very last step. A DataReadError thrown
    // before that leaves the old table untouched, and the failure is logged here.
    try {
        read();
    } catch (const DataReadError& error) {
        logCharacterFailure(path, error.what());
    }
}

// The bounties are read in full before the assignment, so a bad entry leaves the crime table of
// earlier files as it was.
void readCrimes(const json& section, const CharacterSource& source)
{
    replaceWhole(source.path, [&] {
        if (!section.is_object())
            throw DataReadError("crimes: expected an object, found " + jsonValueText(section));
        CharacterDatabase::instance().crimeBounties =
            withContext("crimes", [&] { return readCrimeTable(section); });
    });
}

// One bad slot rejects the whole list, unlike base items or tags, which are added one by one. An
// empty array is valid and empties the table.
void readCustomSlots(const json& section, const CharacterSource& source)
{
    replaceWhole(source.path, [&] {
        if (!section.is_array())
            throw DataReadError("custom_eq_slots: expected an array, found " + jsonValueText(section));
        std::map<std::string, CustomEqSlot> slots;
        for (std::size_t i = 0; i < section.size(); ++i) {
            // The context puts the position into the error text, such as custom_eq_slots[2] for
            // the third entry.
            CustomEqSlot slot = withContext(fmt::format("custom_eq_slots[{}]", i),
                                            [&] { return readCustomSlot(section[i]); });
            // emplace keeps the first slot of an id, so a later duplicate in the same file is
            // dropped without a message.
            slots.emplace(slot.id, std::move(slot));
        }
        CharacterDatabase::instance().customEqSlots = std::move(slots);
    });
}

// The two values have a try block each, so a max_potential that can't be read does not keep
// starting_gold from being set. A missing or unreadable value leaves the current one in place.
void readSingleValues(const json& document, const CharacterSource& source)
{
    auto log = modLog();
    CharacterDatabase& characters = CharacterDatabase::instance();
    try {
        if (presentMember(document, "max_potential")) {
            characters.maxPotential = readInt(document, "max_potential");
            log->info("Set max skill potential at {}", characters.maxPotential);
        }
    } catch (const DataReadError& error) {
        logCharacterFailure(source.path, error.what());
    }
    try {
        if (presentMember(document, "starting_gold")) {
            characters.startingGold = readInt(document, "starting_gold");
            log->info("Set starting gold at {}", characters.startingGold);
        }
    } catch (const DataReadError& error) {
        logCharacterFailure(source.path, error.what());
    }
}

} // namespace

// Runs the sections in a fixed order, each with its own reader. A missing section leaves its table
// as earlier files made it. The returned ids cover production actions alone, and only those newly
// staged; the other sections write to the database without being listed.
std::vector<std::string> readCharacterTables(const json& document, const CharacterSource& source)
{
    auto log = modLog();
    std::vector<std::string> entered;
    if (const json* section = presentMember(document, "base_recipes"))
        readBaseRecipes(*section, source);
    else
        log->info("Couldn't find base_recipes property. Skipping.");
    if (const json* section = presentMember(document, "crimes"))
        readCrimes(*section, source);
    else
        log->info("Couldn't find crimes property. Skipping.");
    if (const json* section = presentMember(document, "base_items"))
        readBaseItems(*section, source);
    else
        log->info("Couldn't find base_items property. Skipping.");
    if (const json* section = presentMember(document, "base_abilities"))
        readBaseAbilities(*section, source);
    else
        log->info("Couldn't find base_abilities property. Skipping.");
    if (const json* section = presentMember(document, "tags"))
        readTags(*section, source);
    else
        log->info("Couldn't find tags property. Skipping.");
    if (const json* section = presentMember(document, "production_actions"))
        readProductionActions(*section, source, entered);
    else
        log->info("Couldn't find any production actions. Skipping.");
    if (const json* section = presentMember(document, "gold_for_potential"))
        readGoldForPotential(*section, source);
    else
        log->info("Couldn't find gold per skill potential table configuration. Skipping.");
    // Called without a check because it looks for its two members itself and passes over a missing
    // one without a log line.
    readSingleValues(document, source);
    if (const json* section = presentMember(document, "custom_eq_slots"))
        readCustomSlots(*section, source);
    return entered;
}
