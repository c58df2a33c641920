// Large families split: the youngest member and its kin found a family of their own.

#include "history/simulators/FamilyCreationSimulator.h"

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "history/HistoryTestSupport.h"

namespace {

using historytest::HistoryInvariants;

// Fills families of chosen sizes, runs the splitting simulator once and checks which people,
// wealth and building go to the new family. The helper returns the members in the order they were
// made, and the tests take the last of them as the one who leaves. A split shows on both sides, in
// the records of the old and the new family and in the components of those who moved, so both are
// compared. Cases that need a clean world tear the fixture down and set it up again themselves.
class FamilySplits : public historytest::HistoryWorld
{
  protected:
    // `size` members; with `kin`, the youngest is a child with both parents and a sibling in the family.
    std::vector<int> fill(int familyId, int size, bool kin)
    {
        std::vector<int> members;
        // Four places are kept for the kin, so a family with kin needs a size of at least 4. Ages
        // rise with i: without kin the last one made is the eldest in years and is still the
        // expected founder, so the tests' "youngest" goes by order of making, not by age.
        for (int i = 0; i < size - (kin ? 4 : 0); ++i)
            members.push_back(person(familyId, 1 + i % 2, 30 + i));
        if (kin) {
            const int father = person(familyId, 1, 40);
            const int mother = person(familyId, 2, 38);
            const int sister = person(familyId, 2, 12, "kin_child");
            const int youngest = person(familyId, 1, 9, "kin_child");
            marry(father, mother);
            for (const int child : {sister, youngest}) {
                parentOf(father, child);
                parentOf(mother, child);
            }
            relate(youngest, RelationKind::siblings, sister);
            // The child of 9 goes in last, so that back() finds the founder here as it does
            // without kin.
            members.insert(members.end(), {father, mother, sister, youngest});
        }
        return members;
    }
};

TEST_F(FamilySplits, AFamilySplitsWhenSixAreLeftAndItIsAloneOrLarge)
{
    struct Case
    {
        const char* what;
        int size;
        bool kin;
        int familiesInTown;
        std::int64_t wealth;
        // The new family's size; 0 when nothing splits.
        std::size_t split;
        // What moves from the old family to the new: a tenth of the wealth, rounded down, so 95
        // gives 9 and leaves 86. A debt stays whole with the old family.
        std::int64_t share;
    };
    // What counts is how many stay. Seven less one leaves 6 and splits, six less one leaves 5 and
    // does not. With four going together, ten leaves 6 and nine leaves 5. Beside another family 14
    // staying is too few and 19 is enough.
    const std::vector<Case> cases{
        {"seven, the youngest alone", 7, false, 1, 95, 1, 9},
        {"six", 6, false, 1, 95, 0, 0},
        {"ten, the youngest with parents and a sister", 10, true, 1, 95, 4, 9},
        {"nine with the same four", 9, true, 1, 95, 0, 0},
        {"fifteen beside another family", 15, false, 2, 95, 0, 0},
        {"twenty beside another family", 20, false, 2, 95, 1, 9},
        {"in debt: nothing to share", 7, false, 1, -50, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const int town = settlement();
        const int home = family(town, c.wealth);
        const std::vector<int> members = fill(home, c.size, c.kin);
        // One adult is too few to split, so a further family in the registry can have come from
        // the first one alone.
        if (c.familiesInTown > 1)
            person(family(town), 1, 30);
        HistoryInvariants invariants;

        FamilyCreationSimulator().run(1);

        // The ids are copied out and the lock let go before the records are read through the
        // helpers.
        const std::vector<int> families = [&] {
            WorldReadLock guard(FactionRegistry::instance().lock);
            std::vector<int> ids;
            for (const auto& [id, record] : FactionRegistry::instance().families)
                ids.push_back(id);
            return ids;
        }();
        // Must hold before going on: without a new record, back() below would be an old family.
        ASSERT_EQ(families.size(), static_cast<std::size_t>(c.familiesInTown) + (c.split > 0 ? 1 : 0));
        if (c.split > 0) {
            // Relies on the walk over the families ending with the newest id.
            const Faction created = familyRecord(families.back());
            EXPECT_EQ(created.members.size(), c.split);
            EXPECT_EQ(created.members.count(static_cast<unsigned>(members.back())), 1u) << "the youngest founds it";
            EXPECT_EQ(created.wealth, c.share);
            EXPECT_EQ(familyRecord(home).wealth, c.wealth - c.share);
            EXPECT_EQ(familyRecord(home).members.size(), static_cast<std::size_t>(c.size) - c.split);
            EXPECT_EQ(created.parentId, town);
            for (const unsigned member : created.members) {
                // Membership is kept twice, in the family's set and in the person's Member, and
                // the surname is a copy in Name. The split has to bring these into step.
                EXPECT_EQ(component<Member>(static_cast<int>(member)).family, created.id);
                EXPECT_EQ(component<Name>(static_cast<int>(member)).suffix, created.name);
            }
        } else {
            EXPECT_EQ(familyRecord(home).members.size(), static_cast<std::size_t>(c.size));
        }
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

TEST_F(FamilySplits, TheNewFamilyTakesAnEmptyBuildingElseOneOfTheSettlements)
{
    const int town = settlement();
    const int home = family(town, 95);
    const std::vector<int> members = fill(home, 7, false);
    const unsigned busy = building(home, "farm", 2, {members[0]});
    // With no workers this is the building free to go. The farm has members[0], who stays behind.
    const unsigned idle = building(home, "mill", 2);
    const int leaving = members.back();
    {
        // The youngest led the family.
        WorldLockSet locks{{FactionRegistry::instance().lock, LockMode::Exclusive},
                           {manager.mutex, LockMode::Exclusive},
                           {BuildingRegistry::instance().lock, LockMode::Exclusive}};
        // Gives the leaver an office to lose. The split must clear both ends of it, the family's
        // leader and the values in the person's Member.
        manager.setOfficeHolder(static_cast<unsigned>(leaving), FactionRegistry::instance().getFamily(home), 1);
    }
    HistoryInvariants invariants;
    LogCapture lines("settlements.log");

    FamilyCreationSimulator().run(1);

    const int created = component<Member>(leaving).family;
    // If the person had not moved, the checks on the new family would be reading the old one.
    ASSERT_NE(created, home);
    EXPECT_EQ(familyRecord(created).buildings, (std::set<unsigned>{idle}));
    // The chronicle names the building by its kind, as the settlement's other lines do.
    EXPECT_NE(lines.text().find("Moved building [mill] mill from family"), std::string::npos) << lines.text();
    EXPECT_EQ(familyRecord(home).buildings, (std::set<unsigned>{busy}));
    EXPECT_EQ(familyRecord(home).leader, 0u) << "the office stays empty for the leadership choice";
    EXPECT_TRUE(component<Member>(leaving).values.empty());
    const std::string surname = familyRecord(created).name;
    {
        WorldReadLock guard(BuildingRegistry::instance().lock);
        // The building is renamed after its new owners, so its given name has to contain their
        // surname.
        EXPECT_NE(BuildingRegistry::instance().buildings.at(idle).givenName.find(surname), std::string::npos);
    }
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());

    // Every family building busy: the settlement's lowest building goes with the next split.
    TearDown();
    SetUp();
    const int town2 = settlement();
    const int home2 = family(town2, 10);
    const std::vector<int> more = fill(home2, 7, false);
    building(home2, "farm", 2, {more[0]});
    const int owner = family(town2);
    const unsigned common = building(owner, "hall", 2);
    // Hands the hall from the family that owned it to the settlement itself. That family then
    // leaves the settlement's children because seven people split when alone, but not beside
    // another family.
    changeFactions([&](FactionRegistry& factions) {
        factions.getFamily(owner).buildings.erase(common);
        factions.getSettlement(town2).buildings.insert(common);
        // A lone family in its settlement: the other record holds nobody.
        factions.getSettlement(town2).childIds.erase(owner);
    });
    FamilyCreationSimulator().run(1);
    EXPECT_EQ(familyRecord(component<Member>(more.back()).family).buildings, (std::set<unsigned>{common}));
    // The hall is moved and not shared: the settlement's own set no longer has it.
    EXPECT_TRUE(settlementRecord(town2).buildings.empty());
}

TEST_F(FamilySplits, ASingleFamilyRaceAndThePlayersFamilyNeverSplit)
{
    const int warren = family(settlement(2, "grub"), 95, "grub");
    // Twenty-five would be enough to split even beside another family, so the race is what holds
    // this one together.
    fill(warren, 25, false);
    const int town = settlement();
    const int home = family(town, 95);
    const std::vector<int> members = fill(home, 25, false);
    // Not the last member, who would be the one to leave: having the player anywhere in the family
    // is enough to keep it whole.
    playerEntityId = members[3];
    FamilyCreationSimulator().run(1);
    EXPECT_EQ(familyRecord(warren).members.size(), 25u);
    EXPECT_EQ(familyRecord(home).members.size(), 25u);
}

} // namespace
