// Save texts of the light, liquid and production components.

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"
#include "components/InProgress.h"
#include "components/LightSource.h"
#include "components/LiquidSource.h"
#include "components/Producer.h"
#include "components/RandomResource.h"
#include "components/RestingPlace.h"
#include "components/Resurrector.h"
#include "components/SaveText.h"
#include "components/TransformLiquid.h"

namespace {

TEST(LightSource, FinishIsExactAndFuelFollowsItsCount)
{
    // The pieces are the first constructor argument, the lit flag, the last argument, the float,
    // and the fuel count with its entries. The float is written in short decimal form, not scaled
    // to hundredths, so 0.1 stays 0.1.
    expectRoundTrip(LightSource(), "1|1|-1|-1|0");
    LightSource torch(6, 0.5f, {4, 9}, 40);
    torch.lit = false;
    expectRoundTrip(torch, "6|0|40|0.5|2|4|9");
    expectRoundTrip(LightSource(1, 0.1f, {}, -1), "1|1|-1|0.1|0");

    LightSource held(2, 1.0f, {7}, 3);
    // Fuel from the text replaces the held list: {7} becomes {5}, not {7, 5}.
    held.deserialize("1|1|-1|-1|1|5");
    EXPECT_EQ(held.fuel, std::vector<int>{5});
}

TEST(LiquidSource, ReadsTolerantlyAndMarksChanged)
{
    LiquidSource source(2, -1);
    EXPECT_EQ(source.serialize(), "2|-1|0");
    // Two pieces are enough; without the third, open stays false. Reading also sets changed, which
    // is not part of the text.
    LiquidSource read = readText<LiquidSource>("1|7");
    EXPECT_EQ(read.liquidType, 1);
    EXPECT_EQ(read.amount, 7);
    EXPECT_FALSE(read.open);
    EXPECT_TRUE(read.changed);
    EXPECT_TRUE(readText<LiquidSource>("3|x|1").open);
    // A non-number in the amount gives 0 here, while a text with one piece is refused.
    EXPECT_EQ(readText<LiquidSource>("3|x|1").amount, 0);
}

TEST(TransformLiquidAndRestingPlace, SimpleFields)
{
    expectRoundTrip(TransformLiquid("full_bucket", 10), "full_bucket|10");
    // The empty name still takes up its piece, so the text starts with the separator.
    expectRoundTrip(TransformLiquid(), "|-1");
    EXPECT_EQ(RestingPlace().value, 100);
    expectRoundTrip(with<RestingPlace>([](RestingPlace& r) { r.value = 40; }), "40");
}

TEST(Producer, EntriesEndWithASeparatorAndDelayedActionsGetADay)
{
    // Time is saved in hundredths, 60 as 6000. The last three zeros count the progress entries,
    // the delayed minutes and the delayed days, and the text ends with a separator even when all
    // are empty.
    expectRoundTrip(with<Producer>([](Producer& p) { p.time = 60.0f; }), "6000|0|0|0|0|");
    auto mill = with<Producer>([](Producer& p) {
        p.time = 1.5f;
        p.progress = {{"flour", 0.3f}};
        p.delayMinutes = {{"grind", 700.25f}};
        p.delayDays = {{"grind", {12, 3}}};
    });
    expectRoundTrip(mill, "150|0|1|flour*0.3|1|grind*700.25|1|grind*12*3|");

    // This text ends after the delayed minutes and has no day count. The action grind still gets a
    // day entry, {0, 0}, so that both maps have the same keys.
    Producer old = readText<Producer>("150|0|0|1|grind*700.25|");
    EXPECT_EQ(old.delayDays, (std::map<std::string, ProducerDelayDay>{{"grind", {0, 0}}}));

    Producer held = mill;
    // Progress already held wins over the text, so flour stays at 0.3 and the 0.9 is dropped. Days
    // behave differently: the text lists none, so bake starts at {0, 0} and grind goes from {12,
    // 3} to {0, 0}.
    held.deserialize("150|0|1|flour*0.9|1|bake*10|0|");
    EXPECT_EQ(held.progress.at("flour"), 0.3f) << "an entry held keeps its value";
    EXPECT_EQ(held.delayDays, (std::map<std::string, ProducerDelayDay>{{"bake", {0, 0}}, {"grind", {0, 0}}}));
}

TEST(RandomResource, ReadsTheLastThreeFields)
{
    auto spot = with<RandomResource>([](RandomResource& r) {
        r.lastSpawnMinute = 0.25f;
        r.lastSpawnDay = 14;
        r.lastSpawnYear = 2;
    });
    // The minute is saved in thousandths, unlike the hundredths used by Producer: 0.25 becomes
    // 250.
    expectRoundTrip(spot, "250|14|2");
    // Fields are taken from the end of the text, so the leading a and b are skipped and 100 reads
    // as 0.1.
    RandomResource old = readText<RandomResource>("a|b|100|3|1");
    EXPECT_FLOAT_EQ(old.lastSpawnMinute, 0.1f);
    EXPECT_EQ(old.lastSpawnDay, 3);
    EXPECT_EQ(old.lastSpawnYear, 1);
}

TEST(ResurrectorAndInProgress, HundredthsAndTailFields)
{
    Resurrector shrine(0.5f);
    shrine.position = {3, 4, -1};
    expectRoundTrip(shrine, "3|4|-1|50");
    // A coordinate that is no number reads as 0 and the rest of the position is kept.
    EXPECT_EQ(readText<Resurrector>("x|4|-1|50").position, Kelvane::GridPosition(0, 4, -1));

    InProgress work = with<InProgress>([](InProgress& p) { p.orderedBy = 77; });
    // Two pieces carry no orderer, so the 77 set above must survive the read.
    work.deserialize("250|1000");
    EXPECT_EQ(work.progress, 2.5f);
    EXPECT_EQ(work.required, 10.0f);
    EXPECT_EQ(work.orderedBy, 77u);
    expectRoundTrip(work, "250|1000|77");

    // Values between hundredths are cut toward zero; a text of two pieces keeps no orderer.
    InProgress site;
    site.progress = 2.5f;
    site.required = 12.345f;
    site.orderedBy = 9;
    // 12.345 is 1234.5 hundredths and is saved as 1234; below, -0.015 is -1.5 hundredths and gives
    // -1, where rounding down would give -2.
    EXPECT_EQ(site.serialize(), "250|1234|9");
    site.progress = -0.015f;
    EXPECT_EQ(site.serialize(), "-1|1234|9");
    const InProgress old = readText<InProgress>("250|1234");
    EXPECT_EQ(old.progress, 2.5f);
    EXPECT_FLOAT_EQ(old.required, 12.34f);
    EXPECT_EQ(old.orderedBy, 0u);
}

TEST(MalformedLightLiquidProductionText, IsRefused)
{
    // Three fuel entries are claimed and one follows.
    EXPECT_THROW(readText<LightSource>("1|1|-1|-1|3|4"), SaveTextError);
    EXPECT_THROW(readText<LightSource>("1|1|-1|bright|0"), SaveTextError);
    EXPECT_THROW(readText<LiquidSource>("1"), SaveTextError);
    EXPECT_THROW(readText<TransformLiquid>("bucket"), SaveTextError);
    EXPECT_THROW(readText<Producer>("100|0|2|a*1|"), SaveTextError);
    EXPECT_THROW(readText<Producer>("100|0|1|a|0|"), SaveTextError);
    // A day entry needs a name and two numbers, as in grind*12*3; a*1 is one short.
    EXPECT_THROW(readText<Producer>("100|0|0|0|1|a*1|"), SaveTextError);
    EXPECT_THROW(readText<RandomResource>("250|14"), SaveTextError);
    EXPECT_THROW(readText<Resurrector>("1|2|3"), SaveTextError);
    EXPECT_THROW(readText<RestingPlace>("soft"), SaveTextError);
    EXPECT_THROW(readText<InProgress>("250"), SaveTextError);

    LightSource held(2, 1.0f, {7}, 3);
    // The first four pieces are good and differ from the held values; the failure comes at the
    // count of 9 with one entry behind it. The reader therefore has to parse the whole text before
    // it assigns a field.
    EXPECT_THROW(held.deserialize("5|0|1|2|9|1"), SaveTextError);
    EXPECT_EQ(held, LightSource(2, 1.0f, {7}, 3)) << "a refused text leaves the light as it was";
}

} // namespace
