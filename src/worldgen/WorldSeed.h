#pragma once
// The seed text a new world grows from: the product of its first nine characters' places in the
// alphabet, so anagrams and texts of letters "a" give the same world, and a fresh random text for the
// seed box.

#include <cstdint>
#include <string>

namespace Kelvane {
class InputManager;
}

inline constexpr const char* seedAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// 1 for "a" to 62 for "9"; any other character counts 1.
int seedCharacterFactor(char character);
std::int64_t seedFromText(const std::string& text);
// Four to eight characters of the alphabet, drawn from the operating system's randomness; the length
// comes from the global engine.
std::string generateSeedText();

// The day of the year a new world's first history run ends on: drawn from an engine of the world's
// own seed, so the history that is saved with the world follows from its seed alone.
int historyTargetDay(std::uint64_t worldSeed, int daysPerYear);

// The world map's drawing scale for a world of 2^power + 1 regions a side.
float worldMapScale(int power);

// Ctrl with "+" quickens the history runs by 50 ms, Ctrl with "-" slows them; kept within 10 and 1000.
// Nothing while a text box takes the typing.
void adjustHistoryInterval(const Kelvane::InputManager& input, float& interval);
