/*
 * Prices a caravan's goods at the other settlements, ranks those it can reach and lets the player
 * pick one from a scrolling table. The pricing pass fills the candidate list under shared locks;
 * drawing only reads that list, so it must be run again when the goods or the origin change. A
 * click on a row is noted during the drawing loop and applied once the registry lock is released.
 * The pick sets the settlement and its days and closes the window, while the list itself stays.
 */
#include "ui/settlement/DestinationChooser.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/map/PathFinding.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "core/drawing/HudTileDrawing.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/social/Bounties.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/RegionListLock.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/menu/MenuSound.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr double kCaravanMarkup = 0.8;
// In hundredths like the prices, so 2 gold pieces for each entry of the route.
constexpr int kTravelCostPerDay = 200;
constexpr int kChooserSearchLimit = 10000;
constexpr int kChooserClickSound = 33;
constexpr int kChooserFillImage = 1;
constexpr int kChooserWindowImage = 9;
constexpr int kChooserCellImage = 147;
constexpr int kChooserCloseSheet = 2;
constexpr int kChooserCoinSheet = 25;
constexpr int kChooserCoinTile = 2;
constexpr int kChooserTitleFont = 1;
constexpr int kChooserTitleMessage = 683;
constexpr int kChooserNameHead = 460;
constexpr int kChooserProfitHead = 662;
constexpr int kChooserDaysHead = 661;
constexpr int kChooserWantedMessage = 659;
constexpr int kChooserHeaderColour = 19;
const Kelvane::Color kChooserTitleFill(129, 114, 111, 255);
const Kelvane::Color kChooserHoverFill(100, 100, 100, 50);
const Kelvane::Color kChooserWantedFill(137, 25, 25, 120);
const Kelvane::Color kChooserDimming(0, 0, 0, 33);

} // namespace

// Takes no lock itself: the caller must keep the settlement's record valid, as computeCandidates
// does by holding the faction lock around its whole loop.
std::int64_t caravanPriceAt(const Faction& settlement, const std::string& good, std::int64_t amount)
{
    const std::map<std::string, int>& values = EntityDatabase::instance().getValueTable();
    const auto value = values.find(good);
    return settlement.priceOf(value == values.end() ? 0 : value->second, amount, good, kCaravanMarkup);
}

// Sells the whole load at each settlement and subtracts the travel cost. Goods worth 5000 on a
// route of 3 entries leave 5000 - 600 = 4400, which draw shows as 44. The result is built aside
// and replaces the old list in one move at the end.
void DestinationChooser::computeCandidates(int originRegion, const std::map<std::string, int>& goods)
{
    std::vector<DestinationCandidate> found;
    {
        FactionRegistry& factions = FactionRegistry::instance();
        // Settlements and regions are both read throughout the loop, so the two locks are taken
        // together and held until the last route is found.
        WorldLockSet locks{{factions.lock, LockMode::Shared}, {regionListLock(), LockMode::Shared}};
        const WorldRegions& world = RegionMap::instance().worldRegions;
        // The path search may ask about a cell that has no region; it gets biome 0 instead of a
        // lookup of a missing region.
        const Kelvane::CellBiome biomeOf = [&world](int cell) {
            return world.containsRegion(cell) ? world.getRegion(cell).biome : 0;
        };
        std::vector<int> route;
        for (const auto& [id, settlement] : factions.settlements) {
            // An origin without a region rules out every settlement, and the list ends up empty.
            if (settlement.region == originRegion || !world.containsRegion(settlement.region) ||
                !world.containsRegion(originRegion))
                continue;
            std::int64_t sum = 0;
            for (const auto& [good, amount] : goods)
                sum += caravanPriceAt(settlement, good, amount);
            Kelvane::findGridPath(Kelvane::GridPathGraph{}, route, world.size, biomeOf, originRegion, settlement.region,
                                  world.settings.horizontalWrap, world.settings.verticalWrap, kChooserSearchLimit,
                                  Kelvane::kLandCellsOnly);
            // The search leaves the destination at the front of the route. An empty route or
            // another front means it was not reached over land within the search limit, and the
            // settlement is left out.
            if (route.empty() || route.front() != settlement.region)
                continue;
            const int routeDays = static_cast<int>(route.size());
            // Widened to 64 bits before multiplying, then clamped on storing, because the
            // candidate keeps a plain int. A loss is kept: goods worth 300 on a route of 2 entries
            // give -100, and the row is still listed.
            const std::int64_t profit = sum - static_cast<std::int64_t>(kTravelCostPerDay) * routeDays;
            found.push_back({id, static_cast<int>(std::clamp<std::int64_t>(profit, INT32_MIN, INT32_MAX)), routeDays});
            if (id == chosen)
                days = routeDays;
        }
    }
    // Equal profits keep the registry's id order, so the list does not shuffle between openings.
    std::stable_sort(found.begin(), found.end(),
                     [](const DestinationCandidate& a, const DestinationCandidate& b) { return a.profit > b.profit; });
    candidates = std::move(found);
}

