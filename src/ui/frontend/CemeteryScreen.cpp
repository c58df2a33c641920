/*
 * Loads the records of ended games when the screen is entered and draws them as a clickable list
 * beside a scrolling text about the chosen one. Entering fills the record map and the list of its
 * keys; the selection is an index into that list, and leaving empties both. Each frame draws the
 * list first, and that is also where clicks are handled, so the details drawn next already show a
 * new choice. Records are read leniently: a key that is missing or of the wrong type yields a
 * default instead of an exception.
 */
#include "ui/frontend/CemeteryScreen.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/app/IMainGame.h"
#include "Kelvane/input/InputManager.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/SafeFormat.h"
#include "core/Cemetery.h"
#include "data/assets/AssetRegistry.h"
#include "data/texts/MessageDatabase.h"
#include "ui/ending/GameEndSummary.h"
#include "ui/frontend/MenuBackground.h"

using nlohmann::json;

namespace {

constexpr int kCemeteryTitle = 784;
constexpr int kCemeteryEmpty = 785;
constexpr int kCemeteryHeading = 786;
constexpr int kCemeteryFell = 787;
constexpr int kCemeteryWon = 788;
constexpr int kCemeteryKiller = 789;
constexpr int kCemeteryDeeds = 790;
constexpr int kCemeteryRemembered = 791;
constexpr int kCemeteryRowFell = 792;
constexpr int kCemeteryRowWon = 793;
constexpr int kCemeteryRowSheet = 31;
constexpr int kCemeteryTextColour = 1;
constexpr int kCemeteryRowColour = 3;
constexpr int kCemeteryClickSound = 33;

// Checking the type before get matters, since get throws on a mismatch. A fractional number is
// cut, so 12.7 reads as 12.
long long recordNumber(const json& record, const char* key)
{
    const auto found = record.find(key);
    return found != record.end() && found->is_number() ? found->get<long long>() : 0;
}

std::string recordText(const json& record, const char* key)
{
    const auto found = record.find(key);
    return found != record.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Just a real boolean counts: a record with the number 1 or the text "true" here reads as a
// defeat.
bool recordVictory(const json& record)
{
    const auto found = record.find("victory");
    return found != record.end() && found->is_boolean() && found->get<bool>();
}

std::string cemeteryMessage(int id)
{
    return MessageDatabase::instance().getMessage(id).text;
}

std::string difficultyName(long long difficulty)
{
    const auto& names = MessageDatabase::instance().difficulties;
    const auto found = names.find(static_cast<int>(difficulty));
    // A difficulty without a name falls back to message 100.
    return found != names.end() ? found->second : cemeteryMessage(100);
}

// Adds up the values of the "killed" object and passes over those that are not numbers: 3, "x" and
// 2 give 5.
long long killTotal(const json& record)
{
    long long total = 0;
    const auto killed = record.find("killed");
    if (killed != record.end() && killed->is_object())
        for (const auto& count : *killed)
            total += count.is_number() ? count.get<long long>() : 0;
    return total;
}

Kelvane::TextLabel cemeteryLabel(std::string text, int colourType)
{
    Kelvane::TextLabel label(std::move(text), AssetRegistry::instance().getColor(colourType), 0);
    // Names and killers come from the world: their brackets are text, not mark-up.
    label.parseMarkup = false;
    return label;
}

void playCemeteryClick()
{
    AssetRegistry::instance().playSoundAtVolume(kCemeteryClickSound,
                                                std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
}

} // namespace

std::string cemeteryDetailsText(const json& record)
{
    std::string text = Kelvane::safeFormat(cemeteryMessage(kCemeteryHeading), recordText(record, "name"),
                                           recordText(record, "race"));
    // Both messages receive day, age and score in this order, so their placeholders have to agree.
    text += "\n\n" + Kelvane::safeFormat(cemeteryMessage(recordVictory(record) ? kCemeteryWon : kCemeteryFell),
                                         recordNumber(record, "day"), recordNumber(record, "age"),
                                         recordNumber(record, "score"));
    // The killer's own line, without the description and gear lines the summary showed under it.
    const std::string killer = recordText(record, "killed_by");
    // For text without a line break find returns npos, and substr then keeps the whole string.
    // "Wolf\nGrey fur" gives "Wolf".
    if (!killer.empty() && !recordVictory(record))
        text += "\n" + Kelvane::safeFormat(cemeteryMessage(kCemeteryKiller), killer.substr(0, killer.find('\n')));
    text += "\n\n" + Kelvane::safeFormat(cemeteryMessage(kCemeteryDeeds), killTotal(record),
                                         recordNumber(record, "civilized"), recordNumber(record, "created"),
                                         recordNumber(record, "upgraded"), recordNumber(record, "structures"),
                                         recordNumber(record, "known_beings"),
                                         recordNumber(record, "discovered_regions"),
                                         recordNumber(record, "earned_gold"), recordNumber(record, "spent_gold"));
    text += "\n\n" + Kelvane::safeFormat(cemeteryMessage(kCemeteryRemembered), recordText(record, "datetime"),
                                         difficultyName(recordNumber(record, "difficulty")),
                                         recordText(record, "game_version"));
    return text;
}

void CemeteryScreen::onEntry()
{
    PreGameScreen::onEntry();
    records = readCemeteryRecords(cemeteryFolder()());
    listed.clear();
    // The map is walked backwards, so the greatest key comes first in the list.
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        listed.push_back(it->first);
    // Index 0 is also set for an empty list; drawDetails compares it with the size before using
    // it.
    selection = 0;
}

void CemeteryScreen::onExit()
{
    records.clear();
    listed.clear();
    rows.clear();
}

void CemeteryScreen::drawContent()
{
    drawFrame(kCemeteryTitle);
    const glm::vec2 pointer = getOwner() ? interfacePointer(getOwner()->input) : glm::vec2(-1.0f, -1.0f);
    // The list and the details take their line heights from the current font, so it is set before
    // both and put back for whatever is drawn afterwards.
    const int previous = renderer.currentFont;
    renderer.setCurrentFont(3);
    drawList(pointer);
    drawDetails();
    renderer.setCurrentFont(previous);
}

void CemeteryScreen::drawList(glm::vec2 pointer)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect& column = leftColumn;
    const float line = static_cast<float>(renderer.getFontHeight());
    const Kelvane::Rect clip(column.x(), std::floor(column.y() + 6.0f * s), column.width,
                             std::floor(column.height - 18.0f * s));
    // Two text lines plus padding: a line of 14 at scale 2 gives 28 + 16 = 44, and the gap makes
    // the step 48.
    const float height = std::floor(2.0f * line + 8.0f * s);
    const float step = height + std::floor(2.0f * s);
    // The range is fitted before the offset is read, so the rows are placed with a range that
    // suits the present list. Ten rows of step 48 in a column 400 high at scale 2 give 480 + 72 -
    // 360 = 192.
    fitColumnRange(leftScroll, std::max(0.0f, std::ceil(static_cast<float>(listed.size()) * step + 36.0f * s -
                                                          (column.height - 20.0f * s))));
    const float scrolled = columnScrolled(leftScroll);
    Kelvane::InputManager* input = getOwner() ? &getOwner()->input : nullptr;
    const bool pointerInList = clip.contains(pointer);
    rows.clear();
    for (std::size_t i = 0; i < listed.size(); ++i) {
        // Rows run down from the column's top as y shrinks. In a column from 0 to 400 at scale 2
        // with rows 44 high, unscrolled, row 0 starts at 400 - 72 - 44 = 284 and row 1 at 236.
        const Kelvane::Rect row(std::floor(column.x() + 7.0f * s),
                                std::floor(column.y() + column.height - 36.0f * s - height -
                                           static_cast<float>(i) * step + scrolled),
                                std::floor(column.width - 14.0f * s), height);
        // Stored even when scrolled out of view, so that rows[i] belongs to listed[i].
        rows.push_back(row);
        // The pointer must also be inside the clip, or the hidden part of a row scrolled past the
        // edge could be clicked.
        const bool over = pointerInList && row.contains(pointer);
        if (over && static_cast<int>(i) != selection && input && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            selection = static_cast<int>(i);
            playCemeteryClick();
            // A new choice is read from its beginning, which is the offset equal to the range when
            // startsAtTop is set, and 0 otherwise.
            rightScroll.offset = rightScroll.startsAtTop ? rightScroll.range : 0.0f;
            if (rightScroll.range > 0.0f)
                rightScroll.updateHandle();
        }
        const int tile = static_cast<int>(i) == selection ? 0 : (over ? 1 : 2);
        renderer.drawTile(row, assets.getTileSheet(kCemeteryRowSheet), tile, 20.3f, s, Kelvane::WHITE, clip);
        const json& record = records.at(listed[i]);
        Kelvane::TextLabel name = cemeteryLabel(recordText(record, "name"), kCemeteryTextColour);
        Kelvane::TextLabel fate = cemeteryLabel(
            Kelvane::safeFormat(cemeteryMessage(recordVictory(record) ? kCemeteryRowWon : kCemeteryRowFell),
                                recordNumber(record, "score")),
            kCemeteryRowColour);
        const float left = std::floor(row.x() + 6.0f * s);
        // The text clip is the overlap of row and list. A row from -10 to 34 in a list that starts
        // at 12 leaves 12 to 34, a height of 22; a row wholly outside leaves 0 and its text is
        // skipped.
        const float top = std::min(clip.y() + clip.height, row.y() + row.height);
        const float bottom = std::max(clip.y(), row.y());
        const Kelvane::Rect textClip(left, bottom, std::max(0.0f, row.x() + row.width - 6.0f * s - left),
                                     std::max(0.0f, top - bottom));
        if (textClip.width < 1.0f || textClip.height < 1.0f)
            continue;
        const float nameBottom = std::floor(row.y() + row.height - 4.0f * s - line);
        renderer.drawTextAt(name, {left, nameBottom}, textClip, 20.5f);
        renderer.drawTextAt(fate, {left, nameBottom - line}, textClip, 20.5f);
    }
}

void CemeteryScreen::drawDetails()
{
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect& column = rightColumn;
    const Kelvane::Rect clip(column.x(), std::floor(column.y() + 6.0f * s), column.width,
                             std::floor(column.height - 18.0f * s));
    const bool any = selection >= 0 && static_cast<std::size_t>(selection) < listed.size();
    Kelvane::TextLabel body = cemeteryLabel(
        any ? cemeteryDetailsText(records.at(listed[static_cast<std::size_t>(selection)])) : cemeteryMessage(kCemeteryEmpty),
        kCemeteryTextColour);
    // Has to be set before drawing and measuring, as the text's height depends on where it wraps.
    // The 18 units are a margin of 9 on each side.
    body.wrapWidth = static_cast<int>(column.width - 18.0f * s);
    const float line = static_cast<float>(renderer.getFontHeight());
    const float first = std::floor(column.y() + column.height - 17.0f * s - line);
    renderer.drawTextAt(body, {std::floor(column.x() + 9.0f * s), first + columnScrolled(rightScroll)}, clip, 20.4f);
    // Measured after the drawing, so a changed text gets its scroll range for the next frame. A
    // text 500 high in a column of 400 at scale 2 gives 500 - 348 = 152.
    fitColumnRange(rightScroll, std::max(0.0f, std::ceil(renderer.measureText(body).y - (column.height - 26.0f * s))));
}
