/*
 * Flips a checkbox on a click and draws its state from either separate textures or a tile sheet.
 * handleInput updates the flags that draw then reads.
 */
#include "Kelvane/widgets/Checkbox.h"

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"

namespace Kelvane {

Checkbox::Checkbox(const Rect& rect, const Texture& normal, const Texture& hover,
                   const Texture& checkedPicture)
    : Entity2D(rect), normalTexture(normal), hoverTexture(hover), checkedTexture(checkedPicture)
{
}

Checkbox::Checkbox(const Rect& rect, const TileSheet& sheet)
    : Entity2D(rect), tileSheet(sheet), normalTile(0), hoverTile(2), checkedTile(1)
{
}

void Checkbox::handleInput(glm::vec2 pointer)
{
    // Updated before the early return, so the hover picture stays right without a click or an
    // input manager.
    hovered = bounds.contains(pointer);
    if (!hovered || !inputManager || !inputManager->isKeyPressed(LEFT_MOUSE_BUTTON))
        return;
    checked = !checked;
    inputManager->consumeKey(LEFT_MOUSE_BUTTON);
}

void Checkbox::draw(Renderer& renderer, float depth, float scale, const Color& color, const Rect& clip)
{
    // Checked outranks hovered, so a checked box looks the same under the pointer.
    const Texture& picture = checked ? checkedTexture : hovered ? hoverTexture : normalTexture;
    const int tile = checked ? checkedTile : hovered ? hoverTile : normalTile;
    const Color white(255, 255, 255, 255);
    // The checked texture alone decides which source is used, whatever the present state.
    if (checkedTexture.id != 0)
        renderer.drawTexture(bounds, picture, depth, white, Rect(0.0f, 0.0f, 1.0f, 1.0f), scale, clip);
    else if (tileSheet.texture.id != 0)
        renderer.drawTile(bounds, tileSheet, tile, depth, scale, white, clip);
}

} // namespace Kelvane
