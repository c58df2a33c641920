/*
 * Covers both ends of a card's figures: reading them from JSON definitions and printing them. The
 * add functions sum values into totals owned by the caller, so several definitions can be passed
 * in turn before anything is printed; faulty values are reported and count as zero.
 * appendWeaponStatLines prints ready-made statistics and damage ranges into two labels shown side
 * by side, and pads the shorter one with blank lines so that rows stay level.
 */
#include "ui/tooltips/WeaponStatLines.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Kelvane/text/TextLabel.h"
#include "data/json/JsonRead.h"
#include "data/texts/MessageDatabase.h"
#include "ui/tooltips/CardColumns.h"
#include "ui/tooltips/CardTexts.h"
#include "ui/tooltips/DefinitionReads.h"

namespace {

constexpr int kStatLineColour = 6;
constexpr int kBonusItemType = 13;

// A key's position is the damage type id under which its total is stored, so the order matters:
// "frost" is type 2.
constexpr std::array<const char*, 8> kArmorKeys{"physical", "fire",   "frost", "electricity",
                                                "death",    "poison", "acid",  "holy"};

// Ties a key of the "statistics" object to a message id, which is also the key of the totals map.
struct AttributeKey
{
    const char* key;
    int message;
};

constexpr std::array<AttributeKey, 5> kRangedAttributes{
    {{"strength", 117}, {"endurance", 118}, {"dexterity", 119}, {"intelligence", 120}, {"willpower", 121}}};
constexpr std::array<AttributeKey, 3> kSingleAttributes{{{"hearing", 388}, {"sneaking", 387}, {"magic_power", 19}}};

// The whole number of `value`; 0, logged once, for anything else.
int wholeValueOr0(const nlohmann::json& value, std::string_view definition, std::string_view key)
{
    // The error is caught per value, so one bad figure does not cost the card the others.
    // Exceptions of other types pass through.
    try {
        return jsonInt(value, key);
    } catch (const DataReadError& error) {
        reportCardDataFault(definition, key, error.what());
        return 0;
    }
}

void appendPlainStatLines(Kelvane::TextLabel& left, Kelvane::TextLabel& right, const WeaponStatistics& w)
{
    const Kelvane::Color text = cardColour(kStatLineColour);
    if (w.hitBonus != 0)
        left.appendColorLine(fmt::format("{}: {}{}%", cardMessage(6), plusSign(w.hitBonus), w.hitBonus * 10), text);
    if (w.parryBonus != 0)
        left.appendColorLine(fmt::format("{}: {}{}%", cardMessage(7), plusSign(w.parryBonus), w.parryBonus * 10),
                             text);
    if (w.range != 0)
        right.appendColorLine(cardMessage(12) + ": " + std::to_string(w.range), text);
    right.appendColorLine(fmt::format("{}: {:.2f}", cardMessage(9), w.attackSpeed), text);
    if (w.criticalHit != 0.0f)
        right.appendColorLine(fmt::format("{}: {:.0f}%", cardMessage(539), w.criticalHit * 100.0f), text);
}

// Hit, parry and range are printed even at zero here, while attack speed and critical hit need a
// value. That makes three to five lines, all on the left.
void appendPrefixedStatLines(Kelvane::TextLabel& left, const WeaponStatistics& w)
{
    const Kelvane::Color text = cardColour(kStatLineColour);
    const std::string prefix = cardText(MessageDatabase::instance().getItemType(kBonusItemType).text);
    left.appendColorLine(
        fmt::format("{}: {} {}{}%", prefix, cardMessage(6), plusSign(w.hitBonus), w.hitBonus * 10), text);
    left.appendColorLine(
        fmt::format("{}: {} {}{}%", prefix, cardMessage(7), plusSign(w.parryBonus), w.parryBonus * 10), text);
    left.appendColorLine(fmt::format("{}: {}{} {}", prefix, plusSign(w.range), w.range, cardMessage(12)), text);
    if (w.attackSpeed != 0.0f)
        left.appendColorLine(
            fmt::format("{}: {}{:.2f} {}", prefix, plusSign(w.attackSpeed), w.attackSpeed, cardMessage(9)), text);
    if (w.criticalHit != 0.0f)
        left.appendColorLine(fmt::format("{}: {}{:.0f}% {}", prefix, plusSign(w.criticalHit),
                                         w.criticalHit * 100.0f, cardMessage(539)),
                             text);
}

} // namespace