// The candidates are left as they are; only a new computeCandidates replaces them. The list's
// start is where the offset equals the range, not where it is 0.
void DestinationChooser::clear()
{
    chosen = -1;
    days = 0;
    open = false;
    scroll.offset = scroll.range;
}

Kelvane::Rect DestinationChooser::windowArea() const
{
    const GlobalSettings& settings = GlobalSettings::instance();
    const float s = settings.getUiScale();
    const glm::vec2 size = settings.resolutionSize();
    // The size follows the scale up to a cap: scale 2 gives 700 by 600, scale 3 would give 1050 by
    // 900 and is held at 1000 by 800.
    const float w = std::min(350.0f * s, 1000.0f), h = std::min(300.0f * s, 800.0f);
    return Kelvane::Rect(std::floor((size.x - w) / 2.0f), std::floor((size.y - h) / 2.0f), w, h);
}

// Runs on each draw but does its work only when the track has moved or changed height, as after a
// change of resolution or scale. The track stops 18 units short of the window's top, which leaves
// room for the title.
void DestinationChooser::placeScroll(const Kelvane::Rect& window)
{
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect track(std::floor(window.x() + s), std::floor(window.y()), std::floor(5.0f * s),
                              window.height - std::floor(18.0f * s));
    if (scroll.bounds.x() == track.x() && scroll.bounds.y() == track.y() && scroll.bounds.height == track.height)
        return;
    // Stored first, since the comparison above reads it on the next draw.
    scroll.bounds = track;
    scroll.setPosition({track.x(), track.y()});
    // The wheel works over the whole window, not just over the narrow track.
    scroll.wheelArea = window;
    AssetRegistry& assets = AssetRegistry::instance();
    // The handle stops short of the rail's rounded ends, as on the tab's panel bars.
    scroll.setStyle(assets.getUiImage(155), assets.getUiImage(156), assets.getUiImage(157), s, std::floor(2.0f * s),
                    std::floor(3.0f * s));
    // With no range there is nothing to scroll, so the handle is left alone.
    if (scroll.range > 0.0f)
        scroll.updateHandle();
}

