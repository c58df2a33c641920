#pragma once
// The picture of a letter key, as the interface shows key bindings.

namespace Kelvane {
class Renderer;
struct Rect;
} // namespace Kelvane

// The key's cell of the key-icon sheet (29, or the first sheet when there is none); -1 for any
// character but a lower-case letter.
int keyIconCell(int key);

// Greyed while hovered, darker while also pressed. A key without a cell draws nothing.
void drawKeyIcon(Kelvane::Renderer& renderer, const Kelvane::Rect& destination, int key, float depth,
                 bool hovered, bool pressed);
