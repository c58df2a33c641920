#pragma once
// Operating-system services the game asks for; Windows-only ones are no-ops here.

#include <string>

namespace platform {

bool isDebuggerPresent();

// Folder of the running executable, ending in a separator ("" when unknown).
std::string executableFolder();

// Process DPI awareness exists only on Windows.
inline void setProcessDpiAware() {}

} // namespace platform
