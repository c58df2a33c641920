/*
 * Turns seed text into a number, makes random seed text and works out a few values for the world
 * generation screen. The functions keep no state of their own. seedAlphabet ties two of them
 * together, so reordering it changes the world that a text gives.
 */
#include "worldgen/WorldSeed.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string_view>

#include <SDL2/SDL_keycode.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/util/Random.h"

int seedCharacterFactor(char character)
{
    // strchr also finds the terminator, which would make a zero character worth 63.
    if (character == '\0')
        return 1;
    const char* found = std::strchr(seedAlphabet, character);
    return found ? static_cast<int>(found - seedAlphabet) + 1 : 1;
}

std::int64_t seedFromText(const std::string& text)
{
    // Factors run from 1 to 62, so the product is never 0, and nine of them, at most about
    // 1.35e16, fit 64 bits. "cab" gives 3 * 1 * 2 = 6 and empty text gives 1.
    std::int64_t seed = 1;
    const std::size_t counted = std::min<std::size_t>(text.size(), 9);
    for (std::size_t i = 0; i < counted; ++i)
        seed *= seedCharacterFactor(text[i]);
    return seed;
}

std::string generateSeedText()
{
    std::random_device device;
    std::mt19937 local(device());
    std::string alphabet = seedAlphabet;
    const int length = Kelvane::randomInt(4, 8);
    std::string text;
    for (int i = 0; i < length; ++i) {
        std::shuffle(alphabet.begin(), alphabet.end(), local);
        text += alphabet.front();
    }
    return text;
}

int historyTargetDay(std::uint64_t worldSeed, int daysPerYear)
{
    std::mt19937_64 engine(worldSeed);
    return Kelvane::randomInt(engine, 0, std::max(1, daysPerYear) - 1);
}

float worldMapScale(int power)
{
    if (power <= 4)
        return 3.0f;
    if (power == 5)
        return 2.0f;
    if (power == 6)
        return 1.0f;
    return 0.5f;
}

void adjustHistoryInterval(const Kelvane::InputManager& input, float& interval)
{
    if (input.textEntryActive)
        return;
    const bool control = input.isKeyDown(SDLK_LCTRL, true);
    if (control && (input.isKeyPressed(SDLK_PLUS) || input.isKeyPressed(SDLK_KP_PLUS)))
        interval -= 50.0f;
    else if (control && (input.isKeyPressed(SDLK_MINUS) || input.isKeyPressed(SDLK_KP_MINUS)))
        interval += 50.0f;
    // Clamps without a key press too; from 30, a step down gives -20 and so 10.
    interval = std::clamp(interval, 10.0f, 1000.0f);
}
