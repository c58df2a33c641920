/*
 * Checks the saved text of a world from both sides: fixed strings pin down the exact layout, and
 * random records go through serialize(), deserialize() and a second serialize(). Comparisons of
 * whole worlds go through expectSameWorld(), which looks at what the text carries and at nothing
 * else in the settings. The random path runs from WorldRecordSource through the text to asSaved(),
 * which first applies the losses the format is known to have. Refused texts are read into a world
 * that already holds data, so that a half-finished read would show. The last tests leave the text
 * aside and cover installing a generated world and looking up regions by index.
 */
#include "core/maps/WorldRegions.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <locale>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "components/SaveText.h"
#include "core/maps/RegionMap.h"

namespace {

// Two stars in a row enclose an empty text, here the river edges, road edges, special location and
// name. The feature and transition counts are both 0, so no entries follow either of them.
constexpr const char* newRegionText =
    "0*0.000000*0.000000*0.000000*0*0**0*0*0*0*0*-1*-1*-1*-1**-1*0**0*0,0,0,0**-1*-1*-1";

// Both wraps are set by hand because the header writes them; the expected "A|1|1|0|0|" then does
// not hang on the defaults of the settings.
WorldRegions oneRegionWorld(const WorldRegion& region)
{
    WorldRegions world;
    world.name = "A";
    world.size = 1;
    world.settings.horizontalWrap = false;
    world.settings.verticalWrap = false;
    world.regions = {region};
    return world;
}

// Land share is not compared, since the header has parts for the name, the size twice and the two
// wraps only.
void expectSameWorld(const WorldRegions& actual, const WorldRegions& expected)
{
    EXPECT_EQ(actual.name, expected.name);
    EXPECT_EQ(actual.size, expected.size);
    EXPECT_EQ(actual.settings.horizontalWrap, expected.settings.horizontalWrap);
    EXPECT_EQ(actual.settings.verticalWrap, expected.settings.verticalWrap);
    // Ends the helper when the counts differ, because the loop below indexes both lists with one
    // counter. The calling test still carries on after it.
    ASSERT_EQ(actual.regions.size(), expected.regions.size());
    for (std::size_t i = 0; i < actual.regions.size(); ++i)
        EXPECT_TRUE(actual.regions[i] == expected.regions[i]) << "region " << i;
}

TEST(WorldRegions, ANewRegionIsWrittenAsTheLayoutShows)
{
    EXPECT_EQ(oneRegionWorld(WorldRegion{}).serialize(), std::string("A|1|1|0|0|") + newRegionText);

    WorldRegion wooded;
    // The entry becomes "wood&3&1&1" behind a count of 1. Its fifth value, 0, has no part in the
    // text.
    wooded.features.entries.push_back({"wood", 3, 1, true, 0});
    EXPECT_EQ(oneRegionWorld(wooded).serialize(), "A|1|1|0|0|0*0.000000*0.000000*0.000000*0*0**0*1*wood&3&1&"
                                                  "1*0*0*0*-1*-1*-1*-1**-1*0**0*0,0,0,0**-1*-1*-1");
}

TEST(WorldRegions, EveryFieldGoesToItsOwnPart)
{
    // Neighbouring parts get different values, so two fields written in swapped order would change
    // the expected text. The three fractions are exact in binary and in six decimals, so they also
    // survive the comparison after reading.
    WorldRegion region;
    region.biome = 9;
    region.name = "Elm Vale";
    region.moisture = 0.25;
    region.temperature = 0.5;
    region.height = 0.75;
    region.riverDirection = {1, 0};
    region.riverEdges = "ew";
    region.latitude = -42;
    region.features.entries = {{"wood", 3, 1, true, 0}, {"stone", 2, 0, false, 0}};
    region.settlementId = 5;
    region.value1 = 6;
    region.value2 = 7;
    region.tileVariant = 8;
    region.riverTileVariant = 9;
    region.thirdTileVariant = 10;
    region.roadImage = 11;
    region.roadEdges = "ns";
    region.siteTile = 12;
    // Only red, green and blue are written. Alpha has to be 255 here for the region to compare
    // equal after reading.
    region.transitions = {{21, Kelvane::Color(1, 2, 3, 255)}};
    region.specialLocation = "harbour";
    region.specialLocationState = 3;
    // The text carries the near corner and the extent, "4,6,5,8". Reading rebuilds the far corner
    // from them: 4 + 5 = 9 and 6 + 8 = 14.
    region.specialLocationRect = {4, 6, 9, 14, 5, 8};
    region.proceduralSettingsId = 13;
    // The day is written before the year, so these two come out as "15*14" at the end of the text.
    region.lastVisitYear = 14;
    region.lastVisitDay = 15;
    WorldRegions world = oneRegionWorld(region);
    world.settings.horizontalWrap = true;

    const std::string text = world.serialize();
    EXPECT_EQ(text,
              "A|1|1|1|0|9*0.250000*0.500000*0.750000*1*0*ew*-42*2*wood&3&1&1*stone&2&0&0*5*6*7*8*9*10*11*"
              "ns*12*1*21&1&2&3*harbour*3*4,6,5,8*Elm Vale*13*15*14");
    WorldRegions read;
    read.deserialize(text);
    expectSameWorld(read, world);
}

TEST(WorldRegions, AFieldEndingEarlyKeepsTheDefaultsOfWhatItLacks)
{
    // Stops right after the transition count, which is the shortest region text these tests expect
    // to be accepted.
    const std::string head = "A|1|1|0|0|4*0.500000*0.250000*1.000000*1*0*e*-30*0*0*0*0*-1*-1*-1*-1**-1*0";
    struct Case
    {
        std::string tail;
        std::string specialLocation;
        std::int32_t state;
        LocationRect rect;
        std::string name;
    };
    // Each row carries one part more than the row before it. In the rectangle "1,2,3,4" the last
    // two numbers are width and height, so the far corner is 1 + 3 = 4 and 2 + 4 = 6.
    const std::vector<Case> cases{
        {"", "", 0, {}, ""},
        {"*cave", "cave", 0, {}, ""},
        {"*cave*3", "cave", 3, {}, ""},
        {"*cave*3*1,2,3,4", "cave", 3, {1, 2, 4, 6, 3, 4}, ""},
        {"*cave*3*1,2,3,4*Grey Hills", "cave", 3, {1, 2, 4, 6, 3, 4}, "Grey Hills"},
    };
    for (const Case& c : cases) {
        WorldRegions world;
        world.deserialize(head + c.tail);
        ASSERT_EQ(world.regions.size(), 1u) << c.tail;
        const WorldRegion& region = world.getRegion(0);
        EXPECT_EQ(region.biome, 4);
        EXPECT_EQ(region.riverEdges, "e");
        EXPECT_EQ(region.specialLocation, c.specialLocation) << c.tail;
        EXPECT_EQ(region.specialLocationState, c.state) << c.tail;
        EXPECT_TRUE(region.specialLocationRect == c.rect) << c.tail;
        EXPECT_EQ(region.name, c.name) << c.tail;
        // No tail reaches this part, so it and the two visit fields keep -1. A text may stop
        // anywhere from the transition count to the name, but once the settings id is there the
        // day and year must follow, as the refused texts further down show.
        EXPECT_EQ(region.proceduralSettingsId, -1) << c.tail;
        EXPECT_EQ(region.lastVisitYear, -1) << c.tail;
        EXPECT_EQ(region.lastVisitDay, -1) << c.tail;
    }
}

// Records of every shape the text must carry: texts holding each separator and the escape character,
// integers at both ends of their range, long feature and transition lists.
class WorldRecordSource
{
  public:
    // The seed fixes the whole run of records for a given standard library, so a failing round
    // comes back on the next run.
    explicit WorldRecordSource(std::uint64_t seed) : engine(seed) {}