// Shows the table and takes the click in the same pass. The title is drawn first, then the head
// row and the candidates, then the frame and the close button, and last the scroll bar. While
// closed it does nothing and reads no input.
void DestinationChooser::draw(Kelvane::Renderer& renderer, Manager& manager)
{
    if (!open)
        return;
    AssetRegistry& assets = AssetRegistry::instance();
    MessageDatabase& messages = MessageDatabase::instance();
    const GlobalSettings& settings = GlobalSettings::instance();
    const float s = settings.getUiScale();
    const glm::vec2 screen = settings.resolutionSize();
    const Kelvane::Rect window = windowArea();
    const float x = window.x(), y = window.y(), w = window.width, h = window.height, top = y + h;
    const Kelvane::Rect inside(std::floor(x + s), std::floor(y + s), std::floor(w - 2.0f * s), std::floor(h - 2.0f * s));
    placeScroll(window);
    Kelvane::InputManager* input = manager.inputManager;
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);

    // The title font is set only for the title. It must be restored before the row height is
    // measured below, or the table would be laid out for the wrong font.
    const int previousFont = renderer.currentFont;
    renderer.setCurrentFont(kChooserTitleFont);
    const float titleLine = static_cast<float>(renderer.getFontHeight());
    renderer.drawTexture(Kelvane::Rect(inside.x(), std::floor(top - (titleLine + 4.0f * s) - s), std::floor(w - 2.0f * s),
                                       titleLine + 4.0f * s),
                         assets.getUiImage(kChooserFillImage), 201.3f, kChooserTitleFill);
    Kelvane::TextLabel title = messages.getMessage(kChooserTitleMessage);
    title.alignment = 1;
    renderer.drawText(title, {std::floor(x + w / 2.0f), std::floor(top - 2.0f * s - titleLine)}, 201.4f);
    renderer.setCurrentFont(previousFont);

    const float fh = static_cast<float>(renderer.getFontHeight());
    const float D = std::floor(fh + 4.0f * s);
    // With scale 1, x 0 and width 350: F is 7, T is 336 and K is 69. The profit column then starts
    // at 206 and the days column at 206 + 69 - 2 = 273, so neighbouring cells overlap slightly.
    const float F = std::floor(x + 7.0f * s);
    const float T = std::floor(w - 14.0f * s);
    const float K = std::floor(0.2f * T + 2.0f * s);
    const Kelvane::Rect nameCell(F, 0.0f, 0.6f * T, D);
    const float profitX = std::floor(F + 0.6f * T - 2.0f * s);
    const float daysX = profitX + K - 2.0f * s;
    // Added to the y of the head and of the rows alike, so the head scrolls away with the list.
    const float shift = std::floor(scroll.getOffset());
    const Kelvane::Texture& cell = assets.getUiImage(kChooserCellImage);
    // Falls back to the row colour when the registry has no colour for the head.
    const Kelvane::Color headColour = assets.colors.count(kChooserHeaderColour) ? assets.getColor(kChooserHeaderColour)
                                                                                : assets.getColor(1);
    const Kelvane::Color rowColour = assets.getColor(1);
    const Kelvane::TileSheet& coins = assets.getTileSheet(kChooserCoinSheet);

    // One row of three cells with its texts; row 0 is the head.
    const auto drawRow = [&](float bottom, const std::string& name, const std::string& profit, const std::string& days,
                             const Kelvane::Color& colour, float profitDepth, bool coin) {
        const Kelvane::Rect cells[3] = {Kelvane::Rect(F, bottom, nameCell.width, D), Kelvane::Rect(profitX, bottom, K, D),
                                        Kelvane::Rect(daysX, bottom, K, D)};
        // Cells, texts and coin are all clipped to the inside, so a row scrolled halfway out does
        // not run over the window's edge.
        for (const Kelvane::Rect& c : cells)
            renderer.drawTexture(c, cell, 200.3f, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s, inside);
        Kelvane::TextLabel nameText(name, colour, 0);
        renderer.drawTextAt(nameText, {F + 2.0f * s, std::floor(bottom + 2.0f * s)}, inside, 200.4f);
        Kelvane::TextLabel profitText(profit, colour, 1);
        renderer.drawTextAt(profitText, {std::floor(profitX + K / 2.0f), std::floor(bottom + 2.0f * s)}, inside,
                            profitDepth);
        Kelvane::TextLabel daysText(days, colour, 1);
        renderer.drawTextAt(daysText, {std::floor(daysX + K / 2.0f), std::floor(bottom + 2.0f * s)}, inside, 200.4f);
        if (coin) {
            const float side = std::floor(10.0f * s);
            renderer.drawTile(Kelvane::Rect(profitX + K - 4.0f * s - side, std::floor(bottom + D / 2.0f - side / 2.0f),
                                            side, side),
                              coins, kChooserCoinTile, 200.7f, s, Kelvane::WHITE, inside);
        }
    };
    const float head = std::floor(shift + top - 30.0f * s);
    drawRow(head, messages.getMessage(kChooserNameHead).text, messages.getMessage(kChooserProfitHead).text,
            messages.getMessage(kChooserDaysHead).text, headColour, 200.8f, false);

    // Asked once per draw, before the faction lock below is taken, so any lock it needs is not
    // nested in that one.
    const std::set<int> wanted = settlementsWithPlayerBounty(manager);
    const Kelvane::Texture& fill = assets.getUiImage(kChooserFillImage);
    int choice = 0;
    {
        FactionRegistry& factions = FactionRegistry::instance();
        // Candidates hold ids only, and the names are read from the live registry. A settlement
        // that has gone since the list was computed keeps its row, with an empty name.
        WorldReadLock guard(factions.lock);
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const DestinationCandidate& candidate = candidates[i];
            // The head takes the first place, hence i + 1. Rows step by 3 units less than their
            // height: at scale 1 with D 16, the first two start 43 and 56 below the top.
            const float R = std::floor(shift + top - 30.0f * s - static_cast<float>(i + 1) * (D - 3.0f * s));
            // Rows wholly outside the view are skipped before any lookup or drawing.
            if (R + D < inside.y() || R > inside.y() + inside.height)
                continue;
            const auto settlement = factions.settlements.find(candidate.settlementId);
            const std::string name = settlement == factions.settlements.end() ? std::string()
                                                                              : Kelvane::escapeMarkup(settlement->second.name);
            // Whole gold pieces, cut towards zero: 4450 shows as 44 and -50 as 0.
            drawRow(R, name, std::to_string(candidate.profit / 100), std::to_string(candidate.days), rowColour, 200.8f,
                    true);
            // Smaller than the row so that overlapping rows do not share it. With D 16 it is 12
            // high on a step of 13, so the pointer meets one row at most.
            const Kelvane::Rect hit(F, std::floor(R + 2.0f * s), std::floor(T - 3.0f * s), std::floor(D - 4.0f * s));
            // The second test keeps the clipped part of a row from reacting.
            const bool hovered = hit.contains(pointer) && inside.contains(pointer);
            if (wanted.count(candidate.settlementId) != 0) {
                renderer.drawTexture(hit, fill, 200.2f, kChooserWantedFill, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), 1.0f,
                                     inside);
                if (hovered)
                    drawTooltipBox(renderer, hit, messages.getMessage(kChooserWantedMessage).text);
                // Leaves before the click test, which is what makes a wanted settlement impossible
                // to choose.
                continue;
            }
            if (!hovered)
                continue;
            renderer.drawTexture(hit, fill, 200.2f, kChooserHoverFill, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, inside);
            if (input != nullptr && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
                input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
                // Stored one higher than the index, so that 0 can mean no choice.
                choice = static_cast<int>(i) + 1;
            }
        }
    }
    if (choice != 0) {
        chosen = candidates[static_cast<std::size_t>(choice - 1)].settlementId;
        days = candidates[static_cast<std::size_t>(choice - 1)].days;
        open = false;
        playMenuSound(kChooserClickSound);
    }

    renderer.drawTexture(window, assets.getUiImage(kChooserWindowImage), 200.1f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s);
    // A pick has just closed the window, so its close button is left out of this last frame.
    if (open)
        drawCloseButton(renderer, manager, window);
    // The offset was read above, so a new range shifts the rows from the next draw on.
    settleScrollRange(scroll, (D - s) * static_cast<float>(candidates.size() + 2) - inside.height);
    scroll.draw(renderer, 200.3f, s, Kelvane::WHITE, Kelvane::Rect());
    // Covers the whole screen. It is drawn last, but its depth of 199.0 is below the window's
    // 200.1.
    renderer.drawTexture(Kelvane::Rect(0.0f, 0.0f, screen.x, screen.y), assets.getUiImage(kChooserWindowImage), 199.0f,
                         kChooserDimming);
}

// Runs after the rows, so a click that picked one is already consumed. Closing here leaves the
// earlier choice and its days untouched.
void DestinationChooser::drawCloseButton(Kelvane::Renderer& renderer, Manager& manager, const Kelvane::Rect& window)
{
    const float s = GlobalSettings::instance().getUiScale();
    const float side = std::floor(12.0f * s);
    const Kelvane::Rect button(window.x() + window.width - side, window.y() + window.height - side, side, side);
    Kelvane::InputManager* input = manager.inputManager;
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    int tile = 0;
    if (button.contains(pointer)) {
        tile = 3;
        if (input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            tile = 2;
            playMenuSound(kChooserClickSound);
            input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            open = false;
        }
    }
    renderer.drawTile(button, AssetRegistry::instance().getTileSheet(kChooserCloseSheet), tile, 202.5f, s, Kelvane::WHITE);
}
