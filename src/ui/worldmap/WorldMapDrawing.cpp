// The world map's regions: one picture stack per region, clipped to the viewport and to the world's own
// square, the hovered and the selected region outlined and the player's marker on the player's region.
// Only the rows and columns that overlap the viewport are visited; what they queue is what a walk of the
// whole grid would queue.

#include <algorithm>
#include <cmath>
#include <utility>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/ClipQuad.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Glyph.h"
#include "components/Player.h"
#include "core/drawing/HudTileDrawing.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/world/RegionListLock.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/menu/MenuSound.h"
#include "ui/worldmap/WorldMapScreen.h"

namespace {

constexpr int kRegionGroundSheet = 20;
constexpr int kRegionOverlaySheet = 21;
constexpr int kRegionTransitionSheet = 15;
constexpr int kRegionMarkerSheet = 59;
constexpr int kSailingSheet = 66;
constexpr int kMapBlankImage = 1;
constexpr int kMapHoverImage = 2;
constexpr int kMapFrameImage = 141;
constexpr int kMapPanelImage = 143;
constexpr int kMarkerBorderImage = 146;
constexpr int kRegionClickSound = 33;
// Side of a region at zoom 1. Each use multiplies by the zoom and floors the result, so all
// regions have the same whole side: at zoom 0.2 it is 3, not 3.2.
constexpr float kRegionTileBase = 16.0f;
const Kelvane::Color kSelectionTint(173, 216, 230, 255);

// A cell of the sheet over `destination`, both clipped to the viewport; nothing when none is left.
void queueRegionTile(Kelvane::Renderer& renderer, Kelvane::Rect destination, const Kelvane::TileSheet& sheet, int tile,
                     float depth, const Kelvane::Rect& viewport, Kelvane::Color color = Kelvane::WHITE)
{
    // A negative tile is the usual way for a region to lack a layer, so callers pass their
    // variants on without testing them.
    if (tile < 0 || !sheet.hasTile(tile))
        return;
    Kelvane::Rect source = sheet.tileUv(tile);
    Kelvane::clipQuad(destination, source, viewport);
    if (destination.width <= 0.0f || destination.height <= 0.0f)
        return;
    renderer.drawTexture(destination, sheet.texture, depth, color, source);
}

// The counterpart of queueRegionTile for a whole texture: the source starts as the full 0 to 1
// square and is cropped along with the destination.
void queueRegionImage(Kelvane::Renderer& renderer, Kelvane::Rect destination, const Kelvane::Texture& texture,
                      float depth, const Kelvane::Rect& viewport, Kelvane::Color color = Kelvane::WHITE)
{
    Kelvane::Rect source(0.0f, 0.0f, 1.0f, 1.0f);
    Kelvane::clipQuad(destination, source, viewport);
    if (destination.width > 0.0f && destination.height > 0.0f)
        renderer.drawTexture(destination, texture, depth, color, source);
}

// First and last index along one axis whose tiles may touch [start, start + length]: one tile of slack
// on each side; the exact test per tile decides.
std::pair<int, int> visibleSpan(float start, float length, float origin, float tile, int side)
{
    // With start 0, length 100, origin -40 and tile 16 the first index is floor(2.5) - 1 = 1 and
    // the last is ceil(8.75) + 1 = 10.
    const int first = static_cast<int>(std::floor((start - origin) / tile)) - 1;
    const int last = static_cast<int>(std::ceil((start + length - origin) / tile)) + 1;
    // Needs a side of at least 1, as std::clamp is undefined when its upper bound lies below the
    // lower one, and a tile above zero for the divisions. drawMap returns early in both cases.
    return {std::clamp(first, 0, side - 1), std::clamp(last, 0, side - 1)};
}

} // namespace

