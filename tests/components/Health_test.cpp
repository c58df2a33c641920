/*
 * Checks the rounding and clamping that health goes through on its way into the save text and
 * back.
 */
#include "components/Health.h"

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"

namespace {

TEST(Health, RoundsCurrentAndRegenerationUpAndTheMaximumDown)
{
    const Health health = with<Health>(
        [](Health& h) { h.current = 7.2f, h.maximum = 20.9f, h.savedValue = 0, h.regeneration = 0.1f; });
    // 7.2 goes up to 8 and 0.1 to 1, while 20.9 goes down to 20.
    EXPECT_EQ(health.serialize(), "8|20|0|1");
    const Health read = readText<Health>("8|20|0|1");
    EXPECT_FLOAT_EQ(read.current, 8.0f);
    EXPECT_FLOAT_EQ(read.previousCurrent, 8.0f);
    EXPECT_FLOAT_EQ(read.maximum, 20.0f);
    EXPECT_FLOAT_EQ(read.regeneration, 1.0f);
}

// Full health of 20.9 is written 21 of 20; it must not come back above the maximum.
TEST(Health, CurrentReadAboveTheMaximumIsClamped)
{
    const Health full = with<Health>([](Health& h) { h.current = h.maximum = 20.9f; });
    EXPECT_EQ(full.serialize(), "21|20|0|0");
    const Health read = readText<Health>(full.serialize());
    // 21 is cut to the maximum of 20 read with it, and the previous value follows the clamped one.
    EXPECT_FLOAT_EQ(read.current, 20.0f);
    EXPECT_FLOAT_EQ(read.previousCurrent, 20.0f);
    EXPECT_FLOAT_EQ(read.maximum, 20.0f);
}

} // namespace
