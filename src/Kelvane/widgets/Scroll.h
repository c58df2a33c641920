#pragma once
// The vertical scroll bar: a track (the bounds) with a draggable handle that turns a content length
// (`range`, pixels beyond what is shown) into the offset by which owners shift their rows.

#include "Kelvane/render/Texture.h"
#include "Kelvane/widgets/Entity2D.h"

#include <functional>

namespace Kelvane {

class InputManager;

class Scroll : public Entity2D
{
  public:
    Rect handleRect;
    // Where the wheel moves this scroll; zero, so the wheel does nothing, until the owner sets it.
    Rect wheelArea;
    float bottomMargin = 0.0f;
    float topMargin = 0.0f;
    Texture trackTexture;
    Texture handleTexture;
    Texture hoverTexture;
    // 0 puts the handle at the bottom end of the track, `range` at the top end.
    float offset = 0.0f;
    float range = 0.0f;
    float scale = 1.0f;
    bool hovered = false;
    bool dragging = false;
    // Lists start at the top (no scrolling = handle at the top); the message log starts at the bottom.
    bool startsAtTop = true;
    // One wheel notch moves the offset by 1 instead of 10 x scale.
    bool fineSteps = false;

    Scroll() : Scroll(Rect(), true) {}
    Scroll(const Rect& track, bool startsAtTop);

    void setStyle(const Texture& track, const Texture& handle, const Texture& hover, float scale,
                  float bottomMargin, float topMargin);
    // Moving to the stored position does nothing. The wheel area stays where it is.
    void setPosition(glm::vec2 point) override;
    // Pixels by which the owner shifts its content: down from the top, or up from the bottom.
    float getOffset() const;
    // Places the handle vertically for the current offset.
    void updateHandle();
    // Dragging and the wheel; `onDragStart` runs once each time a drag begins.
    void handleInput(InputManager& input, glm::vec2 pointer, const std::function<void()>& onDragStart);
    // Draws nothing while there is nothing to scroll. The colour is not used.
    void draw(Renderer& renderer, float depth, float scale, const Color& color, const Rect& clip) override;

  private:
    void sizeHandle();
    float lowestCentre() const;
    float highestCentre() const;
};

} // namespace Kelvane
