/*
 * Turns a turn of the wheel into a short run of tile sizes. input() picks the size to leave and
 * the size to reach, update() moves the progress along, and drawWorld() writes the size for the
 * moment into GlobalSettings and recentres the camera. Unequal sizes are the sole sign of a
 * running step: they keep input() from starting another, and drawWorld() ends the step by making
 * them equal.
 */
#include "ui/hud/ZoomView.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "systems/input/KeyBindings.h"

namespace {

constexpr GameplayKey kLookKey = 66;
constexpr int kZoomStep = 16;
constexpr int kLargestTile = 96;
constexpr int kSmallestTile = 16;

int zoomInputState(const Manager& manager)
{
    const int player = playerEntityId;
    return player != 0 && manager.has<Player>(player) ? manager.getComponent<Player>(player).state : 0;
}

} // namespace

void ZoomView::input()
{
    if (manager->inputManager == nullptr)
        return;
    Kelvane::InputManager& keys = *manager->inputManager;
    const int state = zoomInputState(*manager);
    static constexpr int blocked[] = {7, 10, 17, 18, 31, 32, 33, 35, 36, 37};
    // Returning here leaves the wheel unconsumed, so whatever reads the input afterwards can still
    // use it.
    if (std::find(std::begin(blocked), std::end(blocked), state) != std::end(blocked) ||
        RegionMap::instance().mouseTile == Kelvane::noPosition || KeyBindings::instance().isHeld(kLookKey, keys) ||
        fromSize != toSize)
        return;
    const GlobalSettings& settings = GlobalSettings::instance();
    // The building menu's panel on the left takes the wheel for itself.
    if (state == PlayerState::BuildingMenu &&
        keys.pointer.x < std::floor(std::ceil(settings.getUiScale() / 2.0f) * 246.0f))
        return;
    const int w = settings.tileDimensions.x;
    if (keys.isKeyPressed(Kelvane::WHEEL_UP) && w < kLargestTile) {
        fromSize = w;
        // 48 goes to 64, but 64 jumps straight to 96, the ceiling. The way down is finer: 96, 80,
        // 64.
        toSize = w == 64 || w + kZoomStep > kLargestTile ? kLargestTile : w + kZoomStep;
        progress = 0.0f;
    } else if (keys.isKeyPressed(Kelvane::WHEEL_DOWN) && w > kSmallestTile) {
        fromSize = w;
        toSize = w == 112 ? 80 : std::max(w - kZoomStep, kSmallestTile);
        progress = 0.0f;
    }
    // Consumed even at the largest or smallest size, where no step begins.
    keys.consumeKey(Kelvane::WHEEL_UP);
    keys.consumeKey(Kelvane::WHEEL_DOWN);
}

int ZoomView::update(float elapsedMs)
{
    if (fromSize == toSize)
        return 0;
    // The cap holds the progress at 1000 until drawWorld() has closed the step.
    progress = std::min(progress + 4.0f * elapsedMs, 1000.0f);
    return 1;
}

void ZoomView::drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera)
{
    const int state = zoomInputState(*manager);
    static constexpr int blocked[] = {7, 10, 31, 32, 33, 35, 36};
    if (std::find(std::begin(blocked), std::end(blocked), state) != std::end(blocked) || fromSize == toSize)
        return;
    GlobalSettings& settings = GlobalSettings::instance();
    // From 64 to 96 at progress 500 this gives 64 + 16 = 80.
    const int size = fromSize + static_cast<int>(static_cast<float>(toSize - fromSize) * progress / 1000.0f);
    settings.setTileDimensions({size, size});
    if (progress >= 1000.0f) {
        fromSize = toSize;
        settings.setTileDimensions({toSize, toSize});
        progress = 0.0f;
    }
    const int player = playerEntityId;
    if (player == 0 || !manager->has<Position2D>(player))
        return;
    const Position2D& at = manager->getComponent<Position2D>(player);
    const auto tile = glm::vec2(settings.tileDimensions);
    // The half tile aims at the middle of the player's tile: x 10 at 32 pixels gives 336. It must
    // use the size set above, or the view would drift during a step.
    camera.centerOn({(static_cast<float>(at.x) + 0.5f) * tile.x, (static_cast<float>(at.y) + 0.5f) * tile.y});
    camera.updateMatrix();
    // The camera pass has begun: its matrix must reach the shader again.
    renderer.loadProjection(camera.cameraMatrix);
}
