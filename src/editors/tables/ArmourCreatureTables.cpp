// The armour table, the creature table with its level filter, and the creature portraits the creature
// table shows, made once per refresh of its rows.

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/drawing/HudTileDrawing.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/portraits/PortraitDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "editors/tables/DataTableScreen.h"
#include "editors/tables/TableColumns.h"
#include "editors/tables/TableValues.h"
#include "ui/items/ItemSlots.h"
#include "ui/tooltips/DefinitionTooltip.h"

namespace {

// The creatures' genders when their definitions leave it open; the same sequence on every run.
std::mt19937_64 enemyGenderEngine{1};

using Column = TableColumn;

// Resistances in the order the armour table shows them.
const char* const kArmorKeys[] = {"physical", "acid", "death", "electricity", "fire",
                                  "frost",    "holy", "poison", "parry"};

// The entries stand in the order of ArmorColumn, which indexes them, so a column is added or moved
// in both. The last number of "Wielders", 380, is repeated in armorWieldersWrap and has to change
// with it.
const Column kArmorColumns[] = {
    {"Name", 0, 0, 1},         {"Armor type", 1, 80, 80}, {"Physical", 1, 120, 120}, {"Acid", 1, 140, 140},
    {"Death", 1, 160, 160},    {"Electric", 1, 180, 180}, {"Fire", 1, 200, 200},     {"Frost", 1, 220, 220},
    {"Holy", 1, 240, 240},     {"Poison", 1, 260, 260},   {"Parry", 1, 280, 280},    {"Slots", 1, 310, 310},
    {"Value", 1, 350, 350},    {"Weight", 1, 370, 370},   {"Wielders", 0, 390, 380},
};
// FirstResistance is 2, and the nine entries of kArmorKeys fill columns 2 to 10, which is why
// ArmorSlots is fixed at 11. Another resistance needs a key, a column and a higher number here.
enum ArmorColumn { ArmorName, ArmorType, FirstResistance, ArmorSlots = 11, ArmorValue, ArmorWeight, ArmorWielders };

// The five statistics shown one by one, then their sums and the dialogues.
const char* const kStatisticKeys[] = {"strength", "dexterity", "endurance", "intelligence", "willpower"};

// Indexed by EnemyColumn, so both keep one order. "Items" stays last: the text loop of
// drawEnemyTable runs up to it, and its cells hold pictures instead of text.
const Column kEnemyColumns[] = {
    {"Name", 0, 0, 1},       {"Health", 1, 100, 100}, {"Speed", 1, 120, 120},       {"Sight", 1, 139, 140},
    {"Str", 1, 162, 163},    {"Dex", 1, 181, 183},    {"End", 1, 201, 202},         {"Int", 1, 221, 222},
    {"Wil", 1, 241, 242},    {"Sum", 1, 269, 270},    {"Dialogues", 1, 295, 297},   {"Items", 0, 313, 313},
};
// FirstStatistic is 4, and the five entries of kStatisticKeys fill columns 4 to 8, so EnemySum is
// fixed at 9.
enum EnemyColumn { EnemyName, EnemyHealth, EnemySpeed, EnemySight, FirstStatistic, EnemySum = 9, EnemyDialogues, EnemyItems };

// "a - b" of a pair of whole numbers; the first two entries of any other array.
std::string statisticRange(const nlohmann::json& pair)
{
    // An entry that is missing or no number reads as 0, so [3] gives "3 - 0" and a value that is
    // no array gives "0 - 0".
    auto at = [&](std::size_t i) {
        return pair.is_array() && i < pair.size() && pair[i].is_number() ? pair[i].get<long long>() : 0LL;
    };
    return fmt::format("{} - {}", at(0), at(1));
}

// First and second entries summed over every array among the statistics.
std::string statisticSum(const nlohmann::json& statistics)
{
    long long low = 0, high = 0;
    // Arrays beyond the five statistics with a column of their own count too. With [2, 4], [1, 3]
    // and a further [1, 1] the result is "4 - 8". Single numbers are passed over.
    for (const nlohmann::json& entry : statistics) {
        if (!entry.is_array())
            continue;
        if (entry.size() > 0 && entry[0].is_number())
            low += entry[0].get<long long>();
        if (entry.size() > 1 && entry[1].is_number())
            high += entry[1].get<long long>();
    }
    return fmt::format("{} - {}", low, high);
}

// Gives the text of one cell, both for measuring the column and for drawing it. The armour type
// comes back empty, since its label is taken from the message database by the callers.
std::string armorCellText(const nlohmann::json& definition, int column)
{
    switch (column) {
    case ArmorName: return tableText(definition, "name");
    case ArmorSlots: return craftSlotsText(definition);
    case ArmorValue: return std::to_string(tableInt(definition, "value"));
    case ArmorWeight: return fmt::format("{:.1f}", tableFloat(definition, "weight"));
    case ArmorWielders: return tableText(definition, "wielders");
    default: break;
    }
    // Column 5, for example, reads kArmorKeys[3], "electricity".
    if (column >= FirstResistance && column < ArmorSlots)
        return std::to_string(tableInt(tableObject(definition, "armor"), kArmorKeys[column - FirstResistance]));
    return std::string();
}

// Gives the text of one cell, for measuring and for drawing alike. The items column comes back
// empty, as do the statistics and their sum when the definition has no statistics object.
std::string enemyCellText(const nlohmann::json& definition, int column)
{
    const nlohmann::json& statistics = tableObject(definition, "statistics");
    switch (column) {
    case EnemyName: return tableText(definition, "name");
    case EnemyHealth: return std::to_string(tableInt(definition, "health"));
    case EnemySpeed: return fmt::format("{:.1f}", tableFloat(tableObject(definition, "moveable"), "speed"));
    case EnemySight: return std::to_string(tableInt(tableObject(definition, "sight"), "range"));
    case EnemySum: return statistics.is_object() ? statisticSum(statistics) : std::string();
    case EnemyDialogues: {
        const nlohmann::json* dialogues = tableMember(definition, "dialogues");
        return dialogues ? std::to_string(dialogues->size()) : std::string();
    }
    default: break;
    }
    // Column 6, for example, reads kStatisticKeys[2], "endurance".
    if (column >= FirstStatistic && column < EnemySum && statistics.is_object())
        return statisticRange(tableObject(statistics, kStatisticKeys[column - FirstStatistic]));
    return std::string();
}

} // namespace

