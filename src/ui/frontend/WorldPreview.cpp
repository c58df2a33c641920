// The world generation screen's map of the world in memory: one square per region, the caravans on
// their roads, zoom and drag. History tasks write what it reads, so it reads under the registries'
// shared locks, in their rank order.

#include <algorithm>
#include <cmath>
#include <mutex>
#include <shared_mutex>

#include <SDL2/SDL_keycode.h>

#include "Kelvane/app/IMainGame.h"
#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/ClipQuad.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Glyph.h"
#include "components/Position2D.h"
#include "core/drawing/HudTileDrawing.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/history/CaravanRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/world/RegionListLock.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/frontend/WorldGenerationScreen.h"
#include "ui/tooltips/WorldRegionTooltip.h"

namespace {

constexpr int previewGroundSheet = 20;
constexpr int previewDecorationSheet = 21;
constexpr int previewLayerSheet = 15;
constexpr int previewPanelImage = 143;
constexpr int previewHoverImage = 2;
constexpr int previewFrameImage = 141;
constexpr float previewTileBase = 16.0f;

// Queues the picture clipped to the viewport; nothing when none of it is left.
void queuePreviewTile(Kelvane::Renderer& renderer, Kelvane::Rect destination, const Kelvane::TileSheet& sheet,
                      int tile, float depth, const Kelvane::Rect& viewport,
                      Kelvane::Color color = Kelvane::WHITE)
{
    if (tile < 0)
        return;
    Kelvane::Rect source = sheet.tileUv(tile);
    Kelvane::clipQuad(destination, source, viewport);
    if (destination.width <= 0.0f || destination.height <= 0.0f)
        return;
    renderer.drawTexture(destination, sheet.texture, depth, color, source);
}

void queuePreviewImage(Kelvane::Renderer& renderer, Kelvane::Rect destination,
                       const Kelvane::Texture& texture, float depth, const Kelvane::Rect& viewport)
{
    Kelvane::Rect source(0.0f, 0.0f, 1.0f, 1.0f);
    Kelvane::clipQuad(destination, source, viewport);
    if (destination.width > 0.0f && destination.height > 0.0f)
        renderer.drawTexture(destination, texture, depth, Kelvane::WHITE, source);
}

} // namespace

void WorldGenerationScreen::handleZoom()
{
    Kelvane::InputManager& input = getOwner()->input;
    const glm::vec2 pointer = interfacePointer(input);
    if (!mapPanel.contains(pointer))
        return;
    const float w = mapPanel.width;
    // The view's centre stays on the same region; rows are counted across the height.
    const float h = mapPanel.height;
    const float column = std::floor((w / 2.0f + panX) / (zoom * previewTileBase));
    const float row = std::floor((h / 2.0f + panY) / (zoom * previewTileBase));
    const bool control = input.isKeyDown(SDLK_LCTRL, true);
    const float before = zoom;
    if (input.isKeyPressed(Kelvane::WHEEL_DOWN) ||
        (!control && (input.isKeyPressed(SDLK_MINUS) || input.isKeyPressed(SDLK_KP_MINUS))))
        zoom = std::max(0.4f, zoom > 1.0f ? zoom - 1.0f : zoom - 0.2f);
    else if (input.isKeyPressed(Kelvane::WHEEL_UP) ||
             (!control && (input.isKeyPressed(SDLK_PLUS) || input.isKeyPressed(SDLK_KP_PLUS))))
        zoom = std::min(13.0f, zoom >= 1.0f ? zoom + 1.0f : zoom + 0.2f);
    // Steps of 0.2 drift in floating point: the ladder keeps tenths.
    zoom = std::round(zoom * 10.0f) / 10.0f;
    if (zoom != before) {
        panX = column * zoom * previewTileBase - w / 2.0f;
        panY = row * zoom * previewTileBase - h / 2.0f;
    }
    input.consumeKey(Kelvane::WHEEL_DOWN);
    input.consumeKey(Kelvane::WHEEL_UP);
}

void WorldGenerationScreen::handleDrag()
{
    Kelvane::InputManager& input = getOwner()->input;
    const glm::vec2 pointer = interfacePointer(input);
    const bool held = !input.keyboardCaptured && input.isKeyDown(SDL_BUTTON_RIGHT);
    if (!dragging) {
        if (held && mapPanel.contains(pointer)) {
            dragging = true;
            lastPointer = pointer;
        }
        return;
    }
    if (!held) {
        dragging = false;
        return;
    }
    panX += lastPointer.x - pointer.x;
    panY += lastPointer.y - pointer.y;
    lastPointer = pointer;
}

