#pragma once
// The RGBA colour of every draw call, label and colour asset.

#include <cstdint>

namespace Kelvane {

struct Color
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Color() = default;
    // Keeps the low 8 bits of each component, as the colour data of mods may hold larger numbers.
    constexpr Color(int red, int green, int blue, int alpha)
        : r(static_cast<std::uint8_t>(red)), g(static_cast<std::uint8_t>(green)),
          b(static_cast<std::uint8_t>(blue)), a(static_cast<std::uint8_t>(alpha))
    {
    }

    // Red in the lowest byte, alpha in the highest.
    constexpr std::uint32_t packed() const
    {
        return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16 | std::uint32_t(a) << 24;
    }

    constexpr bool operator==(const Color&) const = default;
};

// The tint that draws a picture as it is.
inline constexpr Color WHITE(255, 255, 255, 255);

} // namespace Kelvane