// Makes one glyph per creature id, with portrait layers chosen by race, subrace and gender, for
// drawEnemyTable to look up. The random engine is shared by the whole run and not seeded again
// here, so a second refresh goes on in its sequence and can give a creature another gender.
void DataTableScreen::buildEnemyGlyphs()
{
    enemyGlyphs.clear();
    const EntityTemplates& templates = EntityTemplates::instance();
    const CharacterDatabase& characters = CharacterDatabase::instance();
    PortraitDatabase& portraits = PortraitDatabase::instance();
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    for (const nlohmann::json& row : rows) {
        const std::string id = tableText(row, "id");
        Glyph glyph = templates.getGlyph(id);
        std::string race;
        std::string subrace;
        if (const nlohmann::json* humanoid = tableMember(row, "humanoid")) {
            race = tableText(*humanoid, "race");
            if (tableMember(*humanoid, "subrace")) {
                subrace = tableText(*humanoid, "subrace");
            } else {
                // Portrait parts name subraces by their ids, so the first subrace is taken by its id.
                const Race& record = characters.getRaceById(race);
                // The record counts only when its id is the one asked for; otherwise the subrace
                // stays empty.
                if (record.id == race && !record.subraces.empty())
                    subrace = record.subraces.begin()->first;
            }
        }
        int gender = 2;
        if (tableText(row, "gender") != "female")
            gender = draw(enemyGenderEngine) > 0.5 ? 1 : 2;
        glyph.layers = portraits.randomPortrait(id, race, subrace, gender);
        enemyGlyphs[id] = std::move(glyph);
    }
}

