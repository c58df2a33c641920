/*
 * Draws the two lists of the stash screen and turns a click on a row's arrow buttons into a move
 * between the carried goods and the settlement's stash. Both lists build a StashRows from their
 * rectangle and scroll, draw the frame, then walk their entries and give each one the next row
 * number, in view or not. That running number places the row, picks its stripe and finally sets
 * the scroll range, so the scroll is settled last. A move runs in the middle of the walk, straight
 * after its row is drawn.
 */
#include "ui/stashing/StashingScreen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/map/TileDirections.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Position2D.h"
#include "components/Stackable.h"
#include "components/Value.h"
#include "core/drawing/HudTileDrawing.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/items/ItemSlots.h"
#include "ui/items/PanelTitles.h"
#include "ui/menu/MenuSound.h"
#include "ui/tooltips/DefinitionTooltip.h"

namespace {

constexpr int kStashListImage = 143;
constexpr int kStashStripeImage = 1;
constexpr int kStashArrowSheet = 40;
constexpr int kStashButtonSheet = 30;
constexpr int kStashNameHeaderMessage = 282;
constexpr int kStashListClickSound = 33;
constexpr int kStashTextColourType = 1;

// The measures every row of both lists shares.
struct StashRows
{
    float s = 1.0f;
    float u = 1.0f;
    float N = 32.0f;
    float R = 36.0f;
    float fh = 0.0f;
    // Horizontal offset of the texts: the right list keeps its buttons before them.
    float a = 0.0f;
    // Added to every row and to the headers, so a larger offset moves them all to a larger y.
    float offset = 0.0f;
    Kelvane::Rect list;
    // The part of the list that rows may show in. It clips the drawing and also limits where the
    // pointer counts.
    Kelvane::Rect content;
    float rx = 0.0f;
    float width = 0.0f;
    glm::vec2 pointer{-1.0f, -1.0f};

