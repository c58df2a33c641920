// Save texts of the map and appearance components: round trips, the exact forms other saves hold,
// and texts no writer produces.

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"
#include "components/GlyphTop.h"
#include "components/Height.h"
#include "components/KnownByPlayer.h"
#include "components/MapConnector.h"
#include "components/Openable.h"
#include "components/OverlayZone.h"
#include "components/Position2D.h"
#include "components/SaveText.h"
#include "components/Tags.h"

namespace {

TEST(Position2D, WritesSecondPairTruncatedAndReadsBackAllSeven)
{
    // The pieces are the saved pair, the three grid coordinates, the second constructor argument
    // and lastValue, which starts at -1.
    expectRoundTrip(Position2D({12, 7, 0}, 3), "0|0|12|7|0|3|-1");
    expectRoundTrip(Position2D(), "0|0|-10000000|-10000000|-10000000|-1|-1");
    auto moved = with<Position2D>([](Position2D& p) {
        p.savedX = -1.7f;
        p.savedY = 2.9f;
        p.runningX = 5.0f;
    });
    // The saved pair is cut toward zero, so -1.7 gives -1 and 2.9 gives 2. runningX does not show
    // up in the text.
    EXPECT_EQ(moved.serialize(), "-1|2|-10000000|-10000000|-10000000|-1|-1");
    Position2D read = moved;
    read.deserialize("-1|2|4|5|6|0|9");
    // Since the text has no runningX, reading must leave the 5 alone.
    EXPECT_EQ(read.runningX, 5.0f);
    EXPECT_EQ(read.grid(), Kelvane::GridPosition(4, 5, 6));
    EXPECT_EQ(read.lastValue, 9);
}

TEST(GlyphTop, LayersKeepTheirTextAndWindIsTheLastField)
{
    auto top = with<GlyphTop>([](GlyphTop& t) {
        t.layers.push_back({7, Kelvane::Color(200, 180, 90, 120), -3.8f, 5.2f, {}});
    });
    // A layer is its first number, the four colour parts and the two offsets, with -3.8 cut to -3
    // and 5.2 to 5. The final 1 is the wind flag, which is on by default.
    EXPECT_EQ(top.serialize(), "1|7*200*180*90*120*-3*5|1");
    // With no layers the piece between count and wind is empty but still there.
    EXPECT_EQ(GlyphTop().serialize(), "0||1");
    EXPECT_EQ(readText<GlyphTop>("0||1"), GlyphTop());

    // The x in the second layer reads as a red of 0, yet writing returns the x. A layer that was
    // read keeps its own text, so a save passes through unchanged.
    const std::string saved = "2|7*200*180*90*120*-3*5|9*x*140*60*120*4*0|0";
    GlyphTop read = readText<GlyphTop>(saved);
    ASSERT_EQ(read.layers.size(), 2u);
    EXPECT_EQ(read.layers[1].color, Kelvane::Color(0, 140, 60, 120));
    EXPECT_EQ(read.layers[0].xOffset, -3.0f);
    EXPECT_FALSE(read.wind);
    EXPECT_EQ(read.serialize(), saved);

    // Reading adds layers to those already held: two plus one makes three.
    read.deserialize("1|1*2*3*4*5*6*7|1");
    EXPECT_EQ(read.layers.size(), 3u);
}

TEST(OverlayZone, KeepsTheLowEightBitsOfEachColour)
{
    expectRoundTrip(with<OverlayZone>([](OverlayZone& z) { z.color = Kelvane::Color(255, 0, 0, 96); }),
                    "255|0|0|96");
    // 256 is one past a byte and leaves 0; -1 has all bits set and leaves 255.
    EXPECT_EQ(readText<OverlayZone>("256|-1|2|3").color, Kelvane::Color(0, 255, 2, 3));
}

TEST(Openable, SavesOnlyTheOpenFlag)
{
    auto door = with<Openable>([](Openable& o) {
        o.open = true;
        o.description = "a shut door";
        o.height = 3;
    });
    EXPECT_EQ(door.serialize(), "1");
    EXPECT_TRUE(readText<Openable>("1").open);
    // Just "1" means open here; 2 is not treated as a true value.
    EXPECT_FALSE(readText<Openable>("2").open);
}

TEST(MapConnector, OppositeConnectorIsATailField)
{
    auto stairs = with<MapConnector>([](MapConnector& m) {
        m.target = {4, -5, 2};
        m.oppositeConnector = "stairs_up";
    });
    expectRoundTrip(stairs, "4|-5|2|stairs_up");
    // The three pieces are the target alone, and the connector name stays empty.
    MapConnector old = readText<MapConnector>("1|2|3");
    EXPECT_EQ(old.target, Kelvane::GridPosition(1, 2, 3));
    EXPECT_EQ(old.oppositeConnector, "");
    // A name holding the separator must not shift the fields of the next save.
    expectRoundTrip(with<MapConnector>([](MapConnector& m) { m.oppositeConnector = "odd|name"; }),
                    "0|0|0|odd%7Cname");
}

TEST(Tags, CountThenEachTag)
{
    expectRoundTrip(with<Tags>([](Tags& t) { t.tags = {"undead", "large"}; }), "2|undead|large");
    expectRoundTrip(Tags(), "0");
    // A count of 1 with an empty piece is one empty tag, which differs from "0", no tags at all.
    EXPECT_EQ(readText<Tags>("1|").tags, std::vector<std::string>{""});
    Tags held = with<Tags>([](Tags& t) { t.tags = {"old"}; });
    // The text replaces the held tags, so old is gone.
    held.deserialize("1|new");
    EXPECT_EQ(held.tags, std::vector<std::string>{"new"});
}

TEST(HeightAndKnownByPlayer, SingleValues)
{
    expectRoundTrip(with<Height>([](Height& h) { h.value = -4; }), "-4");
    expectRoundTrip(with<KnownByPlayer>([](KnownByPlayer& k) { k.known = true; }), "1");
    expectRoundTrip(KnownByPlayer(), "0");
    // The whole text has to be "1": a further piece or a leading space makes it false instead of
    // raising an error.
    EXPECT_FALSE(readText<KnownByPlayer>("1|0").known);
    EXPECT_FALSE(readText<KnownByPlayer>(" 1").known);
}

} // namespace
