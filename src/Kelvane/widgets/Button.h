#pragma once
// A clickable picture with a caption. The owner drives it: it sets hovered, clears selected unless
// keepSelected, ignores clicks while disabled and calls onClick on a left click over the button.

#include "Kelvane/render/TileSheet.h"
#include "Kelvane/text/TextLabel.h"
#include "Kelvane/widgets/Entity2D.h"

#include <functional>

namespace Kelvane {

class Button : public Entity2D
{
  public:
    Rect overlayRect;
    // Caption; empty and fully transparent until the owner sets it.
    TextLabel label{std::string(), Color(), 0};
    bool keepSelected = false;
    bool hovered = false;
    bool selected = false;
    bool disabled = false;
    TileSheet sheet;
    // -1 means no picture for that state.
    int normalTile = -1;
    int hoveredTile = -1;
    int selectedTile = -1;
    int disabledTile = -1;
    TileSheet overlaySheet;
    int overlayTile = -1;
    std::function<void()> onClick = [] {};

    Button() = default;
    Button(const Rect& rect, const Rect& overlay, const TileSheet& tiles, int normal, int hover,
           int selectedPicture, int disabledPicture, const TileSheet& overlayTiles, int overlayPicture);

    // A button takes no text colour; drawn as any widget it ignores the one given.
    void draw(Renderer& renderer, float depth, float scale, const Rect& clip);
    void draw(Renderer& renderer, float depth, float scale, const Color& color, const Rect& clip) override
    {
        draw(renderer, depth, scale, clip);
    }
    // The picture for the present state: selected, else disabled, else hovered, else normal.
    int stateTile() const;
};

} // namespace Kelvane
