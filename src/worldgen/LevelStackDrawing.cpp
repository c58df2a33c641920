#include "worldgen/LevelStackDrawing.h"

#include <algorithm>
#include <optional>

#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Renderer.h"
#include "core/drawing/HudTileDrawing.h"
#include "core/drawing/LevelDrawing.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"

namespace {

constexpr int kLevelStackBackdrop = 1;
constexpr int kLevelStackSheet = 15;
// Level keys place neighbouring maps this many tiles apart.
constexpr float kLevelStackKeySpan = 64.0f;
constexpr float kLevelStackSink = 50.0f;
constexpr Kelvane::Color kLevelStackBackdropColour{10, 10, 10, 100};
constexpr Kelvane::Color kLevelStackOverlayColour{50, 50, 120, 30};

} // namespace

void drawLevelStack(Kelvane::Renderer& renderer, const Kelvane::Camera2D& camera, glm::vec2 tileSize,
                    Manager& manager, int z)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Texture& backdrop = assets.getUiImage(kLevelStackBackdrop);
    const Kelvane::TileSheet& sheet = assets.getTileSheet(kLevelStackSheet);
    // Only a level under `z` needs the mask of the player's level.
    std::optional<TileMask> occupied;
    const auto occupiedMask = [&occupied]() -> const TileMask& {
        if (!occupied)
            occupied = occupiedTileBits();
        return *occupied;
    };
    const TileMask none;
    const glm::ivec2 tile(static_cast<int>(tileSize.x), static_cast<int>(tileSize.y));
    const RegionMap& map = RegionMap::instance();
    int lowest = z;
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot) {
        const LocalMap* level = map.levelInSlot(slot);
        const Kelvane::GridPosition key = map.levelKey(slot);
        if (level == nullptr || key == Kelvane::noPosition || key.z > z)
            continue;
        lowest = std::min(lowest, key.z);
        renderer.drawTexture(Kelvane::Rect(0.0f, 0.0f, static_cast<float>(level->width()) * tileSize.x,
                                           static_cast<float>(level->height()) * tileSize.y),
                             backdrop, 0.0f, kLevelStackBackdropColour);
        const glm::vec2 origin(tileSize.x * kLevelStackKeySpan * static_cast<float>(key.x),
                               tileSize.y * kLevelStackKeySpan * static_cast<float>(key.y));
        drawLocalMapTiles(*level, manager, renderer, camera, tile, backdrop.id, sheet,
                          key.z == z ? none : occupiedMask(), origin, kLevelStackSink * static_cast<float>(z - key.z), 0);
    }
    for (int below = lowest; below < z; ++below)
        renderer.drawTexture(camera.view, backdrop, static_cast<float>(below) * 49.0f - 0.9f, kLevelStackOverlayColour);
}
