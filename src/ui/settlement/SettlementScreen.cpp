/*
 * Places five panels and a select box inside the area it is given, then draws them for the
 * settlement id the select box holds. layout has to run before drawing and input, because both
 * work with the rectangles it stores. input moves the selection and drops the picks that belonged
 * to the settlement left behind; drawUI looks the id up again under the locks, as the world may
 * have changed since it was chosen. Texts and names are copied out of the registries before
 * drawing. Heights grow upward, so a panel's top edge is its y plus its height.
 */
#include "ui/settlement/SettlementScreen.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/texts/MessageDatabase.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/menu/MenuSound.h"
#include "ui/settlement/SettlementEdits.h"

namespace {

constexpr int kSettlementClickSound = 33;
constexpr int kSettlementPanelImage = 143;
constexpr int kSelectorFrameImage = 102;
constexpr int kSelectorListImage = 1;
constexpr int kSelectorTrackImage = 110;
constexpr int kSelectorHandleImage = 82;
constexpr int kSelectorHoverImage = 83;
constexpr int kPanelTrackImage = 155;
constexpr int kPanelHandleImage = 156;
constexpr int kPanelHoverImage = 157;
// The tile height of this sheet sets the height of the buildings panel, and the families panel
// gets what is left of that column; see placePanels.
constexpr int kSettlementBuildingSheet = 23;
constexpr int kSettlementTitleFont = 2;
// "item_description": the muted colour of a text that explains.
constexpr int kPanelNoteColour = 13;
// Said where the panels would be while the player has no settlement to show.
constexpr int kNoSettlementMessage = 851;
const Kelvane::Color kSelectorTextColour(200, 200, 200, 255);

// Panel -> its title's message; the companies title adds the company's name.
constexpr std::array<std::pair<SettlementPanelId, int>, 5> kPanelTitles{{{SettlementPanelId::Families, 647},
                                                                          {SettlementPanelId::Buildings, 365},
                                                                          {SettlementPanelId::Caravans, 649},
                                                                          {SettlementPanelId::Stock, 657},
                                                                          {SettlementPanelId::Companies, 648}}};

std::string settlementMessage(int id)
{
    return MessageDatabase::instance().getMessage(id).text;
}

bool sameArea(const Kelvane::Rect& a, const Kelvane::Rect& b)
{
    // The comparison is exact on purpose of use: layout passes its own stored copy back in, so an
    // unmoved area matches to the last bit and the smallest change counts as a new one.
    return a.x() == b.x() && a.y() == b.y() && a.width == b.width && a.height == b.height;
}

std::map<int, std::string> playerSettlementOptions()
{
    FactionRegistry& factions = FactionRegistry::instance();
    WorldReadLock guard(factions.lock);
    // The result is returned by value and is complete before the guard lets go of the lock, so
    // callers can keep the map without holding anything. std::as_const picks the const access that
    // a shared lock allows.
    return std::as_const(factions).getPlayerSettlements();
}

} // namespace

SettlementScreen::SettlementScreen(Manager& manager) : MenuTabScreen(manager) {}

SettlementScreen::~SettlementScreen() = default;