void appendWeaponStatLines(Kelvane::TextLabel& left, Kelvane::TextLabel& right, bool prefixed,
                           const DamageRanges& damage, const WeaponStatistics& statistics)
{
    // The labels may already hold text, so only the breaks added from here on are compared. If the
    // left gains one line and the right three, the left gets two blank ones.
    const std::size_t leftBefore = lineBreaksOf(left);
    const std::size_t rightBefore = lineBreaksOf(right);
    if (prefixed)
        appendPrefixedStatLines(left, statistics);
    else
        appendPlainStatLines(left, right, statistics);
    // Each column gets as many lines as the other, so the damage lines below stand level.
    const std::size_t leftAdded = lineBreaksOf(left) - leftBefore;
    const std::size_t rightAdded = lineBreaksOf(right) - rightBefore;
    for (std::size_t i = leftAdded; i < rightAdded; ++i)
        left.appendLine("");
    for (std::size_t i = rightAdded; i < leftAdded; ++i)
        right.appendLine("");

    const Kelvane::Color text = cardColour(kStatLineColour);
    // Each damage type adds exactly one line to both columns, in either form, so the balance
    // reached above holds to the end.
    for (const auto& [type, bounds] : damage) {
        const auto [lowest, highest] = bounds;
        // The plain form prints both bounds even when they are equal, coloured by damage type,
        // with the type's name in brackets.
        if (!prefixed) {
            const CardDamageType look = cardDamageType(type);
            left.appendColorLine(fmt::format("{}: {} - {}", cardMessage(5), lowest, highest), look.colour);
            const CardDamageType name = cardDamageType(type);
            left.appendColorText(" (" + name.name + ")", name.colour);
            right.appendLine("");
            continue;
        }
        // A blank line is opened first and then filled piece by piece, because the prefix has the
        // normal text colour and the rest that of the damage type.
        left.appendLine("");
        right.appendLine("");
        const std::string prefix = cardText(MessageDatabase::instance().getItemType(kBonusItemType).text);
        left.appendColorText(prefix + ": ", text);
        std::string value;
        // Equal bounds shrink to one signed number: 4 and 4 give " +4", -2 and -2 give " -2", as
        // the minus comes with the number. Bounds 2 and 5 give " 2 - 5".
        if (lowest == highest)
            value = (lowest > 0 ? " +" : " ") + std::to_string(lowest);
        else
            value = " " + std::to_string(lowest) + " - " + std::to_string(highest);
        const std::string name = cardDamageType(type).name;
        for (const std::string& piece : {cardMessage(5), value, " (" + name + ")"})
            left.appendColorText(piece, cardDamageType(type).colour);
    }
}

// Adds to what the totals hold and never resets them, so the caller sets them to zero before the
// first definition. A definition without "armor" changes nothing.
void addArmorValues(const nlohmann::json& definition, std::map<int, int>& armor, int& parry, int& thorns)
{
    const nlohmann::json* values = findMember(definition, "armor");
    if (values == nullptr)
        return;
    const std::string id = cardDefinitionId(definition);
    if (!values->is_object()) {
        reportCardDataFault(id, "armor", "expected an object, found " + jsonValueText(*values));
        return;
    }
    for (std::size_t type = 0; type < kArmorKeys.size(); ++type) {
        const nlohmann::json* value = findMember(*values, kArmorKeys[type]);
        if (value == nullptr)
            continue;
        // The zero test comes before the map is touched, since operator[] would create an entry.
        // Fire values of 3 and 2 from two definitions give 5 under type 1; 3 and -3 leave an entry
        // holding 0, so a printer may still meet a zero.
        if (const int amount = wholeValueOr0(*value, id, std::string("armor.") + kArmorKeys[type]); amount != 0)
            armor[static_cast<int>(type)] += amount;
    }
    // Parry and thorns are plain numbers, so adding a zero is harmless and needs no test.
    if (const nlohmann::json* value = findMember(*values, "parry"))
        parry += wholeValueOr0(*value, id, "armor.parry");
    if (const nlohmann::json* value = findMember(*values, "thorns"))
        thorns += wholeValueOr0(*value, id, "armor.thorns");
}

void addStatisticBonuses(const nlohmann::json& statistics, std::map<int, std::pair<int, int>>& bonuses,
                         std::string_view definitionId)
{
    if (!statistics.is_object()) {
        // Null counts as having no statistics and passes silently; any other value that is not an
        // object is reported.
        if (!statistics.is_null())
            reportCardDataFault(definitionId, "statistics",
                                     "expected an object, found " + jsonValueText(statistics));
        return;
    }
    for (const AttributeKey& attribute : kRangedAttributes) {
        const nlohmann::json* value = findMember(statistics, attribute.key);
        if (value == nullptr)
            continue;
        const std::string key = std::string("statistics.") + attribute.key;
        // Anything but an array of exactly two is skipped whole, whereas a bad element inside a
        // proper pair costs only its own half: [2, "x"] is reported and adds (2, 0).
        if (!value->is_array() || value->size() != 2) {
            reportCardDataFault(definitionId, key, "expected two numbers, found " + jsonValueText(*value));
            continue;
        }
        const int first = wholeValueOr0((*value)[0], definitionId, key);
        const int second = wholeValueOr0((*value)[1], definitionId, key);
        // Only a pair of two zeros is dropped. [0, 3] still makes an entry, because its second
        // number has to be printed.
        if (first == 0 && second == 0)
            continue;
        // A new entry starts at (0, 0), so the first definition and later ones are added in the
        // same way.
        std::pair<int, int>& entry = bonuses[attribute.message];
        entry.first += first;
        entry.second += second;
    }
    for (const AttributeKey& attribute : kSingleAttributes) {
        const nlohmann::json* value = findMember(statistics, attribute.key);
        if (value == nullptr)
            continue;
        const int amount = wholeValueOr0(*value, definitionId, std::string("statistics.") + attribute.key);
        // Definitions write 0 for what they leave alone; that is no bonus to print.
        if (amount == 0)
            continue;
        std::pair<int, int>& entry = bonuses[attribute.message];
        // The single number goes to both halves, so the pair stays equal if it was equal before: 4
        // added to (1, 1) gives (5, 5).
        entry.first += amount;
        entry.second += amount;
    }
}
