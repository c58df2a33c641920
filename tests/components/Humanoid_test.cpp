/*
 * Checks the order of the humanoid's save pieces and which fields a short text leaves alone.
 */
#include "components/Humanoid.h"

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"

namespace {

TEST(Humanoid, SubraceMinusOneKeepsThePresentSubrace)
{
    Humanoid humanoid;
    humanoid.subrace = "hill";
    humanoid.gender = 2;
    // The -1 stands for no change of subrace, and the missing fourth piece leaves gender at 2.
    humanoid.deserialize("dwarf|-1|5");
    EXPECT_EQ(humanoid.race, "dwarf");
    EXPECT_EQ(humanoid.subrace, "hill");
    EXPECT_EQ(humanoid.value2, 5u);
    EXPECT_EQ(humanoid.gender, 2);

    humanoid.deserialize("elf|wood|0|1|9");
    EXPECT_EQ(humanoid.subrace, "wood");
    EXPECT_EQ(humanoid.gender, 1);
    EXPECT_EQ(humanoid.value1, 9);
}

TEST(Humanoid, WritesValue2BeforeGender)
{
    const Humanoid humanoid = with<Humanoid>(
        [](Humanoid& h) { h.race = "human", h.subrace = "", h.gender = 1, h.value1 = 3, h.value2 = 8; });
    // An empty subrace is written as an empty piece.
    EXPECT_EQ(humanoid.serialize(), "human||8|1|3");
}

} // namespace