void SettlementScreen::layout(const Kelvane::Rect& content, Kelvane::Renderer&, float)
{
    if (sameArea(content, layoutArea)) {
        std::map<int, std::string> options = playerSettlementOptions();
        if (options.size() != settlementSelector.options.size()) {
            // A settlement was founded or given up: the list follows, the shown settlement stays
            // while it is still the player's.
            const int shown = settlementSelector.selectedId;
            settlementSelector.setOptions(options);
            settlementSelector.text.clear();
            settlementSelector.filterOptions();
            // Example: with 7 shown and the options 3 and 9 left, 3 is selected; with 7 still
            // among them, 7 stays. The empty() test must come before begin() is read, since an
            // empty map has no first entry.
            settlementSelector.selectById(options.count(shown) != 0 || options.empty() ? shown : options.begin()->first);
        }
        return;
    }
    // The order matters from here on: the scroll bars and the select box are placed from the
    // panels' outer rectangles, so placePanels has to come first. panels and scrolls share one
    // index, the value of SettlementPanelId.
    layoutArea = content;
    placePanels(content);
    for (std::size_t k = 0; k < panels.size(); ++k) {
        Kelvane::Scroll& scroll = scrolls[k];
        const Kelvane::Rect& outer = panels[k].outer;
        const float s = GlobalSettings::instance().getUiScale();
        placeScrollBar(scroll, outer);
        // Along the frame's right edge; the wheel still acts over the whole panel.
        scroll.setPosition({std::floor(outer.x() + outer.width - 7.0f * s), scroll.bounds.y()});
        AssetRegistry& assets = AssetRegistry::instance();
        scroll.setStyle(assets.getUiImage(kPanelTrackImage), assets.getUiImage(kPanelHandleImage),
                        assets.getUiImage(kPanelHoverImage), s, 0.0f, 0.0f);
        if (scroll.range > 0.0f)
            scroll.updateHandle();
    }
    buildSettlementSelector();
}

void SettlementScreen::placePanels(const Kelvane::Rect& area)
{
    const float s = GlobalSettings::instance().getUiScale();
    const float X = area.x(), Y = area.y(), W = area.width, H = area.height;
    const float h92 = std::floor(0.92f * H);
    // The columns and gaps add up to the full width. For W = 1200 a column is 400 - 24 = 376 wide;
    // the columns start at 24, 412 and 800, and the last ends at 1176, which leaves the same 24
    // free as on the left. A changed share here has to be balanced in the x positions below.
    const float colW = std::floor(W / 3.0f) - 0.02f * W;
    const float cellH = static_cast<float>(AssetRegistry::instance().getTileSheet(kSettlementBuildingSheet).tileHeight);
    // One row of building tiles at the interface scale, plus 25 scaled pixels for the frame and
    // title.
    const float hB = std::floor(cellH * s + 25.0f * s);
    const float hM = std::floor(0.45f * h92);
    SettlementPanel& buildings = panel(SettlementPanelId::Buildings);
    SettlementPanel& families = panel(SettlementPanelId::Families);
    SettlementPanel& stock = panel(SettlementPanelId::Stock);
    SettlementPanel& caravans = panel(SettlementPanelId::Caravans);
    SettlementPanel& companies = panel(SettlementPanelId::Companies);
    buildings.outer = Kelvane::Rect(std::floor(X + 0.02f * W), std::floor(Y + 0.03f * H), colW, hB);
    // Families stands on top of buildings with a gap of 5 scaled pixels. Its height is chosen so
    // that all three columns end level: hB + 5s + (h92 - hB - 20s) gives h92 - 15s, which is the
    // height of the companies panel.
    families.outer = Kelvane::Rect(buildings.outer.x(), std::floor(buildings.outer.y() + buildings.outer.height + 5.0f * s),
                                   colW, std::floor(h92 - hB - 20.0f * s));
    stock.outer = Kelvane::Rect(std::floor(families.outer.x() + families.outer.width + 0.01f * W), buildings.outer.y(),
                                colW, hM);
    // Caravans hangs from the top edge of families, while stock stands on the bottom line. Both
    // are hM high, so the free space of the middle column falls between them.
    caravans.outer = Kelvane::Rect(stock.outer.x(), std::floor(families.outer.y() + families.outer.height - hM), colW, hM);
    companies.outer = Kelvane::Rect(std::floor(caravans.outer.x() + caravans.outer.width + 0.01f * W),
                                    buildings.outer.y(), colW, std::floor(h92 - 15.0f * s));
    for (SettlementPanelId id : {SettlementPanelId::Families, SettlementPanelId::Buildings, SettlementPanelId::Companies,
                                 SettlementPanelId::Caravans, SettlementPanelId::Stock}) {
        SettlementPanel& p = panel(id);
        // The width depends on the panel: families, caravans and buildings give up 4 scaled
        // pixels, companies and stock keep the full outer width.
        float width = p.outer.width;
        if (id == SettlementPanelId::Families || id == SettlementPanelId::Caravans)
            width = p.outer.width - 4.0f * s;
        else if (id == SettlementPanelId::Buildings)
            width = std::floor(p.outer.width - 4.0f * s);
        // The list starts 5 scaled pixels above the frame's bottom and is 17 lower than the frame,
        // which leaves 12 at the top. drawPanelTitle writes into that strip, 10 below the top
        // edge.
        p.inner = Kelvane::Rect(p.outer.x(), std::floor(p.outer.y() + 5.0f * s), width,
                                std::floor(p.outer.height - 17.0f * s));
    }
}

