// The building menu's panel at the lower left: search box, catalogue grid, resource slots with their
// choice popup, the gold the purchases cost, and the work and dig buttons. Drawing lays the elements
// out; the next input step answers clicks on them.

#include <cmath>
#include <mutex>

#include <fmt/format.h>

#include "Kelvane/log/Logger.h"

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Equipment.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "systems/crafting/Recipes.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/hud/building/BuildingPreview.h"
#include "ui/hud/building/DrawBuildingMenu.h"
#include "ui/items/ItemSlots.h"
#include "ui/tooltips/DefinitionTooltip.h"
#include "ui/tooltips/EntityTooltip.h"
#include "ui/tooltips/RecipeTooltip.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr std::uint32_t kPanelRightButton = 3;
constexpr int kBuildingMenuPanelImage = 161;
constexpr int kGridImage = 162;
constexpr int kSelectionSheet = 49;
constexpr int kSearchSheet = 51;
constexpr int kArrowSheet = 34;
constexpr int kBuildingMenuResourceTypeSheet = 37;
constexpr int kBuildingMenuCoinSheet = 25;
constexpr int kCoinCell = 2;
constexpr int kActionSheet = 3;
constexpr int kWorkCell = 20;
constexpr int kDigCell = 61;
constexpr int kButtonHoverImage = 13;
constexpr int kButtonFrameImage = 4;
constexpr int kCostColour = 2;
constexpr int kCostTooHighColour = 4;
constexpr int kWorkModeMessage = 745;
constexpr int kSearchFieldTextColour = 1;
constexpr int kDigMessage = 693;
constexpr const char* kDigMilestone = "core_2_deconstruct";
// The popup's unit prices use the shared purchase markup, so a change to it reaches them without
// an edit here.
constexpr double kPurchaseMarkupShown = kPurchaseMarkup;

// Two scales for laying out the panel. Spacing and margins mostly use s, the interface scale
// itself; sprites and borders use h, half of it rounded up to a whole number, so pixel art is
// enlarged by whole steps.
struct BuildingPanelScale
{
    float s;
    float h;
};

BuildingPanelScale buildingPanelScale()
{
    // Rounding up keeps h at 1 or more for any positive scale: 1 gives 1, 2 gives 1, 2.5 and 3
    // both give 2.
    const float s = GlobalSettings::instance().getUiScale();
    return {s, std::ceil(s / 2.0f)};
}

// All four edges count as inside. Two rectangles that share an edge therefore both contain a point
// on it, and the click loops settle this by taking the first hit.
bool buildingPointIn(const Kelvane::Rect& r, glm::vec2 p)
{
    return p.x >= r.x() && p.x <= r.x() + r.width && p.y >= r.y() && p.y <= r.y() + r.height;
}

// Moves every side outward by the given distance, so the centre stays in place while width and
// height each grow by twice that distance.
Kelvane::Rect buildingGrown(const Kelvane::Rect& r, float by)
{
    return Kelvane::Rect(r.x() - by, r.y() - by, r.width + 2.0f * by, r.height + 2.0f * by);
}

// The first glyph frame of a definition: its cell and colour; cell 0 in white when unreadable.
std::pair<int, Kelvane::Color> buildingDefinitionIcon(const nlohmann::json& definition, int alpha)
{
    // The checked at() and typed get() calls throw on a missing glyph, an empty frame list or a
    // value of the wrong type, so the one catch covers every way the definition can be malformed
    // and the caller still gets something to draw.
    try {
        const nlohmann::json& frame = definition.at("glyph").at("frames").at(0);
        const nlohmann::json& colour = frame.at("color");
        return {frame.at("index").get<int>(),
                Kelvane::Color(colour.at(0).get<int>(), colour.at(1).get<int>(), colour.at(2).get<int>(), alpha)};
    } catch (const nlohmann::json::exception& error) {
        // value() throws on anything but an object, so the type is tested first; otherwise the
        // handler itself could throw while building its message.
        Kelvane::getLogger("errors.log")
            ->error("Unable to draw glyph of recipe {}. Cause: {}",
                    definition.is_object() ? definition.value("id", std::string()) : std::string(), error.what());
        return {0, Kelvane::Color(255, 255, 255, alpha)};
    }
}