    // Lower edge of row k: row 0 has the largest y and each further row sits R below it. With s =
    // 3, fh = 20, no scroll and a list at y 100 with height 400, row 0 is at 100 + 400 - 20 - 45 -
    // 45 = 390 and, with R = 42, row 1 is at 348.
    float rowY(int k) const
    {
        return std::floor(offset + std::floor(list.y() + list.height - fh - 15.0f * s) - 15.0f * s -
                          static_cast<float>(k) * R);
    }
    // R is the picture plus 2s + 4u, so lifting the slot by half of that centres it: with s = 3
    // there are 5 below and 5 above a slot of 32 in a row of 42.
    float slotY(int k) const { return std::floor(rowY(k) + s + 2.0f * u); }
    // A row counts as shown as soon as part of it touches the content area, so rows that are half
    // scrolled out are still drawn and rely on the clip to be cut.
    bool shown(int k) const
    {
        const float y = rowY(k);
        return y + R >= content.y() && y <= content.y() + content.height;
    }
};

StashRows stashRowsFor(const Kelvane::Rect& list, const Kelvane::Scroll& scroll, float a, glm::vec2 pointer,
                       const Kelvane::Renderer& renderer)
{
    StashRows rows;
    rows.s = GlobalSettings::instance().getUiScale();
    const float s = rows.s;
    // Pictures grow in whole steps: s = 3 gives u = 1, N = 32 and R = 42, while s = 4 already
    // gives u = 2, N = 64 and R = 80.
    rows.u = std::ceil(s / 3.0f);
    rows.N = std::floor(32.0f * rows.u);
    rows.R = std::floor(2.0f * s + std::floor(4.0f * rows.u + rows.N));
    rows.fh = static_cast<float>(renderer.getFontHeight());
    rows.list = list;
    // Keeps 6s free at the bottom of the list and 12s at its top.
    rows.content = Kelvane::Rect(list.x(), std::floor(list.y() + 6.0f * s), list.width, std::floor(list.height - 18.0f * s));
    rows.offset = scroll.getOffset();
    rows.rx = std::floor(list.x() + 5.0f * s);
    rows.width = std::floor(list.width - 10.0f * s);
    rows.a = a;
    rows.pointer = pointer;
    return rows;
}

void drawStashListFrame(Kelvane::Renderer& renderer, const StashRows& rows)
{
    AssetRegistry& assets = AssetRegistry::instance();
    renderer.drawTexture(rows.list, assets.getUiImage(kStashListImage), 23.0f, Kelvane::WHITE);
    const float s = rows.s;
    const Kelvane::Color colour = assets.getColor(kStashTextColourType);
    // The offset is added here too, so the headers scroll along with the rows, and the clip hides
    // them once they leave the content area.
    const float y = std::floor(rows.content.y() + rows.content.height - rows.fh - 2.0f * s) + rows.offset;
    const float left = std::floor(rows.content.x() + 5.0f * s);
    Kelvane::TextLabel name(MessageDatabase::instance().getMessage(kStashNameHeaderMessage).text, colour, 0);
    renderer.drawTextAt(name, {left + std::floor(18.0f * s + rows.a), y}, rows.content, 23.0f);
    Kelvane::TextLabel stock("Stock", colour, 1);
    renderer.drawTextAt(stock, {left + std::floor(120.0f * s + rows.a), y}, rows.content, 23.0f);
}

// Name and amount of row k, and its stripe on even rows.
void drawStashRowTexts(Kelvane::Renderer& renderer, const StashRows& rows, int k, const std::string& text, int amount,
                       float textDepth, float stripeDepth)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Color colour = assets.getColor(kStashTextColourType);
    const float s = rows.s;
    const float y = rows.rowY(k);
    const float textY = y + std::floor(rows.R / 2.0f - rows.fh / 2.0f);
    // Cuts a long name before it can run into the amount. With s = 3 and a = 0 the column ends 345
    // from the list's edge, while the amount is placed at 15 + 363 = 378.
    const Kelvane::Rect nameColumn(rows.content.x(), rows.content.y(), std::floor(115.0f * s + rows.a),
                                   rows.content.height);
    Kelvane::TextLabel name(text, colour, 0);
    // The name is shown letter for letter, even if it holds characters that would otherwise be
    // read as markup.
    name.parseMarkup = false;
    renderer.drawTextAt(name, {rows.rx + std::floor(18.0f * s + rows.a), textY}, nameColumn, textDepth);
    Kelvane::TextLabel count(fmt::format("{}", amount), colour, 1);
    renderer.drawTextAt(count, {rows.rx + std::floor(121.0f * s + rows.a), textY}, rows.content, textDepth);
    // Goes by the row's number in the whole list, not by its place on the screen, so a stripe
    // stays with its row while scrolling.
    if (k % 2 == 0)
        renderer.drawTexture(Kelvane::Rect(rows.rx, y, rows.width, rows.R), assets.getUiImage(kStashStripeImage),
                             stripeDepth, kListRowStripeTint, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), 1.0f,
                             rows.content);
}

// The range is the height of count + 2 rows plus 4s, less the list's height: 10 rows at s = 3 in a
// list 400 high give 12 * 42 - 400 + 12 = 116. The count must include hidden rows, or the last
// ones could not be reached. The rows took their offset earlier, so an offset changed here shows
// at the next draw.
void settleStashScroll(Kelvane::Renderer& renderer, Kelvane::Scroll& scroll, const StashRows& rows, int count)
{
    settleScrollRange(scroll, std::floor(static_cast<float>(count + 2) * rows.R - rows.list.height + 4.0f * rows.s));
    if (scroll.range > 0.0f)
        scroll.draw(renderer, 22.1f, rows.s, Kelvane::WHITE, Kelvane::Rect());
}

// An item without Stackable is a single piece and counts as 1. A used-up stack can give 0, which
// switches its buttons off.
int stashAmountOf(Manager& manager, int item)
{
    return manager.has<Stackable>(item) ? manager.getComponent<Stackable>(item).count : 1;
}

