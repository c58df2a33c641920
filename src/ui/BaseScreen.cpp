/*
 * Closes a modal overlay and draws the button that does it. The button reads the mouse while it is
 * being drawn, so hover, click sound and closing all happen within one draw call. Closing works on
 * the player's Player component: setting its state back to Normal is what ends the overlay's hold
 * on the input.
 */
#include "ui/BaseScreen.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL_keycode.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Glyph.h"
#include "components/Player.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/manager/RegisteredComponents.h"
#include "ui/frontend/MenuBackground.h"

namespace {
constexpr int kBaseScreenButtonSheet = 2;
constexpr int kBaseScreenClickSound = 33;
} // namespace

void BaseScreen::close()
{
    const int player = playerEntityId;
    // The id is tested first, then the entity, then its component, so getComponent below is
    // reached only when all three exist.
    if (player == 0 || !manager->entities.contains(player) || !manager->has<Player>(player)) {
        if (manager->inputManager)
            manager->inputManager->pressKey(SDLK_ESCAPE);
        return;
    }
    Player& state = manager->getComponent<Player>(player);
    state.state = PlayerState::Normal;
    // The glyph is reset while the id is still known; clearing the id first would leave the entity
    // lit.
    if (state.highlightedEntity != 0 && manager->has<Glyph>(state.highlightedEntity))
        manager->getComponent<Glyph>(state.highlightedEntity).highlight = 0;
    state.highlightedEntity = 0;
    state.orderedEntity = 0;
    // The dealing ends with the overlay: a partner left behind keeps the action ring shut.
    state.interactionTarget = 0;
}

void BaseScreen::drawCloseButton(Kelvane::Renderer& renderer, glm::vec2 topRight, float depth)
{
    const float s = GlobalSettings::instance().getUiScale();
    // The side grows in whole steps of 16: scale 1 gives 16, scales 2 and 3 both give 32, and
    // scale 4 gives 48.
    const float side = std::floor(16.0f * std::ceil(s / 1.5f));
    const Kelvane::Rect button(topRight.x - side, topRight.y - side, side, side);
    int tile = 0;
    bool pressed = false;
    if (Kelvane::InputManager* input = manager->inputManager) {
        if (button.contains(interfacePointer(*input))) {
            tile = 3;
            if (input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
                // The press is used up here, so a later reader in the same frame does not act on
                // it too.
                input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
                AssetRegistry::instance().playSoundAtVolume(
                    kBaseScreenClickSound, std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
                tile = 2;
                pressed = true;
            }
        }
    }
    renderer.drawTile(button, AssetRegistry::instance().getTileSheet(kBaseScreenButtonSheet), tile, depth, s,
                      Kelvane::WHITE);
    // Closing waits until the button is drawn with its pressed tile. It is a virtual call, so a
    // derived screen's own close() runs.
    if (pressed)
        close();
}