WorldGenerationScreen::VisibleRange WorldGenerationScreen::visibleRegions(int worldSize, float side,
                                                                          glm::vec2 offset) const
{
    // One square of slack on each side: the exact test per square decides, this only skips the rest.
    const auto span = [&](float start, float length) {
        const int first = static_cast<int>(std::floor((start - offset.x) / side)) - 1;
        const int last = static_cast<int>(std::ceil((start + length - offset.x) / side)) + 1;
        return std::pair{std::clamp(first, 0, worldSize - 1), std::clamp(last, 0, worldSize - 1)};
    };
    const auto columns = span(mapViewport.x(), mapViewport.width);
    const auto [firstRow, lastRow] = [&] {
        const int first = static_cast<int>(std::floor((mapViewport.y() - offset.y) / side)) - 1;
        const int last =
            static_cast<int>(std::ceil((mapViewport.y() + mapViewport.height - offset.y) / side)) + 1;
        return std::pair{std::clamp(first, 0, worldSize - 1), std::clamp(last, 0, worldSize - 1)};
    }();
    return {columns.first, columns.second, firstRow, lastRow};
}

glm::vec2 WorldGenerationScreen::regionCorner(int index, int worldSize, float side, glm::vec2 offset) const
{
    const float column = static_cast<float>(index % worldSize);
    const float row = static_cast<float>(index / worldSize);
    return {std::floor(column * side + offset.x), std::floor(row * side + offset.y)};
}

void WorldGenerationScreen::drawWorldPreview()
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    FactionRegistry& factions = FactionRegistry::instance();
    Manager& manager = Manager::instance();
    RegionMap& map = RegionMap::instance();
    int worldSize = 0;
    float side = 0.0f;
    glm::vec2 offset{0.0f};
    {
        WorldReadLock factionGuard(factions.lock);
        std::shared_lock managerGuard(manager.mutex);
        WorldReadLock regionGuard(regionListLock());
        renderer.drawTexture(mapPanel, assets.getUiImage(previewPanelImage), 30.2f, Kelvane::WHITE);
        const WorldRegions& regions = map.worldRegions;
        worldSize = regions.size;
        if (worldSize <= 0 || regions.regions.size() < static_cast<std::size_t>(worldSize) * worldSize)
            return;
        side = std::floor(zoom * previewTileBase);
        if (side <= 0.0f)
            return;
        const float mapSide = static_cast<float>(worldSize) * side;
        panX = std::max(0.0f, std::min(panX, std::max(0.0f, mapSide - mapViewport.width)));
        panY = std::max(0.0f, std::min(panY, std::max(0.0f, mapSide - mapViewport.height)));
        const float ox = std::floor(std::max(0.0f, (mapViewport.width - mapSide) / 2.0f));
        const float oy = std::floor(std::max(0.0f, (mapViewport.height - mapSide) / 2.0f));
        offset = {mapViewport.x() - panX + ox, oy + mapViewport.y() - panY};

        int playerRegion = -1;
        if (manager.has<Position2D>(playerEntityId))
            playerRegion = map.regionIndex;
        Kelvane::InputManager* input = getOwner() ? &getOwner()->input : nullptr;
        const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
        const VisibleRange range = visibleRegions(worldSize, side, offset);
        for (int row = range.firstRow; row <= range.lastRow; ++row)
            for (int column = range.firstColumn; column <= range.lastColumn; ++column)
                drawRegion(row * worldSize + column, worldSize, side, offset, pointer);
        // The marker overhangs its square, so it may show while the square does not.
        if (playerRegion >= 0 && playerRegion < worldSize * worldSize) {
            const glm::vec2 corner = regionCorner(playerRegion, worldSize, side, offset);
            drawPlayerMarker(Kelvane::Rect(corner.x, corner.y, side, side), pointer);
        }
    }
    drawCaravans(worldSize, side, offset);
    const float frameSide = std::floor(static_cast<float>(worldSize) * side + 2.0f * s);
    queuePreviewImage(renderer,
                      Kelvane::Rect(std::floor(std::floor(offset.x) - s),
                                    std::floor(std::floor(offset.y) - s), frameSide, frameSide),
                      assets.getUiImage(previewFrameImage), 40.0f, mapViewport);
}

