// The controls over the world map: the settlement, zoom and centre buttons in a row above the map, the
// wide travel button under the side panel, the food and water gauges showing what a planned route
// leaves, and the route itself drawn over the regions.

#include <algorithm>
#include <cmath>
#include <utility>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/ClipQuad.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Consumer.h"
#include "components/Humanoid.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/Passive.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/RegionListLock.h"
#include "systems/items/NeedsAndWear.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/menu/MenuSound.h"
#include "ui/tooltips/TooltipBox.h"
#include "ui/worldmap/WorldMapScreen.h"

namespace {

constexpr int kButtonFrameSheet = 30;
constexpr int kButtonIconSheet = 32;
constexpr int kTravelButtonSheet = 33;
constexpr int kRouteSheet = 26;
constexpr int kGaugeIconSheet = 25;
constexpr int kGaugeImage = 144;
constexpr int kGaugeBarImage = 1;
constexpr int kButtonClickSound = 33;
// Side of a region at zoom 1. It has to equal kRegionTileBase in WorldMapDrawing.cpp, because the
// zoom handlers and drawRoute work out positions on a grid that is drawn with the other constant.
constexpr float kButtonTileBase = 16.0f;
// The row hangs over the top of the map's frame, as the dial and the date do: drawn above it.
constexpr float kOverMapFrameDepth = 20.3f;
// Comes to 40.7, which is above the 40.0 at which drawMap queues the map's frame. The gauges add
// the same offset to their own depths.
constexpr float kButtonDepth = 20.4f + kOverMapFrameDepth;
constexpr float kTravelButtonDepth = 20.4f;
// These are keys into the buttons map, not places in the row. On screen the order is settlement,
// zoom in, zoom out, centre.
constexpr int kSettlementButton = 3;
constexpr int kZoomInButton = 0;
constexpr int kZoomOutButton = 1;
constexpr int kCentreButton = 2;
constexpr int kTravelButton = 4;
constexpr int kSettlementTooltip = 348;
constexpr int kSettlementDisabledTooltip = 349;
constexpr int kOwnSettlementTooltip = 641;
constexpr int kZoomInTooltip = 368;
constexpr int kZoomOutTooltip = 369;
constexpr int kCentreTooltip = 370;
constexpr int kFoodLabel = 43;
constexpr int kHungerLabel = 44;
constexpr int kWaterLabel = 45;
constexpr int kThirstLabel = 46;
constexpr int kNeedHint = 264;
constexpr int kSupplyItemType = 20;
const Kelvane::Color kFoodBar(53, 176, 43, 255);
const Kelvane::Color kHungerBar(158, 27, 27, 255);
const Kelvane::Color kWaterBar(43, 169, 176, 255);
const Kelvane::Color kThirstBar(143, 91, 170, 255);

// The route's segment tile from the step it came by and the step it goes on by; -1 none.
int routeSegmentTile(glm::ivec2 previous, glm::ivec2 next)
{
    const glm::ivec2 steps[] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    constexpr int tiles[4][4] = {{-1, 7, 6, 4}, {7, -1, 5, 0}, {6, 5, -1, 1}, {4, 0, 1, -1}};
    int from = -1, to = -1;
    for (int k = 0; k < 4; ++k) {
        if (steps[k] == previous)
            from = k;
        if (steps[k] == next)
            to = k;
    }
    // An offset that is not one of the four unit steps finds no index and gives -1. The diagonal
    // of the table gives -1 too, for a route that leaves by the side it came in.
    return from < 0 || to < 0 ? -1 : tiles[from][to];
}

// A gauge: the backing, the need's icon, its value and counter bars and what the route leaves.
Kelvane::Rect drawNeedGauge(Kelvane::Renderer& renderer, glm::vec2 at, int supply, int icon, float valueRatio,
                            float counterRatio, Kelvane::Color valueColour, Kelvane::Color counterColour)
{
    const float s = GlobalSettings::instance().getUiScale();
    AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Texture& backing = assets.getUiImage(kGaugeImage);
    // The box starts 5 scaled units right of the given point. The shifted box is what gets
    // returned, so hover tests and the next gauge's position follow what is really drawn.
    const Kelvane::Rect box(std::floor(5.0f * s + at.x), at.y, std::floor(40.0f * s),
                            std::floor(static_cast<float>(backing.height) * s));
    renderer.drawTexture(box, backing, 20.3f + kOverMapFrameDepth, Kelvane::WHITE);
    const Kelvane::TileSheet& icons = assets.getTileSheet(kGaugeIconSheet);
    if (icons.hasTile(icon))
        renderer.drawTexture(Kelvane::Rect(std::floor(box.x() + 2.0f * s), std::floor(box.y() + 2.0f * s),
                                           std::floor(static_cast<float>(icons.tileWidth) * s),
                                           std::floor(static_cast<float>(icons.tileHeight) * s)),
                             icons.texture, 20.4f + kOverMapFrameDepth, Kelvane::WHITE, icons.tileUv(icon));
    const Kelvane::Texture& bar = assets.getUiImage(kGaugeBarImage);
    // Leaves a margin of 2 scaled units below and above the bars. Both bars start at the lower
    // margin and grow with their ratio, and they stand side by side without a gap.
    const float inner = box.height - 4.0f * s;
    const float barWidth = std::floor(2.0f * s);
    const float barX = std::floor(box.x() + 14.0f * s);
    const float barY = std::floor(box.y() + 2.0f * s);
    // The clamp keeps a need above its maximum, or below zero, from drawing a bar outside the
    // backing.
    renderer.drawTexture(Kelvane::Rect(barX, barY, barWidth, std::floor(inner * std::clamp(valueRatio, 0.0f, 1.0f))),
                         bar, 20.4f + kOverMapFrameDepth, valueColour);
    renderer.drawTexture(
        Kelvane::Rect(barX + barWidth, barY, barWidth, std::floor(inner * std::clamp(counterRatio, 0.0f, 1.0f))), bar,
        20.4f + kOverMapFrameDepth, counterColour);
    const float line = static_cast<float>(renderer.getFontHeight());
    // The supply is printed as it comes. It can be negative, which means the planned route uses
    // more than the player has.
    Kelvane::TextLabel number(std::to_string(supply), assets.getColor(1), 2);
    renderer.drawText(number, {std::floor(box.x() + box.width - 4.0f * s), std::floor(box.y() + box.height / 2.0f - line / 2.0f)},
                      20.45f + kOverMapFrameDepth);
    return box;
}

} // namespace