// The space that centres a grid smaller than the viewport, worked out for each axis. Twenty
// regions of 16 in a viewport 400 wide leave (400 - 320) / 2 = 40. A grid that fills the axis gets
// 0.
glm::vec2 WorldMapScreen::gridMargin() const
{
    const float t = std::floor(kRegionTileBase * zoom);
    const float k = static_cast<float>(RegionMap::instance().worldRegions.size) * t;
    return {std::floor(std::max(0.0f, (mapViewport.width - k) / 2.0f)),
            std::floor(std::max(0.0f, (mapViewport.height - k) / 2.0f))};
}

// Keeps each axis between 0 and the part of the grid that does not fit. A grid of 800 in a
// viewport of 300 allows up to 500. If the whole grid fits, the offset becomes 0 and gridMargin
// alone places it, so margin and offset do not add up on one axis.
void WorldMapScreen::clampView()
{
    const float t = std::floor(kRegionTileBase * zoom);
    const float k = static_cast<float>(RegionMap::instance().worldRegions.size) * t;
    viewOffset.x = std::max(0.0f, std::min(viewOffset.x, std::max(0.0f, k - mapViewport.width)));
    viewOffset.y = std::max(0.0f, std::min(viewOffset.y, std::max(0.0f, k - mapViewport.height)));
}

// Screen rectangle of a region, for drawing and for placing the marker. It gives an empty
// rectangle for a negative region or an empty world, but does not check the upper end of the
// range.
Kelvane::Rect WorldMapScreen::regionTile(int region) const
{
    const int side = RegionMap::instance().worldRegions.size;
    if (side <= 0 || region < 0)
        return {};
    const float t = std::floor(kRegionTileBase * zoom);
    const glm::vec2 margin = gridMargin();
    // The offset as drawMap clamps it to the grid.
    const float k = static_cast<float>(side) * t;
    // Being const, the method cannot call clampView and repeats its formula. The two must change
    // together, or regions and the frame around them would part.
    const glm::vec2 offset(std::max(0.0f, std::min(viewOffset.x, std::max(0.0f, k - mapViewport.width))),
                           std::max(0.0f, std::min(viewOffset.y, std::max(0.0f, k - mapViewport.height))));
    // Indices run row by row: with a side of 50, region 123 is column 23 of row 2. drawMap builds
    // its indices the same way.
    const float column = static_cast<float>(region % side);
    const float row = static_cast<float>(region / side);
    return Kelvane::Rect(std::floor(column * t + mapViewport.x() - offset.x + margin.x),
                         std::floor(row * t + mapViewport.y() - offset.y + margin.y), t, t);
}