// Hands out a reference, so the fallback for an unknown id has to be a static empty object that
// outlives the call. Callers can pass any id, an empty one included, without testing it first.
const nlohmann::json& buildingDefinitionOf(const std::string& id)
{
    static const nlohmann::json none = nlohmann::json::object();
    EntityDatabase& database = EntityDatabase::instance();
    return database.definitions().contains(id) ? database.getDefinitionJson(id) : none;
}

// Whole gold one unit costs at the settlement as the popup shows it, rounded up.
int unitPriceAt(const Faction& settlement, const std::string& name, int value)
{
    // A settlement the player founded charges nothing, which the popup shows as a price of 0.
    if (settlement.playerFounded)
        return 0;
    // The price comes in hundredths of a gold piece, and adding 99 before dividing lifts any
    // remainder to the next whole piece: 200 gives 2, while 201 and 250 both give 3.
    return static_cast<int>((settlement.priceOf(value, 1, name, kPurchaseMarkupShown) + 99) / 100);
}

} // namespace

// Answers a press against the rectangles and options that the last draw stored, so it depends on a
// draw having run with the current layout. Targets are tried in a fixed order: mode buttons, open
// popup, slots, catalogue. The first one that reacts consumes the button and returns true; a press
// nobody takes stays unconsumed and gives false.
bool DrawBuildingMenu::panelClicks()
{
    Kelvane::InputManager& input = *manager->inputManager;
    const bool left = input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON);
    const bool right = input.isKeyPressed(kPanelRightButton);
    if (!left && !right)
        return false;
    const std::vector<ResourceSlot> slots = selectedSlots();
    // Bundles consuming the button with the true result, so a branch can't report a click as
    // handled and still leave it for other input code.
    const auto consumed = [&](std::uint32_t button) {
        input.consumeKey(button);
        return true;
    };
    if (left && buildingPointIn(workButton, pointer)) {
        workMode = !workMode;
        return consumed(Kelvane::LEFT_MOUSE_BUTTON);
    }
    // drawModeButtons sets the dig rectangle even when the button isn't drawn, so without the flag
    // a click on that empty spot would switch the mode.
    if (left && digButtonShown && buildingPointIn(digButton, pointer)) {
        digMode = !digMode;
        return consumed(Kelvane::LEFT_MOUSE_BUTTON);
    }
    // The popup's options first: it lies over the slots' row.
    if (left && selectedSlot >= 0 && static_cast<std::size_t>(selectedSlot) < slots.size()) {
        // The slots are worked out afresh for this press, while selectedSlot is remembered from
        // earlier; the range test above keeps an index left from a longer list from reading past
        // the end.
        const ResourceSlot& slot = slots[static_cast<std::size_t>(selectedSlot)];
        for (const ChoiceOption& option : options) {
            if (!buildingPointIn(option.square, pointer))
                continue;
            // An option is one of three kinds, told apart by its ids: a carried item, an item the
            // settlement holds, or plain stock known only by name. The settlement item has to be
            // tested before the last branch, because such an option carries a purchase name as
            // well.
            if (option.item != 0) {
                // A stack smaller than the slot needs is refused: with 3 carried and 5 wanted
                // nothing is chosen and the popup stays open. The press is consumed all the same,
                // so it doesn't reach a slot or a catalogue cell behind the popup.
                if (carriedCount(*manager, option.item) < slot.amount)
                    return consumed(Kelvane::LEFT_MOUSE_BUTTON);
                chooseItemForSlot(choices, selectedSlot, option.item, slot.amount);
            } else if (option.settlementItem != 0) {
                chooseSettlementItemForSlot(choices, selectedSlot, option.settlementItem, slot.amount);
            } else {
                choosePurchaseForSlot(choices, selectedSlot, option.purchase, slot.amount);
            }
            // Closes the popup. The options stay in the list until the next draw clears them, but
            // with no slot selected the block above no longer looks at them.
            selectedSlot = -1;
            playInterfaceClick();
            return consumed(Kelvane::LEFT_MOUSE_BUTTON);
        }
    }
    // The rectangles date from the last draw and the slots from now, so the loop ends at the
    // shorter of the two lists in case the chosen building changed in between.
    for (std::size_t i = 0; i < slotRects.size() && i < slots.size(); ++i) {
        if (!buildingPointIn(slotRects[i], pointer))
            continue;
        const int index = static_cast<int>(i);
        // A right press empties a slot only if something was chosen for it, whether carried,
        // bought by name or held by the settlement. On an empty slot it isn't consumed.
        if (right && (choices.slotItems[i] != 0 || !choices.slotPurchases[i].empty() ||
                      choices.slotSettlementItems[i] != 0)) {
            releaseSlot(choices, index, slots[i].amount);
            return consumed(kPanelRightButton);
        }
        if (left) {
            // Clicking the open slot closes its popup, and clicking another moves the popup there,
            // so at most one is open.
            selectedSlot = selectedSlot == index ? -1 : index;
            return consumed(Kelvane::LEFT_MOUSE_BUTTON);
        }
    }
    // Cells scrolled out of view keep their rectangles, which can lie under the search box or the
    // slots. Testing the grid area first stops a click there from picking a hidden building.
    if (left && buildingPointIn(gridArea, pointer) && catalogue.is_array()) {
        for (const CatalogueCell& cell : cells) {
            // Filler cells have entry -1, and the catalogue may have become shorter since the
            // cells were laid out, so the index is checked at both ends before it is used.
            if (cell.entry < 0 || static_cast<std::size_t>(cell.entry) >= catalogue.size() ||
                !buildingPointIn(cell.frame, pointer))
                continue;
            pickBuilding(catalogue[static_cast<std::size_t>(cell.entry)]);
            playInterfaceClick();
            return consumed(Kelvane::LEFT_MOUSE_BUTTON);
        }
    }
    return false;
}

