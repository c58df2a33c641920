#pragma once
// Keyboard and mouse state of one frame, gathered from the window's events: which keys are held, every
// press made during the frame (a press and its release inside one frame still count), the text typed,
// the last key released, the pointer, the flags by which widgets take the keyboard away, and the areas
// of the interface drawn over the world.
//
// A press is answered once: whoever acts on it consumes it, and nothing else sees it. A second press of
// the same key in one frame waits for the next frame once the first is consumed.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"

namespace Kelvane {

// The wheel has no key codes of its own: each step is a press of one of these, never held.
inline constexpr uint32_t WHEEL_UP = 0x400000A4;
inline constexpr uint32_t WHEEL_DOWN = 0x40000119;
// Mouse buttons count as keys, by their SDL button number.
inline constexpr uint32_t LEFT_MOUSE_BUTTON = 1;

class InputManager
{
  public:
    bool textEntryActive = false;
    // Held state as the events of this frame left it; a consumed key reads as up until it goes down again.
    std::unordered_map<uint32_t, bool> currentKeys;
    // The character of the last key pressed; 27 means none. Text boxes read typedText instead.
    char lastTypedChar = 27;
    // What was typed during this frame, in order, as the window's text events gave it (UTF-8).
    std::string typedText;
    std::string releasedKeyName;
    // Window pixels, origin top-left, y downward.
    glm::vec2 pointer{0.0f, 0.0f};
    bool keyboardCaptured = false;
    // Set, with the capture, while the game holds still for something that must play out: the presses
    // made meanwhile wait, one per key, and are reported on the first frame the hold is off.
    bool pressesHeld = false;

    // Start of a frame: presses nobody took are dropped, unless the presses are held; those waiting
    // behind a consumed one stay.
    void beginFrame();
    // One wheel event: a positive amount is a step up, a negative one a step down, 0 nothing.
    void scrollWheel(int32_t amount);

    void pressKey(uint32_t key);
    void releaseKey(uint32_t key);
    // A text event of the window.
    void typeText(const std::string& text);
    // A screen opened: the keys held now, and this frame's presses and text, belong to the one before.
    // A held key counts again once it was released.
    void holdBackDownKeys();

    // Held now or pressed during this frame.
    bool isKeyDown(uint32_t key, bool ignoreCapture = false, bool withShift = false) const;
    // Pressed during this frame and not consumed, with shift as wanted when it went down.
    bool isKeyPressed(uint32_t key, bool wantShift = false) const;
    void consumeKey(uint32_t key);
    // The typed text of this frame, which no one else then sees.
    std::string takeTypedText();
    char keyToChar(uint32_t key) const;

    // An interface panel drawn over the world claims its area for this frame (interface coordinates,
    // origin bottom-left).
    void coverArea(const Rect& area);
    // Under a panel drawn this frame or the last one: the world beneath takes no pointer there.
    bool isCovered(glm::vec2 interfacePoint) const;

  private:
    struct Presses
    {
        int count = 0;
        // Shift as it was when the key went down.
        bool shift = false;
        // Taken this frame: the presses left wait for the next frame.
        bool consumed = false;
        // Readable by a frame's input, the keys not captured: one that frame left is gone, hold or not.
        bool offered = false;
    };

    bool shiftHeld() const;
    bool isDown(uint32_t key) const;
    bool hasPress(uint32_t key) const;

    std::unordered_map<uint32_t, Presses> presses;
    // Keys down as the events tell, consumed or not.
    std::unordered_set<uint32_t> held;
    // Keys a screen switch found down, by every code they may be recorded under.
    std::unordered_set<uint32_t> heldBack;
    std::vector<Rect> coveredNow;
    std::vector<Rect> coveredBefore;
};

// The key that types `c`; 999999999 when no key does.
uint32_t charToKey(char c);

// The code under which the manager records the key bound as `key`, with or without shift. Bindings
// name keys the way SDL and the typed character do: "." with shift is recorded as ">", while "!"
// (a shifted "1") and "\n" (Return) are recorded under the keys that type them.
uint32_t recordedKeyCode(uint32_t key, bool shift);

} // namespace Kelvane
