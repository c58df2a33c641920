/*
 * Runs the world generator from known random seeds and checks what comes out: a hash of the whole
 * world, the grids each stage leaves, the number of attempts and the sizes it refuses. The random
 * engine is shared by the whole process, and building a generator reseeds it with 1. A test that
 * wants a given world must therefore build the generator first, then call seedRandom, then run.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Kelvane/util/Random.h"
#include "data/world/WorldDatabase.h"
#include "worldgen/WorldGenerator.h"
#include "worldgen/WorldHash.h"
#include "worldgen/WorldgenTestSupport.h"

namespace {

// The seed of the text "abcdefghi": 1 x 2 x ... x 9.
constexpr std::uint64_t alphabetSeed = 362880;

// Reseeds on every call, so one generator can make several worlds in turn and each depends only on
// its own arguments. The final 0 tells run that no attempts have been used up yet.
std::uint64_t hashOfWorld(WorldGenerator& generator, std::uint64_t seed, std::int32_t power,
                          const WorldSettings& settings = WorldSettings{})
{
    Kelvane::seedRandom(seed);
    generator.run(power, settings, 0);
    return worldHash(generator);
}

} // namespace

TEST(WorldGenerator, ASeedGivesItsWorldBitForBit)
{
    QuietWorldLog quiet;
    struct Case
    {
        std::int32_t power;
        std::uint64_t hash;
    };
    // Committed: a change here means every world of every seed has changed.
    for (const Case& c : {Case{5, 0xbcdacac693ca44adull}, Case{6, 0x69a63549f161c879ull}}) {
        WorldGenerator generator;
        const std::uint64_t first = hashOfWorld(generator, alphabetSeed, c.power);
        EXPECT_EQ(first, c.hash) << std::hex << "p = " << c.power << ": 0x" << first;
        // Leaves the generator holding a different world, so the repeat below would catch anything
        // carried over from one run to the next.
        const std::uint64_t other = hashOfWorld(generator, 1, c.power);
        EXPECT_NE(other, first);
        EXPECT_EQ(hashOfWorld(generator, alphabetSeed, c.power), first);
        // A fresh generator after another world changes nothing either.
        WorldGenerator second;
        EXPECT_EQ(hashOfWorld(second, alphabetSeed, c.power), first);
    }
}

TEST(WorldGenerator, ARunFillsEveryGridAndRegion)
{
    QuietWorldLog quiet;
    WorldGenerator generator;
    EXPECT_FALSE(generator.generated);
    // An unused generator has size 1 and a reset one has -1, so generated is the flag that tells
    // whether a world is there.
    EXPECT_EQ(generator.size, 1);
    Kelvane::seedRandom(alphabetSeed);
    generator.run(5, WorldSettings{}, 0);
    EXPECT_TRUE(generator.generated);
    // The side is 2^power + 1: power 5 gives 33, and so 33 x 33 = 1089 regions.
    ASSERT_EQ(generator.size, 33);
    ASSERT_EQ(generator.regions.size(), 33u * 33u);
    bool water = false;
    bool land = false;
    bool desert = false;
    for (std::size_t i = 0; i < generator.regions.size(); ++i) {
        const WorldRegion& region = generator.regions[i];
        EXPECT_EQ(region.biome, generator.biomeMap.biomes[i]);
        EXPECT_EQ(region.height, generator.coast.finalHeights[i]);
        EXPECT_EQ(region.riverDirection, generator.rivers.riverDirections[i]);
        // A NaN fails both comparisons, so it is caught here too.
        EXPECT_TRUE(region.moisture >= 0.0 && region.moisture <= 1.0);
        EXPECT_TRUE(region.temperature >= 0.0 && region.temperature <= 1.0);
        // Biomes up to 3 count as water and those above as land; 4 is the desert and so counts as
        // land as well.
        water = water || region.biome <= 3;
        land = land || region.biome > 3;
        desert = desert || region.biome == 4;
    }
    EXPECT_TRUE(water && land);
    EXPECT_TRUE(generator.climate.done);
    // The alphabet's small world finds its desert on a later run.
    EXPECT_GT(generator.runs, 1);
    EXPECT_TRUE(desert);

    generator.reset();
    EXPECT_FALSE(generator.generated);
    EXPECT_EQ(generator.size, -1);
    EXPECT_TRUE(generator.regions.empty());
    EXPECT_TRUE(generator.coast.finalHeights.empty());
    EXPECT_TRUE(generator.climate.temperature.empty());
    EXPECT_TRUE(generator.biomeMap.biomes.empty());
    EXPECT_FALSE(generator.climate.done);
    EXPECT_EQ(generator.waterBodies.seaLevel, 0.0);
}

TEST(WorldGenerator, AWorldWithoutADesertIsMadeAgainElevenTimesAtMost)
{
    QuietWorldLog quiet;
    WorldSettings settings;
    // Nothing is ever warm enough for a desert.
    settings.desertHeatShare = 1.0;
    WorldGenerator generator;
    Kelvane::seedRandom(alphabetSeed);
    generator.run(3, settings, 0);
    EXPECT_EQ(generator.runs, WorldGenerator::maxRuns);
    // Running out of attempts is no failure: the last world is kept although it has no desert.
    EXPECT_TRUE(generator.generated);
    EXPECT_EQ(generator.regions.size(), 81u);

    // A caller already on its eighth attempt gets the three that are left.
    Kelvane::seedRandom(alphabetSeed);
    generator.run(3, settings, 8);
    // The count covers this call alone: 11 - 8 = 3.
    EXPECT_EQ(generator.runs, 3);
}

TEST(WorldGenerator, TheRegistrysSettingsAreNeverChanged)
{
    QuietWorldLog quiet;
    const WorldSettings& registry = WorldDatabase::instance().settings;
    WorldGenerator generator;
    Kelvane::seedRandom(alphabetSeed);
    generator.run(4, registry, 0);
    EXPECT_EQ(registry.plateCount, 0);
    // Power 4 gives a side of 17. The plate count for it goes into the generator's own copy of the
    // settings, while the registry's stays 0.
    EXPECT_EQ(generator.tectonicPlates.settings.plateCount, plateCountFor(17));
}

TEST(WorldGenerator, RefusesSizesOutsideItsRange)
{
    WorldGenerator generator;
    // 2^40 + 1 would not fit in 32 bits, so a power has to be refused before a size is worked out
    // from it.
    for (std::int32_t power : {-1, WorldGenerator::maxPower + 1, 40})
        EXPECT_THROW(generator.run(power, WorldSettings{}, 0), std::invalid_argument) << power;
    EXPECT_FALSE(generator.generated);
}

TEST(WorldGenerator, ConstructionSeedsTheEngineWithOne)
{
    Kelvane::seedRandom(77);
    Kelvane::randomDouble();
    WorldGenerator generator;
    std::mt19937_64 reference(1);
    // The reference engine gives its first draw, so equality means that the constructor seeded
    // with 1 and used up no draws, whatever state the engine was in before.
    EXPECT_EQ(Kelvane::globalRandomEngine(), reference());
}
