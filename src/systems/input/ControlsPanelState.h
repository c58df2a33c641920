#pragma once
// What the controls panel of the settings screen keeps between frames. It lives inside the key
// bindings, which it edits; the panel itself (drawing and input) belongs to the interface layer.

#include <map>

#include "Kelvane/render/Rect.h"
#include "Kelvane/widgets/Button.h"
#include "Kelvane/widgets/Scroll.h"
#include "Kelvane/widgets/SelectBox.h"
#include "systems/input/KeyBinding.h"

namespace Kelvane {
class InputManager;
}

struct ControlsPanelState
{
    // The row waiting for a key; 0 none.
    GameplayKey rebindingAction = 0;
    // The key box of every row drawn so far; rows of the other movement style keep their last one.
    std::map<GameplayKey, Kelvane::Rect> rowRects;
    // Its selected id is the movement style.
    Kelvane::SelectBox movementStyleBox;
    Kelvane::Scroll scroll;
    Kelvane::Button resetButton;
    Kelvane::Button saveButton;
    // Where the panel was last built or drawn.
    Kelvane::Rect area;
    // The input manager of the last input pass; not owned.
    Kelvane::InputManager* input = nullptr;
};
