#pragma once
// The text on the system clipboard, behind a seam so that paste can be driven without a window.

#include <functional>
#include <optional>
#include <string>

namespace Kelvane {

using ClipboardSource = std::function<std::optional<std::string>()>;

// Nothing when the clipboard holds no text.
std::optional<std::string> clipboardText();
// Replaces the system clipboard (tests); an empty function puts SDL's clipboard back. Main thread only.
void setClipboardSource(ClipboardSource source);

} // namespace Kelvane