void DataTableScreen::drawLevelFilter()
{
    drawFilterCaption("Level", levelBox.bounds, 42.0f);
    levelBox.draw(*renderer, 10.0f, 1.0f, Kelvane::WHITE, Kelvane::Rect());
}

// Measures the widest text of each column over all rows, not just the visible ones, so the columns
// stay put while scrolling. drawArmorTable calls this only while the number of stored places
// differs from the number of columns; new rows or a new scale alone do not set it off there.
void DataTableScreen::placeArmorColumns()
{
    const MessageDatabase& messages = MessageDatabase::instance();
    const std::vector<float> widest = widestColumnTexts(
        *this, kArmorColumns, std::size(kArmorColumns), rows, [&](const nlohmann::json& row, int k) {
            // Both are left out of the measuring. The wielders wrap, so their width on a single
            // line would say nothing about the room they take.
            if (k == ArmorName || k == ArmorWielders)
                return 0.0f;
            if (k == ArmorType) {
                // Measures the same label that drawArmorTable draws, as armorCellText has no text
                // for this column.
                const Kelvane::TextLabel type =
                    messages.getItemType(static_cast<int>(tableInt(tableObject(row, "item"), "type")));
                return renderer->measureText(type).x;
            }
            return renderer->measureText(Kelvane::TextLabel(armorCellText(row, k), kTableCellColour, 0)).x;
        });
    armorColumnPlaces = tableColumnPlaces(kArmorColumns, std::size(kArmorColumns), widest, uiScale);
}

int DataTableScreen::armorWieldersWrap() const
{
    // The wielders wrap where the layout has them, less how far the columns before pushed them right.
    const float pushed = armorColumnPlaces.size() == std::size(kArmorColumns)
                             ? armorColumnPlaces[ArmorWielders].y - std::floor(380.0f * uiScale)
                             : 0.0f;
    // At scale 2 in a window 1920 wide this is 1920 - 840 = 1080; wielders pushed from 760 to 790
    // have 30 less, 1050. The result is kept at 1 or more because drawArmorTable passes 0 for
    // cells that do not wrap.
    return std::max(1, static_cast<int>(window.x - std::trunc(420.0f * uiScale) - pushed));
}

// How much taller than one line the wrapped wielders make a row: a measured height of 52 with
// lines of 20 gives 32, and one line or no text gives 0. The wrap width is the one drawArmorTable
// uses, so the measured height fits the drawn text.
float DataTableScreen::armorRowExtra(const nlohmann::json& row) const
{
    Kelvane::TextLabel wielders(tableText(row, "wielders"), kTableCellColour, 0);
    wielders.wrapWidth = armorWieldersWrap();
    const float measured = renderer->measureText(wielders).y;
    return measured > 0.0f ? std::max(0.0f, measured - lineHeight()) : 0.0f;
}