void WorldMapScreen::drawMap(Kelvane::Renderer& renderer)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    assets.getUiImage(kMapBlankImage);
    const Kelvane::Texture& panel = assets.getUiImage(kMapPanelImage);
    assets.getUiImage(kMapHoverImage);
    const Kelvane::Texture& frame = assets.getUiImage(kMapFrameImage);
    const int playerAt = playerRegion();
    // With nothing selected yet, the player's region is selected as if it had been clicked,
    // including the reset of the discovery progress and the sound.
    if (selectedRegion == -1 && playerAt >= 0) {
        selectedRegion = playerAt;
        discoveryProgress.clear();
        playMenuSound(kRegionClickSound);
    }
    // Queued before the checks below, so the panel shows even when there is no world to draw.
    renderer.drawTexture(mapArea, panel, 30.2f, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s);

    FactionRegistry& factions = FactionRegistry::instance();
    // Held until the method ends, since drawRegion reads regions and settlements by reference. The
    // order, factions first, matches refreshRegionButton.
    WorldReadLock factionGuard(factions.lock);
    WorldReadLock regionGuard(regionListLock());
    const WorldRegions& regions = RegionMap::instance().worldRegions;
    const int side = regions.size;
    // Reset ahead of the early returns, so a frame that draws no region reports zero and not the
    // last count.
    visitedRegions = 0;
    // The list must hold a full square, because every index below side * side may be read. The
    // product is formed in std::size_t so that a large side cannot overflow an int.
    if (side <= 0 || regions.regions.size() < static_cast<std::size_t>(side) * static_cast<std::size_t>(side))
        return;
    const float t = std::floor(kRegionTileBase * zoom);
    if (t <= 0.0f)
        return;
    // Has to come before origin is computed. regionTile clamps for itself, so an origin from an
    // unclamped offset would put the clip and the frame elsewhere than the regions.
    clampView();
    const glm::vec2 margin = gridMargin();
    // Screen position of the corner of region 0, from which the clip, the visible span and the
    // frame are all measured.
    const glm::vec2 origin(mapViewport.x() - viewOffset.x + margin.x, mapViewport.y() - viewOffset.y + margin.y);
    const float worldSide = static_cast<float>(side) * t;
    const float clipLeft = std::max(mapViewport.x(), std::floor(origin.x));
    const float clipBottom = std::max(mapViewport.y(), std::floor(origin.y));
    // The overlap of the viewport and the world's square. Some pictures are wider than their tile,
    // and this clip stops those on the border from reaching past the world's edge. The size is
    // kept at zero or more in case the two do not overlap.
    regionClip = Kelvane::Rect(
        clipLeft, clipBottom,
        std::max(0.0f, std::min(mapViewport.x() + mapViewport.width, std::floor(origin.x) + worldSide) - clipLeft),
        std::max(0.0f, std::min(mapViewport.y() + mapViewport.height, std::floor(origin.y) + worldSide) - clipBottom));
    Kelvane::InputManager* input = manager->inputManager;
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    // Shared by all drawRegion calls of this frame, so at most one region takes the hover and the
    // click, even where neighbouring tiles meet at the pointer.
    bool hoverTaken = false;
    if (cullRegions) {
        const auto [firstColumn, lastColumn] = visibleSpan(mapViewport.x(), mapViewport.width, origin.x, t, side);
        const auto [firstRow, lastRow] = visibleSpan(mapViewport.y(), mapViewport.height, origin.y, t, side);
        for (int row = firstRow; row <= lastRow; ++row)
            for (int column = firstColumn; column <= lastColumn; ++column) {
                const int index = row * side + column;
                // The -1 tells drawRegion to leave the marker alone. It is drawn once after the
                // loops, as the player's region may lie outside the visited span.
                drawRegion(renderer, index, regionTile(index), -1, pointer, hoverTaken);
            }
        // The marker overhangs its tile, so it may show while the tile does not.
        if (playerAt >= 0 && playerAt < side * side)
            drawPlayerMarker(renderer, playerAt, playerAt, regionTile(playerAt));
    } else {
        for (int index = 0; index < side * side; ++index)
            drawRegion(renderer, index, regionTile(index), playerAt, pointer, hoverTaken);
    }
    // A click that fell beside every region is spent.
    mapClicked = false;
    // One scaled unit wider than the grid on each side, which is why the border below starts that
    // far before the origin.
    const float frameSide = std::floor(static_cast<float>(side) * t + 2.0f * s);
    const Kelvane::Rect border(std::floor(std::floor(origin.x) - s), std::floor(std::floor(origin.y) - s), frameSide,
                               frameSide);
    renderer.drawTexture(border, frame, 40.0f, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s, mapViewport);
}