    WorldRegions world()
    {
        WorldRegions made;
        made.name = text();
        made.size = pick(1, 5);
        made.settings.horizontalWrap = pick(0, 1) == 1;
        made.settings.verticalWrap = pick(0, 1) == 1;
        // The region count has to be the square of the size, or the reader refuses the text. Sizes
        // 1 to 5 give 1 to 25 regions.
        for (int i = 0; i < made.size * made.size; ++i)
            made.regions.push_back(region());
        return made;
    }

  private:
    // Both ends are included, which is why text() passes the list size minus one.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine); }

    std::int32_t integer()
    {
        constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
        constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
        // Draws 3 and 4 both reach the default, so two in five values are the low 32 bits of an
        // engine draw, and the extremes and small numbers around zero share the rest.
        switch (pick(0, 4)) {
        case 0:
            return lowest;
        case 1:
            return highest;
        case 2:
            return pick(-2, 2);
        default:
            return static_cast<std::int32_t>(engine());
        }
    }

    double real()
    {
        // Half the draws lie from 0 up to 1, a quarter are exactly zero, and a quarter are
        // negative with up to nine or ten digits before the point.
        switch (pick(0, 3)) {
        case 0:
            return 0.0;
        case 1:
            return -1e9 * std::uniform_real_distribution<double>(0.0, 1.0)(engine);
        default:
            return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
        }
    }