// Rebuilds every button from the current mapViewport, sidePanel and interface scale, so those must
// be up to date first, and a change to them needs another call. The click handlers capture this,
// so the buttons must not outlive the screen or be carried over to another one.
void WorldMapScreen::createButtons()
{
    buttons.clear();
    const float s = GlobalSettings::instance().getUiScale();
    AssetRegistry& assets = AssetRegistry::instance();
    const float o = std::floor(16.0f * s);
    const float top = mapViewport.y() + mapViewport.height;
    const Kelvane::TileSheet& frames = assets.getTileSheet(kButtonFrameSheet);
    const Kelvane::TileSheet& icons = assets.getTileSheet(kButtonIconSheet);
    Kelvane::Rect rect(std::floor(mapViewport.x() + 3.0f * s), std::floor(top + 4.0f * s), o, o);
    buttons[kSettlementButton] = Kelvane::Button(rect, rect, frames, 10, 11, 12, 18, icons, 3);
    buttons[kSettlementButton].onClick = [this] { onSettlementButton(); };
    // Pairs of button key and icon tile. The two numbers differ for the zoom buttons: zoom in has
    // key 0 and icon 1, zoom out has key 1 and icon 0.
    const std::pair<int, int> row[] = {{kZoomInButton, 1}, {kZoomOutButton, 0}, {kCentreButton, 2}};
    for (const auto& [key, icon] : row) {
        // Each button is placed from the one before it, with a gap of 2 scaled units. At scale 1
        // with the viewport at x = 0 the row stands at 3, 21, 39 and 57. drawNeeds counts on this
        // pitch of 18 to find the row's end.
        rect = Kelvane::Rect(std::floor(rect.x() + rect.width + 2.0f * s), rect.y(), o, o);
        buttons[key] = Kelvane::Button(rect, rect, frames, 10, 11, 12, 14, icons, icon);
    }
    buttons[kZoomInButton].onClick = [this] { onZoomInButton(); };
    buttons[kZoomOutButton].onClick = [this] { onZoomOutButton(); };
    buttons[kCentreButton].onClick = [this] { onCentreButton(); };
    const float w = std::floor(100.0f * s);
    const float h = std::floor(25.0f * s);
    // Centred across the side panel by taking half the button's width from the panel's middle. The
    // rectangle is also kept in travelButtonRect, apart from the button itself.
    travelButtonRect = Kelvane::Rect(std::floor(sidePanel.x() + sidePanel.width / 2.0f - w / 2.0f),
                                     std::floor(sidePanel.y() + 10.0f * s), w, h);
    buttons[kTravelButton] = Kelvane::Button(travelButtonRect, travelButtonRect, assets.getTileSheet(kTravelButtonSheet),
                                             0, 1, 2, -1, Kelvane::TileSheet(), -1);
    buttons[kTravelButton].onClick = [this] { onTravelButton(); };
    // Clearing the map threw away the settlement button's disabled state and icon, so they are
    // worked out again here, once the button exists.
    refreshRegionButton();
}