void WorldMapScreen::drawRegion(Kelvane::Renderer& renderer, int index, const Kelvane::Rect& tile, int playerAt,
                                glm::vec2 pointer, bool& hoverTaken)
{
    // Counts the calls, including regions the next test rejects.
    ++visitedRegions;
    const Kelvane::Rect& shown = mapViewport;
    const Kelvane::Rect& view = regionClip;
    const float x = tile.x(), y = tile.y(), t = tile.width;
    // Tests against the viewport, not regionClip, and a tile that only touches the edge still
    // passes.
    if (y > shown.y() + shown.height || y + t < shown.y() || x > shown.x() + shown.width || x + t < shown.x()) {
        if (playerAt >= 0)
            drawPlayerMarker(renderer, playerAt, index, tile);
        return;
    }
    AssetRegistry& assets = AssetRegistry::instance();
    const WorldRegion& region = RegionMap::instance().worldRegions.getRegion(index);
    // Overhang of the larger pictures: to the left, to the right and at the top, but not below. At
    // zoom 2 the tile is 32 and e is 6, so wide measures 44 by 38.
    const float e = std::floor(3.0f * zoom);
    const Kelvane::Rect wide(x - e, y, t + 2.0f * e, t + e);
    const Kelvane::TileSheet& ground = assets.getTileSheet(kRegionGroundSheet);
    const Kelvane::TileSheet& overlay = assets.getTileSheet(kRegionOverlaySheet);
    const Kelvane::TileSheet& transitions = assets.getTileSheet(kRegionTransitionSheet);
    // A missing ground variant falls back to tile 0, so the region still gets a ground. The layers
    // above keep their negative values and are then skipped. Depth rises by one per layer, from 31
    // up to 36 for the site.
    queueRegionTile(renderer, tile, ground, std::max(region.tileVariant, 0), 31.0f, view);
    // A transition with zero alpha would be invisible, so it is not queued.
    for (const RegionTransition& transition : region.transitions)
        if (transition.color.a != 0)
            queueRegionTile(renderer, tile, transitions, transition.tile, 32.0f, view, transition.color);
    queueRegionTile(renderer, tile, ground, region.riverTileVariant, 33.0f, view);
    queueRegionTile(renderer, wide, overlay, region.thirdTileVariant, 34.0f, view);
    queueRegionTile(renderer, tile, ground, region.roadImage, 35.0f, view);
    // Without a site tile neither a special location nor a settlement is drawn.
    if (region.siteTile >= 0) {
        const int state = region.specialLocationState;
        const GlobalSettings& settings = GlobalSettings::instance();
        // State 2 shows the location's picture. State 0 shows it only with both videoMode and
        // debugEnabled on; otherwise nothing is drawn, not even a settlement, because this branch
        // is already taken. Other states go on to the settlement or the plain overlay tile.
        if (!region.specialLocation.empty() && (state == 0 || state == 2)) {
            if (state == 2 || (settings.videoMode && settings.debugEnabled)) {
                const SpecialLocation& location = LocationDatabase::instance().getSpecialLocation(region.specialLocation);
                queueRegionTile(renderer, wide, assets.getLocationTileSheet(location.id), location.image, 36.0f, view);
            }
        } else if (region.settlementId >= 1) {
            const Faction& settlement = std::as_const(FactionRegistry::instance()).getSettlement(region.settlementId);
            queueRegionTile(renderer, wide, assets.getSettlementTileSheet(settlement.race, settlement.level),
                            region.siteTile, 36.0f, view);
        } else {
            queueRegionTile(renderer, wide, overlay, region.siteTile, 36.0f, view);
        }
    }
    // Independent of the site tile. The marker sits in the tile's lower right: at zoom 2 it starts
    // at x + 32 + 6 - 24 = x + 14 and is 20 wide, ending 4 short of the wide picture's edge.
    if (!region.specialLocation.empty() && region.specialLocationState == 3)
        queueRegionTile(renderer,
                        Kelvane::Rect(x + t + e - std::floor(12.0f * zoom), y, std::floor(10.0f * zoom),
                                      std::floor(8.0f * zoom)),
                        assets.getTileSheet(kRegionMarkerSheet), 0, 36.0f, view);
    if (playerAt >= 0)
        drawPlayerMarker(renderer, playerAt, index, tile);
    // The viewport is tested as well, because a tile at the edge reaches beyond it and the pointer
    // may be over that hidden part.
    if (!hoverTaken && tile.contains(pointer) && shown.contains(pointer)) {
        hoverTaken = true;
        if (!fullWindowMap)
            queueRegionImage(renderer, tile, assets.getUiImage(kMapHoverImage), 38.0f, view);
        // With the settlement window open the click is not acted on here, and drawMap clears it
        // after the walk.
        if (mapClicked && !settlementWindowOpen) {
            mapClicked = false;
            sidePanelScroll.offset = 0.0f;
            sidePanelScroll.updateHandle();
            // A new region shows the way there; the selected one again sets off, unless the player
            // stands on it: a journey of one region would never arrive while its clock ran on.
            if (index == selectedRegion && index != playerRegion()) {
                pendingPlan = 2;
            } else {
                // A second click on the player's own region, when it is selected, also comes here.
                // It plans again but keeps the discovery progress, which belongs to the same
                // selection.
                if (index != selectedRegion)
                    discoveryProgress.clear();
                selectedRegion = index;
                pendingPlan = 1;
            }
            playMenuSound(kRegionClickSound);
        }
    }
    // Comes after the click handling, so a region clicked in this frame is outlined at once. Its
    // depth of 39 puts the tint over the hover picture at 38.
    if (index == selectedRegion && !fullWindowMap)
        queueRegionImage(renderer, tile, assets.getUiImage(kMapHoverImage), 39.0f, view, kSelectionTint);
}