    std::string text()
    {
        // "%7C" and "%25" look like escapes already. They must come back as those three characters
        // and not as the character such an escape would stand for.
        static const std::vector<std::string> bits{"|",  "*",  "&", "%", "%7C", "%25", ",",  "+", ";",
                                                   "\n", "\r", " ", "a", "Elm", "é",   "%%", "0"};
        std::string made;
        // The count may be 0, so empty texts turn up in every text field too.
        for (int n = pick(0, 6); n > 0; --n)
            made += bits[static_cast<std::size_t>(pick(0, static_cast<int>(bits.size()) - 1))];
        return made;
    }

    WorldRegion region()
    {
        WorldRegion made;
        made.biome = integer();
        made.name = text();
        made.moisture = real();
        made.temperature = real();
        made.height = real();
        made.riverDirection = {integer(), integer()};
        made.riverEdges = text();
        made.latitude = integer();
        // Half the regions have no features, which keeps the zero count in play; the others have 1
        // to 40. The fifth value is random although it is not saved, so asSaved() has to clear it.
        for (int n = pick(0, 1) == 0 ? 0 : pick(1, 40); n > 0; --n)
            made.features.entries.push_back({text(), integer(), integer(), pick(0, 1) == 1, integer()});
        made.settlementId = integer();
        made.value1 = integer();
        made.value2 = integer();
        made.tileVariant = integer();
        made.riverTileVariant = integer();
        made.thirdTileVariant = integer();
        made.roadImage = integer();
        made.roadEdges = text();
        made.siteTile = integer();
        for (int n = pick(0, 1) == 0 ? 0 : pick(1, 40); n > 0; --n)
            made.transitions.push_back(
                {integer(), Kelvane::Color(pick(0, 255), pick(0, 255), pick(0, 255), pick(0, 255))});
        made.specialLocation = text();
        made.specialLocationState = integer();
        LocationRect& rect = made.specialLocationRect;
        rect.x0 = integer();
        rect.y0 = integer();
        // The far corner must be a number itself.
        rect.width = rect.x0 < 0 ? pick(0, 1) * std::numeric_limits<std::int32_t>::max() : -pick(0, 9);
        // Keeps y0 + height inside 32 bits. A negative y0 gets 0 or the largest integer, at worst
        // lowest + highest = -1; otherwise up to 9 is taken away, so 0 becomes -9 at the least.
        rect.height = rect.y0 < 0 ? pick(0, 1) * std::numeric_limits<std::int32_t>::max() : -pick(0, 9);
        // Derived and not drawn, because the reader computes the far corner from the other four
        // numbers and would never return an unrelated one.
        rect.x1 = rect.x0 + rect.width;
        rect.y1 = rect.y0 + rect.height;
        made.proceduralSettingsId = integer();
        made.lastVisitYear = integer();
        made.lastVisitDay = integer();
        return made;
    }