// Sets the settlement button's icon and whether it can be used, from the selected region or, with
// none selected, from the player's region. It leaves the button as it was if the region is not in
// the world.
void WorldMapScreen::refreshRegionButton()
{
    const auto button = buttons.find(kSettlementButton);
    if (button == buttons.end())
        return;
    int r = selectedRegion;
    if (r == -1)
        r = playerRegion();
    FactionRegistry& factions = FactionRegistry::instance();
    // The faction lock comes before the region list lock, the same order as in drawMap. Keep that
    // order wherever both are held, since opposite orders can deadlock. Both stay held to the end
    // of the method because region is a reference into the shared list.
    WorldReadLock factionGuard(factions.lock);
    WorldReadLock regionGuard(regionListLock());
    const WorldRegions& world = RegionMap::instance().worldRegions;
    if (!world.containsRegion(r))
        return;
    const WorldRegion& region = world.getRegion(r);
    const bool settled = region.settlementId > 0;
    // The settlement is looked up only when the id is above zero, so a region without one does not
    // reach getSettlement.
    const bool own = settled && std::as_const(factions).getSettlement(region.settlementId).playerFounded;
    const bool ocean = region.biome >= 1 && region.biome <= 3;
    // Three things disable the button: a settlement the player did not found, a special location
    // whose state is not 3, and biomes 1 to 3. The last two apply even where the settlement is the
    // player's own.
    button->second.disabled = (settled && !own) ||
                              (!region.specialLocation.empty() && region.specialLocationState != 3) || ocean;
    // drawButtonTooltips reads this tile back to choose its text, so a change of the 4 has to be
    // made there as well.
    button->second.overlayTile = own ? 4 : 3;
}

