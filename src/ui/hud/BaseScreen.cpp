/*
 * Closes an overlay window by resetting the player's state and interaction partner, or by an
 * Escape press when there is no player component to reset. The close button handles its own input
 * while being drawn and calls the virtual close, so a window that overrides it gets the button's
 * click too.
 */
#include "ui/hud/BaseScreen.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL_keycode.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Player.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/manager/RegisteredComponents.h"
#include "ui/frontend/MenuBackground.h"

namespace {

constexpr int closeButtonSheet = 2;
constexpr int closeButtonClick = 33;

} // namespace

void BaseScreen::close()
{
    const int player = playerEntityId;
    if (player != 0 && manager->entities.contains(player) && manager->has<Player>(player)) {
        Player& state = manager->getComponent<Player>(player);
        state.state = 0;
        state.interactionTarget = 0;
        return;
    }
    if (manager->inputManager)
        manager->inputManager->pressKey(SDLK_ESCAPE);
}

void BaseScreen::drawCloseButton(Kelvane::Renderer& renderer, glm::vec2 topRight, float depth)
{
    const float s = GlobalSettings::instance().getUiScale();
    // The scale is rounded up to whole steps: a UI scale of 1.5 gives a side of 16, and 2 gives
    // 32.
    const float side = std::floor(16.0f * std::ceil(s / 1.5f));
    const Kelvane::Rect button(topRight.x - side, topRight.y - side, side, side);
    // Tile 0 is idle, 3 hovered and 2 pressed; without an input manager it stays 0.
    int tile = 0;
    bool pressed = false;
    if (Kelvane::InputManager* input = manager->inputManager) {
        if (button.contains(interfacePointer(*input))) {
            tile = 3;
            if (input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
                input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
                AssetRegistry::instance().playSoundAtVolume(
                    closeButtonClick, std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
                tile = 2;
                pressed = true;
            }
        }
    }
    renderer.drawTile(button, AssetRegistry::instance().getTileSheet(closeButtonSheet), tile, depth, s, Kelvane::WHITE);
    // Comes last, so the pressed tile is drawn before close changes any state.
    if (pressed)
        close();
}