// Draws only while the player is in the building menu and video mode is off. Besides drawing, the
// steps refresh the rectangles, options and gold cost that later input relies on, so leaving one
// out also changes what clicks do.
void DrawBuildingMenu::drawUI(Kelvane::Renderer& renderer)
{
    const Player* player = manager->has<Player>(playerEntityId) ? &manager->getComponent<Player>(playerEntityId)
                                                                 : nullptr;
    if (player == nullptr || player->state != PlayerState::BuildingMenu || GlobalSettings::instance().videoMode)
        return;
    const BuildingPanelScale k = buildingPanelScale();
    renderer.drawTexture(panelRect, AssetRegistry::instance().getUiImage(kBuildingMenuPanelImage), 20.0f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), k.h);
    coverInterfaceArea(*manager, panelRect);
    drawSearchBox(renderer);
    drawCatalogue(renderer);
    // The popup's rectangle and options are rebuilt from nothing in each draw. They must be
    // cleared before drawSlots, which fills them through drawChoices when a slot is open; clearing
    // them later would wipe the popup just drawn.
    choiceRect = Kelvane::Rect();
    options.clear();
    drawSlots(renderer);
    drawGoldCost(renderer);
    drawModeButtons(renderer);
    // The width is above zero only if drawChoices ran in this draw, so a closed popup covers no
    // part of the screen.
    if (choiceRect.width > 0.0f)
        coverInterfaceArea(*manager, choiceRect);
    drawCategoryBar(renderer);
    drawAreaPanel(renderer);
    catalogueScroll.draw(renderer, 20.6f, k.h, Kelvane::WHITE, Kelvane::Rect());
}

// The box is as tall as a line of text plus 2s, and its upper edge in y stays 7s inside the
// panel's. With s = 2 and a font height of 16 it is 20 high and 140 wide.
void DrawBuildingMenu::drawSearchBox(Kelvane::Renderer& renderer)
{
    const BuildingPanelScale k = buildingPanelScale();
    const float f = std::floor(static_cast<float>(renderer.getFontHeight()) + 2.0f * k.s);
    searchRect = Kelvane::Rect(std::floor(4.0f * k.s + panelRect.x()),
                               std::floor(panelRect.y() + panelRect.height - f - 7.0f * k.s), std::floor(70.0f * k.s), f);
    searchBox.setRect(searchRect);
    searchBox.setPosition({searchRect.x(), searchRect.y()});
    // Focus wins over hovering: cell 0 while typing, 1 under the pointer, 2 at rest.
    const int cell = searchBox.focused ? 0 : (buildingPointIn(searchRect, pointer) ? 1 : 2);
    renderer.drawTile(searchRect, AssetRegistry::instance().getTileSheet(kSearchSheet), cell, 20.2f, k.h,
                      Kelvane::WHITE);
    searchBox.draw(renderer, 20.4f, k.h, AssetRegistry::instance().getColor(kSearchFieldTextColour), Kelvane::Rect());
    publishHudArea("building_search", searchRect);
}

