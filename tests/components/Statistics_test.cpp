/*
 * Checks the order and number format of the Statistics save text, and that a text which ends early
 * changes only the fields it reaches.
 */
#include "components/Statistics.h"

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"

namespace {

// Gives the later fields a value that reading must visibly replace or leave alone. The first five
// stats stay at their defaults, as the short texts set them anyway.
Statistics allNines()
{
    return with<Statistics>([](Statistics& s) {
        s.hearing = s.sneaking = s.unspentStatPoints = s.magicPower = 9;
        s.bleed = s.poison = s.burn = 9;
        s.healthRegen = s.healthRegenTick = 9.0f;
    });
}

TEST(Statistics, WritesUnspentPointsEighthAndRegenerationInHundredths)
{
    const Statistics stats = with<Statistics>([](Statistics& s) {
        s.strength = 1, s.endurance = 2, s.dexterity = 3, s.intelligence = 4, s.willpower = 5;
        s.unspentStatPoints = 6, s.hearing = 7, s.sneaking = 8, s.magicPower = 9;
        s.healthRegen = 2.5f, s.healthRegenTick = 0.999f, s.bleed = 12, s.poison = 13, s.burn = 14;
        s.frostbite = 15;
    });
    // The tick of 0.999 is cut to 99 hundredths. Frostbite has no place in the text, so its 15
    // reads back as 0.
    EXPECT_EQ(stats.serialize(), "1|2|3|4|5|7|8|6|9|250|99|12|13|14");
    const Statistics read = readText<Statistics>(stats.serialize());
    EXPECT_FLOAT_EQ(read.healthRegen, 2.5f);
    EXPECT_FLOAT_EQ(read.healthRegenTick, 0.99f);
    EXPECT_EQ(read.frostbite, 0);
}

TEST(Statistics, ShortTextsSetOnlyTheFieldsTheyHold)
{
    Statistics five = allNines();
    five.deserialize("1|2|3|4|5");
    EXPECT_EQ(five.willpower, 5);
    EXPECT_EQ(five.hearing, 9);

    Statistics six = allNines();
    six.deserialize("1|2|3|4|5|6");
    EXPECT_EQ(six.hearing, 6);
    EXPECT_EQ(six.sneaking, 9);

    Statistics twelve = allNines();
    twelve.deserialize("1|2|3|4|5|6|7|8|9|10|11|12");
    // The eleventh piece is the tick in hundredths, so 11 gives 0.11, and the twelfth is bleed.
    // The fields behind it keep their 9.
    EXPECT_EQ(twelve.bleed, 12);
    EXPECT_FLOAT_EQ(twelve.healthRegenTick, 0.11f);
    EXPECT_EQ(twelve.poison, 9);
    EXPECT_EQ(twelve.burn, 9);
}

TEST(Statistics, PiecesThatAreNoNumbersReadZero)
{
    // A bad piece costs only its own field; the numbers after it still land in the right place.
    const Statistics read = readText<Statistics>("3|x|5|-|7");
    EXPECT_EQ(read.strength, 3);
    EXPECT_EQ(read.endurance, 0);
    EXPECT_EQ(read.dexterity, 5);
    EXPECT_EQ(read.intelligence, 0);
    EXPECT_EQ(read.willpower, 7);
}

} // namespace
