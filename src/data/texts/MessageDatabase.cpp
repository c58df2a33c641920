/*
 * Turns ids, and in places text keys, into display texts from tables held by one shared object.
 * Most getters go through one lookup helper, which copies the entry out or logs the miss and hands
 * back a fallback, so a gap in the data shows up as a text instead of an exception. Two getters
 * read with at and throw, and the category lookup stays silent. The getters leave the tables
 * unchanged.
 */
#include "data/texts/MessageDatabase.h"

#include "Kelvane/log/Logger.h"

namespace {

// The line reaches the logger as a runtime format, which the compiler does not check against the
// key, so the caller has to place the {} for it.
template <class Key> void logMiss(const char* line, const Key& key)
{
    Kelvane::getLogger("errors.log")->error(fmt::runtime(line), key);
}

// Returns by value because the fallback may be built on the spot: "Unknown rarity" becomes a fresh
// std::string and TextPair() a pair of empty texts, and a reference to either would dangle.
template <class Table, class Key, class Fallback>
auto lookup(const Table& table, const Key& key, const char* failureLine, const Fallback& fallback) ->
    typename Table::mapped_type
{
    if (auto found = table.find(key); found != table.end())
        return found->second;
    logMiss(failureLine, key);
    return typename Table::mapped_type(fallback);
}

std::map<int, std::string> labelTexts(const std::map<int, Kelvane::TextLabel>& table)
{
    std::map<int, std::string> texts;
    for (const auto& [id, label] : table)
        texts.emplace(id, label.text);
    return texts;
}

} // namespace

MessageDatabase& MessageDatabase::instance()
{
    static MessageDatabase database;
    return database;
}

// The reference points into the vector, so it may dangle once readSections appends to or clears
// the messages; copy the label to keep it longer. With 120 messages, ids 0 to 119 are found, and
// -1 or 120 give the unknown label.
const Kelvane::TextLabel& MessageDatabase::getMessage(int id) const
{
    if (id >= 0 && static_cast<std::size_t>(id) < messages.size())
        return messages[static_cast<std::size_t>(id)];
    logMiss("Unable to determine message {}.", id);
    return unknownLabel;
}

Kelvane::TextLabel MessageDatabase::getDayPart(int id) const
{
    return lookup(dayParts, id, "Unable to determine day part {}.", unknownLabel);
}

Kelvane::TextLabel MessageDatabase::getItemType(int id) const
{
    return lookup(itemTypes, id, "Unable to determine item type {}.", unknownLabel);
}

Kelvane::TextLabel MessageDatabase::getDamageType(int id) const
{
    return lookup(damageTypes, id, "Unable to determine damage types {}.", unknownLabel);
}

Kelvane::TextLabel MessageDatabase::getLiquidType(int id) const
{
    return lookup(liquids, id, "Unable to determine liquid type {}.", unknownLabel);
}

Kelvane::TextLabel MessageDatabase::getAbilityEffectOutcome(int id, bool success) const
{
    auto succeeded = abilitySuccess.find(id);
    auto failed = abilityFail.find(id);
    // An id needs both outcomes even though one is returned, so a half-filled entry counts as
    // unknown whichever way the ability went.
    if (succeeded == abilitySuccess.end() || failed == abilityFail.end()) {
        logMiss("Unable to determine ability effect success / fail {}.", id);
        return unknownLabel;
    }
    return success ? succeeded->second : failed->second;
}

std::string MessageDatabase::getWeaponType(int id) const
{
    return lookup(weaponTypes, id, "Unable to determine weapon type {}.", emptyText);
}

std::string MessageDatabase::getAbilityEffect(int id) const
{
    return lookup(abilityEffects, id, "Unable to determine ability effect {}.", emptyText);
}

std::string MessageDatabase::getAbilityTarget(int id) const
{
    return lookup(abilityTargets, id, "Unable to determine ability target {}.", emptyText);
}

std::string MessageDatabase::getAbilityRequirement(int id) const
{
    return lookup(abilityRequirements, id, "Unable to determine ability requirement {}.", emptyText);
}

std::string MessageDatabase::getActionType(int id, bool description) const
{
    auto found = actionTypes.find(id);
    if (found == actionTypes.end()) {
        logMiss("Unable to determine action type {}.", id);
        return emptyText;
    }
    return description ? found->second.second : found->second.first;
}

MessageDatabase::TextPair MessageDatabase::getInputState(int state, int subMode) const
{
    // Sub-modes 0 to 3 redirect to states 5, 4, 11 and 3; with another sub-mode the state stays 31
    // and is looked up under its own id.
    if (state == 31) {
        switch (subMode) {
        case 0:
            state = 5;
            break;
        case 1:
            state = 4;
            break;
        case 2:
            state = 11;
            break;
        case 3:
            state = 3;
            break;
        default:
            break;
        }
    }
    return lookup(inputStates, state, "Unable to determine input state {}.", TextPair());
}

std::string MessageDatabase::getActionPlanDescription(const std::string& planName) const
{
    return lookup(actionPlanDescriptions, planName, "Unable to determine action plan description {}.",
                  "Doing something mysterious");
}

std::string MessageDatabase::getRarity(int id) const
{
    return lookup(rarities, id, "Unable to determine rarity {}.", "Unknown rarity");
}

std::string MessageDatabase::getToolType(int id) const
{
    return lookup(toolTypes, id, "Unable to determine tool type {}.", "Unknown tool type");
}

std::string MessageDatabase::getResourceType(int id) const
{
    return lookup(resourceTypes, id, "Unable to determine resource type {}.", "Unknown resource type");
}

std::string MessageDatabase::getLocationDifficulty(int id) const
{
    return locationDifficulties.at(id);
}

// The reference stays good while the entry remains in its table; an overwrite of component_type
// destroys it.
const std::string& MessageDatabase::getComponentTypeText(int id, bool description) const
{
    return description ? componentTypeDescriptions.at(id) : componentTypeNames.at(id);
}

std::string MessageDatabase::getCategoryText(const std::string& category, int id) const
{
    auto texts = categoryTexts.find(category);
    if (texts == categoryTexts.end())
        return emptyText;
    auto found = texts->second.find(id);
    return found == texts->second.end() ? emptyText : found->second;
}

std::map<int, std::string> MessageDatabase::listItemTypes() const
{
    return labelTexts(itemTypes);
}

std::map<int, std::string> MessageDatabase::listDamageTypes() const
{
    return labelTexts(damageTypes);
}

std::map<int, std::string> MessageDatabase::listResourceTypes() const
{
    return resourceTypes;
}

void MessageDatabase::addCategoryText(const std::string& category, int id, const std::string& text)
{
    // Creates the category on first use and replaces an earlier text for the same id. readSections
    // leaves this table alone, so these texts outlast an overwrite.
    categoryTexts[category][id] = text;
}