// Lays out the cells anew for the current panel size and scroll offset and stores them for
// panelClicks. Empty frames fill up the visible rows when the catalogue is short.
void DrawBuildingMenu::drawCatalogue(Kelvane::Renderer& renderer)
{
    const BuildingPanelScale k = buildingPanelScale();
    const float s = k.s;
    const float h = k.h;
    const float line = static_cast<float>(renderer.getFontHeight());
    // Keeps 36s free at the low y side for the slots and 14s plus one text line at the other for
    // the search box. That box takes 9s plus the line, its margin included, so a gap of 5s
    // remains.
    gridArea = Kelvane::Rect(panelRect.x() + 4.0f * s, panelRect.y() + std::floor(36.0f * s),
                             panelRect.width - 8.0f * s, panelRect.height - 50.0f * s - line);
    // A cell is a 16h icon with a border of 2h on each side. With s = 3 and h = 2 the side c is
    // 40, and the step p from one cell to the next is 46.
    const float c = std::floor(4.0f * h + std::floor(16.0f * h));
    const float p = 2.0f * s + c;
    // At least one column, because the cell positions and the row count below divide by this
    // number. A grid 300 wide with s = 3 and a step of 46 holds 294 / 46, so 6 columns.
    const int columns = std::max(1, static_cast<int>(std::floor((gridArea.width - 2.0f * s) / std::floor(p))));
    const int rows = std::max(0, static_cast<int>(std::floor((gridArea.height - 2.0f * s) / std::floor(p))));
    // Half of the width the columns leave over, which centres them: 300 - 6 * 46 leaves 24, so 12
    // on each side.
    const float margin = std::floor(gridArea.width - p * static_cast<float>(columns)) / 2.0f;
    const float shift = catalogueScroll.getOffset();
    const float areaTop = gridArea.y() + gridArea.height;
    const int entries = catalogue.is_array() ? static_cast<int>(catalogue.size()) : 0;
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::TileSheet& frames = assets.getTileSheet(kSelectionSheet);
    cells.clear();
    // The larger of the two counts, so a long catalogue runs on past the visible rows and a short
    // one is padded to fill them.
    const int shown = std::max(entries, rows * columns);
    for (int j = 0; j < shown; ++j) {
        const float x = std::floor(static_cast<float>(j % columns) * p + gridArea.x() + margin + s);
        // The first row lies at the high y edge of the grid and later rows follow towards smaller
        // y. A rectangle is placed by its low y corner, hence the + 1: row 0 starts one full step
        // below areaTop. The scroll shift moves all rows alike.
        const float y = std::floor(shift + areaTop - std::floor(2.0f * s) - static_cast<float>(j / columns + 1) * p);
        CatalogueCell cell;
        cell.frame = Kelvane::Rect(x, y, c, c);
        cell.icon = Kelvane::Rect(std::floor(2.0f * h + x), std::floor(2.0f * h + y), std::floor(16.0f * h),
                                  std::floor(16.0f * h));
        // -1 marks a filler cell without a building, which can be hovered but not picked.
        cell.entry = j < entries ? j : -1;
        cells.push_back(cell);
        // A cell cut off at the grid's border keeps its full rectangle, so the pointer must also
        // be inside the grid; otherwise the hidden part would react.
        const bool hovered = buildingPointIn(cell.frame, pointer) && buildingPointIn(gridArea, pointer);
        if (cell.entry < 0) {
            renderer.drawTile(cell.frame, frames, hovered ? 1 : 0, 20.6f, h, Kelvane::WHITE, gridArea);
            continue;
        }
        const nlohmann::json& definition = catalogue[static_cast<std::size_t>(j)];
        const std::string id = definition.value("id", std::string());
        const auto [iconCell, colour] = buildingDefinitionIcon(definition, 255);
        renderer.drawTile(cell.icon, assets.getGlyphTileSheet(id), iconCell, 20.5f, 1.0f, colour, gridArea);
        // The chosen building's frame takes precedence over the hover frame.
        renderer.drawTile(cell.frame, frames, id == selectedBuilding ? 2 : (hovered ? 1 : 0), 20.6f, h,
                          Kelvane::WHITE, gridArea);
        // Only cells whose centre is in view are published, which leaves out those scrolled away
        // or mostly cut off.
        if (buildingPointIn(gridArea, cell.frame.center()))
            publishHudArea("building_" + id, cell.frame);
        // The crafting time is worked out from the player's equipment and position, so the tooltip
        // is left out when either component is absent.
        if (hovered && manager->has<Equipment>(playerEntityId) && manager->has<Position2D>(playerEntityId)) {
            const float time = craftingTime(*manager, RegionMap::instance(), playerEntityId, definition,
                                            manager->getComponent<Equipment>(playerEntityId),
                                            manager->getComponent<Position2D>(playerEntityId));
            drawCraftTooltip(renderer, cell.frame, definition, time,
                             findMissingToolsWithWorkplace(*manager, playerEntityId, definition));
        }
    }
    renderer.drawTexture(gridArea, assets.getUiImage(kGridImage), 20.2f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), h);
    // Division rounded up, so a partly filled last row counts: 13 entries in 6 columns give 18 / 6
    // = 3 rows.
    const int rowsNeeded = (entries + columns - 1) / columns;
    // The distance the rows overrun the visible ones. 3 rows needed with 2 visible and a step of
    // 46 give 46; a catalogue that fits gives 0 and can't be scrolled.
    const float range = std::max(0.0f, static_cast<float>(rowsNeeded - rows) * p);
    // Acting only on a change keeps the player's scroll position from one draw to the next. The
    // cells above were already placed with the old offset, so a reset shows from the next draw on.
    if (range != catalogueScroll.range) {
        // A list of another length starts again at its first row.
        catalogueScroll.range = range;
        catalogueScroll.offset = catalogueScroll.startsAtTop ? range : 0.0f;
        catalogueScroll.updateHandle();
    }
}

