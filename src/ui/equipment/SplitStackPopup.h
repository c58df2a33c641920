#pragma once
// The popup that splits a stack in two: a slider chooses how many units go into a new stack, both
// amounts stand beside it, and the confirm button makes the new stack in the owner's backpack. The
// owner is the entity the popup was opened for, whoever the tab shows by the time it is confirmed.

#include <cstdint>

#include "Kelvane/render/Rect.h"
#include "Kelvane/widgets/Slider.h"

class Manager;

namespace Kelvane {
class Renderer;
}

class SplitStackPopup
{
  public:
    SplitStackPopup();

    void open(std::uint32_t item, int owner);
    // Every frame: closes on a stack of one or less, resets the amounts when the stack changed, moves
    // the slider.
    void handleInput(Manager& manager);
    // True when the popup split the stack or was closed by its close button in this frame.
    bool draw(Kelvane::Renderer& renderer, Manager& manager);

    // Moves `right` units of the item into a new stack in the owner's first empty backpack entry. A
    // backpack without one refuses (message 3) before anything changes. True when the split was made.
    static bool splitStack(Manager& manager, int item, int owner, int right);

    Kelvane::Slider splitSlider;
    // The item being split; 0 closed.
    std::uint32_t splitStackEntity = 0;
    int splitLeftAmount = 0;
    int splitRightAmount = 0;
    int splitOwner = 0;
    // Where the last drawing put the box.
    Kelvane::Rect box;

  private:
    void close();
};