    // Shared by every draw. One more draw anywhere changes all the values that come after it, in
    // this record and in the later ones.
    std::mt19937_64 engine;
};

// Goes through the printed text instead of rounding by arithmetic, so the result is the very
// double the reader gets: 0.12345678 prints as "0.123457" and is read back as the double nearest
// to that.
double withSixDecimals(double value)
{
    const std::string text = fmt::format("{:.6f}", value);
    double read = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), read);
    return read;
}

// What a record reads back as: doubles to six decimals, the unsaved feature integer 0, opaque colours.
WorldRegions asSaved(WorldRegions world)
{
    // The parameter is a copy, so the caller's world keeps the unrounded values it was saved from.
    for (WorldRegion& region : world.regions) {
        region.moisture = withSixDecimals(region.moisture);
        region.temperature = withSixDecimals(region.temperature);
        region.height = withSixDecimals(region.height);
        for (NamedCount& feature : region.features.entries)
            feature.extra = 0;
        for (RegionTransition& transition : region.transitions)
            transition.color.a = 255;
    }
    return world;
}

TEST(WorldRegions, EveryRecordReadsBackAsItWasSaved)
{
    WorldRecordSource source(20261214);
    for (int round = 0; round < 80; ++round) {
        const WorldRegions written = source.world();
        const std::string text = written.serialize();
        WorldRegions read;
        read.deserialize(text);
        // Compared with the reduced record, because the original holds digits, alpha values and
        // feature integers that the text does not carry.
        expectSameWorld(read, asSaved(written));
        // A second save writes the same bytes.
        EXPECT_EQ(read.serialize(), text);
        // Also sees failures raised inside expectSameWorld(), and stops at the first bad round so
        // that its text is not buried under later ones.
        if (::testing::Test::HasFailure())
            FAIL() << "round " << round << ": " << text;
    }
}

TEST(WorldRegions, AWorldNameWithEverySeparatorKeepsItsName)
{
    WorldRegions world = oneRegionWorld(WorldRegion{});
    world.name = "a|b*c&d";
    world.regions[0].name = "Fen*Moor";
    world.regions[0].features.entries.push_back({"oak&ash", 1, 0, false, 0});
    const std::string text = world.serialize();
    // Four bars part the five header values and one stands before the region. Any bar from the
    // world's name would make it more.
    EXPECT_EQ(std::count(text.begin(), text.end(), '|'), 5);

    WorldRegions read;
    read.deserialize(text);
    EXPECT_EQ(read.name, "a|b*c&d");
    EXPECT_EQ(read.getRegion(0).name, "Fen*Moor");
    EXPECT_EQ(read.getRegion(0).features.entries.at(0).name, "oak&ash");
}

struct CommaDecimal : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
};

TEST(WorldRegions, ADecimalCommaLocaleChangesNothing)
{
    WorldRegion region;
    // 0.5 and 0.125 are exact in binary, so they can be compared without a tolerance.
    region.moisture = 0.5;
    region.height = 0.125;
    const WorldRegions world = oneRegionWorld(region);
    const std::string plain = world.serialize();

    // The locale owns the facet and deletes it with its last copy, so there is no delete here. The
    // call returns the previous global locale.
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const std::string underComma = world.serialize();
    WorldRegions read;
    read.deserialize(plain);
    // Put back before the checks, so that their messages and the later tests run under the earlier
    // locale.
    std::locale::global(before);

    EXPECT_EQ(underComma, plain);
    EXPECT_EQ(read.getRegion(0).moisture, 0.5);
    EXPECT_EQ(read.getRegion(0).height, 0.125);
}

