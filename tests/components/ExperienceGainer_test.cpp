#include "components/ExperienceGainer.h"

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"

namespace {

TEST(ExperienceGainer, WritesEightNumbersThenTheNames)
{
    const ExperienceGainer gainer = with<ExperienceGainer>([](ExperienceGainer& e) {
        e.experience = 10, e.level = 2, e.counter1 = 1, e.counter6 = 6, e.names = {"a", "b"};
    });
    EXPECT_EQ(gainer.serialize(), "10|2|1|0|0|0|0|6|2|a|b");
    EXPECT_EQ(ExperienceGainer{}.serialize(), "0|1|0|0|0|0|0|0|0");
}

// The counters are unsigned; read with the signed conversion, a counter past 2^31 would fail the
// whole entity on load.
TEST(ExperienceGainer, CountersPastTheSignedRangeReadBack)
{
    const ExperienceGainer read = readText<ExperienceGainer>("0|1|4294967295|2147483648|0|0|0|0|0");
    EXPECT_EQ(read.counter1, 4294967295u);
    EXPECT_EQ(read.counter2, 2147483648u);
}

TEST(ExperienceGainer, ReadingReplacesTheNames)
{
    ExperienceGainer gainer;
    gainer.names = {"old"};
    gainer.deserialize("0|1|0|0|0|0|0|0|1|new");
    EXPECT_EQ(gainer.names, (std::vector<std::string>{"new"}));
}

} // namespace