void DrawBuildingMenu::drawSlots(Kelvane::Renderer& renderer)
{
    // Cleared before the early return, so a building without slots, or no building at all, leaves
    // no old rectangles to click.
    slotRects.clear();
    const std::vector<ResourceSlot> slots = selectedSlots();
    if (slots.empty())
        return;
    const BuildingPanelScale k = buildingPanelScale();
    const float s = k.s;
    const float h = k.h;
    const float c = std::floor(32.0f * h);
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::TileSheet& frames = assets.getTileSheet(kSelectionSheet);
    const Kelvane::TileSheet& arrows = assets.getTileSheet(kArrowSheet);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const ResourceSlot& slot = slots[i];
        // Slots stand side by side at a step of 4s + c. With s = 3 and h = 2, c is 64, so slot 0
        // starts 24 from the panel's left edge and slot 1 at 100.
        const Kelvane::Rect r(std::floor((4.0f * s + c) * static_cast<float>(i) + 8.0f * s + panelRect.x()),
                              std::floor(8.0f * s + panelRect.y()), c, c);
        slotRects.push_back(r);
        publishHudArea(fmt::format("building_slot_{}", i), r);
        const bool hovered = buildingPointIn(r, pointer);
        // The lists in choices run parallel to the slots: entry i belongs to slot i, and each list
        // must be at least as long as the slot list.
        const int item = choices.slotItems[i];
        const int theirs = choices.slotSettlementItems[i];
        // An item held by the settlement is shown by its definition, like stock bought by name, so
        // both kinds share one drawing branch. If that item has no Name, the slot's purchase name
        // is used instead.
        const std::string bought = theirs != 0 && manager->has<Name>(theirs)
                                       ? manager->getComponent<Name>(theirs).definitionId
                                       : choices.slotPurchases[i];
        // What was chosen comes before what is asked for: a carried item, then a purchase, and
        // only for an empty slot the wanted resource type or item.
        if (item != 0) {
            drawItemInSlot(*manager, static_cast<std::uint32_t>(item), renderer, r, panelRect, 20.4f, false, 0, true);
            if (hovered)
                drawEntityTooltip(*manager, item, r, renderer, "", false, true);
        } else if (!bought.empty()) {
            drawItemImage(buildingDefinitionOf(bought), renderer, r, 20.4f, Kelvane::WHITE);
            if (hovered)
                drawDefinitionTooltip(buildingDefinitionOf(bought), r, renderer, {});
        } else if (slot.type > 0) {
            // The slot accepts a whole type of resource, so the type number picks the picture and
            // the tooltip text.
            renderer.drawTile(r, assets.getTileSheet(kBuildingMenuResourceTypeSheet), slot.type, 20.4f, 1.0f, Kelvane::WHITE);
            if (hovered)
                drawTooltipBox(renderer, r, MessageDatabase::instance().getResourceType(slot.type));
        } else {
            // Drawn half transparent to show that this item is wanted but not yet chosen; a chosen
            // one is drawn in full white.
            drawItemImage(buildingDefinitionOf(slot.name), renderer, r, 20.4f, Kelvane::Color(255, 255, 255, 150));
            if (hovered)
                drawDefinitionTooltip(buildingDefinitionOf(slot.name), r, renderer, {});
        }
        renderer.drawTile(buildingGrown(r, 2.0f * h), frames, hovered ? 1 : 0, 20.6f, h, Kelvane::WHITE);
        Kelvane::TextLabel amount(std::to_string(slot.amount), Kelvane::WHITE, 0);
        renderer.drawText(amount, {std::floor(3.0f * h + r.x()), std::floor(r.y())}, slot.name.empty() ? 20.8f : 20.4f);
        // Cell 4 is a closed slot and 5 an open one, and hovering adds 2, so an open slot under
        // the pointer uses cell 7.
        const int arrowCell = (selectedSlot == static_cast<int>(i) ? 5 : 4) + (hovered ? 2 : 0);
        const float aw = static_cast<float>(arrows.tileWidth) * h;
        const float ah = static_cast<float>(arrows.tileHeight) * h;
        renderer.drawTile(Kelvane::Rect(r.x() + r.width - 2.0f * s - aw, r.y() + 2.0f * s, aw, ah), arrows, arrowCell,
                          21.1f, s, Kelvane::WHITE);
        // Runs after this slot's rectangle was stored, because drawChoices reads it to place the
        // popup.
        if (selectedSlot == static_cast<int>(i))
            drawChoices(renderer);
    }
}

