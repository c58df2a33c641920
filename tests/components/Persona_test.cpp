/*
 * Pins the save text of Persona, whose last two fields stand in swapped order behind a
 * placeholder, and what reading it restores.
 */
#include "components/Persona.h"

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"

namespace {

TEST(Persona, WritesValue7BeforeValue6AfterAPlaceholder)
{
    const Persona persona = with<Persona>([](Persona& p) {
        p.birthYear = 1200, p.birthDay = 45, p.value1 = 1, p.dead = true;
        p.value2 = 2, p.value3 = 3, p.value4 = 4, p.value5 = 5, p.value6 = 6, p.value7 = 7;
        p.occupation = "smith";
    });
    EXPECT_EQ(persona.serialize(), "1200|45|1|1|2|3|4|5|-|7|6");
    EXPECT_EQ(readText<Persona>(persona.serialize()).occupation, "???");
}

TEST(Persona, TenNumbersKeepValue6AndThePlaceholderMayHoldAnything)
{
    Persona persona;
    persona.value6 = 33;
    // The dead flag holds 2, which is not 1, so it reads false.
    persona.deserialize("1|2|3|2|5|6|7|8|anything at all|10");
    EXPECT_EQ(persona.birthYear, 1);
    EXPECT_FALSE(persona.dead);
    EXPECT_EQ(persona.value5, 8);
    EXPECT_EQ(persona.value7, 10);
    EXPECT_EQ(persona.value6, 33);
}

} // namespace