void WorldMapScreen::onZoomInButton()
{
    const float half = mapArea.width / 2.0f;
    // Finds the column and row under the fixed point of the view before the zoom changes. The new
    // offset puts that cell's edge at the same point. With half = 160, offset 0 and zoom 1 the
    // column is 10; at zoom 2 the offset becomes 2 * 16 * 10 - 160 = 160, and column 10 starts at
    // 320 - 160 = 160 again.
    const float c = std::floor((half + viewOffset.x) / (zoom * kButtonTileBase));
    const float r = std::floor((half + viewOffset.y) / (zoom * kButtonTileBase));
    // Steps of 0.2 below zoom 1 and whole steps from there on, up to 10: 0.8, 1, 2, 3.
    zoom = std::min(10.0f, zoom < 1.0f ? zoom + 0.2f : zoom + 1.0f);
    // Rounding to tenths removes the error that repeated 0.2 steps build up. Without it a zoom
    // just short of 1 would count as below 1 and take a further small step.
    zoom = std::round(zoom * 10.0f) / 10.0f;
    // The offset may fall outside the grid here; drawMap calls clampView before it places the
    // regions.
    viewOffset = {zoom * kButtonTileBase * c - half, zoom * kButtonTileBase * r - half};
    playMenuSound(kButtonClickSound);
}

void WorldMapScreen::onZoomOutButton()
{
    const float half = mapArea.width / 2.0f;
    const float c = std::floor((half + viewOffset.x) / (zoom * kButtonTileBase));
    const float r = std::floor((half + viewOffset.y) / (zoom * kButtonTileBase));
    // The test includes 1 here, where zooming in excludes it, so that the steps reverse each
    // other: 2 goes to 1 and 1 goes to 0.8. The lower limit of 0.2 keeps a region's side at
    // floor(3.2) = 3, so it does not reach zero.
    zoom = std::max(0.2f, zoom <= 1.0f ? zoom - 0.2f : zoom - 1.0f);
    zoom = std::round(zoom * 10.0f) / 10.0f;
    viewOffset = {zoom * kButtonTileBase * c - half, zoom * kButtonTileBase * r - half};
    playMenuSound(kButtonClickSound);
}

void WorldMapScreen::onCentreButton()
{
    centreOnPlayerRegion();
    playMenuSound(kButtonClickSound);
}

void WorldMapScreen::onSettlementButton()
{
    // While this window is open, drawRegion does not act on clicks on the map.
    settlementWindowOpen = !settlementWindowOpen;
    playMenuSound(kButtonClickSound);
}

void WorldMapScreen::drawButtons(Kelvane::Renderer& renderer)
{
    const float s = GlobalSettings::instance().getUiScale();
    // The travel button lies in the side panel, under its own label.
    for (auto& [key, button] : buttons)
        button.draw(renderer, key == kTravelButton ? kTravelButtonDepth : kButtonDepth, s, Kelvane::Rect());
}

void WorldMapScreen::drawButtonTooltips(Kelvane::Renderer& renderer)
{
    for (const auto& [key, button] : buttons) {
        if (!button.hovered)
            continue;
        // The travel button matches none of the keys below, so its id stays -1 and it shows no
        // tooltip.
        int id = -1;
        // The disabled text takes precedence over the own-settlement text, as the player's own
        // settlement can have a disabled button too.
        if (key == kSettlementButton)
            id = button.disabled ? kSettlementDisabledTooltip
                                 : (button.overlayTile == 4 ? kOwnSettlementTooltip : kSettlementTooltip);
        else if (key == kZoomInButton)
            id = kZoomInTooltip;
        else if (key == kZoomOutButton)
            id = kZoomOutTooltip;
        else if (key == kCentreButton)
            id = kCentreTooltip;
        if (id >= 0)
            drawTooltipBox(renderer, button.bounds, MessageDatabase::instance().getMessage(id).text);
    }
}

