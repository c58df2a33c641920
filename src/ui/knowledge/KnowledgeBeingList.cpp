// The known beings in the left panel (marked ones first) and the right panel's title on both pages.

#include <algorithm>
#include <cmath>
#include <utility>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Glyph.h"
#include "components/KnownByPlayer.h"
#include "components/Name.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/texts/MessageDatabase.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/frontend/PageLayout.h"
#include "ui/knowledge/KnowledgeScreen.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int kBeingRowFont = 1;
constexpr int kBeingMarkSheet = 25;
constexpr int kBeingFrameSheet = 30;
constexpr int kBeingMarkMessage = 575;
const Kelvane::Color kSelectionTitleColour(0x53, 0x4F, 0x5D, 0xFF);

// Sizes shared by the list, which needs the row count for its scroll range, and by each row, which
// needs the pitch and the drop to place itself.
struct BeingRowMetrics
{
    float rowHeight;
    float pitch;
    int rows;
    float drop;
};

// The rows start under the panel's title, as far down as the title's font needs.
BeingRowMetrics beingRowMetrics(const Kelvane::Rect& panel, float s, float fh, float drop)
{
    // Whole steps of at least 1, matching the portraits' own scaling: a row of 54k has room for a
    // portrait of 52k.
    const float k = std::max(1.0f, std::ceil(s / 3.0f));
    const float rowHeight = std::max(std::floor(fh + 4.0f * s), 54.0f * k);
    const float pitch = rowHeight + 2.0f * s;
    // At least one row, however small the panel: the rows wrap by this count.
    const int rows = std::max(1, static_cast<int>((panel.height - 28.0f * s - drop) / pitch));
    // At scale 3 with a font height of 20 and a drop of 16, the row height is 54 and the pitch 60;
    // a panel 500 high holds (500 - 84 - 16) / 60, so 6 rows.
    return {rowHeight, pitch, rows, drop};
}

} // namespace

// Walks the marked and then the unmarked beings with one running counter, and each row decides
// from it whether it is in view. Scrolling goes by rows, not by pixels.
void KnowledgeScreen::drawBeingList(Kelvane::Renderer& renderer)
{
    const float s = GlobalSettings::instance().getUiScale();
    const BeingRowMetrics metrics = beingRowMetrics(leftPanel, s, static_cast<float>(renderer.getFontHeight()), panelTitleDrop(renderer, s));
    // The range is the number of beings beyond those that fit, so the offset cut to a whole number
    // is the index of the first row shown.
    settleScrollRange(listScroll, static_cast<float>(beings.size()) - static_cast<float>(metrics.rows));
    const int first = static_cast<int>(listScroll.getOffset());
    int counter = 0;
    // The row call stands before "|| flipped" in the loop, so the remaining rows are still drawn
    // after a mark has changed.
    bool flipped = false;
    for (const auto* group : {&beings.marked, &beings.unmarked})
        for (const auto& [key, entry] : *group)
            flipped = drawBeingRow(renderer, entry, counter, first, metrics.rows) || flipped;
    // Rebuilding waits until both groups have been walked, as it may change the very containers
    // the loops run over. The search text is passed on so the filter stays.
    if (flipped)
        rebuildBeings(searchBox.text);
}

