/*
 * Keeps the camera on the followed entity and draws the region's loaded levels up to the viewed
 * one, which the plus and minus keys shift above the player's own. The update ages the shakes,
 * then refreshes areas and animations of the loaded maps, and last brings the look of hiding
 * creatures in line with the world clock, so that drawing finds these settled. The viewed offset
 * lives in the Player component, where the construction bars of DrawHealthBars read it as well.
 * The camera target is one static value shared by the whole program.
 */
#include "ui/hud/DrawGlyph.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <SDL2/SDL_keycode.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Actor.h"
#include "components/Effects.h"
#include "components/Glyph.h"
#include "components/MoveAnimation.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Shake.h"
#include "core/WorldClock.h"
#include "core/drawing/HudTileDrawing.h"
#include "core/drawing/LevelDrawing.h"
#include "core/maps/LocalMap.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"

namespace {

constexpr int kLevelBackgroundImage = 1;
constexpr int kTransitionSheet = 15;
constexpr int kMaxViewOffset = 4;
// A level map sits in a grid of squares of this many tiles by its key.
constexpr int kLevelGridSide = 64;
constexpr std::uint8_t kHiddenPlayerAlpha = 75;

int inputStateOf(const Manager& manager)
{
    const int player = playerEntityId;
    return player != 0 && manager.has<Player>(player) ? manager.getComponent<Player>(player).state : 0;
}

// Takes both keys even when only one is down, so the main and the keypad key pressed together
// count as one step and neither is left for a later reader.
bool consumeEither(Kelvane::InputManager& input, std::uint32_t key, std::uint32_t keypadKey)
{
    if (!input.isKeyPressed(key) && !input.isKeyPressed(keypadKey))
        return false;
    input.consumeKey(key);
    input.consumeKey(keypadKey);
    return true;
}

void setFrameAlphas(Glyph& glyph, std::uint8_t alpha)
{
    for (GlyphFrame& frame : glyph.frames)
        frame.color.a = alpha;
}

// Whether the entity's layer on the tile is hidden; nothing when it has no layer there.
std::optional<bool> layerHidden(const RegionMap& map, int entity, const Kelvane::GridPosition& at)
{
    for (const TileLayer& layer : map.tileAt(at)) {
        if (layer.entityId == entity)
            return layer.hidden;
    }
    return std::nullopt;
}

} // namespace

// Returns a reference, so assigning to the result of the call redirects the camera; setting it
// back to 0 returns to the player.
int& DrawGlyph::cameraTarget()
{
    static int target = 0;
    return target;
}

void DrawGlyph::input()
{
    const int player = playerEntityId;
    if (manager->inputManager == nullptr || player == 0 || !manager->has<Player>(player))
        return;
    Player& state = manager->getComponent<Player>(player);
    // In these states the keys are not consumed here and stay for whatever reads them next.
    if (state.state == 17 || state.state == 18 || state.state == 31 || state.state == 37)
        return;
    Kelvane::InputManager& keys = *manager->inputManager;
    // The raw keys, not the bindings: "-" is also a hotkey by default and this comes first.
    if (state.viewedLevelOffset < kMaxViewOffset && consumeEither(keys, SDLK_PLUS, SDLK_KP_PLUS))
        ++state.viewedLevelOffset;
    // The range is tested before the consuming call, so at offset 0 a minus is not swallowed and
    // can still act as a hotkey. With both signs pressed at offset 0, the plus raises it to 1 and
    // the minus takes it back to 0 in the same call.
    if (state.viewedLevelOffset >= 1 && consumeEither(keys, SDLK_MINUS, SDLK_KP_MINUS))
        --state.viewedLevelOffset;
}

int DrawGlyph::update(float elapsedMs)
{
    // On the world map all of this stands still: shake timers do not age and the hidden looks stay
    // as they were.
    if (inputStateOf(*manager) == PlayerState::WorldMapView)
        return 0;
    const std::vector<int> shaking = manager->getEntities(Kelvane::componentTypeId<Shake>);
    // Finished shakes are only noted during the walk and removed after it, so no component goes
    // while the others are being aged. With a duration of 300 and steps of 16 ms a shake settles
    // on the 19th step, at 304.
    std::vector<int> settled;
    for (auto it = shaking.rbegin(); it != shaking.rend(); ++it) {
        Shake& shake = manager->getComponent<Shake>(*it);
        shake.elapsed += elapsedMs;
        if (shake.elapsed >= shake.duration)
            settled.push_back(*it);
    }
    for (int entity : settled) {
        if (manager->has<Shake>(entity))
            manager->removeComponent(entity, Kelvane::componentTypeId<Shake>);
    }

    RegionMap& map = RegionMap::instance();
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot) {
        if (LocalMap* level = map.levelInSlot(slot))
            level->computeAreas(*manager);
    }
    // Unlike the areas, animations advance only on the current level and the one right under it:
    // with the current level at (2, 3, 0) these are the keys (2, 3, 0) and (2, 3, -1).
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot) {
        const Kelvane::GridPosition key = map.levelKey(slot);
        LocalMap* level = map.levelInSlot(slot);
        if (level != nullptr && key.x == map.currentLevel.x && key.y == map.currentLevel.y &&
            (key.z == map.currentLevel.z || key.z == map.currentLevel.z - 1))
            level->updateAnimations(*manager, elapsedMs);
    }

    const int player = playerEntityId;
    const float now = WorldClock::instance().minute;
    // Nothing here adds or removes a component: the list is walked where it lies, not copied.
    const std::vector<int>& actors = manager->getStorage<Effects>().direct;
    for (auto it = actors.rbegin(); it != actors.rend(); ++it) {
        const int entity = *it;
        if (!manager->has<Actor>(entity))
            continue;
        // Hiding lasts while its end lies ahead of the clock: an end of 120 still hides at minute
        // 119.9 and no longer at 120. A creature that has stopped hiding but is still moving is
        // passed over, so it regains its normal look only once its MoveAnimation is gone.
        const bool hiding = manager->getComponent<Effects>(entity).hideEndTime > now;
        if (!hiding && (!manager->has<Position2D>(entity) || manager->has<MoveAnimation>(entity)))
            continue;
        if (!manager->has<Position2D>(entity))
            continue;
        const Kelvane::GridPosition at = manager->getComponent<Position2D>(entity).grid();
        if (at == Kelvane::noPosition)
            continue;
        // The player's own glyph turns translucent, while other creatures get a flag on their tile
        // layer. The player's alpha is rewritten on each pass, so another alpha set on these
        // frames does not last.
        if (entity == player) {
            if (manager->has<Glyph>(entity))
                setFrameAlphas(manager->getComponent<Glyph>(entity), hiding ? kHiddenPlayerAlpha : 255);
        } else if (const std::optional<bool> hidden = layerHidden(map, entity, at);
                   hidden && *hidden != hiding) {
            // Taken for writing only when it changes: a write marks the tile for the next animation
            // and hiding passes.
            map.findLayer(entity, at)->hidden = hiding;
        }
    }
    return 0;
}