TEST(WorldRegions, ALineEndAfterTheTextIsNoPartOfIt)
{
    WorldRegions world;
    // The line end comes right behind the last visit year. Taken as part of that number it would
    // make the read throw and the test fail.
    world.deserialize(std::string("A|1|1|0|0|") + newRegionText + "\r\n");
    EXPECT_EQ(world.getRegion(0).lastVisitYear, -1);
}

// A 2 x 2 world with a feature and a transition, and the texts it must never be read from.
TEST(WorldRegions, ACorruptTextIsRefusedAndTheRecordStaysAsItWas)
{
    const std::string region = "9*0.1*0.2*0.3*0*0**5*1*wood&3&1&1*0*0*0*-1*-1*-1*-1**-1*1*6&10&20&30*cave*0*"
                               "0,0,0,0*Oakvale*-1*-1*-1";
    // Places `last` behind regions - 1 good copies, so among four regions the bad one has index 3,
    // the number the expected messages name.
    const auto worldText = [&](const std::string& header, int regions, const std::string& last) {
        std::string text = header;
        for (int i = 0; i < regions - 1; ++i)
            text += "|" + region;
        return text + "|" + last;
    };
    WorldRegions good;
    good.deserialize(worldText("Old|2|2|1|0", 4, region));
    ASSERT_EQ(good.regions.size(), 4u);

    struct Case
    {
        std::string text;
        // The start of the quoted name in the error message. The search below includes the opening
        // quote but no closing one.
        std::string named;
    };
    // Each row breaks one rule. A side of 100000 would mean 10,000,000,000 regions, more than 32
    // bits hold; "12x" comes with all 144 regions, so only the number is wrong; 3 and 5 regions
    // miss 2 x 2 = 4 from both sides. Further on, 99 features are announced and one follows, red
    // is 256 where 255 is the most, and the rectangle's far corner would be 2147483647 + 1.
    const std::vector<Case> cases{
        {"", "header"},
        {"A|1|1|0", "header"},
        {worldText("A|0|0|0|0", 1, region), "size"},
        {worldText("A|-1|-1|0|0", 1, region), "size"},
        {worldText("A|100000|100000|0|0", 1, region), "size"},
        {worldText("A|12x|12|0|0", 144, region), "size"},
        {worldText("A|2|2|0|0", 3, region), "regions"},
        {worldText("A|2|2|0|0", 5, region), "regions"},
        {worldText("A|2|2|0|0", 4, "9*0.1*0.2*0.3*0*0**5*99*wood&3&1&1*0*0*0*-1*-1*-1*-1**-1*0"),
         "region 3.features"},
        {worldText("A|2|2|0|0", 4, "9*0.1*0.2*0.3*0*0**5*-1*0*0*0*-1*-1*-1*-1**-1*0"), "region 3.features"},
        {worldText("A|2|2|0|0", 4, "9*0.1*0.2*0.3*0*0**5*0*0*0*0*-1*-1*-1*-1**-1*7*1&2&3&4"),
         "region 3.transitions"},
        {worldText("A|2|2|0|0", 4,
                   "9*0.1*0.2*0.3*0*0**5*0*0*0*0*-1*-1*-1*-1**-1*0*cave*0*0,0,0,0*Oakvale*-1"),
         "region 3.last visit day"},
        {worldText("A|2|2|0|0", 4,
                   "9*0.1*0.2*0.3*0*0**5*0*0*0*0*-1*-1*-1*-1**-1*0*cave*0*0,0,0,0*Oakvale*-1*-1"),
         "region 3.last visit year"},
        {worldText("A|2|2|0|0", 4,
                   "9*0.1*0.2*0.3*0*0**5*0*0*0*0*-1*-1*-1*-1**-1*0*cave*0*0,0,0,0*Oak*-1*-1*-1*9"),
         "region 3.end"},
        {worldText("A|2|2|0|0", 4, "9x*0.1*0.2*0.3*0*0**5*0*0*0*0*-1*-1*-1*-1**-1*0"), "region 3.biome"},
        {worldText("A|2|2|0|0", 4, "9*0,1*0.2*0.3*0*0**5*0*0*0*0*-1*-1*-1*-1**-1*0"), "region 3.moisture"},
        {worldText("A|2|2|0|0", 4, "9*0.1*0.2*0.3*0*0**5*1*wood&3*0*0*0*-1*-1*-1*-1**-1*0"),
         "region 3.feature 0.count"},
        {worldText("A|2|2|0|0", 4, "9*0.1*0.2*0.3*0*0**5*1*wood&3&1&1&2*0*0*0*-1*-1*-1*-1**-1*0"),
         "region 3.feature 0.end"},
        {worldText("A|2|2|0|0", 4, "9*0.1*0.2*0.3*0*0**5*0*0*0*0*-1*-1*-1*-1**-1*1*6&256&0&0"),
         "region 3.transition 0.red"},
        {worldText("A|2|2|0|0", 4, "9*0.1*0.2*0.3*0*0**5*0*0*0*0*-1*-1*-1*-1**-1*0*cave*0*2147483647,0,1,0"),
         "region 3.special location rectangle"},
    };
    for (const Case& c : cases) {
        WorldRegions world;
        // Name, wrap and regions differ from those of the bad texts, so anything taken over before
        // the refusal shows up in the comparison with `good`.
        world.deserialize(worldText("Old|2|2|1|0", 4, region));
        try {
            world.deserialize(c.text);
            ADD_FAILURE() << "read: " << c.text;
        } catch (const SaveTextError& error) {
            EXPECT_NE(std::string(error.what()).find("'" + c.named), std::string::npos)
                << error.what() << " for " << c.text;
        }
        expectSameWorld(world, good);
    }
}

