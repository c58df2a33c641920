#pragma once
// Keyboard and mouse state of one frame: keys down now and when the frame began, the last character
// typed, the last key released, the pointer, and the flags by which widgets take the keyboard away.

#include <cstdint>
#include <string>
#include <unordered_map>

#include <glm/vec2.hpp>

namespace Kelvane {

// The wheel has no key codes of its own: each step sets one of these, and nothing releases them.
inline constexpr uint32_t WHEEL_UP = 0x400000A4;
inline constexpr uint32_t WHEEL_DOWN = 0x40000119;
// Mouse buttons count as keys, by their SDL button number.
inline constexpr uint32_t LEFT_MOUSE_BUTTON = 1;

class InputManager
{
  public:
    bool textEntryActive = false;
    std::unordered_map<uint32_t, bool> currentKeys;
    std::unordered_map<uint32_t, bool> previousKeys;
    // 27 (Escape) means no character.
    char lastTypedChar = 27;
    std::string releasedKeyName;
    // Window pixels, origin top-left, y downward.
    glm::vec2 pointer{0.0f, 0.0f};
    bool keyboardCaptured = false;

    // Start of a frame: remembers what is down so that presses during the frame can be told apart.
    void beginFrame();
    // One wheel event: a positive amount is a step up, a negative one a step down, 0 nothing.
    void scrollWheel(int32_t amount);

    void pressKey(uint32_t key);
    void releaseKey(uint32_t key);
    bool isKeyDown(uint32_t key, bool ignoreCapture = false, bool withShift = false) const;
    bool isKeyPressed(uint32_t key, bool wantShift = false) const;
    void consumeKey(uint32_t key);
    char keyToChar(uint32_t key) const;

  private:
    bool shiftHeld() const;
    bool isDown(uint32_t key) const;
    bool wasDown(uint32_t key) const;
};

// The key that types `c`; 999999999 when no key does.
uint32_t charToKey(char c);

// The code under which the manager records the key bound as `key`, with or without shift. Bindings
// name keys the way SDL and the typed character do: "." with shift is recorded as ">", while "!"
// (a shifted "1") and "\n" (Return) are recorded under the keys that type them.
uint32_t recordedKeyCode(uint32_t key, bool shift);

} // namespace Kelvane
