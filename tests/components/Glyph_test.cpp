/*
 * Exercises glyph animation and the portrait layers in the save text. Frames with chosen delays
 * drive the start frame, the step to the next frame and the fallback for a bad index. Random
 * starts draw from the global engine, so it is seeded before such glyphs are built.
 */
#include "components/Glyph.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"
#include "Kelvane/util/Random.h"

namespace {

std::vector<GlyphFrame> framesWithDelays(std::initializer_list<int> delays)
{
    std::vector<GlyphFrame> frames;
    int cell = 0;
    for (int delay : delays)
        frames.push_back({cell++, Kelvane::Color(1, 2, 3, 255), delay});
    return frames;
}

// A seed whose first draw on the global engine over [0, max] is `wanted`.
std::uint64_t seedDrawing(int max, int wanted)
{
    // The search itself uses up the draw, so a caller must seed again with the result to get that
    // draw next.
    for (std::uint64_t seed = 0; seed < 100000; ++seed) {
        Kelvane::seedRandom(seed);
        if (Kelvane::randomInt(0, max) == wanted)
            return seed;
    }
    ADD_FAILURE() << "no seed draws " << wanted;
    return 0;
}

TEST(Glyph, StartFrameWalkVisitsEveryFrame)
{
    // The delays sum to 210. A draw of 50 ends on frame 1 with 40, which is 50 less its delay of
    // 10, so the walk goes on past frame 0 although the delay of 100 there exceeds the draw.
    Kelvane::seedRandom(seedDrawing(210, 50));
    Glyph glyph(framesWithDelays({100, 10, 100}), true);
    EXPECT_EQ(glyph.frameIndex, 1);
    EXPECT_EQ(glyph.frameTime, 40);

    Glyph still(framesWithDelays({100, 10, 100}), false);
    EXPECT_EQ(still.frameIndex, 0);
    EXPECT_EQ(still.frameTime, 0);
}

TEST(Glyph, StartFrameWithoutDelaysPicksAnyFrame)
{
    Kelvane::seedRandom(7);
    for (int i = 0; i < 50; ++i) {
        Glyph glyph(framesWithDelays({0, 0, 0}), true);
        EXPECT_GE(glyph.frameIndex, 0);
        EXPECT_LE(glyph.frameIndex, 2);
        EXPECT_EQ(glyph.frameTime, 0);
    }
    // Delays whose sum does not fit in 32 bits still give a frame inside the list.
    Glyph huge(framesWithDelays({2000000000, 2000000000}), true);
    EXPECT_LE(huge.frameIndex, 1);
}

TEST(Glyph, AdvanceChangesFrameOnlyPastTheDelay)
{
    Glyph glyph(framesWithDelays({100, 50}), false);
    // 90 plus 20 is 110, past the delay of 100, so frame 1 starts with the remaining 10.
    glyph.frameTime = 90;
    glyph.advanceAnimation(20);
    EXPECT_EQ(glyph.frameIndex, 1);
    EXPECT_EQ(glyph.frameTime, 10);

    glyph.advanceAnimation(40);
    EXPECT_EQ(glyph.frameIndex, 1) << "ending exactly at the delay keeps the frame";
    glyph.advanceAnimation(1);
    EXPECT_EQ(glyph.frameIndex, 0) << "wraps to the first frame";

    Glyph single(framesWithDelays({10}), false);
    for (int i = 0; i < 5; ++i)
        single.advanceAnimation(100);
    EXPECT_EQ(single.frameIndex, 0);
    EXPECT_EQ(single.frameTime, 0);
    EXPECT_FALSE(single.isAnimated());
    EXPECT_EQ(single.clock, 500);
    // The clock runs even for a single frame and wraps: 500 plus 200 gives 100.
    single.advanceAnimation(200);
    EXPECT_EQ(single.clock, 100);
}

TEST(Glyph, CurrentFrameFallsBackToTheFirstAndFailsWithoutFrames)
{
    Glyph glyph(framesWithDelays({100, 50}), false);
    glyph.frameIndex = 5;
    EXPECT_EQ(glyph.getCurrentFrame().cell, 0);
    EXPECT_TRUE(glyph.isAnimated());
    // A bad index is tolerated when fetching a frame but throws when advancing; with no frames it
    // is the other way round.
    EXPECT_THROW(glyph.advanceAnimation(1), std::out_of_range);
    EXPECT_THROW(Glyph().getCurrentFrame(), std::out_of_range);
    Glyph empty;
    EXPECT_NO_THROW(empty.advanceAnimation(10));
}

TEST(Glyph, LayersRoundTripWithoutAlphaAndSkipRepeatedParts)
{
    Glyph::setPartIndexSource([](std::string_view name) { return name == "eyes" ? 4 : -1; });
    // The first hair entry wins and the second is dropped. Alpha is not in the text and comes back
    // as 255, and hair gets part index -1 from the lookup above.
    Glyph glyph = readText<Glyph>("3|hair*1*2*3*4|hair*5*6*7*8|eyes*9*9*9*2");
    ASSERT_EQ(glyph.layers.size(), 2u);
    EXPECT_EQ(glyph.layers[0], (PortraitLayer{-1, "hair", Kelvane::Color(1, 2, 3, 255), 4}));
    EXPECT_EQ(glyph.layers[1].partIndex, 4);
    EXPECT_EQ(glyph.serialize(), "2|hair*1*2*3*4|eyes*9*9*9*2");
    EXPECT_EQ(readText<Glyph>("1|beard*1*2*3").layers[0].partType, 0);
    EXPECT_EQ(Glyph().serialize(), "0");
    Glyph::setPartIndexSource(nullptr);

    Glyph held(framesWithDelays({5}), false);
    held.layers = glyph.layers;
    held.deserialize("0");
    EXPECT_TRUE(held.layers.empty());
    EXPECT_EQ(held.frames.size(), 1u);
}

} // namespace
