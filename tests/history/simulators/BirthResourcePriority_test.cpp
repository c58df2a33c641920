// Families of a race that pays for births in a resource move workers to a building making it.

#include "history/simulators/SettlementBirthResourcePriority.h"

#include <gtest/gtest.h>

#include "history/HistoryTestSupport.h"

namespace {

using historytest::HistoryInvariants;

// The cases below vary one condition at a time around a digger in a hut and a picker in a pit,
// then look at where the digger works after ten days.
class BirthResourcePriority : public historytest::HistoryWorld
{
  protected:
    unsigned workplaceOf(int entity) { return component<Member>(entity).workplace; }
};

TEST_F(BirthResourcePriority, AWorkerGoesToTheBonePitOfARacePayingInBones)
{
    struct Case
    {
        const char* what;
        const char* race;
        const char* settlementRace;
        int pitLimit;
        const char* pitType;
        bool moves;
    };
    // The grub pay two bones a birth; the kin pay nothing.
    const std::vector<Case> cases{
        {"grub", "grub", "grub", 2, "bone_pit", true},
        {"kin pay nothing", "kin", "kin", 2, "bone_pit", false},
        {"a player's settlement", "grub", "player", 2, "bone_pit", false},
        {"a full pit", "grub", "grub", 1, "bone_pit", false},
        {"the same kind as the hut", "grub", "grub", 2, "hut", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one test body, so the world is torn down and set up again; otherwise the
        // towns and buildings of earlier cases would still stand.
        TearDown();
        SetUp();
        const int town = settlement(3, c.settlementRace);
        changeFactions([&](FactionRegistry& factions) { factions.getSettlement(town).level = 2; });
        const int den = family(town, 50, c.race);
        const int digger = person(den, 1, 20);
        const int picker = person(den, 2, 20);
        const unsigned hut = building(den, "hut", 3, {digger}, "", "grub_adult");
        // The picker fills one place from the start, so a limit of 2 leaves one for the digger and
        // a limit of 1 leaves none.
        const unsigned pit = building(den, c.pitType, c.pitLimit, {picker}, "bone", "grub_digger");
        HistoryInvariants invariants;

        SettlementBirthResourcePriority().run(10);

        EXPECT_EQ(workplaceOf(digger), c.moves ? pit : hut);
        EXPECT_EQ(workplaceOf(picker), pit);
        if (c.moves) {
            // Moving changes the occupation too: the hut's is grub_adult, the pit's grub_digger,
            // and the digger must end with the pit's.
            EXPECT_EQ(component<Name>(digger).definitionId, "grub_digger");
        }
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

} // namespace
