/*
 * Draws a popup button and tests it for input in the same call, so a caller paints and reads it
 * once per frame and acts on the returned bool. Both functions hit-test the pointer, pick a tile
 * and, when the button was taken, play a sound and consume the input so that code running later in
 * the frame does not act on it again. Nothing is kept between calls: place and depth come from the
 * caller. Y grows upwards, so a rectangle's y is its bottom edge.
 */
#include "ui/equipment/PopupButtons.h"

#include <cmath>

#include <SDL2/SDL_keycode.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "data/assets/AssetRegistry.h"
#include "data/texts/MessageDatabase.h"
#include "ui/menu/MenuSound.h"

namespace {

constexpr int kPopupClickSound = 33;
constexpr int kPopupCloseSheet = 2;
constexpr int kPopupCloseNormalTile = 0;
constexpr int kPopupClosePressedTile = 2;
constexpr int kPopupCloseHoveredTile = 3;

} // namespace

bool drawPopupConfirmButton(Kelvane::Renderer& renderer, Kelvane::InputManager& input, glm::vec2 pointer,
                            const PopupButton& button)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const bool hovered = button.rect.contains(pointer);
    renderer.drawTile(button.rect, assets.getTileSheet(button.sheet), hovered ? 1 : 0, button.depth, s,
                      Kelvane::WHITE);
    Kelvane::TextLabel caption(MessageDatabase::instance().getMessage(button.captionMessage).text,
                               button.captionColour, 1);
    // Text is placed by its bottom edge, hence the half font height taken off the middle: y 100,
    // height 28 and font height 12 give 108.
    const float fh = static_cast<float>(renderer.getFontHeight());
    renderer.drawText(caption,
                      {std::floor(button.rect.x() + button.rect.width / 2.0f),
                       std::floor(button.rect.y() + button.rect.height / 2.0f - fh / 2.0f)},
                      button.depth + 0.1f);
    // Leaving before the keys are read keeps a Return pressed elsewhere unconsumed for other code.
    if (!hovered)
        return false;
    const bool clicked = input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON, false);
    const bool returned = input.isKeyPressed(SDLK_RETURN, false);
    if (!clicked && !returned)
        return false;
    playMenuSound(button.sound);
    if (clicked)
        input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
    if (returned)
        input.consumeKey(SDLK_RETURN);
    return true;
}

bool drawPopupCloseButton(Kelvane::Renderer& renderer, Kelvane::InputManager& input, glm::vec2 pointer,
                          const Kelvane::Rect& box, float side, float depth)
{
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect button(box.x() + box.width - side, box.y() + box.height - side, side, side);
    const bool hovered = button.contains(pointer);
    const bool pressed = hovered && input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON, false);
    // Pressed is tested first because it implies hovered; the other way round its tile would never
    // show.
    renderer.drawTile(button, AssetRegistry::instance().getTileSheet(kPopupCloseSheet),
                      pressed ? kPopupClosePressedTile : hovered ? kPopupCloseHoveredTile : kPopupCloseNormalTile, depth, s,
                      Kelvane::WHITE);
    if (!pressed)
        return false;
    playMenuSound(kPopupClickSound);
    input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
    return true;
}