// The slot and picture of a stock row's definition, and its card while the pointer is on the slot.
void drawDefinitionIcon(Kelvane::Renderer& renderer, float depth, glm::vec2 pointer, const Kelvane::Rect& clip,
                        const nlohmann::json& definition, const Kelvane::Rect& slot)
{
    const auto item = definition.find("item");
    // Without an item part there is no slot, picture or card, but the caller still draws the row's
    // texts and buttons.
    if (item == definition.end())
        return;
    int rarity = 0;
    // The types are tested before anything is read, so a definition with an unexpected shape
    // simply keeps rarity 0.
    if (item->is_object()) {
        const auto found = item->find("rarity");
        if (found != item->end() && found->is_number_integer())
            rarity = found->get<int>();
    }
    // The clip test keeps a slot that is partly scrolled out from reacting where it can't be seen.
    const bool hovered = slot.contains(pointer) && clip.contains(pointer);
    drawItemSlot(renderer, slot, clip, depth, hovered, true, rarity, false);
    drawItemImage(definition, renderer, slot, depth + 0.1f, Kelvane::WHITE, clip);
    if (hovered)
        drawDefinitionTooltip(definition, slot, renderer, ExtraItems{});
}

// A play script clicks a row's buttons by the definition they move.
void publishStashButtons(const std::string& prefix, const std::string& definition, const Kelvane::Rect& one,
                         const Kelvane::Rect& all)
{
    // With the prefix stash_take_ and a definition called ore, the areas are stash_take_one_ore
    // and stash_take_all_ore. The prefix keeps the two lists apart.
    publishHudArea(prefix + "one_" + definition, one);
    publishHudArea(prefix + "all_" + definition, all);
}

} // namespace

// Returns true only in the draw where the button is clicked, and leaves the move itself to the
// caller. The flag rightList does no more than choose the arrow pictures.
bool StashingScreen::drawArrowButton(Kelvane::Renderer& renderer, const Kelvane::Rect& button, bool rightList,
                                     int arrows, float arrowX, bool enabled, float depth, const Kelvane::Rect& clip)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    Kelvane::InputManager& input = *manager->inputManager;
    const glm::vec2 pointer = interfacePointer(input);
    const bool hovered = enabled && button.contains(pointer) && clip.contains(pointer);
    // While the exchange is open a button still lights up under the pointer but can't be clicked.
    // As this builds on hovered, a disabled button can't be clicked either.
    const bool clicked = hovered && !exchangeOpen && input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON);
    int frame = 11;
    // Even icons belong to the left list and odd ones to the right: 0 and 1 at rest, 2 and 3 when
    // hovered or clicked, 4 and 5 when disabled.
    int icon = rightList ? 1 : 0;
    if (!enabled) {
        frame = 17;
        icon = rightList ? 5 : 4;
    } else if (clicked) {
        frame = 12;
        icon = rightList ? 3 : 2;
    } else if (hovered) {
        frame = 10;
        icon = rightList ? 3 : 2;
    }
    renderer.drawTile(button, assets.getTileSheet(kStashButtonSheet), frame, depth, s, Kelvane::WHITE, clip);
    const float iconY = std::floor(button.y() + button.height / 2.0f - 3.5f * s);
    // The first arrow is the rightmost and each further one sits 3s to its left. Being 4s wide
    // they overlap by s, so two arrows at s = 3 span 9 + 12 = 21.
    for (int k = 0; k < arrows; ++k)
        renderer.drawTile(Kelvane::Rect(std::floor(arrowX - 3.0f * s * static_cast<float>(k)), iconY, 4.0f * s, 7.0f * s),
                          assets.getTileSheet(kStashArrowSheet), icon, depth + 0.05f, s, Kelvane::WHITE, clip);
    if (!clicked)
        return false;
    // Uses up the press, so that a button drawn later in the same pass doesn't act on it as well.
    input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
    playMenuSound(kStashListClickSound);
    return true;
}