void SettlementScreen::buildSettlementSelector()
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect& families = panel(SettlementPanelId::Families).outer;
    const Kelvane::Rect box(std::floor(families.x() + 4.0f * s), std::floor(families.y() + families.height + 10.0f * s),
                            std::floor(70.0f * s), std::floor(10.0f * s));
    const std::map<int, std::string> options = playerSettlementOptions();
    settlementSelector = Kelvane::SelectBox(options, box, assets.getUiImage(kSelectorFrameImage), kSelectorTextColour);
    settlementSelector.listBackground = assets.getUiImage(kSelectorListImage);
    Kelvane::Scroll dropDown(Kelvane::Rect(0.0f, 0.0f, std::floor(6.0f * s), std::floor(27.0f * s)), false);
    dropDown.setStyle(assets.getUiImage(kSelectorTrackImage), assets.getUiImage(kSelectorHandleImage),
                      assets.getUiImage(kSelectorHoverImage), s, 0.0f, 0.0f);
    settlementSelector.setScroll(dropDown);
    // The map is ordered by id, so the lowest id is selected first. Without any settlement the id
    // is -1, which shownSettlement reports as none and drawUI answers with the note.
    settlementSelector.selectById(options.empty() ? -1 : options.begin()->first);
    settlementSelector.focused = false;
}

int SettlementScreen::update(float elapsedMs)
{
    // One unit per 25 ms: the way from 10 to 35 takes 625 ms, and as long back. A long frame does
    // not overshoot, because the value is set to the bound it passed; from 34, a frame of 100 ms
    // adds 4 and ends at 35, now falling.
    const float step = elapsedMs / 25.0f;
    pulse += pulseRising ? step : -step;
    if (pulse >= 35.0f) {
        pulse = 35.0f;
        pulseRising = false;
    } else if (pulse <= 10.0f) {
        pulse = 10.0f;
        pulseRising = true;
    }
    return 1;
}

void SettlementScreen::drawUI(Kelvane::Renderer& renderer)
{
    const float s = GlobalSettings::instance().getUiScale();
    // The open list lies over the families panel, so it goes over the panel's pictures.
    settlementSelector.draw(renderer, settlementSelector.focused ? 25.0f : 20.3f, s, Kelvane::WHITE, Kelvane::Rect());
    const int shown = shownSettlement();
    if (shown < 1) {
        drawNoSettlementNote(renderer);
        return;
    }
    std::string companyName;
    {
        CompanyRegistry& companies = CompanyRegistry::instance();
        FactionRegistry& factions = FactionRegistry::instance();
        // Both registries are locked together for one consistent look. The block ends before any
        // panel is drawn, because the panels take locks of their own and may then apply a click
        // under exclusive ones, which must not happen while these are still held.
        WorldLockSet locks{{companies.lock, LockMode::Shared}, {factions.lock, LockMode::Shared}};
        // An id of 0 marks a settlement that could not be found; the selected one can be gone
        // before layout has renewed the list.
        if (std::as_const(factions).getSettlement(shown).id == 0)
            return;
        companyName = std::as_const(companies).findCompanyOfSettlement(shown).name;
    }
    drawHead(renderer);
    drawPanelFrames(renderer);
    // The company's name is escaped so that characters in it are shown as text and not read as
    // markup. Without a name the plain title is used.
    drawPanelTitle(renderer, SettlementPanelId::Companies,
                   companyName.empty() ? settlementMessage(648)
                                       : Kelvane::safeFormat("\"{}\" {}", Kelvane::escapeMarkup(companyName),
                                                             settlementMessage(648)));
    drawScrollBars(renderer);
    drawFamiliesPanel(renderer);
    drawBuildingsPanel(renderer);
    drawCaravans(renderer);
    // drawStock, which follows, reads chooser.chosen to decide whose prices it shows.
    chooser.draw(renderer, *manager);
    drawStock(renderer);
    drawPanelHelp(renderer);
    drawCompanies(renderer);
    popup.draw(renderer, *manager);
}

