#pragma once
// One key-bound action: what the controls panel calls it and the key that triggers it.

#include <cstdint>
#include <string>

struct KeyBinding
{
    std::string label;
    // As SDL names keys ("w", "Keypad 8", "Left Ctrl") or as the key types (">" for "." with shift).
    std::string keyName;
    // An SDL keycode.
    std::uint32_t keyCode = 0;
    // Needs a shift key held.
    bool shift = false;

    bool operator==(const KeyBinding&) const = default;
};

// Ids of the key-bound actions ("gameplay_key" in the key map).
using GameplayKey = std::int32_t;