// Draws the armour rows downwards from the header, y growing upwards. Rows differ in height
// because the wielders wrap, so each position is the regular pitch plus the extra heights of the
// rows above. The column places have to exist before the wrap width is asked for, since that
// depends on how far the last column was pushed.
void DataTableScreen::drawArmorTable()
{
    const float s = uiScale;
    const float x0 = std::floor(27.0f * s);
    const float yh = headerY();
    const float c = pictureSize();
    // Left unrounded: each row's bottom is floored from the whole product, so rounding errors do
    // not add up down the table.
    const float pitch = 2.0f * s + c;
    const float width = std::floor(window.x - 33.0f * s);
    if (armorColumnPlaces.size() != std::size(kArmorColumns))
        placeArmorColumns();
    const int wrap = armorWieldersWrap();
    const MessageDatabase& messages = MessageDatabase::instance();
    drawTableHeaders(*this, kArmorColumns, armorColumnPlaces, x0, yh);

    const VisibleRows shown = visibleRows(yh, pitch, std::floor(pitch));
    for (std::size_t i = shown.first; i < shown.end; ++i) {
        const nlohmann::json& row = rows[i];
        // This is the bottom of the row's first line; the extra height hangs below it, so picture
        // and cells stay at the top. With yh 1000, a pitch of 40 and 30 extra above, row 2 gets
        // 1000 - 120 - 30 = 850, and with 20 extra of its own its rectangle runs from 830 to 890.
        const float bottom = std::floor(yh - static_cast<float>(i + 1) * pitch - extraAbove(i));
        const float grown = extraOf(i);
        const Kelvane::Rect rect(x0, bottom - grown, width, std::floor(pitch) + grown);
        drawRowPicture(row, Kelvane::Rect(std::floor(15.0f * s), bottom + s, c, c));
        const float y = std::floor(bottom + 2.0f * s);
        for (int k = 0; k < static_cast<int>(std::size(kArmorColumns)); ++k) {
            const glm::vec2 at(x0 + armorColumnPlaces[static_cast<std::size_t>(k)].y, y);
            if (k == ArmorType) {
                Kelvane::TextLabel type = messages.getItemType(static_cast<int>(tableInt(tableObject(row, "item"), "type")));
                type.alignment = 1;
                drawCell(type, at);
                continue;
            }
            drawCell(armorCellText(row, k), at, kArmorColumns[k].alignment, kTableCellColour,
                     k == ArmorWielders ? wrap : 0);
        }
        const RowState state = paintRow(i, rect);
        // An opened row ends the loop, so no later row is drawn or tested in this pass; the scroll
        // range is still set.
        if (state == RowState::Opened)
            break;
        if (state == RowState::Hovered)
            drawDefinitionTooltip(row, Kelvane::Rect(rect.x(), rect.y(), std::floor(width / 2.0f), rect.height),
                                  *renderer, {});
    }
    const float n = static_cast<float>(rows.size());
    // extraAbove of the row count is the extra height of all rows together. 100 rows at a pitch of
    // 40 with 200 extra in a window 1000 high give 4200 - 800 = 3400; a table shorter than 0.8 of
    // the window gives 0.
    setScrollRange(std::max(0.0f, std::floor(pitch * n + extraAbove(rows.size()) - 0.8f * window.y)));
}

