#pragma once
// The hidden interface: while a system owns the interface (an ending), only it draws over the world and
// the game's panels stay hidden. Main thread only.

namespace Kelvane {
class System;
}

// Not owned; the owning system clears it before it goes, and a game screen that opens clears it too.
inline Kelvane::System* interfaceOwner = nullptr;