void SettlementScreen::drawPanelTitle(Kelvane::Renderer& renderer, SettlementPanelId id, const std::string& title)
{
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect& outer = panel(id).outer;
    // The current font belongs to the renderer and outlives this call, so it is put back;
    // otherwise the texts drawn next would come out in the title font.
    const int previousFont = renderer.currentFont;
    renderer.setCurrentFont(kSettlementTitleFont);
    Kelvane::TextLabel label(title, AssetRegistry::instance().getColor(1), 0);
    renderer.drawText(label, {std::floor(outer.x() + 7.0f * s), std::floor(outer.y() + outer.height - 10.0f * s)}, 20.3f);
    renderer.setCurrentFont(previousFont);
}

void SettlementScreen::drawPanelNote(Kelvane::Renderer& renderer, SettlementPanelId id, int message, bool atBottom)
{
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect& inner = panel(id).inner;
    // The inner list starts at the frame's outer edge and the frame's border is 7 of its pixels wide: a
    // note starts where the panel's own texts do (the caravan's travel line), clear of the border.
    const float margin = 9.0f * s;
    Kelvane::TextLabel note(settlementMessage(message), AssetRegistry::instance().getColor(kPanelNoteColour), 0);
    // The wrap width has to be set before measureText, so that the measured height counts the
    // wrapped lines.
    note.wrapWidth = static_cast<int>(std::floor(inner.width - 2.0f * margin));
    const float line = static_cast<float>(renderer.getFontHeight());
    const float height = renderer.measureText(note).y;
    const float top = atBottom ? inner.y() + 6.0f * s + height : inner.y() + inner.height - 6.0f * s;
    // Text is placed by its first line, one line height below the top of the block. At scale 1,
    // with inner.y() = 100, a line of 12 and three lines, a note at the bottom has its top at 142,
    // is drawn at 130 and reaches down to 106.
    renderer.drawText(note, {std::floor(inner.x() + margin), std::floor(top - line)}, 20.4f);
}

void SettlementScreen::drawNoSettlementNote(Kelvane::Renderer& renderer)
{
    // An empty tab would look broken: say where a settlement of one's own comes from.
    Kelvane::TextLabel note(settlementMessage(kNoSettlementMessage), AssetRegistry::instance().getColor(kPanelNoteColour), 0);
    note.wrapWidth = static_cast<int>(std::floor(layoutArea.width / 2.0f));
    const glm::vec2 size = renderer.measureText(note);
    const float line = static_cast<float>(renderer.getFontHeight());
    // Half the area plus half the text gives the top of a centred block: with a height of 600 and
    // a text 40 high the top is at 320, and the text covers 280 to 320.
    renderer.drawText(note,
                      {std::floor(layoutArea.x() + (layoutArea.width - size.x) / 2.0f),
                       std::floor(layoutArea.y() + (layoutArea.height + size.y) / 2.0f - line)},
                      20.4f);
}

void SettlementScreen::drawPanelFrames(Kelvane::Renderer& renderer)
{
    const Kelvane::Texture& frame = AssetRegistry::instance().getUiImage(kSettlementPanelImage);
    const float s = GlobalSettings::instance().getUiScale();
    // All five frames are drawn here, but only four titles.
    for (const auto& [id, message] : kPanelTitles) {
        // The companies title carries the company's name: the tab draws it with that.
        if (id != SettlementPanelId::Companies)
            drawPanelTitle(renderer, id, settlementMessage(message));
        renderer.drawTexture(panel(id).outer, frame, 20.2f, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s);
    }
}

