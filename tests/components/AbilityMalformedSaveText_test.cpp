// Ability and effect texts no writer produces: each is refused naming the component, and nothing is
// read past the end of the text (AddressSanitizer watches the latter).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"
#include "components/AbilityUser.h"
#include "components/Effects.h"
#include "components/SaveText.h"

namespace {

const std::vector<Malformed>& malformedAbilityTexts()
{
    static const std::vector<Malformed> all{
        malformed<AbilityUser>("AbilityUser", "24|-1|-1"),
        malformed<AbilityUser>("AbilityUser", "2|1|one|0|0"),
        malformed<AbilityUser>("AbilityUser", "0|1|fireball*x*0|0"),
        malformed<AbilityUser>("AbilityUser", "0|1|fireball*0*3*a|0"),
        malformed<AbilityUser>("AbilityUser", "0|1|fireball|0"),
        malformed<AbilityUser>("AbilityUser", "0|0|3|1|2"),
        malformed<AbilityUser>("AbilityUser", "0|0|0|1|fireball*soon"),
        malformed<AbilityUser>("AbilityUser", "0|0|0|2|fireball*1"),
        malformed<AbilityUser>("AbilityUser", "0|0|0|0|2|a"),
        malformed<Effects>("Effects", "1|scare*0*0"),
        malformed<Effects>("Effects", "1|scare*0*0|later||0|0|0"),
        malformed<Effects>("Effects", "0||-1.000000"),
        malformed<Effects>("Effects", "0||-1.000000|much|0"),
        malformed<Effects>("Effects", "0||-1.000000|0.000000|1|1*2*cut*0*0*0*0"),
        malformed<Effects>("Effects", "0||-1.000000|0.000000|1|1*2*cut*x*0*0*0*1"),
        malformed<Effects>("Effects", "0||-1.000000|0.000000|0|1|dread"),
        malformed<Effects>("Effects", "0||-1.000000|0.000000|0|0|1|rage|many"),
        malformed<Effects>("Effects", "0||-1.000000|0.000000|0|0|0|1|x|big"),
    };
    return all;
}

TEST(AbilityMalformedSaveText, IsRejectedNamingTheComponent)
{
    expectEachRefusedNamingItsComponent(malformedAbilityTexts());
}

// A save can claim any count; the pieces the text holds bound what is read and allocated.
TEST(AbilityMalformedSaveText, HugeCountsFailBeforeAnythingIsAllocated)
{
    for (const char* count : {"4294967295", "18446744073709551615", "99999999999999999999999"}) {
        SCOPED_TRACE(count);
        AbilityUser user;
        EXPECT_THROW(user.deserialize("0|" + std::string(count) + "|a*0*0"), SaveTextError);
        EXPECT_TRUE(user.abilities.empty());
        Effects effects;
        EXPECT_THROW(effects.deserialize(std::string(count) + "|a*0*0|1.0"), SaveTextError);
        EXPECT_TRUE(effects.activeEffects.empty());
    }
}

} // namespace