void WorldMapScreen::drawPlayerMarker(Kelvane::Renderer& renderer, int playerAt, int region, const Kelvane::Rect& tile)
{
    if (playerAt != region)
        return;
    AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::TileSheet& sailing = assets.getTileSheet(kSailingSheet);
    const Kelvane::Texture& border = assets.getUiImage(kMarkerBorderImage);
    Kelvane::InputManager* input = manager->inputManager;
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    // The hover follows the region's tile, not the marker, which is larger and may have moved on
    // along the route.
    const bool hovered = tile.contains(pointer);
    const float t = tile.width;
    // The next multiple of 32 above the tile's side: 16 gives 32, 32 gives 64 and 48 gives 64. The
    // marker is thus larger than its tile and is centred on it by the negative half difference.
    const float k = std::floor(t / 32.0f + 1.0f) * 32.0f;
    glm::vec2 corner(std::floor(tile.x() + (t - k) / 2.0f), std::floor(tile.y() + (t - k) / 2.0f));
    // Index of the route region being approached. At progress 2.25 j is 3 and f is 1 - 0.75 =
    // 0.25, so the marker stands a quarter of the way from its tile to route[3]. At progress 0, or
    // past the route's end, it stays on its tile.
    const int j = static_cast<int>(std::ceil(routeProgress));
    if (!route.empty() && j >= 1 && j < static_cast<int>(route.size())) {
        const float f = 1.0f - (static_cast<float>(j) - routeProgress);
        const Kelvane::Rect next = regionTile(route[static_cast<std::size_t>(j)]);
        corner += glm::vec2((next.x() - tile.x()) * f, (next.y() - tile.y()) * f);
    }
    const Kelvane::Rect marker(corner.x, corner.y, k, k);
    Kelvane::Rect clipped = marker;
    Kelvane::Rect source(0.0f, 0.0f, 1.0f, 1.0f);
    // Clipped to the viewport and not to regionClip, so the overhang stays visible at the world's
    // edge. This copy only decides whether enough is left to draw; the full marker is passed on
    // below.
    Kelvane::clipQuad(clipped, source, mapViewport);
    if (clipped.width < 1.0f || clipped.height < 1.0f)
        return;
    // Hovering lifts the marker above the selection outline, which is at 39.
    const float depth = hovered ? 40.0f : 39.0f;
    const bool hired = playerEntityId != 0 && manager->has<Player>(playerEntityId) &&
                       manager->getComponent<Player>(playerEntityId).sailing;
    if (hired) {
        // Twice the progress, cut to a whole number, switches between tiles 0 and 1 every half
        // region: 1.0 gives 0 and 1.5 gives 1. The picture therefore stands still when the journey
        // does.
        queueRegionTile(renderer, marker, sailing, static_cast<int>(2.0f * routeProgress) % 2, depth, mapViewport);
        return;
    }
    // Without a Glyph the border is left out as well, so no empty frame appears on the map.
    if (!manager->has<Glyph>(playerEntityId))
        return;
    drawGlyphLayers(renderer, manager->getComponent<Glyph>(playerEntityId), marker, depth,
                    entityMarkerColour(*manager, playerEntityId));
    queueRegionImage(renderer, marker, border, depth, mapViewport);
}