// Lists the player's backpack, then those of the direct party members, then the items on the nine
// tiles at and around the player, all in one run of row numbers. With enabled false the rows are
// still drawn, but their buttons are off.
void StashingScreen::drawCarriedList(Kelvane::Renderer& renderer, const Kelvane::Rect& list, bool enabled)
{
    const StashRows rows = stashRowsFor(list, carriedScroll, 0.0f, interfacePointer(*manager->inputManager), renderer);
    drawStashListFrame(renderer, rows);
    const float s = rows.s;
    const float N = rows.N;
    int k = 0;
    // One row of an item: true when one of its buttons asks for a move, with `whole` saying which.
    const auto drawRow = [&](int item, bool& whole) {
        // Taken before the test for being shown, so hidden rows keep their number and still count
        // towards the scroll range.
        const int row = k++;
        if (!rows.shown(row))
            return false;
        const int amount = stashAmountOf(*manager, item);
        const Kelvane::Rect slot(std::floor(rows.rx + 2.0f * s), rows.slotY(row), N, N);
        drawListItemIcon(*manager, renderer, 23.1f, rows.pointer, rows.content, item, slot);
        drawStashRowTexts(renderer, rows, row, manager->getComponent<Name>(item).getFullName(), amount, 23.1f, 23.0f);
        const bool active = enabled && amount >= 1;
        // The buttons are laid out from the right edge inwards, with the one for a single unit
        // outermost.
        const Kelvane::Rect one(std::floor(rows.rx + rows.width - N - s), slot.y(), N, N);
        const Kelvane::Rect all(std::floor(one.x() - N - s), slot.y(), N, N);
        publishStashButtons("stash_", manager->getComponent<Name>(item).definitionId, one, all);
        const bool oneClicked = drawArrowButton(renderer, one, false, 1, std::floor(one.x() + N / 2.0f - 2.0f * s),
                                                active, 23.3f, rows.content);
        const bool allClicked =
            drawArrowButton(renderer, all, false, 2, std::floor(all.x() + N / 2.0f), active, 23.3f, rows.content);
        whole = allClicked;
        return oneClicked || allClicked;
    };

    std::vector<int> owners;
    const int player = playerEntityId;
    owners.push_back(player);
    // The player already stands first, so skipping them here keeps their backpack from being
    // listed twice.
    for (const int member : manager->getStorage<Party>().direct)
        if (member != player)
            owners.push_back(member);
    for (const int owner : owners) {
        if (!manager->entities.contains(owner) || !manager->has<Equipment>(owner))
            continue;
        // A copy: a move changes the backpack while its rows are still being drawn.
        const std::vector<std::uint32_t> backpack = manager->getComponent<Equipment>(owner).backpack;
        for (const std::uint32_t entry : backpack) {
            const int item = static_cast<int>(entry);
            // An entry of 0 is an empty slot, which is what stashCarriedItem leaves behind for a
            // single piece.
            if (item == 0 || !manager->entities.contains(item) || !manager->has<Name>(item))
                continue;
            bool whole = false;
            // The move waits until the row is finished, because it may destroy the item whose name
            // and count the row reads.
            if (drawRow(item, whole))
                stashCarriedItem(owner, item, whole);
        }
    }

    // Without a position there are no tiles to look at, and the list ends with the backpacks.
    if (manager->has<Position2D>(player)) {
        const Kelvane::GridPosition at = manager->getComponent<Position2D>(player).grid();
        RegionMap& map = RegionMap::instance();
        for (const glm::ivec2 step : TileDirections::nine2D) {
            const Kelvane::GridPosition tile{at.x + step.x, at.y + step.y, at.z};
            // A copy: a move takes a layer off the tile being walked.
            const LayerStack layers = map.tileAt(tile);
            for (const TileLayer& layer : layers) {
                const int item = layer.entityId;
                // A tile layer may belong to an entity that is no item, so Item is required here
                // although the backpack walk doesn't ask for it.
                if (item == 0 || !manager->entities.contains(item) || !manager->has<Item>(item) ||
                    !manager->has<Name>(item))
                    continue;
                bool whole = false;
                if (drawRow(item, whole))
                    stashGroundItem(item, tile, whole);
            }
        }
    }
    settleStashScroll(renderer, carriedScroll, rows, k);
}

