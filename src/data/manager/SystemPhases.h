#pragma once
// The four phases in which the game screen calls its systems, as a small set of flags.

#include <cstdint>

enum class SystemPhase : std::uint8_t {
    None = 0,
    Update = 1,
    DrawWorld = 2,
    DrawUI = 4,
    Input = 8,
};

using SystemPhases = SystemPhase;

constexpr SystemPhase operator|(SystemPhase a, SystemPhase b)
{
    return static_cast<SystemPhase>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

constexpr SystemPhase& operator|=(SystemPhase& a, SystemPhase b)
{
    return a = a | b;
}

constexpr bool hasPhase(SystemPhases phases, SystemPhase phase)
{
    return (static_cast<std::uint8_t>(phases) & static_cast<std::uint8_t>(phase)) != 0;
}
