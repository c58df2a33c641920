/*
 * Moves the drawing camera through the region's actors on key presses and writes the hovered tile,
 * the world tile and the clock as text, both only while debugging is enabled. The followed actor's
 * id lives in DrawGlyph's camera target, with 0 for nobody, so it lasts between calls.
 */
#include "ui/hud/DebugOverlays.h"

#include <cmath>
#include <vector>

#include <SDL2/SDL_keycode.h>
#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Actor.h"
#include "core/WorldClock.h"
#include "core/drawing/RevealAllTiles.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "ui/hud/DrawGlyph.h"

void DebugCameraFollow::input()
{
    if (!GlobalSettings::instance().debugEnabled || manager->inputManager == nullptr)
        return;
    Kelvane::InputManager& keys = *manager->inputManager;
    int& target = DrawGlyph::cameraTarget();
    // With nobody followed, F2 is neither acted on nor consumed here.
    if (target != 0 && keys.isKeyPressed(SDLK_F2)) {
        revealAllTiles = false;
        target = 0;
        keys.consumeKey(SDLK_F2);
        return;
    }
    if (!keys.isKeyPressed(SDLK_F1))
        return;
    revealAllTiles = true;
    const std::vector<int> actors = manager->getEntities(Kelvane::componentTypeId<Actor>);
    if (target == 0) {
        // The first press only picks the last actor and leaves F1 for others.
        if (!actors.empty())
            target = actors.back();
        return;
    }
    int next = 0;
    // The walk runs from the back of the list to the front. With actors 4, 7, 9 and target 7 the
    // next is 4; from 4 it is 0, which ends the following. A target that has left the list also
    // gives 0.
    for (std::size_t i = actors.size(); i-- > 0;) {
        if (actors[i] == target) {
            next = i > 0 ? actors[i - 1] : 0;
            break;
        }
    }
    target = next;
    keys.consumeKey(SDLK_F1);
}

void DebugTilePosition::drawUI(Kelvane::Renderer& renderer)
{
    const GlobalSettings& settings = GlobalSettings::instance();
    if (!settings.debugEnabled || settings.videoMode)
        return;
    const RegionMap& map = RegionMap::instance();
    const Kelvane::GridPosition& hovered = map.mouseTile;
    Kelvane::TextLabel label(fmt::format("Position: {},{},{}\nWorld Tile: {}\nTurn: {:.3f}", hovered.x, hovered.y,
                                         hovered.z, map.regionIndex, WorldClock::instance().minute),
                             Kelvane::WHITE, 2);
    const float s = settings.getUiScale();
    const auto fontHeight = static_cast<float>(renderer.getFontHeight());
    renderer.drawText(label, {std::floor(settings.resolutionSize().x - 10.0f * s), std::floor(2.0f * fontHeight + 4.0f * s)},
                      10.0f, 0.0f, -100.0f, {-1.0f, -1.0f});
}