// Draws one being's row if it is in view and handles its clicks. Returns true when the mark was
// flipped, in which case the row is neither drawn nor counted in this frame.
bool KnowledgeScreen::drawBeingRow(Kelvane::Renderer& renderer, const BeingListEntry& entry, int& counter, int first,
                                   int rows)
{
    const int entity = static_cast<int>(entry.entity);
    // Such a being takes no place, so the counter is not raised.
    if (!manager->has<KnownByPlayer>(entity))
        return false;
    // Rows out of view are still counted, or those after them would get wrong places. With first =
    // 3 and 6 rows, counters 3 to 8 are drawn.
    if (counter < first || counter >= first + rows) {
        ++counter;
        return false;
    }
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    // Measured before the row font is set, as drawBeingList does, so both get the same row count;
    // after the font change the two could differ.
    const BeingRowMetrics metrics = beingRowMetrics(leftPanel, s, static_cast<float>(renderer.getFontHeight()), panelTitleDrop(renderer, s));
    const int previousFont = renderer.currentFont;
    renderer.setCurrentFont(kBeingRowFont);
    const float fh = static_cast<float>(renderer.getFontHeight());
    // Counted from the panel's top down: with first = 3, counter 4 is place 1 and its foot lies
    // two pitches below the start of the list.
    const Kelvane::Rect row(std::floor(leftPanel.x() + 7.0f * s),
                            std::floor(leftPanel.y() + leftPanel.height - 14.0f * s - metrics.drop -
                                       static_cast<float>((counter - first) % rows + 1) * metrics.pitch),
                            std::floor(leftPanel.width - 14.0f * s), metrics.rowHeight);
    const float k = std::max(1.0f, std::ceil(s / 3.0f));
    const float ps = std::floor(52.0f * k);
    const Kelvane::Rect portrait(std::floor(row.x() + 2.0f * s), std::floor(row.y() + row.height / 2.0f - ps / 2.0f), ps, ps);
    const float markSide = std::floor(10.0f * s);
    const Kelvane::Rect mark(std::floor(row.x() + row.width - 10.0f * s), std::floor(row.y() + row.height / 2.0f - 5.0f * s),
                             markSide, markSide);
    KnownByPlayer& known = manager->getComponent<KnownByPlayer>(entity);
    // Tile 12 is the set mark and 10 the unset one; 11 replaces either under the pointer.
    int markTile = known.known ? 12 : 10;
    Kelvane::Color colour = assets.getColor(10);
    Kelvane::InputManager* input = manager->inputManager;
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    if (mark.contains(pointer)) {
        drawTooltipBox(renderer, mark, MessageDatabase::instance().getMessage(kBeingMarkMessage).text);
        if (input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            known.known = !known.known;
            // The next entry may take this row's place in the same frame, so the press must be
            // spent or its mark would flip too.
            input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            // This early return must put the font back itself, as the line at the end is not
            // reached.
            renderer.setCurrentFont(previousFont);
            return true;
        }
        markTile = 11;
    }
    renderer.drawTile(mark, assets.getTileSheet(kBeingMarkSheet), markTile, 20.3f, s, Kelvane::WHITE);
    // The mark lies within the row, but a press on it has already returned above, so flipping a
    // mark does not select the being.
    if (row.contains(pointer)) {
        colour = assets.getColor(11);
        if (input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            selectedBeing = entry.entity;
            input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            clickSound();
            // Both scrolls go to the end of their range, so the new being's page does not open at
            // the former one's position. Handles are updated only where there is something to
            // scroll.
            for (Kelvane::Scroll* scroll : {&rightScroll, &historyScroll}) {
                scroll->offset = scroll->range;
                if (scroll->range > 0.0f)
                    scroll->updateHandle();
            }
        }
    }
    // Comes after the hover test, so the selected colour wins, also in the frame of the click. It
    // tints the portrait as well as the name.
    if (entry.entity == selectedBeing)
        colour = assets.getColor(12);
    Kelvane::TextLabel name(entry.name, colour, 0);
    name.parseMarkup = false;
    // Leaves out the portrait and the width of the mark, so a long name wraps instead of running
    // under the mark.
    name.wrapWidth = static_cast<int>(row.width - 10.0f * s - ps);
    const float textHeight = renderer.measureText(name).y;
    // Centres the text block on the portrait, given the position of its first line. With a font
    // height of 20, one line starts 10 below the middle, and two lines start at the middle with
    // the second under it.
    renderer.drawText(name, {std::floor(portrait.x() + portrait.width + 3.0f * s),
                             std::floor(portrait.y() + ps / 2.0f - (fh - textHeight / 2.0f))},
                      20.3f);
    if (manager->has<Glyph>(entity))
        drawGlyphLayers(renderer, manager->getComponent<Glyph>(entity), portrait, 20.0f, colour);
    const float b = std::ceil(s / 1.5f);
    const Kelvane::Rect frame(std::floor(portrait.x() - 2.0f * b), std::floor(portrait.y() - 2.0f * b),
                              std::floor(ps + 4.0f * b), std::floor(ps + 4.0f * b));
    renderer.drawTile(frame, assets.getTileSheet(kBeingFrameSheet), 0, 20.2f, s, Kelvane::WHITE);
    renderer.setCurrentFont(previousFont);
    drawnRows.push_back(row);
    ++counter;
    return false;
}

// A selected being with a Name takes precedence over a selected settlement; with neither, no title
// is drawn.
void KnowledgeScreen::drawSelectionTitle(Kelvane::Renderer& renderer)
{
    std::string title;
    if (selectedBeing != 0 && manager->has<Name>(static_cast<int>(selectedBeing))) {
        title = manager->getComponent<Name>(static_cast<int>(selectedBeing)).getFullName();
    } else if (selectedSettlement > 0) {
        FactionRegistry& factions = FactionRegistry::instance();
        // Held until the title is composed, since the settlement is a reference into the registry.
        WorldReadLock guard(factions.lock);
        const Faction& settlement = std::as_const(factions).getSettlement(selectedSettlement);
        const std::string& format = LocationDatabase::instance().findSettlement(settlement.race, settlement.level).fullName;
        // An empty pattern is replaced by "{}", which gives the settlement's name alone.
        title = Kelvane::safeFormat(format.empty() ? std::string("{}") : format, settlement.name);
    }
    if (title.empty())
        return;
    const float s = GlobalSettings::instance().getUiScale();
    const int previousFont = renderer.currentFont;
    renderer.setCurrentFont(2);
    Kelvane::TextLabel label(title, kSelectionTitleColour, 0);
    // The title is drawn as plain text, which is why the names above are not escaped.
    label.parseMarkup = false;
    renderer.drawText(label, panelTitleAt(rightPanel, static_cast<float>(renderer.getFontHeight()), s), 20.3f);
    renderer.setCurrentFont(previousFont);
}
