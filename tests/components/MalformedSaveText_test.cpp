// Texts no writer produces: too short, non-numbers where numbers belong, counts larger than the
// pieces that follow. Each is refused with an error naming the component, and nothing is read past
// the end of the text (AddressSanitizer watches the latter).

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/Achievements.h"
#include "components/ArtificialIntelligence.h"
#include "components/Bounty.h"
#include "components/Builder.h"
#include "components/Controlled.h"
#include "components/Crafter.h"
#include "components/ExperienceGainer.h"
#include "components/Fighter.h"
#include "components/Health.h"
#include "components/Humanoid.h"
#include "components/Member.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Ownership.h"
#include "components/Party.h"
#include "components/Persona.h"
#include "components/Relations.h"
#include "components/SaveText.h"
#include "components/Sight.h"
#include "components/Skills.h"
#include "components/Stamina.h"
#include "components/Statistics.h"
#include "components/Temporary.h"

#include "ComponentTestSupport.h"

namespace {

// Rows cover three kinds of fault. Too few pieces: Health takes four and "8|20|0" has three. Wrong
// content: 1e99 in Health looks like a number but is beyond the range of a float. Counts that
// promise too much: the last ExperienceGainer pieces "3|a|b" claim three entries and hold two, and
// the Member row ending in "2|1|1|2" needs four pieces for its two pairs but has three.
const std::vector<Malformed>& malformedComponentTexts()
{
    // Entries with inner separators are checked as well: a Bounty entry has five numbers joined by
    // *, so "1|1*2*3*4" has a correct count and still fails. Name needs five pieces even when they
    // are empty, which is why "goblin|Grik||" with four is refused.
    static const std::vector<Malformed> all{
        malformed<Statistics>("Statistics", "1|2|3|4"),
        malformed<Health>("Health", "8|20|0"),
        malformed<Health>("Health", "x|20|0|1"),
        malformed<Health>("Health", "8|20|-|1"),
        malformed<Health>("Health", "8|1e99|0|1"),
        malformed<Stamina>("Stamina", "1|2|3"),
        malformed<Stamina>("Stamina", "1|2|three|4"),
        malformed<Skills>("Skills", "1|a*1*2"),
        malformed<Skills>("Skills", "5|a*1*1*1||0|"),
        malformed<ExperienceGainer>("ExperienceGainer", "0|1|0|0|0|0|0|0"),
        malformed<ExperienceGainer>("ExperienceGainer", "0|1|0|0|0|0|0|0|3|a|b"),
        malformed<ExperienceGainer>("ExperienceGainer", "0|1|0|0|0|0|0|0|99999999999999999999|a"),
        malformed<ExperienceGainer>("ExperienceGainer", "0|one|0|0|0|0|0|0|0"),
        malformed<Fighter>("Fighter", "0"),
        malformed<Fighter>("Fighter", "0|0|4|Fist"),
        malformed<Humanoid>("Humanoid", "human|"),
        malformed<Humanoid>("Humanoid", "human||x"),
        malformed<Sight>("Sight", "1|0|5"),
        malformed<Moveable>("Moveable", "100|1|2"),
        malformed<Moveable>("Moveable", "fast|1|2|3"),
        malformed<Crafter>("Crafter", "axe|0|0|2|a"),
        malformed<Crafter>("Crafter", "axe|0|0|0|1|iron"),
        malformed<Crafter>("Crafter", "axe|0|0|0|0|0|1|2|e*1*2"),
        malformed<Crafter>("Crafter", "axe|0|0|0|0|0|1|-1"),
        malformed<Name>("Name", "goblin|Grik||"),
        malformed<Name>("Name", ""),
        malformed<Persona>("Persona", "1|2|3|4|5|6|7|8|9"),
        malformed<Member>("Member", "1|0|2|3|4|5|6|7"),
        malformed<Member>("Member", "1|0|2|3|4|5|6|7|2|1|1|2"),
        malformed<Member>("Member", "1|0|2|3|4|5|6|7|-1"),
        malformed<Member>("Member", "1|0|x|3|4|5|6|7|0"),
        malformed<Relations>("Relations", "3"),
        malformed<Relations>("Relations", "x*1+2"),
        malformed<Party>("Party", ""),
        malformed<Bounty>("Bounty", "2|1*2*3*4*5"),
        malformed<Bounty>("Bounty", "1|1*2*3*4"),
        malformed<Bounty>("Bounty", "1|1*-x*3*4*5"),
        malformed<Ownership>("Ownership", "1|2|1"),
        malformed<Controlled>("Controlled", "1|2"),
        malformed<Controlled>("Controlled", "1|two|3"),
        malformed<Temporary>("Temporary", "soon"),
        malformed<Builder>("Builder", "-"),
        malformed<Achievements>("Achievements", "0|0|0|0|0|0|0|0|0|28|0|0"),
        malformed<Achievements>("Achievements", "2|rat|3"),
        malformed<Achievements>("Achievements", "0|0|0|0|0|0|0|0|0|28|rich|0|0"),
        malformed<ArtificialIntelligence>("ArtificialIntelligence", "1|5"),
        malformed<ArtificialIntelligence>("ArtificialIntelligence", "1|5,x|0|0|0"),
        malformed<ArtificialIntelligence>("ArtificialIntelligence", "0|3|1|2"),
    };
    // Returning a reference to the static table avoids copying the rows and their readers for the
    // test below.
    return all;
}

TEST(MalformedSaveText, IsRejectedNamingTheComponent)
{
    // Checking the name in the error, and not just that one is thrown, keeps a reader from
    // reporting its failure under another component's name.
    expectEachRefusedNamingItsComponent(malformedComponentTexts());
}

// A save can claim any count; the text itself bounds what is read and allocated.
TEST(MalformedSaveText, HugeCountsFailBeforeAnythingIsAllocated)
{
    // The first two counts are 2^32 - 1 and 2^64 - 1, which convert without error into a 64-bit
    // unsigned number and so must be compared with the pieces present. The third is too large for
    // 64 bits and has to be refused during conversion.
    for (const char* count : {"4294967295", "18446744073709551615", "99999999999999999999999999999"}) {
        Bounty bounty;
        // The one entry given is valid, so the count is the sole reason for the refusal. Reserving
        // memory for the claimed count first would throw a standard allocation or length error,
        // which EXPECT_THROW does not accept in place of SaveTextError.
        EXPECT_THROW(bounty.deserialize(std::string(count) + "|1*2*3*4*5"), SaveTextError);
        // The valid first entry must not be left behind: a refused text adds nothing to the list.
        EXPECT_TRUE(bounty.entries.empty());
        ArtificialIntelligence ai;
        // The same rule holds for awareness, whose entries join their two numbers with a comma.
        EXPECT_THROW(ai.deserialize(std::string(count) + "|1,2"), SaveTextError);
        EXPECT_TRUE(ai.awareness.empty());
    }
}

} // namespace
