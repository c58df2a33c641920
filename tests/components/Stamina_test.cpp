/*
 * Checks that Stamina is saved in whole hundredths and loads texts without the regeneration field.
 */
#include "components/Stamina.h"

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"

namespace {

TEST(Stamina, WritesHundredthsAndReadsRegenerationOnlyWhenPresent)
{
    const Stamina stamina = with<Stamina>([](Stamina& s) {
        s.stamina = 12.349f, s.maxStamina = 100, s.fatigue = 0.999f, s.maxFatigue = 100,
        s.regeneration = -1.234f;
    });
    // Digits past the hundredths are cut toward zero: -1.234 becomes -123.
    EXPECT_EQ(stamina.serialize(), "1234|10000|99|10000|-123");

    Stamina read(50.0f, 60.0f, 3.0f);
    // With four pieces regeneration stays at 3, while previousStamina is set to the stamina just
    // read.
    read.deserialize("1234|10000|99|8000");
    EXPECT_FLOAT_EQ(read.stamina, 12.34f);
    EXPECT_FLOAT_EQ(read.previousStamina, 12.34f);
    EXPECT_FLOAT_EQ(read.fatigue, 0.99f);
    EXPECT_FLOAT_EQ(read.maxFatigue, 80.0f);
    EXPECT_FLOAT_EQ(read.regeneration, 3.0f);
}

} // namespace
