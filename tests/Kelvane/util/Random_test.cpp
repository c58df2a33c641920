/*
 * Pins the random helpers to exact outputs of a 64-bit Mersenne Twister. Many tests step a
 * reference engine with the same seed beside the global one, so a helper must give the right value
 * and also consume the right number of outputs; comparing the next raw output at the end catches a
 * draw too many or too few. A scripted engine forces the rejection paths, and the closing tests
 * cover the ordering of grid positions.
 */
#include "Kelvane/util/Random.h"
#include "Kelvane/util/ModuleRandom.h"

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Kelvane {
namespace {

// Hands out fixed outputs, so the rejection step can be driven directly.
class ScriptedEngine
{
  public:
    using result_type = std::uint64_t;
    explicit ScriptedEngine(std::vector<std::uint64_t> outputs) : outputs_(std::move(outputs)) {}
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return UINT64_MAX; }
    // Running past the script throws from at(), so a helper that draws too often fails the test.
    result_type operator()() { return outputs_.at(used_++); }
    std::size_t used() const { return used_; }

  private:
    std::vector<std::uint64_t> outputs_;
    std::size_t used_ = 0;
};

// The high half of n * x, worked out from the output without the library's helper.
std::uint64_t highHalf(std::uint64_t n, std::uint64_t x)
{
    // Long multiplication in 32-bit halves; no sum overflows, since (2^32 - 1)^2 plus a carry
    // below 2^32 stays under 2^64. With n = 6 and x = 2^63, middle2 is 6 * 2^31 = 3 * 2^32 and the
    // result is 3.
    const std::uint64_t nLow = n & 0xFFFFFFFFu, nHigh = n >> 32;
    const std::uint64_t xLow = x & 0xFFFFFFFFu, xHigh = x >> 32;
    const std::uint64_t lowLow = nLow * xLow;
    const std::uint64_t middle1 = nHigh * xLow + (lowLow >> 32);
    const std::uint64_t middle2 = nLow * xHigh + (middle1 & 0xFFFFFFFFu);
    return nHigh * xHigh + (middle1 >> 32) + (middle2 >> 32);
}

// The global engine outlives each test, so it is set to seed 1 before and after, whatever a test
// drew or seeded.
class RandomTest : public ::testing::Test
{
  protected:
    void SetUp() override { seedRandom(1); }
    void TearDown() override { seedRandom(1); }
};

TEST_F(RandomTest, GlobalEngineMatchesMersenneTwisterVectors)
{
    seedRandom(1);
    EXPECT_EQ(globalRandomEngine(), 2469588189546311528u);

    seedRandom(5489);
    // Drops 9999 outputs: the C++ standard fixes the 10000th for the default seed 5489.
    for (int i = 1; i < 10000; ++i)
        globalRandomEngine();
    EXPECT_EQ(globalRandomEngine(), 9981545732273789042u);

    std::mt19937_64 own{1};
    EXPECT_EQ(own(), 2469588189546311528u);
}

TEST_F(RandomTest, RandomIntAfterSeedOneGivesKnownDice)
{
    std::vector<std::int32_t> dice;
    for (int i = 0; i < 6; ++i)
        dice.push_back(randomInt(1, 6));
    EXPECT_THAT(dice, ::testing::ElementsAre(1, 1, 3, 1, 3, 6));
}

TEST_F(RandomTest, RandomIntMatchesMultiplyShiftOfRawOutputs)
{
    struct Case
    {
        std::int32_t min, max;
    };
    const std::vector<Case> cases{{1, 6}, {0, 99}, {-50, 50}, {-1000000, 3}, {5, 2147483647}, {INT_MIN, -1}};
    std::mt19937_64 reference{1};
    for (const Case& c : cases) {
        // The span is taken in unsigned 32-bit arithmetic and widened before 1 is added, so {-50,
        // 50} gives 101 and a full range would give 2^32, not 0.
        const std::uint64_t n = std::uint64_t(std::uint32_t(c.max) - std::uint32_t(c.min)) + 1;
        for (int i = 0; i < 20; ++i) {
            const std::uint64_t x = reference();
            // An output is rejected when the low half of n * x is below 2^64 mod n, which is
            // itself less than n, so passing this check means one output per draw.
            ASSERT_GE(x * n, n) << "rejection would apply; pick other cases";
            const auto expected = std::int32_t(std::uint32_t(c.min) + std::uint32_t(highHalf(n, x)));
            EXPECT_EQ(randomInt(c.min, c.max), expected) << c.min << ".." << c.max;
        }
    }
}

TEST_F(RandomTest, RandomIntConsumesOutputsAsSpecified)
{
    std::mt19937_64 reference{1};

    // A range of one value draws nothing: the reference has not moved when the next check compares
    // the first output.
    EXPECT_EQ(randomInt(7, 7), 7);
    EXPECT_EQ(randomInt(INT_MIN, INT_MIN), INT_MIN);

    // A power-of-two range never rejects: exactly one output.
    EXPECT_EQ(randomInt(0, 1), std::int32_t(reference() >> 63));

    // The whole int32 range, also when reached by wrapping, is min plus the low 32 bits of one output.
    EXPECT_EQ(randomInt(INT_MIN, INT_MAX), std::int32_t(std::uint32_t(INT_MIN) + std::uint32_t(reference())));
    // 4 - 5 wraps to 2^32 - 1, so the span is again 2^32.
    EXPECT_EQ(randomInt(5, 4), std::int32_t(5u + std::uint32_t(reference())));

    EXPECT_EQ(globalRandomEngine(), reference());
}

TEST_F(RandomTest, RandomIntWithMinAboveMaxWrapsThroughLimits)
{
    std::mt19937_64 reference{1};
    for (int i = 0; i < 200; ++i) {
        // The range wraps round to four values: INT_MAX - 1, INT_MAX, INT_MIN and INT_MIN + 1.
        // Four is a power of two, so nothing is rejected.
        const std::int32_t value = randomInt(INT_MAX - 1, INT_MIN + 1);
        const auto expected =
            std::int32_t(std::uint32_t(INT_MAX - 1) + std::uint32_t(highHalf(4, reference())));
        ASSERT_EQ(value, expected);
        EXPECT_TRUE(value >= INT_MAX - 1 || value <= INT_MIN + 1) << value;
    }
}

TEST(RandomEngineAlgorithms, RejectionDrawsAgainUntilAccepted)
{
    // Range size 2^32 - 1: 2^64 mod n = 1, so only an output of 0 (low half 0) is rejected.
    ScriptedEngine engine({0, 0, 5, 99});
    // Both zeros are rejected, then 5 * (2^32 - 1) has a high half of 0, which gives the minimum;
    // 99 stays unread.
    EXPECT_EQ(randomInt(engine, INT_MIN, INT_MAX - 1), INT_MIN);
    EXPECT_EQ(engine.used(), 3u);

    // n = 3 rejects only a low half of 0 (2^64 mod 3 = 1); x = 3^-1 mod 2^64 gives low 1, high 2.
    ScriptedEngine boundary({0, 0xAAAAAAAAAAAAAAABull});
    // A low half equal to the threshold of 1 is accepted, so the result is 10 + 2.
    EXPECT_EQ(randomInt(boundary, 10, 12), 12);
    EXPECT_EQ(boundary.used(), 2u);
}

TEST_F(RandomTest, RandomUpToMatchesMultiplyShiftWithRejection)
{
    EXPECT_EQ(randomUpTo(0), 0u);

    std::mt19937_64 reference{1};
    // The bound plus one would wrap to 0 here, so the raw output is the result. It is the engine's
    // first, as the call with 0 above drew nothing.
    EXPECT_EQ(randomUpTo(UINT64_MAX), reference());

    // n + 1 = 2^63 + 1 rejects about half of the outputs, so the loop runs often here.
    const std::uint64_t n = (1ull << 63) + 1;
    // In 64-bit arithmetic 0 - n is 2^64 - n, so this is 2^64 mod n, here 2^63 - 1.
    const std::uint64_t threshold = (0 - n) % n;
    int rejected = 0;
    for (int i = 0; i < 64; ++i) {
        std::uint64_t x = reference();
        while (x * n < threshold) {
            ++rejected;
            x = reference();
        }
        ASSERT_EQ(randomUpTo(n - 1), highHalf(n, x));
    }
    EXPECT_GT(rejected, 0);
    EXPECT_EQ(globalRandomEngine(), reference());

    for (std::uint64_t bound : {1ull, 6ull, 1000ull, 1ull << 40})
        EXPECT_EQ(randomUpTo(bound), highHalf(bound + 1, reference()));
}

TEST_F(RandomTest, RandomDoubleAndBoolUseOneScaledOutput)
{
    std::mt19937_64 reference{1};
    for (int i = 0; i < 50; ++i) {
        const double expected = double(reference()) / 18446744073709551616.0;
        EXPECT_EQ(randomDouble(), expected);
    }
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(randomBool(), double(reference()) / 18446744073709551616.0 > 0.5);

    // These edges hang on rounding to a double. Just below 2^64 doubles lie 2048 apart, so
    // UINT64_MAX and the tie at 2^64 - 1024 both round up to 2^64 and give exactly 1.0, while 2^64
    // - 2049 goes down to 2^64 - 2048. Both ends of 0 to 1 can therefore occur.
    ScriptedEngine edges(
        {0, UINT64_MAX, 1ull << 63, (1ull << 63) + 4096, UINT64_MAX - 1023, UINT64_MAX - 2048});
    EXPECT_EQ(randomDouble(edges), 0.0);
    EXPECT_EQ(randomDouble(edges), 1.0);
    EXPECT_FALSE(randomBool(edges)); // exactly one half is not above it
    EXPECT_TRUE(randomBool(edges));
    EXPECT_EQ(randomDouble(edges), 1.0);
    EXPECT_LT(randomDouble(edges), 1.0);
}

TEST_F(RandomTest, SeedRestartsTheSequence)
{
    seedRandom(42);
    std::vector<std::int32_t> first;
    for (int i = 0; i < 10; ++i)
        first.push_back(randomInt(-100, 100));
    seedRandom(42);
    for (std::int32_t value : first)
        EXPECT_EQ(randomInt(-100, 100), value);
}

TEST_F(RandomTest, AHeldRunOfDrawsContinuesTheSequence)
{
    seedRandom(42);
    std::mt19937_64 reference{42};
    EXPECT_EQ(randomDouble(), randomDouble(reference));
    {
        // The inner block ends the hold before the global engine is used directly again. Inside
        // it, discard must skip exactly as many outputs as that many draws.
        GlobalRandomEngine::Hold held = globalRandomEngine.hold();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(randomInt(held, 1, 1000), randomInt(reference, 1, 1000));
        held.discard(1000);
        for (int i = 0; i < 1000; ++i)
            reference();
    }
    EXPECT_EQ(globalRandomEngine(), reference());
}

TEST_F(RandomTest, ConcurrentDrawsLoseAndRepeatNoOutput)
{
    constexpr int threads = 4, drawsEach = 5000;
    // Sized before a thread starts, so each thread appends only to its own inner list and needs no
    // lock for it.
    std::vector<std::vector<std::uint64_t>> seen(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&seen, t] {
            for (int i = 0; i < drawsEach; ++i) {
                // Both forms give the raw output, so they can be mixed and compared with one
                // reference.
                if (i % 2 == 0)
                    seen[t].push_back(globalRandomEngine());
                else
                    seen[t].push_back(randomUpTo(UINT64_MAX));
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();

    std::vector<std::uint64_t> all;
    for (const auto& part : seen)
        all.insert(all.end(), part.begin(), part.end());
    std::vector<std::uint64_t> expected(all.size());
    std::mt19937_64 reference{1};
    std::generate(expected.begin(), expected.end(), std::ref(reference));
    // Which thread gets which output is left to timing, so the sorted lists are compared; the last
    // check shows that exactly 20000 were drawn.
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
    EXPECT_EQ(globalRandomEngine(), reference());
}

TEST_F(RandomTest, AScopedEngineTakesTheThreadsGlobalDrawsWhileOtherThreadsKeepTheSharedOne)
{
    std::mt19937_64 shared{1};
    std::mt19937_64 lent{77};
    // The copy runs in step with the lent engine and predicts the global draws inside the scope.
    std::mt19937_64 lentCopy{77};
    EXPECT_EQ(globalRandomEngine(), shared());
    std::uint64_t otherThread = 0;
    {
        ScopedRandomEngine scope(lent);
        EXPECT_EQ(globalRandomEngine(), lentCopy());
        EXPECT_EQ(randomInt(1, 1000), randomInt(lentCopy, 1, 1000));
        {
            auto held = globalRandomEngine.hold();
            EXPECT_EQ(held(), lentCopy()) << "a hold inside the scope draws from the lent engine";
        }
        // The scope covers only the thread that made it, so a new thread takes the second shared
        // output. Joining first makes the result ready to read.
        std::thread([&otherThread] { otherThread = globalRandomEngine(); }).join();
        EXPECT_EQ(otherThread, shared()) << "a pool task draws on from the shared engine";
        {
            std::mt19937_64 inner{5};
            std::mt19937_64 innerCopy{5};
            ScopedRandomEngine nested(inner);
            EXPECT_EQ(globalRandomEngine(), innerCopy());
        }
        EXPECT_EQ(globalRandomEngine(), lentCopy()) << "the outer scope again once the inner one ends";
    }
    EXPECT_EQ(globalRandomEngine(), shared()) << "the shared engine goes on where it stood";
}

TEST_F(RandomTest, AModulesOwnEngineLendsItsDrawsToTheScopeToo)
{
    ModuleRandom module;
    std::mt19937_64 lent{31};
    std::mt19937_64 lentCopy{31};
    std::vector<int> shuffled{1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<int> expected = shuffled;
    {
        ScopedRandomEngine scope(lent);
        module.shuffle(shuffled);
        shuffleList(lentCopy, expected);
        EXPECT_EQ(shuffled, expected);
        EXPECT_EQ(module.upTo(1000), randomUpTo(lentCopy, 1000));
    }
    // With the scope gone the module draws from its own engine, whose first output matches seed 1.
    std::mt19937_64 untouched{1};
    EXPECT_EQ(module.upTo(1000), randomUpTo(untouched, 1000)) << "the module's own engine drew nothing";
}

TEST(RandomEngineAlgorithms, PrivateEnginesDrawTheSameWay)
{
    std::mt19937_64 own{1};
    std::vector<std::int32_t> dice;
    for (int i = 0; i < 6; ++i)
        dice.push_back(randomInt(own, 1, 6));
    EXPECT_THAT(dice, ::testing::ElementsAre(1, 1, 3, 1, 3, 6));
}

TEST(PositionLess, OrdersByLevelThenRowThenColumn)
{
    struct Case
    {
        GridPosition a, b;
        bool less;
    };
    // The level decides first, then the row, then the column, so {INT_MAX, 0, 0} precedes
    // {INT_MIN, 1, 0}. Equal positions give false, as std::sort needs a strict order.
    const std::vector<Case> cases{
        {{5, 1, 0}, {3, 2, 0}, true},  {{3, 2, 0}, {5, 1, 0}, false},
        {{64, 0, 0}, {0, 1, 0}, true}, {{0, 1, 0}, {64, 0, 0}, false},
        {{1, 1, 0}, {1, 1, 0}, false}, {{9, 9, 0}, {0, 0, 1}, true},
        {{-1, 0, 0}, {0, 0, 0}, true}, {{INT_MAX, 0, 0}, {INT_MIN, 1, 0}, true},
        {{2, 5, -1}, {2, 5, 0}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(positionLess(c.a, c.b), c.less) << "(" << c.a.x << "," << c.a.y << "," << c.a.z << ") < ("
                                                  << c.b.x << "," << c.b.y << "," << c.b.z << ")";
}

TEST(PositionLess, SortThenUniqueKeepsEveryDistinctTile)
{
    // Positions 64 columns apart and one row up used to collapse into one under the row * 64 + column key.
    std::vector<GridPosition> tiles{{64, 0, 0},  {0, 1, 0}, {3, 3, 0}, {0, 1, 0},
                                    {-64, 2, 0}, {0, 1, 1}, {64, 0, 0}};
    std::sort(tiles.begin(), tiles.end(), positionLess);
    // unique drops only adjacent equals, so the sort has to come first; the seven entries shrink
    // to five.
    tiles.erase(std::unique(tiles.begin(), tiles.end()), tiles.end());
    EXPECT_THAT(tiles,
                ::testing::ElementsAre(GridPosition{64, 0, 0}, GridPosition{0, 1, 0}, GridPosition{-64, 2, 0},
                                       GridPosition{3, 3, 0}, GridPosition{0, 1, 1}));
}

} // namespace
} // namespace Kelvane