void DrawGlyph::drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera)
{
    const GlobalSettings& settings = GlobalSettings::instance();
    const glm::ivec2 tile = settings.tileDimensions;
    const int player = playerEntityId;
    const int state = inputStateOf(*manager);
    const int followed = cameraTarget() != 0 ? cameraTarget() : player;
    // The camera is placed only while nothing else governs it: no MoveAnimation on the followed
    // entity, no camera path under way and a state outside the hold range. It aims at the middle
    // of the tile, so with 32-pixel tiles the position (10, 5) gives (336, 176).
    if (followed != 0 && !manager->has<MoveAnimation>(followed) &&
        (state < PlayerState::FirstCameraHold || state > PlayerState::LastCameraHold) && camera.movePath.empty() &&
        manager->has<Position2D>(followed)) {
        const Position2D& at = manager->getComponent<Position2D>(followed);
        camera.moveTo({static_cast<float>(at.x * tile.x) + static_cast<float>(tile.x) / 2.0f,
                       static_cast<float>(at.y * tile.y) + static_cast<float>(tile.y) / 2.0f});
    }
    // Done before the return below, so the camera keeps up even in frames whose quads are skipped.
    camera.updateMatrix();
    // The levels' tiles are only quads, and a frame the window never shows (the play runs' frames
    // between pictures) drops its quads: they were most of such a frame's drawing.
    if (!Kelvane::Renderer::sendingPasses())
        return;

    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Texture& backgroundImage = assets.getUiImage(kLevelBackgroundImage);
    const std::uint32_t background = backgroundImage.id;
    const Kelvane::TileSheet& transitions = assets.getTileSheet(kTransitionSheet);
    RegionMap& map = RegionMap::instance();
    const TileMask occupied = occupiedTileBits();
    if (occupied.cover == nullptr || occupied.cover->tiles.empty() || player == 0 || !manager->has<Position2D>(player))
        return;
    const int playerZ = manager->getComponent<Position2D>(player).z;
    const int offset = manager->has<Player>(player) ? manager->getComponent<Player>(player).viewedLevelOffset : 0;
    // A player on level -1 with an offset of 2 views level 1: levels above 1 are skipped, and if
    // -2 is the lowest one loaded, the veils at the end are drawn for -2, -1 and 0.
    const int top = playerZ + offset;
    int lowest = playerZ;
    const TileMask none;
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot) {
        const Kelvane::GridPosition key = map.levelKey(slot);
        const LocalMap* level = map.levelInSlot(slot);
        if (level == nullptr || key == Kelvane::noPosition || key.z > top)
            continue;
        lowest = std::min(lowest, key.z);
        const float width = static_cast<float>(level->tiles.size() * static_cast<std::size_t>(tile.x));
        const float height =
            level->tiles.empty() ? 0.0f : static_cast<float>(level->tiles[0].size() * static_cast<std::size_t>(tile.y));
        renderer.drawTexture(Kelvane::Rect(0.0f, 0.0f, width, height), backgroundImage, 0.0f, {0x0A, 0x0A, 0x0A, 0x64});
        // Both conditions count: in that example level -2 is dimmed, while -1 is not, being the
        // player's own level.
        const bool dimmed = key.z < 0 && key.z < playerZ;
        // With 32-pixel tiles a key x of 2 starts at pixel 2 * 64 * 32 = 4096.
        const glm::vec2 origin(static_cast<float>(tile.x * kLevelGridSide * key.x),
                               static_cast<float>(tile.y * kLevelGridSide * key.y));
        // The viewed level gets the empty mask, those below it the mask of occupied tiles. The
        // shift grows by 50 for each level down, so level -2 in the example gets 150.
        drawLocalMapTiles(*level, *manager, renderer, camera, tile, background, transitions,
                          key.z == top ? none : occupied, origin, static_cast<float>(top - key.z) * 50.0f,
                          dimmed ? 1 : 0);
    }
    // Counts heights and not slots, so a height without a loaded map gets its veil too. The viewed
    // level gets none, and when it is also the lowest the loop does not run.
    for (int z = lowest; z < top; ++z)
        renderer.drawTexture(camera.view, backgroundImage, 49.0f * static_cast<float>(z) - 0.9f,
                             {0x32, 0x32, 0x78, 0x14});
}
