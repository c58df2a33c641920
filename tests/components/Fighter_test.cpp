/*
 * Checks the fighter's save text: two numbers, a name count and the attack names.
 */
#include "components/Fighter.h"

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"

namespace {

TEST(Fighter, DefaultWritesTheFourUnarmedAttacks)
{
    EXPECT_EQ(Fighter{}.serialize(), "0|0|4|Fist|Kick|Elbow|Knee");
}

TEST(Fighter, TwoPieceTextKeepsThePresentNames)
{
    Fighter fighter;
    fighter.attackNames = {"Bite"};
    fighter.deserialize("3|4");
    EXPECT_EQ(fighter.value1, 3);
    EXPECT_EQ(fighter.value2, 4);
    EXPECT_EQ(fighter.attackNames, (std::vector<std::string>{"Bite"}));

    // A count of 0 clears the names, whereas the missing count above leaves Bite in place.
    fighter.deserialize("3|4|0");
    EXPECT_TRUE(fighter.attackNames.empty());
}

} // namespace