// Collects everything that could fill the open slot, in the order carried items, settlement stock,
// settlement items, then sizes and draws the popup. The options and choiceRect it leaves behind
// are what panelClicks tests next. It must be called from drawSlots, once the open slot's
// rectangle exists.
void DrawBuildingMenu::drawChoices(Kelvane::Renderer& renderer)
{
    const std::vector<ResourceSlot> slots = selectedSlots();
    if (selectedSlot < 0 || static_cast<std::size_t>(selectedSlot) >= slots.size())
        return;
    const ResourceSlot& slot = slots[static_cast<std::size_t>(selectedSlot)];
    const Kelvane::Rect& slotRect = slotRects[static_cast<std::size_t>(selectedSlot)];
    const BuildingPanelScale k = buildingPanelScale();
    const float s = k.s;
    const float h = k.h;
    const float g = std::floor(32.0f * h);
    // The popup lies on the low y side of the slot with a gap of 2s: it starts g + 8s before the
    // slot and is g + 6s high.
    const Kelvane::Rect popup(std::floor(slotRect.x() - 3.0f * s), std::floor(slotRect.y() - g - 8.0f * s),
                              std::floor(8.0f * s + g), std::floor(6.0f * s + g));
    // Places the n-th option, counted from 0, at a step of 2s + g. With s = 3 and g = 64, square 1
    // starts 82 from the popup's left edge.
    const auto square = [&](std::size_t n) {
        return Kelvane::Rect(std::floor((2.0f * s + g) * static_cast<float>(n) + 4.0f * s + popup.x()),
                             std::floor(3.0f * s + popup.y()), g, g);
    };
    if (manager->has<Equipment>(playerEntityId)) {
        for (const std::uint32_t carried : manager->getComponent<Equipment>(playerEntityId).backpack) {
            // The list's size before the push is the new option's index, so squares follow each
            // other without gaps for items that don't fit.
            if (itemFitsSlot(*manager, static_cast<int>(carried), slot))
                options.push_back({square(options.size()), static_cast<int>(carried), "", 0});
        }
    }
    // Takes the faction lock itself and has released it on return, so it is called before the
    // guard below rather than under it.
    const PlayerRegionFacts facts = playerRegionFacts(*manager, playerEntityId);
    if (facts.settlementId > 0) {
        FactionRegistry& factions = FactionRegistry::instance();
        // Held until the end of this block, because the settlement reference and the loops over
        // its resources and items read shared faction data.
        WorldReadLock guard(factions.lock);
        const Faction& settlement = std::as_const(factions).getSettlement(facts.settlementId);
        const std::map<std::string, int>& values = EntityDatabase::instance().getValueTable();
        for (const auto& [name, amount] : settlement.resources) {
            const auto value = values.find(name);
            // Stock without an entry in the value table has no price to show and is left out, as
            // is stock that doesn't suit the slot.
            if (value == values.end() || !stockFitsSlot(name, amount, slot))
                continue;
            // Both item ids stay 0, which sends a click on this option to the purchase branch of
            // panelClicks.
            options.push_back({square(options.size()), 0, name, 0, unitPriceAt(settlement, name, value->second)});
        }
        // What the settlement holds as items, where the slot names one.
        for (const unsigned held : settlement.items) {
            const int item = static_cast<int>(held);
            // Slots that ask only for a type skip these items. A held stack smaller than the
            // slot's amount isn't listed at all, whereas a carried one that is too small is listed
            // but refused on click.
            if (slot.name.empty() || !settlementOffers(*manager, settlement, item, values) ||
                manager->getComponent<Name>(item).definitionId != slot.name || carriedCount(*manager, item) < slot.amount)
                continue;
            options.push_back({square(options.size()), 0, slot.name, item,
                               unitPriceAt(settlement, slot.name, values.at(slot.name))});
        }
    }
    // Room for at least one square, so an empty popup still shows as a box. With s = 3 and g = 64,
    // none or one option gives 88 and three give 228, with 4s free at either end.
    const float width = std::floor((2.0f * s + g) * static_cast<float>(std::max<std::size_t>(1, options.size())) + 6.0f * s);
    choiceRect = Kelvane::Rect(popup.x(), popup.y(), width, popup.height);
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::TileSheet& frames = assets.getTileSheet(kSelectionSheet);
    for (std::size_t n = 0; n < options.size(); ++n) {
        const ChoiceOption& option = options[n];
        const bool hovered = buildingPointIn(option.square, pointer);
        publishHudArea(fmt::format("building_option_{}", n), option.square);
        if (option.item != 0) {
            // Passes on the same comparison by which panelClicks refuses a stack that is too
            // small, so the drawing and the click agree.
            drawItemInSlot(*manager, static_cast<std::uint32_t>(option.item), renderer, option.square, choiceRect,
                           20.4f, carriedCount(*manager, option.item) < slot.amount, 0, false);
            if (hovered)
                drawEntityTooltip(*manager, option.item, option.square, renderer, "", false, true);
        } else {
            // Stock and settlement items look alike here: the definition's picture with the price
            // of one unit, whatever amount the slot needs.
            drawItemImage(buildingDefinitionOf(option.purchase), renderer, option.square, 20.4f, Kelvane::WHITE, choiceRect);
            drawIconValueBox(renderer, option.square, choiceRect, 20.5f, option.unitPrice, Kelvane::WHITE);
            if (hovered)
                drawDefinitionTooltip(buildingDefinitionOf(option.purchase), option.square, renderer, {});
        }
        renderer.drawTile(option.square, frames, hovered ? 1 : 0, 20.6f, h, Kelvane::WHITE);
    }
    renderer.drawTexture(choiceRect, assets.getUiImage(kBuildingMenuPanelImage), 20.2f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), h);
}

