#pragma once
// The two-state toggle: a picture that flips between unchecked and checked on a left click.
// It draws no label; owners draw their text beside it.

#include "Kelvane/render/Texture.h"
#include "Kelvane/render/TileSheet.h"
#include "Kelvane/widgets/Entity2D.h"

namespace Kelvane {

class InputManager;

class Checkbox : public Entity2D
{
  public:
    // Set by the owner before every input call; not owned.
    InputManager* inputManager = nullptr;
    bool hovered = false;
    bool checked = false;
    Texture normalTexture;
    Texture hoverTexture;
    Texture checkedTexture;
    TileSheet tileSheet;
    int normalTile = 0;
    int hoverTile = 1;
    int checkedTile = 2;

    Checkbox() = default;
    Checkbox(const Rect& rect, const Texture& normal, const Texture& hover, const Texture& checkedPicture);
    // Sheets order their tiles differently from the pictures: 0 normal, 2 hover, 1 checked.
    Checkbox(const Rect& rect, const TileSheet& sheet);

    // A click on the box flips it and is consumed, so nothing under the box reacts to it.
    void handleInput(glm::vec2 pointer);
    // The pictures when a checked picture is set, else the tile sheet, else nothing.
    void draw(Renderer& renderer, float depth, float scale, const Color& color, const Rect& clip) override;
};

} // namespace Kelvane
