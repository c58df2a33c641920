/*
 * Checks the rules behind the new world screen's seed and history controls, mostly with tables of
 * inputs and expected results. A seed text becomes a number, and that number alone settles the day
 * the history runs to, so draws from the shared random engine in between must not change it. The
 * other tests cover the map's scale and the keys that change the history interval.
 */
#include "worldgen/WorldSeed.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/util/Random.h"

namespace {

TEST(SeedFromText, MultipliesTheAlphabetPlacesOfTheFirstNineCharacters)
{
    struct SeedCase
    {
        std::string text;
        std::int64_t seed;
    };
    // Places run a to z as 1 to 26, A to Z as 27 to 52 and 0 to 9 as 53 to 62. A product ignores
    // order, so "abc" and "cab" share the seed 1 x 2 x 3 = 6. Characters outside the alphabet
    // change nothing, and an empty text gives 1. Nine letters b make 2^9 = 512, and the tenth
    // character is ignored. The largest seed, 62^9, still fits in 64 bits.
    for (const SeedCase& seeded : std::vector<SeedCase>{
             {"", 1},
             {"aaaa", 1},
             {"abc", 6},
             {"cab", 6},
             {"bbbbbbbbb", 512},
             {"bbbbbbbbbz", 512},
             {"b _c", 6},
             {"zA09", 26LL * 27 * 53 * 62},
             {"999999999", 13537086546263552LL},
         })
        EXPECT_EQ(seedFromText(seeded.text), seeded.seed) << seeded.text;
}

TEST(GenerateSeedText, GivesFourToEightCharactersOfTheAlphabet)
{
    const std::string alphabet = seedAlphabet;
    // The text is random, so one draw would show little of its range.
    for (int i = 0; i < 20; ++i) {
        const std::string text = generateSeedText();
        EXPECT_GE(text.size(), 4u);
        EXPECT_LE(text.size(), 8u);
        EXPECT_EQ(text.find_first_not_of(alphabet), std::string::npos) << text;
    }
}

TEST(HistoryTargetDay, FollowsFromTheWorldSeedAloneAndFallsInTheYear)
{
    constexpr int daysPerYear = 100;
    std::set<int> days;
    for (const std::string text : {"tolvren", "a", "Lonely", "zA09", "999999999", "bbbbbbbbb", "Brannock"}) {
        const auto seed = static_cast<std::uint64_t>(seedFromText(text));
        const int day = historyTargetDay(seed, daysPerYear);
        EXPECT_GE(day, 0) << text;
        EXPECT_LT(day, daysPerYear) << text;
        // Whatever the game drew from its shared engine meanwhile.
        Kelvane::seedRandom(static_cast<std::uint64_t>(day) + 7);
        Kelvane::randomInt(0, 1000);
        EXPECT_EQ(historyTargetDay(seed, daysPerYear), day) << text;
        days.insert(day);
    }
    EXPECT_GT(days.size(), 3u) << "the day is drawn, not one day for every world";
    // A year of one day leaves only day 0.
    EXPECT_EQ(historyTargetDay(5, 1), 0);
}

TEST(WorldMapScale, ShrinksAsTheWorldGrows)
{
    const std::vector<std::pair<int, float>> scales{{3, 3.0f}, {4, 3.0f}, {5, 2.0f}, {6, 1.0f}, {7, 0.5f}, {8, 0.5f}};
    for (const auto& [power, scale] : scales)
        EXPECT_EQ(worldMapScale(power), scale) << power;
}

TEST(AdjustHistoryInterval, ControlWithPlusOrMinusStepsByFiftyWithinItsLimits)
{
    struct IntervalCase
    {
        std::vector<std::uint32_t> held;
        std::uint32_t pressed;
        bool typing;
        float before;
        float after;
    };
    // Plus shortens the interval and minus lengthens it. From 50 a step of 50 would reach 0, so it
    // stops at 10, and 1000 is the upper limit. Without control, or while text is being typed,
    // nothing changes.
    for (const IntervalCase& step : std::vector<IntervalCase>{
             {{SDLK_LCTRL}, SDLK_PLUS, false, 500.0f, 450.0f},
             {{SDLK_LCTRL}, SDLK_KP_PLUS, false, 50.0f, 10.0f},
             {{SDLK_LCTRL}, SDLK_MINUS, false, 500.0f, 550.0f},
             {{SDLK_LCTRL}, SDLK_KP_MINUS, false, 1000.0f, 1000.0f},
             {{}, SDLK_PLUS, false, 500.0f, 500.0f},
             {{SDLK_LCTRL}, SDLK_PLUS, true, 500.0f, 500.0f},
         }) {
        Kelvane::InputManager input;
        input.textEntryActive = step.typing;
        for (std::uint32_t key : step.held)
            input.pressKey(key);
        // Keys pressed before this call are held over from an earlier frame; the one after it is
        // new in this frame.
        input.beginFrame();
        input.pressKey(step.pressed);
        float interval = step.before;
        adjustHistoryInterval(input, interval);
        EXPECT_EQ(interval, step.after) << step.pressed << " from " << step.before;
    }
}

} // namespace