// Draws the creature rows, all of one height: the portrait left of x0, then the text cells, then
// the pictures of the equipment. Portraits come from enemyGlyphs, so buildEnemyGlyphs has to run
// before they can appear.
void DataTableScreen::drawEnemyTable()
{
    const float s = uiScale;
    // The picture sizes grow in whole steps: a scale above 0 and up to 3 gives 52 and 32, one
    // above 3 and up to 6 gives 104 and 64.
    const float g = std::floor(std::ceil(s / 3.0f) * 52.0f);
    const float b = std::floor(std::ceil(s / 3.0f) * 32.0f);
    const float yh = headerY();
    const float x0 = std::floor(15.0f * s) + g;
    const float pitch = std::floor(g + s);
    const float width = std::floor(window.x - 33.0f * s);
    const float line = lineHeight();
    const EntityDatabase& database = EntityDatabase::instance();
    constexpr std::size_t columnCount = std::size(kEnemyColumns);
    // Measured again on each draw, unlike the armour columns, so new rows or a new scale need no
    // reset.
    const std::vector<float> widest =
        widestColumnTexts(*this, kEnemyColumns, columnCount, rows, [&](const nlohmann::json& row, int k) {
            if (k == EnemyName || k == EnemyItems)
                return 0.0f;
            return renderer->measureText(Kelvane::TextLabel(enemyCellText(row, k), kTableCellColour, 0)).x;
        });
    enemyColumnPlaces = tableColumnPlaces(kEnemyColumns, columnCount, widest, s);
    drawTableHeaders(*this, kEnemyColumns, enemyColumnPlaces, x0, yh);

    // Rows keep their pitch: row i's bottom is floor(yh - 17 s - i pitch).
    const float firstTop = yh - 17.0f * s + pitch;
    const VisibleRows shown = visibleRows(firstTop, pitch, g);
    const float itemsX = enemyColumnPlaces[EnemyItems].y + x0;
    const float itemsLimit = std::floor(window.x - 3.0f * s);
    for (std::size_t i = shown.first; i < shown.end; ++i) {
        const nlohmann::json& row = rows[i];
        // firstTop lies one pitch above the first row's bottom to make up for the i + 1. At scale
        // 2 with yh 1000 the pitch is 54 and firstTop 1020, so row 0 gets 966 and row 1 gets 912.
        const float bottom = std::floor(firstTop - static_cast<float>(i + 1) * pitch);
        // The row is painted before its portrait, cells and items are drawn, and an opened row
        // ends the loop before any of these.
        if (paintRow(i, Kelvane::Rect(x0, bottom, width, g)) == RowState::Opened)
            break;
        const std::string id = tableText(row, "id");
        if (tableMember(row, "glyph")) {
            // A lookup that adds nothing: a creature whose glyph has not been built goes without a
            // picture.
            const auto glyph = enemyGlyphs.find(id);
            if (glyph != enemyGlyphs.end())
                drawCreaturePicture(*renderer, glyph->second, id, Kelvane::Rect(std::floor(15.0f * s), bottom, g, g),
                                    3.0f, Kelvane::WHITE);
        }
        // Centres one line of text on the portrait's height: with g 52 and a line of 20 it starts
        // 16 above the bottom.
        const float y = std::floor(bottom + g / 2.0f - line / 2.0f);
        for (int k = 0; k < EnemyItems; ++k) {
            const std::string text = enemyCellText(row, k);
            if (text.empty() && k != EnemyName)
                continue;
            drawCell(text, glm::vec2(x0 + enemyColumnPlaces[static_cast<std::size_t>(k)].y, y),
                     kEnemyColumns[k].alignment, k == EnemyDialogues ? kTableHeaderColour : kTableCellColour);
        }

        const nlohmann::json* equipment = tableMember(row, "equipment");
        if (!equipment || !equipment->is_object())
            continue;
        std::vector<const nlohmann::json*> items;
        // The JSON object hands out its keys in sorted order, so the pictures follow the slots'
        // names and not the order in the definition's file.
        for (const auto& [slot, entries] : equipment->items()) {
            if (slot == "disabled_slots" || slot == "custom_slots" || !entries.is_array())
                continue;
            for (const nlohmann::json& entry : entries)
                items.push_back(&database.getDefinitionJson(tableText(entry, "id")));
        }
        // A creature with more items than the row holds has them drawn closer together, so none is lost
        // and the rows keep their pitch.
        float step = std::floor(12.0f * s);
        // At scale 2 the step is 24 and b is 32. From 700 to a limit of 1000, 20 items would end
        // at 1188, so the step becomes floor(268 / 19) = 14 and the last one ends at 998. Asking
        // for more than one item also keeps the divisor above zero.
        if (items.size() > 1 && itemsX + step * static_cast<float>(items.size() - 1) + b > itemsLimit)
            step = std::max(1.0f, std::floor((itemsLimit - b - itemsX) / static_cast<float>(items.size() - 1)));
        for (std::size_t j = 0; j < items.size(); ++j) {
            const Kelvane::Rect square(itemsX + static_cast<float>(j) * step, bottom, b, b);
            drawItemImage(*items[j], *renderer, square, 5.0f, Kelvane::WHITE);
            if (square.contains(pointer))
                drawDefinitionTooltip(*items[j], square, *renderer, {});
        }
    }
    setScrollRange(std::max(0.0f, (g + s) * static_cast<float>(rows.size())));
}
