#pragma once
// The controls tab of the settings screen: the key bindings in five titled sections, the movement
// style box, rebinding a row by clicking its key box and then pressing a key, and buttons that reset
// the bindings to the defaults and save them to the key map. Its state lives in the key bindings;
// the settings screen builds it once and then draws it and hands it the input each frame.

namespace Kelvane {
class InputManager;
class Renderer;
struct Rect;
} // namespace Kelvane

class KeyBindings;

namespace ControlsPanel {

// Also installs the defaults, so the rows show the keys of the mods now loaded.
void build(KeyBindings& bindings, const Kelvane::Rect& panel);
void draw(KeyBindings& bindings, Kelvane::Renderer& renderer, const Kelvane::Rect& panel, float depth);
// Never asks the settings screen to close: always false.
bool handleInput(KeyBindings& bindings, Kelvane::InputManager& input);

} // namespace ControlsPanel
