#include "ui/BaseScreen.h"

#include <SDL2/SDL_keycode.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Glyph.h"
#include "components/Player.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "systems/movement/MovementRules.h"
#include "ui/frontend/MenuBackground.h"

namespace {
constexpr int kBaseScreenClickSound = 33;
}

void BaseScreen::close()
{
    const int player = playerEntityId;
    if (player == 0 || !manager->has<Player>(player)) {
        if (manager->inputManager)
            manager->inputManager->pressKey(SDLK_ESCAPE);
        return;
    }
    Player& state = manager->getComponent<Player>(player);
    state.state = PlayerState::Normal;
    if (state.highlightedEntity != 0 && manager->has<Glyph>(state.highlightedEntity))
        manager->getComponent<Glyph>(state.highlightedEntity).highlight = 0;
    state.highlightedEntity = 0;
}

void BaseScreen::drawCloseButton(Kelvane::Renderer& renderer, glm::vec2 topRight, float depth)
{
    Kelvane::TextLabel label("x", Kelvane::Color(230, 230, 230, 255), 0);
    const glm::vec2 size = renderer.measureText(label);
    const Kelvane::Rect box(topRight.x - size.x, topRight.y - size.y, size.x, size.y);
    renderer.drawText(label, {box.x(), box.y() + size.y - static_cast<float>(renderer.getFontHeight())}, depth);
    Kelvane::InputManager* input = manager->inputManager;
    if (!input || !box.contains(interfacePointer(*input)) || !input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
        return;
    input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
    MovementRules::playSound(kBaseScreenClickSound);
    close();
}
