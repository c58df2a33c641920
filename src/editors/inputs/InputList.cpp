#include "editors/inputs/InputList.h"

namespace {

constexpr int listButtonSheet = 2;

} // namespace

bool listButtonClicked(Kelvane::InputManager& input)
{
    // The click counts while a text box holds the keyboard, which hides presses from everyone else.
    const bool captured = input.keyboardCaptured;
    input.keyboardCaptured = false;
    const bool clicked = input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON);
    if (clicked)
        input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
    input.keyboardCaptured = captured;
    return clicked;
}

void drawListButton(Kelvane::Renderer& renderer, const Kelvane::Rect& where, int tile, float depth)
{
    const Kelvane::TileSheet& sheet = AssetRegistry::instance().getTileSheet(listButtonSheet);
    if (sheet.columns < 1 || sheet.rows < 1)
        return;
    renderer.drawTextureById(where, sheet.texture.id, depth, Kelvane::Color(255, 255, 255, 255), sheet.tileUv(tile));
}