// Works out the total anew in each draw and keeps it in goldCost, so it follows every change to
// the choices.
void DrawBuildingMenu::drawGoldCost(Kelvane::Renderer& renderer)
{
    const PlayerRegionFacts facts = playerRegionFacts(*manager, playerEntityId);
    goldCost = 0;
    // Outside a settlement, or with nothing bought, the cost stays 0 and the faction lock isn't
    // taken.
    if (facts.settlementId > 0 && (!choices.purchases.empty() || !choices.settlementItems.empty())) {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        goldCost = purchaseCost(*manager, std::as_const(factions).getSettlement(facts.settlementId), choices,
                                EntityDatabase::instance().getValueTable());
    }
    const BuildingPanelScale k = buildingPanelScale();
    const float side = std::floor(10.0f * k.h);
    // Centres the coin on the row of slots, which starts at 8s and is 32h high. With s = 3 and h =
    // 2 the row's middle is at 56, so the coin of side 20 starts at 46.
    const Kelvane::Rect icon(std::floor(panelRect.x() + panelRect.width - 5.0f * k.s - side),
                             std::floor(8.0f * k.s + panelRect.y() + std::floor(32.0f * k.h) / 2.0f - side / 2.0f),
                             side, side);
    const AssetRegistry& assets = AssetRegistry::instance();
    renderer.drawTile(icon, assets.getTileSheet(kBuildingMenuCoinSheet), kCoinCell, 20.4f, k.h, Kelvane::WHITE);
    // The warning colour appears only when the gold falls short; having exactly the cost keeps the
    // normal colour.
    Kelvane::TextLabel cost(std::to_string(goldCost), assets.getColor(facts.gold < goldCost ? kCostTooHighColour : kCostColour),
                            2);
    const float line = static_cast<float>(renderer.getFontHeight());
    renderer.drawText(cost, {std::floor(icon.x() - k.s), std::floor(icon.height / 2.0f + icon.y() - line / 2.0f)},
                      20.4f);
}

