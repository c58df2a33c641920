/*
 * Draws the weapon table: one row per definition, with its figures in fixed columns, one line per
 * kind of damage and a wrapped list of wielders. The small readers at the top turn missing or
 * wrongly typed JSON into null, 0 or empty text, so an incomplete definition still gets a row.
 * Rows vary in height: weaponRowExtra measures what a row needs beyond the common pitch, and
 * drawing shifts each row down by the extra height above it. Both take the wrap width from the
 * same helper, so measured and drawn lines agree.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "data/abilities/DamageTypeNames.h"
#include "data/texts/MessageDatabase.h"
#include "editors/tables/DataTableScreen.h"

namespace {

// One column's header and its two places. These are kept apart because a header and its cells may
// need different offsets: "Damage" stands at 150, its cells at 147.
struct WeaponColumn
{
    const char* header;
    // 0 is left-aligned at the place, 1 centred on it.
    int alignment;
    float headerAt;
    float cellAt;
};

// Offsets in interface units from the table's left edge.
constexpr WeaponColumn kWeaponColumns[] = {
    {"Name", 0, 0.0f, 2.0f},        {"Weapon type", 1, 96.0f, 97.0f}, {"Damage", 1, 150.0f, 147.0f},
    {"DPT", 1, 180.0f, 181.0f},     {"Hit | Parry", 1, 213.0f, 214.0f}, {"Range", 1, 246.0f, 247.0f},
    {"Hands", 1, 280.0f, 280.0f},   {"Value", 1, 313.0f, 314.0f},     {"Weight", 1, 346.0f, 347.0f},
    {"Slots", 1, 380.0f, 381.0f},   {"Wielders", 0, 414.0f, 417.0f},
};
// Indexes kWeaponColumns, so the order here must match the array entry for entry; a column added
// to one has to be added to the other at the same position.
enum WeaponCell { NameCell, TypeCell, DamageCell, TurnCell, HitCell, RangeCell, HandsCell, ValueCell, WeightCell,
                  SlotsCell, WieldersCell };

// The shared null that `member` refers to when it finds nothing. It must outlive every such
// reference, so it cannot be a local.
const nlohmann::json kNoValue;

// Never fails, so lookups can be chained: a row without "weapon" gives null, and asking that for
// "damage" gives null again. The result refers into `object`, so do not pass a temporary and keep
// the result.
const nlohmann::json& member(const nlohmann::json& object, const char* key)
{
    if (!object.is_object())
        return kNoValue;
    const auto found = object.find(key);
    return found == object.end() ? kNoValue : *found;
}

// A fraction is cut off, 2.7 becoming 2; text, null and booleans count as 0.
long long wholeOf(const nlohmann::json& value)
{
    return value.is_number() ? value.get<long long>() : 0;
}

std::string textOf(const nlohmann::json& value)
{
    return value.is_string() ? value.get<std::string>() : std::string();
}

// Entries without a numeric "amount" add nothing, and anything but an array sums to 0.
long long amounts(const nlohmann::json& list)
{
    long long sum = 0;
    if (list.is_array())
        for (const nlohmann::json& entry : list)
            sum += wholeOf(member(entry, "amount"));
    return sum;
}

// Only a positive bonus needs its sign added: 3 gives "+3", 0 gives "0" and -2 gives "-2".
std::string signedBonus(long long bonus)
{
    return bonus > 0 ? "+" + std::to_string(bonus) : std::to_string(bonus);
}

// The rows' wielders wrap at this width; never less than a column's width.
int wieldersWrap(float windowWidth, float s)
{
    // At scale 2 a window 1280 wide leaves 1280 - 900 = 380, while one 900 wide would leave 0 and
    // gets 120 instead.
    return std::max(static_cast<int>(windowWidth) - static_cast<int>(450.0f * s), static_cast<int>(60.0f * s));
}

// The average damage of all entries together, times 2 less the attack speed. Entries of 4 to 8 and
// 1 to 3 sum to 5 and 11; at speed 0.5 that is 1.5 * 16 / 2, shown as "12.0". A missing speed
// counts as 0 and so doubles the average.
std::string damagePerTurnText(const nlohmann::json& weapon)
{
    long long low = 0, high = 0;
    const nlohmann::json& damage = member(weapon, "damage");
    if (damage.is_array())
        for (const nlohmann::json& entry : damage) {
            low += wholeOf(member(entry, "dmg_min"));
            high += wholeOf(member(entry, "dmg_max"));
        }
    const nlohmann::json& speed = member(weapon, "attack_speed");
    const float attackSpeed = speed.is_number() ? speed.get<float>() : 0.0f;
    const float perTurn = (2.0f - attackSpeed) * static_cast<float>(low + high) / 2.0f;
    return fmt::format("{:.1f}", perTurn);
}

std::string hitParryText(const nlohmann::json& weapon)
{
    return signedBonus(wholeOf(member(weapon, "hit_bonus"))) + " | " +
           signedBonus(wholeOf(member(weapon, "parry_bonus")));
}

} // namespace

std::string craftSlotsText(const nlohmann::json& definition)
{
    const nlohmann::json& craftable = member(definition, "craftable");
    // Only a missing or null "craftable" gives the dash; an empty object still prints three zeros.
    if (craftable.is_null())
        return "-";
    return fmt::format("R: {}, RT: {}, MS: {}", amounts(member(craftable, "resources")),
                       amounts(member(craftable, "resource_types")), wholeOf(member(craftable, "magic_slots")));
}

// The wielders and the damage lines stand side by side, so the taller of the two decides. The
// first line of each is already part of the pitch: with lines of 20, three damage entries need 40
// more.
float DataTableScreen::weaponRowExtra(const nlohmann::json& row) const
{
    const float line = lineHeight();
    const nlohmann::json& damage = member(member(row, "weapon"), "damage");
    // The test for an empty list matters because size() is unsigned, and 0 - 1 would wrap to a
    // huge number.
    const float damageLines = damage.is_array() && !damage.empty() ? static_cast<float>(damage.size() - 1) * line : 0.0f;
    Kelvane::TextLabel wielders(textOf(member(row, "wielders")), kTableCellColour, 0);
    wielders.wrapWidth = wieldersWrap(window.x, uiScale);
    const float height = wielders.text.empty() ? 0.0f : renderer->measureText(wielders).y;
    return std::max(height > 0.0f ? height - line : 0.0f, damageLines);
}

void DataTableScreen::drawWeaponTable()
{
    const float s = uiScale;
    const float W = window.x;
    const float x0 = std::floor(27.0f * s);
    const float c = pictureSize();
    const float pitch = 2.0f * s + c;
    const float height = std::floor(2.0f * s + c);
    const float width = std::floor(W - 33.0f * s);
    const float line = lineHeight();
    const float yHeader = headerY();
    auto at = [&](float k) { return x0 + std::floor(k * s); };

    for (const WeaponColumn& column : kWeaponColumns)
        drawCell(column.header, glm::vec2(at(column.headerAt), yHeader), column.alignment, kTableHeaderColour);

    const MessageDatabase& messages = MessageDatabase::instance();
    const VisibleRows shown = visibleRows(yHeader, pitch, height);
    for (std::size_t i = shown.first; i < shown.end; ++i) {
        const nlohmann::json& row = rows[i];
        const nlohmann::json& weapon = member(row, "weapon");
        // The row's bottom edge, hence i + 1. The extra height of earlier rows moves it further
        // down.
        const float y = std::floor(yHeader - static_cast<float>(i + 1) * pitch - extraAbove(i));
        const float cellY = y + std::floor(2.0f * s);
        drawRowPicture(row, Kelvane::Rect(std::floor(15.0f * s), y + s, c, c));
        auto cell = [&](WeaponCell which, const std::string& text) {
            const WeaponColumn& column = kWeaponColumns[which];
            drawCell(text, glm::vec2(at(column.cellAt), cellY), column.alignment);
        };
        cell(NameCell, textOf(member(row, "name")));
        cell(TypeCell, messages.getWeaponType(static_cast<int>(wholeOf(member(weapon, "type")))));
        const nlohmann::json& damage = member(weapon, "damage");
        // Without a damage list this cell stays blank, while the per-turn figure still shows
        // "0.0".
        if (damage.is_array()) {
            int j = 0;
            for (const nlohmann::json& entry : damage) {
                // A copy of the damage type's label, so the range can be put before its text
                // without changing the message itself.
                Kelvane::TextLabel label =
                    messages.getDamageType(damageTypeFromName(textOf(member(entry, "dmg_type"))));
                label.text = fmt::format("{} - {} {}", wholeOf(member(entry, "dmg_min")),
                                         wholeOf(member(entry, "dmg_max")), label.text);
                label.alignment = 1;
                // Each further entry goes 11 units lower: at scale 2 the first is at y + 4, the
                // second at y - 18.
                drawCell(label, glm::vec2(at(kWeaponColumns[DamageCell].cellAt),
                                          y + std::floor(2.0f * s - 11.0f * s * static_cast<float>(j))));
                ++j;
            }
        }
        cell(TurnCell, damagePerTurnText(weapon));
        cell(HitCell, hitParryText(weapon));
        cell(RangeCell, std::to_string(wholeOf(member(weapon, "range"))));
        cell(HandsCell, std::to_string(wholeOf(member(weapon, "hands"))));
        cell(ValueCell, std::to_string(wholeOf(member(row, "value"))));
        // A missing weight leaves the cell empty, whereas a missing value shows 0.
        const nlohmann::json& weight = member(row, "weight");
        cell(WeightCell, weight.is_number() ? fmt::format("{:.1f}", weight.get<float>()) : std::string());
        cell(SlotsCell, craftSlotsText(row));
        Kelvane::TextLabel wielders(textOf(member(row, "wielders")), kTableCellColour, 0);
        wielders.wrapWidth = wieldersWrap(W, s);
        drawCell(wielders, glm::vec2(at(kWeaponColumns[WieldersCell].cellAt), cellY));
        const float m = wielders.text.empty() ? 0.0f : renderer->measureText(wielders).y;
        // The wrapped lines beyond the first extend the row's rectangle downwards; its top edge
        // stays where it was.
        const float grown = m > 0.0f ? m - line : 0.0f;
        if (paintRow(i, Kelvane::Rect(x0, y - grown, width, height + grown)) == RowState::Opened)
            break;
    }
    setScrollRange(static_cast<float>(rows.size()) * std::floor(10.0f * s) + extraAbove(rows.size()));
}