void WorldMapScreen::drawNeeds(Kelvane::Renderer& renderer)
{
    // Cleared before the early returns, so that a gauge which is not drawn leaves no old rectangle
    // behind.
    foodGaugeRect = {};
    waterGaugeRect = {};
    if (playerEntityId == 0 || !manager->has<Consumer>(playerEntityId))
        return;
    std::string raceId;
    if (manager->has<Humanoid>(playerEntityId))
        raceId = manager->getComponent<Humanoid>(playerEntityId).race;
    // A race with the DisableConsumer passive gets no gauges, even though the entity has a
    // Consumer component.
    if (CharacterDatabase::instance().getRaceById(raceId).hasPassiveEffect(
            static_cast<int>(PassivePropertyKind::DisableConsumer)))
        return;
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Texture& backing = AssetRegistry::instance().getUiImage(kGaugeImage);
    const Consumer& needs = manager->getComponent<Consumer>(playerEntityId);
    // The route includes the region it starts from, so there is one step fewer than regions. The
    // size is made an int before the subtraction; an empty route then gives -1, raised to 0, and
    // not a huge unsigned number.
    const int steps = std::max(static_cast<int>(route.size()) - 1, 0);
    // Each point of willpower takes one percent off the need, so 30 gives 0.7. From 90 upwards the
    // factor stays at 0.1.
    const float factor = std::max(1.0f - static_cast<float>(getWillpower(*manager, playerEntityId)) / 100.0f, 0.1f);
    const float minutesPerDay = 1440.0f;
    const auto after = [&](int supply, float rate) {
        // Each step counts as half a day, 720 minutes, and one unit of supply covers three
        // intervals. Four steps at an interval of 60 need 2880 / 180 = 16; with a factor of 0.7
        // that is 11.2, cut to 11, so a supply of 20 shows 9. An interval of zero or less counts
        // as no need, which avoids the division.
        const float need = rate > 0.0f ? std::floor(minutesPerDay * 0.5f * static_cast<float>(steps) / (rate * 3.0f)) : 0.0f;
        return supply - static_cast<int>(need * factor);
    };
    const int food = after(playerFoodSupply(*manager), needs.foodInterval);
    const int water = after(playerWaterSupply(*manager), needs.waterInterval);
    // One button plus its gap, 16 + 2, as createButtons lays them out.
    const float step = std::floor(18.0f * s);
    const float top = mapViewport.y() + mapViewport.height;
    // Starts four button steps along, past the whole row, plus 10 scaled units. At scale 1 with
    // the viewport at x = 0 this is 72 + 10 + 3 = 85, and the gauge's own shift puts the box at
    // 90. The y term centres the backing on the button height of 16.
    const glm::vec2 at(std::floor(4.0f * step + 10.0f * s + std::floor(mapViewport.x() + 3.0f * s)),
                       std::floor((step - 2.0f * s - std::floor(static_cast<float>(backing.height) * s)) / 2.0f +
                                  std::floor(top + 4.0f * s)));
    // A maximum of zero gives an empty bar and no division by zero. The counter bar is full at
    // stage 10, while the tooltip shows half the stage as a whole number: stage 5 fills half the
    // bar and reads 2.
    foodGaugeRect = drawNeedGauge(renderer, at, food, 7, needs.maxFood > 0.0f ? needs.food / needs.maxFood : 0.0f,
                                  static_cast<float>(needs.hungerStage) / 10.0f, kFoodBar, kHungerBar);
    // Placed from the food gauge's returned box. drawNeedGauge adds its shift of 5 to the 3 given
    // here, so the visible gap is 8 scaled units.
    waterGaugeRect = drawNeedGauge(renderer, {foodGaugeRect.x() + foodGaugeRect.width + 3.0f * s, foodGaugeRect.y()},
                                   water, 8, needs.maxWater > 0.0f ? needs.water / needs.maxWater : 0.0f,
                                   static_cast<float>(needs.thirstStage) / 10.0f, kWaterBar, kThirstBar);
    Kelvane::InputManager* input = manager->inputManager;
    if (input == nullptr)
        return;
    const glm::vec2 pointer = interfacePointer(*input);
    const MessageDatabase& messages = MessageDatabase::instance();
    if (foodGaugeRect.contains(pointer))
        drawTooltipBox(renderer, foodGaugeRect,
                       Kelvane::safeFormat("{}: {:.0f}/{:.0f}\n{}: {}\n{}: {}\n\n{}", messages.getMessage(kFoodLabel).text,
                                           needs.food, needs.maxFood, messages.getMessage(kHungerLabel).text,
                                           needs.hungerStage / 2, messages.getItemType(kSupplyItemType).text, food,
                                           Kelvane::safeFormat(messages.getMessage(kNeedHint).text,
                                                               messages.getMessage(kHungerLabel).text)));
    else if (waterGaugeRect.contains(pointer))
        drawTooltipBox(renderer, waterGaugeRect,
                       Kelvane::safeFormat("{}: {:.0f}/{:.0f}\n{}: {}\n\n{}", messages.getMessage(kWaterLabel).text,
                                           needs.water, needs.maxWater, messages.getMessage(kThirstLabel).text,
                                           needs.thirstStage / 2,
                                           Kelvane::safeFormat(messages.getMessage(kNeedHint).text,
                                                               messages.getMessage(kThirstLabel).text)));
}