void DrawBuildingMenu::drawModeButtons(Kelvane::Renderer& renderer)
{
    const BuildingPanelScale k = buildingPanelScale();
    const float c = std::floor(20.0f * k.h);
    const float right = panelRect.x() + panelRect.width;
    const float top = panelRect.y() + panelRect.height;
    workButton = Kelvane::Rect(std::floor(right - 5.0f * k.s - c), std::floor(top - c - 5.0f * k.s), c, c);
    // One button and one margin further left than the work button. With s = 3 and h = 2 a button
    // is 40 wide, so they start 55 and 110 before the panel's right edge.
    digButton = Kelvane::Rect(std::floor(right - (5.0f * k.s + c) * 2.0f), workButton.y(), c, c);
    const PlayerRegionFacts facts = playerRegionFacts(*manager, playerEntityId);
    // Copied out under the lock, so the milestone lookup and the drawing run without holding it.
    // It stays false outside a settlement.
    bool freeGoods = false;
    if (facts.settlementId > 0) {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        freeGoods = std::as_const(factions).getSettlement(facts.settlementId).playerFounded;
    }
    // Digging is offered only in a settlement the player founded, and only with the milestone;
    // panelClicks reads this result on the next press.
    digButtonShown = freeGoods && SkillDatabase::instance().hasMilestoneEntry(*manager, playerEntityId, kDigMilestone);
    const AssetRegistry& assets = AssetRegistry::instance();
    const MessageDatabase& messages = MessageDatabase::instance();
    const auto button = [&](const Kelvane::Rect& square, int cell, bool on, const std::string& tip, const char* name) {
        // The frame surrounds the icon by h on each side: with h = 2, an icon of 40 gets a frame
        // of 44.
        const Kelvane::Rect frame(square.x() - k.h, square.y() - k.h, std::floor(2.0f * k.h + c),
                                  std::floor(2.0f * k.h + c));
        const bool hovered = buildingPointIn(frame, pointer);
        renderer.drawTile(square, assets.getTileSheet(kActionSheet), cell, 20.4f, k.h, Kelvane::WHITE);
        // The hover picture doubles as the mark of an active mode, so a button that is switched on
        // stays lit when the pointer leaves.
        if (hovered || on)
            renderer.drawTexture(square, assets.getUiImage(kButtonHoverImage), 20.5f, Kelvane::WHITE,
                                 Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), k.h);
        renderer.drawTexture(frame, assets.getUiImage(kButtonFrameImage), 20.6f, Kelvane::WHITE,
                             Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), k.h);
        publishHudArea(name, square);
        if (hovered)
            drawTooltipBox(renderer, frame, tip);
    };
    button(workButton, kWorkCell, workMode, messages.getMessage(kWorkModeMessage).text, "building_work");
    if (digButtonShown)
        button(digButton, kDigCell, digMode, messages.getMessage(kDigMessage).text, "building_dig");
}