void WorldGenerationScreen::drawRegion(int index, int worldSize, float side, glm::vec2 offset,
                                       glm::vec2 pointer)
{
    const glm::vec2 corner = regionCorner(index, worldSize, side, offset);
    const Kelvane::Rect& view = mapViewport;
    if (corner.y > view.y() + view.height || corner.y + side < view.y() || corner.x > view.x() + view.width ||
        corner.x + side < view.x())
        return;
    AssetRegistry& assets = AssetRegistry::instance();
    const WorldRegion& region = RegionMap::instance().worldRegions.getRegion(index);
    const float overhang = std::floor(zoom * 3.0f);
    const Kelvane::Rect square(corner.x, corner.y, side, side);
    const Kelvane::Rect tall(corner.x - overhang, corner.y, side + 2.0f * overhang, side + overhang);
    const Kelvane::TileSheet& ground = assets.getTileSheet(previewGroundSheet);
    const Kelvane::TileSheet& decorations = assets.getTileSheet(previewDecorationSheet);
    queuePreviewTile(renderer, square, ground, region.tileVariant, 31.0f, view);
    const Kelvane::TileSheet& layers = assets.getTileSheet(previewLayerSheet);
    for (const RegionTransition& layer : region.transitions)
        queuePreviewTile(renderer, square, layers, layer.tile, 32.0f, view, layer.color);
    queuePreviewTile(renderer, square, ground, region.riverTileVariant, 33.0f, view);
    queuePreviewTile(renderer, tall, decorations, region.thirdTileVariant, 34.0f, view);
    queuePreviewTile(renderer, square, ground, region.roadImage, 35.0f, view);
    const int level = region.specialLocationState;
    if (region.specialLocation.empty() || (level != 0 && level != 2)) {
        if (region.settlementId >= 1) {
            const Faction& settlement =
                std::as_const(FactionRegistry::instance()).getSettlement(region.settlementId);
            queuePreviewTile(renderer, tall, assets.getSettlementTileSheet(settlement.race, settlement.level),
                             region.siteTile, 36.0f, view);
        } else {
            queuePreviewTile(renderer, tall, decorations, region.siteTile, 36.0f, view);
        }
    } else if (level == 2 || GlobalSettings::instance().videoMode) {
        const SpecialLocation& location =
            LocationDatabase::instance().getSpecialLocation(region.specialLocation);
        queuePreviewTile(renderer, tall, assets.getLocationTileSheet(location.id), location.image, 36.0f,
                         view);
    }
    const bool hovered = pointer.x >= corner.x + 1.0f && pointer.x <= corner.x + side &&
                         pointer.y >= corner.y + 1.0f && pointer.y <= corner.y + side &&
                         view.contains(pointer);
    if (hovered && !fullWindowMap) {
        queuePreviewImage(renderer, square, assets.getUiImage(previewHoverImage), 38.0f, view);
        drawWorldRegionTooltip(renderer, index, region, square);
    }
}

void WorldGenerationScreen::drawPlayerMarker(const Kelvane::Rect& square, glm::vec2 pointer)
{
    Manager& manager = Manager::instance();
    if (!manager.has<Glyph>(playerEntityId))
        return;
    const float size = 32.0f * (std::floor(square.width / 32.0f) + 1.0f);
    const Kelvane::Rect marker(square.x() + (square.width - size) / 2.0f, square.y(), size, size);
    if (!Kelvane::Rect::overlaps(marker, mapViewport))
        return;
    const bool hovered = square.contains(pointer);
    drawGlyphLayers(renderer, manager.getComponent<Glyph>(playerEntityId), marker, hovered ? 40.0f : 39.0f,
                    Kelvane::WHITE);
}

void WorldGenerationScreen::drawCaravans(int worldSize, float side, glm::vec2 offset)
{
    if (worldSize <= 0 || side <= 0.0f)
        return;
    // A caravan's picture is a cell of the world map's own sheet; by a name no sheet bears, the
    // lookup would fall back to the portraits and draw faces on the roads.
    const Kelvane::TileSheet& sheet = AssetRegistry::instance().getTileSheet(previewGroundSheet);
    CaravanRegistry& caravans = CaravanRegistry::instance();
    WorldReadLock guard(caravans.lock);
    const int regionCount = worldSize * worldSize;
    for (const auto& [id, marker] : caravans.caravanMarkers) {
        const auto length = static_cast<int>(marker.path.size());
        const auto k = static_cast<int>(marker.pathIndex);
        if (k < 0 || k >= length)
            continue;
        const int a = marker.path[static_cast<std::size_t>(k)];
        const int b = k > 0 ? marker.path[static_cast<std::size_t>(k - 1)] : a;
        if (a < 0 || a >= regionCount || b < 0 || b >= regionCount)
            continue;
        const float p = marker.progress;
        const float f = p - static_cast<float>(length - k - 1);
        const float g = p < 1.0f                             ? f
                        : p > static_cast<float>(length - 2) ? 1.0f - (p - static_cast<float>(length - 2))
                                                             : 1.0f;
        const glm::vec2 from = regionCorner(a, worldSize, side, offset);
        const glm::vec2 to = regionCorner(b, worldSize, side, offset);
        const int dx = static_cast<int>(from.x - to.x);
        const int dy = static_cast<int>(from.y - to.y);
        glm::vec2 slide{0.0f};
        if (std::abs(static_cast<int>(std::sqrt(static_cast<double>(dy * dy + dx * dx)))) <=
            static_cast<int>(side))
            slide = f * (to - from);
        queuePreviewTile(
            renderer,
            Kelvane::Rect((1.0f - g) * side / 2.0f + from.x + slide.x, from.y + slide.y, g * side, g * side),
            sheet, marker.tile, 40.0f, mapViewport);
    }
}
