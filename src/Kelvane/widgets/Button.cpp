/*
 * Draws a button as a state picture, a caption and an overlay picture, each skipped when it is not
 * set. The flags are only read here: stateTile turns them into one tile for draw.
 */
#include "Kelvane/widgets/Button.h"

#include "Kelvane/render/Renderer.h"

#include <cmath>

namespace Kelvane {

Button::Button(const Rect& rect, const Rect& overlay, const TileSheet& tiles, int normal, int hover,
               int selectedPicture, int disabledPicture, const TileSheet& overlayTiles, int overlayPicture)
    : Entity2D(rect), overlayRect(overlay), sheet(tiles), normalTile(normal), hoveredTile(hover),
      selectedTile(selectedPicture), disabledTile(disabledPicture), overlaySheet(overlayTiles),
      overlayTile(overlayPicture)
{
}

int Button::stateTile() const
{
    // A state without its own picture falls through to the next test, so a disabled button with no
    // disabled tile can still show the hover one.
    if (selected && selectedTile >= 0)
        return selectedTile;
    if (disabled && disabledTile >= 0)
        return disabledTile;
    if (hovered && hoveredTile >= 0)
        return hoveredTile;
    return normalTile;
}

void Button::draw(Renderer& renderer, float depth, float scale, const Rect& clip)
{
    const Color white(255, 255, 255, 255);
    if (const int tile = stateTile(); tile >= 0)
        renderer.drawTile(bounds, sheet, tile, depth + 0.1f, scale, white, clip);

    // The range check also guards the array index below.
    if (!label.text.empty() && label.alignment >= 0 && label.alignment <= 2) {
        const float x = bounds.x();
        const float lineHeight = static_cast<float>(renderer.getFontHeight());
        const float y = std::floor(bounds.y() + bounds.height / 2.0f - lineHeight / 2.0f);
        // Left, centre and right anchors, indexed by alignment: x 100, width 200 and scale 2 give
        // 110, 200 and 290.
        const float across[] = {std::floor(x + 5.0f * scale), std::floor(x + bounds.width / 2.0f),
                                std::floor(x + bounds.width - 5.0f * scale)};
        renderer.drawTextAt(label, {across[label.alignment], y}, clip, depth + 0.2f);
    }

    if (overlayTile >= 0)
        renderer.drawTile(overlayRect, overlaySheet, overlayTile, depth + 0.1f, scale, white, clip);
}

} // namespace Kelvane