TEST(WorldRegions, AnInstalledWorldIsACopyUnderNoNameOnTheDefaultGrid)
{
    auto map = std::make_unique<RegionMap>();
    map->worldRegions.name = "Old";
    // These three are set away from the defaults, so the checks below fail if the install leaves
    // the old settings in place.
    map->worldRegions.settings.landShare = 0.9;
    map->worldRegions.settings.horizontalWrap = false;
    map->worldRegions.settings.verticalWrap = true;
    std::vector<WorldRegion> generated(9);
    generated[4].biome = 8;
    generated[4].name = "Middle";

    map->installWorld(3, generated);
    // Changes the source after the install; the world must still show biome 8, which proves it
    // shares nothing with the caller's list.
    generated[4].biome = 2;

    const WorldRegions& world = map->worldRegions;
    EXPECT_EQ(world.name, "");
    EXPECT_EQ(world.size, 3);
    EXPECT_TRUE(world.settings.horizontalWrap);
    EXPECT_FALSE(world.settings.verticalWrap);
    EXPECT_EQ(world.settings.landShare, WorldSettings().landShare);
    ASSERT_TRUE(world.hasRegions());
    ASSERT_EQ(world.regions.size(), 9u);
    EXPECT_EQ(world.getRegion(4).biome, 8);
    EXPECT_EQ(world.getRegion(4).name, "Middle");
}

} // namespace

TEST(WorldRegions, AnIndexOutsideTheWorldIsRefusedAtEveryLookup)
{
    WorldRegions world;
    world.size = 3;
    world.regions.resize(9);
    world.regions[8].name = "last";
    EXPECT_EQ(world.getRegion(8).name, "last");
    EXPECT_TRUE(world.containsRegion(0));
    // Valid indices are 0 to 8, so -1 and 9 are the nearest misses, and the two limits catch index
    // arithmetic that would overflow.
    for (int index : {-1, 9, 4225, 99999, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        EXPECT_FALSE(world.containsRegion(index)) << index;
        EXPECT_THROW(world.getRegion(index), std::out_of_range) << index;
        // The const view makes this call use the const lookup, while the line above uses the other
        // one.
        EXPECT_THROW(std::as_const(world).getRegion(index), std::out_of_range) << index;
    }
}