void WorldMapScreen::drawRoute(Kelvane::Renderer& renderer)
{
    if (route.empty())
        return;
    const int side = RegionMap::instance().worldRegions.size;
    // cellOf below divides by the side, so an empty world has to leave here.
    if (side <= 0)
        return;
    const Kelvane::TileSheet& sheet = AssetRegistry::instance().getTileSheet(kRouteSheet);
    // Floored just as regionTile floors its side, or the route would drift away from the regions
    // over many columns.
    const float c = std::floor(zoom * kButtonTileBase);
    const glm::vec2 margin = gridMargin();
    Kelvane::Color colour = Kelvane::WHITE;
    if (playerEntityId != 0 && manager->has<Consumer>(playerEntityId)) {
        const Consumer& needs = manager->getComponent<Consumer>(playerEntityId);
        // The worse of the two needs sets the tint of the whole route, with changes at stages 2, 4
        // and 6.
        const int worst = std::max(needs.hungerStage, needs.thirstStage);
        if (worst >= 6)
            colour = Kelvane::Color(255, 153, 153, 255);
        else if (worst >= 4)
            colour = Kelvane::Color(250, 207, 147, 255);
        else if (worst >= 2)
            colour = Kelvane::Color(250, 247, 150, 255);
    }
    const auto cellOf = [side](int region) { return glm::ivec2(region % side, region / side); };
    // Cells already passed are left out: at progress 2.4 drawing starts with index 2. The value is
    // raised to zero before the cast, because converting a negative float to an unsigned type is
    // undefined.
    const std::size_t first = static_cast<std::size_t>(std::max(std::floor(routeProgress), 0.0f));
    for (std::size_t i = first; i < route.size(); ++i) {
        const glm::ivec2 here = cellOf(route[i]);
        int tile = -1;
        // The last cell gets the end tile. Testing for it first also keeps route[i + 1] below
        // within the route, and i > first does the same for route[i - 1].
        if (i + 1 == route.size())
            tile = 8;
        else if (i > first)
            tile = routeSegmentTile(cellOf(route[i - 1]) - here, cellOf(route[i + 1]) - here);
        // A step across a wrapped edge, or the player's own region, shows no segment.
        if (tile < 0 || !sheet.hasTile(tile))
            continue;
        // The same placing as regionTile, but with viewOffset taken as it stands. The route lines
        // up with the regions once drawMap has clamped the offset.
        Kelvane::Rect destination(std::floor(static_cast<float>(here.x) * c + mapViewport.x() - viewOffset.x + margin.x),
                                  std::floor(static_cast<float>(here.y) * c + mapViewport.y() - viewOffset.y + margin.y),
                                  c, c);
        Kelvane::Rect source = sheet.tileUv(tile);
        // Cuts the destination and its texture coordinates together, so a tile at the viewport's
        // edge is cropped and not squeezed.
        Kelvane::clipQuad(destination, source, mapViewport);
        if (destination.width > 0.0f && destination.height > 0.0f)
            renderer.drawTexture(destination, sheet.texture, 38.0f, colour, source);
    }
}