void SettlementScreen::drawScrollBars(Kelvane::Renderer& renderer)
{
    const float s = GlobalSettings::instance().getUiScale();
    for (Kelvane::Scroll& scroll : scrolls)
        scroll.draw(renderer, 20.3f, s, Kelvane::WHITE, Kelvane::Rect());
}

void SettlementScreen::input()
{
    Kelvane::InputManager* input = manager->inputManager;
    // Windows in front take precedence: an open popup stops all input of the tab, and an open
    // chooser leaves only its own scrolling. The checks must stay ahead of the panels' handling,
    // or a click would reach what lies behind.
    if (input == nullptr || popup.open())
        return;
    const glm::vec2 pointer = interfacePointer(*input);
    if (chooser.open) {
        chooser.scroll.handleInput(*input, pointer, [] { playMenuSound(kSettlementClickSound); });
        return;
    }
    // A box of a caravan no longer listed, or scrolled out of the panel, takes no click.
    const Kelvane::Rect& caravanList = panel(SettlementPanelId::Caravans).inner;
    for (auto& [id, box] : caravanCheckboxes) {
        if (!caravanList.contains(pointer) || drawnCheckboxes.count(id) == 0)
            continue;
        const bool before = box.checked;
        // handleInput is given only the pointer, so the box needs the input manager beforehand.
        box.inputManager = input;
        box.handleInput(pointer);
        if (box.checked != before) {
            playMenuSound(kSettlementClickSound);
            // This runs while caravanCheckboxes is being walked, so caravanRepeatChanged must not
            // erase the entry the loop stands on.
            caravanRepeatChanged(id, box.checked);
        }
    }
    settlementSelector.setInputManager(input);
    // The callback below does nothing; a new choice is recognised by comparing the id before and
    // after. Ids below 1 do not count as a choice, so the picks survive them.
    const int before = settlementSelector.selectedId;
    settlementSelector.handleListInput(pointer, [](int, const Kelvane::OptionMap&) {});
    if (settlementSelector.selectedId != before && settlementSelector.selectedId >= 1) {
        // A building or a person of the settlement left behind has nothing to do with the new one.
        selectedBuilding = 0;
        pickedPerson = 0;
        // A caravan put together in one settlement does not leave from another.
        pendingCaravan = Caravan{};
        pickedStockItem.clear();
        chooser.clear();
    }
    for (Kelvane::Scroll& scroll : scrolls)
        scroll.handleInput(*input, pointer, [] { playMenuSound(kSettlementClickSound); });
}

bool SettlementScreen::takeEscape()
{
    // Escape shuts the window in front before the menu.
    if (chooser.open) {
        // Only the flag changes, so chooser.chosen stays and the stock panel goes on comparing
        // prices with that destination. One press closes one window; false tells the caller that
        // the key was not used here.
        chooser.open = false;
        return true;
    }
    if (!popup.open())
        return false;
    popup.close();
    return true;
}

void SettlementScreen::reset()
{
    // A box left being typed in would open focused with the menu, the keyboard no longer its.
    if (settlementSelector.focused)
        settlementSelector.selectById(settlementSelector.selectedId);
    popup.close();
    chooser.clear();
    chooser.candidates.clear();
    pendingCaravan = Caravan{};
    caravanCheckboxes.clear();
    drawnCheckboxes.clear();
    // Back to -1 for both ends, so no road found earlier is taken for the next pair of regions.
    // The selected settlement and selectedBuilding are not touched by reset.
    sendRoute = SendRoute{};
    pickedStockItem.clear();
    pickedPerson = 0;
}

// The leading :: is needed, since inside the class the plain name finds this method and not the
// free function that does the edit. The pick is cleared after the call whatever came of it, so the
// next assignment needs a new pick.
void SettlementScreen::assignWorker(unsigned buildingId)
{
    ::assignWorker(*manager, pickedPerson, buildingId);
    pickedPerson = 0;
}

// The worker is named by the caller, so pickedPerson is neither used nor cleared.
void SettlementScreen::unassignWorker(unsigned buildingId, int worker)
{
    ::unassignWorker(*manager, buildingId, worker);
}