// Shows the stashed entities first and the counted goods after them, with the row numbers running
// on from one group to the other.
void StashingScreen::drawStockList(Kelvane::Renderer& renderer, const Kelvane::Rect& list, const StashView& stash)
{
    const float s = GlobalSettings::instance().getUiScale();
    // Needed for the text offset before the StashRows exists, so it repeats the formula of
    // stashRowsFor and must stay equal to it. At s = 3 the offset is 67: the two buttons end 70
    // right of rx and the slot starts at 76.
    const float N = std::floor(32.0f * std::ceil(s / 3.0f));
    const StashRows rows =
        stashRowsFor(list, stockScroll, std::floor(2.0f * N + s), interfacePointer(*manager->inputManager), renderer);
    drawStashListFrame(renderer, rows);
    int k = 0;
    const auto buttonsOf = [&](int row) {
        const Kelvane::Rect one(std::floor(rows.rx + s), rows.slotY(row), N, N);
        return std::pair{one, Kelvane::Rect(std::floor(one.x() + N + s), one.y(), N, N)};
    };
    const auto slotOf = [&](int row) { return Kelvane::Rect(std::floor(rows.rx + rows.a + 3.0f * s), rows.slotY(row), N, N); };

    for (const unsigned entry : stash.items) {
        const int item = static_cast<int>(entry);
        if (!manager->entities.contains(item) || !manager->has<Value>(item) || !manager->has<Name>(item))
            continue;
        // Counted only after the checks above, so a skipped entry leaves no gap between rows.
        const int row = k++;
        if (!rows.shown(row))
            continue;
        const int amount = stashAmountOf(*manager, item);
        drawListItemIcon(*manager, renderer, 23.2f, rows.pointer, rows.content, item, slotOf(row));
        drawStashRowTexts(renderer, rows, row, manager->getComponent<Name>(item).getFullName(), amount, 23.2f, 23.1f);
        const auto [one, all] = buttonsOf(row);
        publishStashButtons("stash_take_", manager->getComponent<Name>(item).definitionId, one, all);
        const bool oneClicked = drawArrowButton(renderer, one, true, 1, std::floor(one.x() + N / 2.0f - 2.0f * s),
                                                amount >= 1, 23.4f, rows.content);
        bool allClicked = false;
        // A single piece gets no second button, as taking all of it would be the same as taking
        // one.
        if (amount > 1)
            allClicked = drawArrowButton(renderer, all, true, 2, std::floor(all.x() + N / 2.0f - s), true, 23.4f,
                                         rows.content);
        if (oneClicked || allClicked)
            takeStashedItem(item, allClicked);
    }

    EntityDatabase& database = EntityDatabase::instance();
    for (const auto& [definition, stored] : stash.stock) {
        // Only whole units can be taken, so 0.6 in stock gets no row, while 3.7 gets one and is
        // shown as 3.
        if (stored < 1.0)
            continue;
        const int row = k++;
        if (!rows.shown(row))
            continue;
        const nlohmann::json& json = database.getDefinitionJson(definition);
        const auto name = json.find("name");
        // Falls back to the definition's id when it has no name in text form.
        const std::string shownName = name != json.end() && name->is_string() ? name->get<std::string>() : definition;
        drawDefinitionIcon(renderer, 23.2f, rows.pointer, rows.content, json, slotOf(row));
        // The cap comes before the cast, since turning a double beyond the range of int into an
        // int is undefined.
        drawStashRowTexts(renderer, rows, row, shownName, static_cast<int>(std::min(stored, 2147483647.0)), 23.2f, 23.1f);
        const auto [one, all] = buttonsOf(row);
        publishStashButtons("stash_take_", definition, one, all);
        const bool oneClicked = drawArrowButton(renderer, one, true, 1, std::floor(one.x() + N / 2.0f - 2.0f * s),
                                                stored > 0.0, 23.4f, rows.content);
        const bool allClicked = drawArrowButton(renderer, all, true, 2, std::floor(all.x() + N / 2.0f - s),
                                                stored > 0.0, 23.4f, rows.content);
        if (oneClicked || allClicked)
            takeStockItem(definition, allClicked);
    }
    settleStashScroll(renderer, stockScroll, rows, k);
}
