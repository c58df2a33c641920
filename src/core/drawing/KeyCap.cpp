/*
 * Draws a key as a cap from a picture sheet. A key with its own cap picture gets that cell;
 * another key gets the blank cap with a shortened name written on it, and key code 0 leaves the
 * cap empty.
 */
#include "core/drawing/KeyCap.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>

#include <SDL2/SDL_keyboard.h>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/text/TextLabel.h"
#include "data/assets/AssetRegistry.h"

namespace {

constexpr int kKeyCapSheet = 29;
// Lies in the gap between the first row, which ends at 9, and the second, which starts at 13.
constexpr int kBlankKeyCapTile = 10;
constexpr Kelvane::Color kKeyCapHoverTint(255, 236, 196, 255);
constexpr Kelvane::Color kKeyCapPressedTint(170, 166, 160, 255);
constexpr Kelvane::Color kKeyCapLetterColour(40, 36, 40, 255);

// The sheet's caps lie in keyboard rows: z to /, then a to ', then q to ].
constexpr std::array<std::pair<char, int>, 33> kKeyCapCells{{
    {'z', 0},  {'x', 1},  {'c', 2},  {'v', 3},  {'b', 4},  {'n', 5},  {'m', 6},  {',', 7},  {'.', 8},
    {'/', 9},  {'a', 13}, {'s', 14}, {'d', 15}, {'f', 16}, {'g', 17}, {'h', 18}, {'j', 19}, {'k', 20},
    {'l', 21}, {';', 22}, {'\'', 23}, {'q', 26}, {'w', 27}, {'e', 28}, {'r', 29}, {'t', 30}, {'y', 31},
    {'u', 32}, {'i', 33}, {'o', 34}, {'p', 35}, {'[', 36}, {']', 37},
}};

// A name short enough for a cap: "Keypad 8" reads "K8", "Left Alt" "Alt", "Space" "Spa".
std::string keyCapName(std::uint32_t keyCode)
{
    std::string name = SDL_GetKeyName(static_cast<SDL_Keycode>(keyCode));
    for (const char* side : {"Left ", "Right "}) {
        const std::string prefix(side);
        // The prefix includes its space, so the arrow key "Left" keeps its name and reads "Lef",
        // while "Left Ctrl" becomes "Ctr".
        if (name.rfind(prefix, 0) == 0)
            name.erase(0, prefix.size());
    }
    if (const std::string keypad = "Keypad "; name.rfind(keypad, 0) == 0)
        name = "K" + name.substr(keypad.size());
    return name.substr(0, 3);
}

} // namespace

int keyCapTile(std::uint32_t keyCode)
{
    // SDL key codes of printable keys are their unshifted characters, so lower case letters are
    // enough. Digits have no entry and get the blank cap.
    for (const auto& [key, cell] : kKeyCapCells)
        if (keyCode == static_cast<std::uint32_t>(static_cast<unsigned char>(key)))
            return cell;
    return -1;
}

void drawKeyCap(Kelvane::Renderer& renderer, const Kelvane::Rect& rect, std::uint32_t keyCode, float depth,
                bool hovered, bool pressed)
{
    // Pressing shows only while the pointer is over the cap; a pressed cap without hover stays
    // untinted.
    const Kelvane::Color tint = hovered && pressed ? kKeyCapPressedTint : hovered ? kKeyCapHoverTint : Kelvane::WHITE;
    const Kelvane::TileSheet& sheet = AssetRegistry::instance().getTileSheet(kKeyCapSheet);
    const int tile = keyCapTile(keyCode);
    renderer.drawTile(rect, sheet, tile >= 0 ? tile : kBlankKeyCapTile, depth, 1.0f, tint);
    if (tile >= 0 || keyCode == 0)
        return;
    Kelvane::TextLabel name(keyCapName(keyCode), kKeyCapLetterColour, 1);
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    // Anchored at the middle of the cap and half a line off its centre height, floored to whole
    // pixels.
    const glm::vec2 at(std::floor(rect.x() + rect.width / 2.0f),
                       std::floor(rect.y() + rect.height / 2.0f - lineHeight / 2.0f));
    renderer.drawTextAt(name, at, rect, depth + 0.01f);
}
