/*
 * These tests check when a deed counts as a crime, who sees it, and how a bounty is recorded and
 * cleared. The path runs from the player's region to its settlement, from there to the race's
 * forbidden actions and bounties, and ends in an entry of the player's Bounty component. The
 * registries and databases on that path are shared singletons, so the fixture fills them before
 * each test and puts them back afterwards. A test has to settle the region first, because without
 * a settlement nothing is a crime.
 */
#include "systems/crimes/Crimes.h"

#include <algorithm>

#include "components/Bounty.h"
#include "components/Member.h"
#include "components/Persona.h"
#include "components/Tags.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "systems/combat/CombatTestSupport.h"

namespace {

// The world has one region, the player in it and two races with their own crime tables. Tests turn
// that region into a settlement and then ask the crime rules about it.
class CrimeWorld : public CombatWorld
{
  protected:
    void SetUp() override
    {
        CombatWorld::SetUp();
        // The copy has to be taken before the next line replaces the table; TearDown writes it
        // back, so tests may also erase single bounties.
        savedBounties = CharacterDatabase::instance().crimeBounties;
        CharacterDatabase::instance().crimeBounties = {{1, 20}, {2, 60}, {3, 30}, {4, 50}, {6, 40}, {7, 30}};
        Race& elves = addRace("elf");
        elves.forbiddenActions = {"chop"};
        // A race's own bounty goes before the general one: theft brings 45 among elves instead of
        // 30.
        elves.crimes = {{7, 45}};
        addRace("generous").forbiddenActions = {"chop"};
        CharacterDatabase::instance().races.at("generous").crimes = {{6, 0}};
        RegionMap::instance().worldRegions.regions.resize(1);
        RegionMap::instance().worldRegions.size = 1;
        makePlayer();
        manager.getComponent<Statistics>(player) = attributes(5, 5, 5, 5, 5);
    }

    void TearDown() override
    {
        RegionMap::instance().worldRegions.clear();
        // The witness test switches hearing off for the whole world, which would leave later tests
        // without witnesses.
        RegionMap::instance().worldChanges.hearingDisabled = false;
        {
            WorldWriteLock lock(FactionRegistry::instance().lock);
            FactionRegistry::instance().reset();
        }
        {
            WorldWriteLock lock(CompanyRegistry::instance().lock);
            CompanyRegistry::instance().reset();
        }
        CharacterDatabase::instance().crimeBounties = savedBounties;
        CombatWorld::TearDown();
    }

    // The region the player stands in becomes a settlement of `race`; its id.
    int settleHere(const std::string& race)
    {
        // Each call founds another settlement and moves region 0 over to it, so a test can change
        // the law around the player midway. Entries belong to a settlement id and stay with the
        // earlier one.
        WorldWriteLock lock(FactionRegistry::instance().lock);
        const int id = FactionRegistry::instance().createSettlement("Town", 0, 0, race).id;
        RegionMap::instance().worldRegions.getRegion(0).settlementId = id;
        return id;
    }

    // The player must already have a Bounty component, so use this only after a deed was recorded.
    const std::vector<BountyEntry>& entries() { return manager.getComponent<Bounty>(player).entries; }

    std::map<int, int> savedBounties;
};

using CrimeTest = CrimeWorld;

TEST_F(CrimeTest, AddBountyRecordsOncePerVictimFamilyOrSettlement)
{
    struct Deed
    {
        int crime;
        int victim;
        int family;
    };
    struct Case
    {
        const char* what;
        std::string owner;
        std::vector<Deed> deeds;
        std::vector<bool> recorded;
        bool hasBounty;
    };
    // In the fourth case victim 77 is recorded once and 78 again, since the victim tells the
    // entries apart. In the last one a robbery without victim or family meets the entry for victim
    // 9 and is refused, as any robbery already recorded in the settlement covers it.
    const std::vector<Case> cases{
        {"vandalism is never recorded", "elf", {{3, 0, 0}}, {false}, false},
        {"no settlement", "", {{2, 0, 0}}, {false}, false},
        {"the player's own settlement", "player", {{2, 0, 0}}, {false}, false},
        {"the same victim twice", "elf", {{1, 77, 0}, {1, 77, 0}, {1, 78, 0}}, {true, false, true}, true},
        {"the same family twice", "elf", {{2, 0, 5}, {2, 0, 5}}, {true, false}, true},
        {"a robbery of nobody is one per settlement", "elf", {{2, 9, 0}, {2, 0, 0}}, {true, false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The entries of the previous case would otherwise count as earlier deeds and block new
        // ones.
        manager.removeComponentIfPresent(player, Kelvane::componentTypeId<Bounty>);
        RegionMap::instance().worldRegions.getRegion(0).settlementId =
            c.owner.empty() ? 0 : settleHere(c.owner);
        for (std::size_t i = 0; i < c.deeds.size(); ++i) {
            const Deed& deed = c.deeds[i];
            EXPECT_EQ(addBounty(manager, deed.crime, player, deed.victim, deed.family, true), c.recorded[i])
                << i;
        }
        // A refused deed must not leave an empty Bounty component behind, because having the
        // component already marks the player as wanted.
        EXPECT_EQ(manager.has<Bounty>(player), c.hasBounty);
    }
}

TEST_F(CrimeTest, AnEntryCarriesTheVictimsFamilyAndTheRacesBounty)
{
    const int town = settleHere("elf");
    const int victim = spawnBeing({5, 5, 0});
    Member member;
    member.family = 12;
    give(victim, member);

    // The family is passed as 0 on purpose: the entry must take the 12 from the victim's Member
    // component.
    ASSERT_TRUE(addBounty(manager, 7, player, victim, 0, false));

    const BountyEntry expected{7, static_cast<std::uint32_t>(victim), town, 12, 45};
    EXPECT_EQ(entries().back(), expected);
    EXPECT_EQ(lastMessage(), "Crime: Theft! The guards will hear of this.");
}

TEST_F(CrimeTest, ACrimeWithoutANameStillRecordsOnceWithoutThrowing)
{
    settleHere("elf");
    // The text for this crime is now missing. The entry must be written all the same, and the
    // message falls back to the word "stealing".
    MessageDatabase::instance().crimes.erase(7);

    EXPECT_TRUE(addBounty(manager, 7, player, 40, 0, false));
    EXPECT_FALSE(addBounty(manager, 7, player, 40, 0, false));

    EXPECT_EQ(entries().size(), 1u);
    EXPECT_EQ(lastMessage(), "Crime: stealing! The guards will hear of this.");
}

TEST_F(CrimeTest, ForbiddenDeedsDependOnPlaceRaceAndFamilyBuildings)
{
    const int town = settleHere("elf");
    unsigned building = 0;
    {
        WorldWriteLock buildings(BuildingRegistry::instance().lock);
        building = 900;
        BuildingInstance instance;
        instance.id = building;
        instance.footprint = BuildingMapRect(10, 10, 3, 3);
        BuildingRegistry::instance().instances[building] = instance;
    }
    int family = 0;
    {
        WorldWriteLock lock(FactionRegistry::instance().lock);
        Faction& home = FactionRegistry::instance().createFamily({}, town, 0, "elf");
        home.buildings.insert(building);
        // The id is copied while the lock is held, as the family is a reference into the registry.
        family = home.id;
    }
    Member member;
    member.family = family;
    give(player, member);

    // Digging is not on the elves' list, so the place does not matter. Chopping is, except at (13,
    // 11): with a start of 10 and a size of 3, that tile still belongs to the family's building.
    EXPECT_FALSE(isCrimeAt(manager, "dig", player, {1, 1, 0}));
    EXPECT_TRUE(isCrimeAt(manager, "chop", player, {1, 1, 0}));
    EXPECT_FALSE(isCrimeAt(manager, "chop", player, {13, 11, 0}));

    // The family and its building belong to the elf town, so the same tile no longer protects the
    // player here. The bounty of 0 in this race's table does not lift the ban either.
    settleHere("generous");
    EXPECT_TRUE(isCrimeAt(manager, "chop", player, {13, 11, 0}));

    settleHere("elf");
    // The tile is not part of what tells two entries apart, so chopping in two places of one
    // settlement gives a single entry.
    commitForbiddenAction(manager, player, "chop", {1, 1, 0});
    commitForbiddenAction(manager, player, "chop", {2, 1, 0});
    EXPECT_EQ(entries().size(), 1u);
    EXPECT_EQ(entries().front().crimeType, 6);

    // TearDown resets factions and companies but not buildings, so this one is removed here.
    WorldWriteLock buildings(BuildingRegistry::instance().lock);
    BuildingRegistry::instance().instances.erase(building);
}

TEST_F(CrimeTest, HarmingPeopleAndObjectsInAForeignSettlement)
{
    const int person = spawnBeing({6, 6, 0});
    give<Persona>(person);
    const int crate = spawn();
    give<Health>(crate);
    const int animal = spawnBeing({7, 7, 0});

    // The region has no settlement yet, so even attacking a person is no crime.
    EXPECT_FALSE(isAttackCrime(manager, person));
    settleHere("elf");
    EXPECT_TRUE(isAttackCrime(manager, person));
    EXPECT_TRUE(isAttackCrime(manager, crate));
    EXPECT_FALSE(isAttackCrime(manager, animal));
    // Harm to objects is a crime only while crime 3 has a bounty; without one the crate may be
    // struck freely.
    CharacterDatabase::instance().crimeBounties.erase(3);
    EXPECT_FALSE(isAttackCrime(manager, crate));
}

TEST_F(CrimeTest, WitnessesAreOtherActorsOnTopOfTheirTile)
{
    // The player stands alone: hearing its own step must not make it its own witness.
    Kelvane::seedRandom(3);
    // Hearing depends on chance, so a single empty result would prove little; fifty in a row with
    // a fixed seed make a reliable and repeatable check.
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(findWitnesses(manager, player).empty());

    const int keen = spawnBeing({5, 3, 0});
    manager.getComponent<Statistics>(keen).hearing = 100;
    const int hidden = spawnBeing({3, 5, 0});
    manager.getComponent<Statistics>(hidden).hearing = 100;
    // Something lying on top of the second watcher hides it.
    RegionMap::instance().pushLayer(makeTileEntry(manager, makeItem(1)), {3, 5, 0});

    const std::vector<int> seen = findWitnesses(manager, player);
    ASSERT_FALSE(seen.empty());
    // The list may name a witness more than once, so the test compares counts: every entry has to
    // be the keen watcher and none the hidden one.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), keen), static_cast<long>(seen.size()));

    // With hearing off the keen watcher is gone too, so it had only heard the player and not seen
    // it.
    RegionMap::instance().worldChanges.hearingDisabled = true;
    EXPECT_TRUE(findWitnesses(manager, player).empty());
}

TEST_F(CrimeTest, ClearingASettlementKeepsOtherEntriesAndPardonsItsPeople)
{
    const int town = settleHere("elf");
    const int guard = spawnBeing({8, 8, 0});
    // The guard is hostile, has an attack queued and is wounded. Clearing the bounty has to undo
    // all three, and it finds the guard only through the family created below.
    give<ArtificialIntelligence>(guard).hostile.insert(static_cast<std::uint32_t>(player));
    manager.getComponent<Actor>(guard).actionQueue.emplace_back(9, "Melee", player);
    Health& wounds = manager.getComponent<Health>(guard);
    wounds.current = 2.0f;
    {
        WorldWriteLock lock(FactionRegistry::instance().lock);
        FactionRegistry::instance().createFamily({static_cast<unsigned>(guard)}, town, 0, "elf");
    }
    Bounty& bounty = give<Bounty>(player);
    // Of the three entries only the first may go: the second belongs to another settlement, and an
    // amount of -1 marks one that clearing leaves alone.
    bounty.entries = {{4, 1, town, 0, 50}, {4, 2, town + 1, 0, 50}, {5, 3, town, 0, -1}};

    clearSettlementBounty(manager, bounty.entries, town);

    ASSERT_EQ(bounty.entries.size(), 2u);
    EXPECT_EQ(bounty.entries[0].settlement, town + 1);
    EXPECT_EQ(bounty.entries[1].amount, -1);
    EXPECT_TRUE(manager.getComponent<ArtificialIntelligence>(guard).hostile.empty());
    EXPECT_TRUE(manager.getComponent<Actor>(guard).actionQueue.empty());
    EXPECT_EQ(manager.getComponent<Health>(guard).current, wounds.maximum);
    // The town is still listed, because its entry of -1 remains.
    EXPECT_EQ(settlementsWithPlayerBounty(manager), (std::set<int>{town, town + 1}));

    // This removes the second entry, but the one of -1 keeps the component alive. Only when no
    // entry is left does clearing remove the component itself.
    clearSettlementBounty(manager, bounty.entries, town + 1);
    EXPECT_TRUE(manager.has<Bounty>(player));
    manager.getComponent<Bounty>(player).entries.clear();
    clearSettlementBounty(manager, manager.getComponent<Bounty>(player).entries, town);
    EXPECT_FALSE(manager.has<Bounty>(player));
}

TEST_F(CrimeTest, ACorruptedCreatureChangesSides)
{
    const int master = spawnBeing({2, 2, 0});
    give<Tags>(master).tags = {"hero"};
    const int beast = spawnBeing({4, 2, 0});
    // The beast hates "hero", the master's tag, and has it listed twice. Both must go, or it would
    // still count its new master as an enemy.
    ArtificialIntelligence& mind = give(beast, ArtificialIntelligence({"wolf"}, {"hero", "elf", "hero"}));
    mind.hostile.insert(static_cast<std::uint32_t>(master));
    manager.getComponent<Actor>(beast).actionQueue.emplace_back(9, "Melee", master);
    const int hunter = spawnBeing({9, 9, 0});
    ArtificialIntelligence& hunterMind = give<ArtificialIntelligence>(hunter);
    // The hunter is after the beast and also sees the master as an enemy. Its target and queued
    // attack must be dropped, while the beast in turn picks the hunter as its target.
    hunterMind.target = beast;
    hunterMind.visibleEnemies = {static_cast<std::uint32_t>(beast), static_cast<std::uint32_t>(master)};
    manager.getComponent<Actor>(hunter).actionQueue.emplace_back(9, "Melee", beast);

    corruptEntity(manager, master, beast);

    const ArtificialIntelligence& turned = manager.getComponent<ArtificialIntelligence>(beast);
    EXPECT_EQ(turned.visibleFriends, (std::set<std::uint32_t>{static_cast<std::uint32_t>(master)}));
    EXPECT_TRUE(turned.hostile.empty());
    EXPECT_EQ(turned.enemies, std::vector<std::string>{"elf"});
    // The old ally "wolf" is replaced by the master's tags, not joined by them.
    EXPECT_EQ(turned.allies, std::vector<std::string>{"hero"});
    EXPECT_EQ(turned.target, hunter);
    EXPECT_TRUE(manager.getComponent<Actor>(beast).actionQueue.empty());
    EXPECT_EQ(hunterMind.target, 0);
    EXPECT_TRUE(manager.getComponent<Actor>(hunter).actionQueue.empty());
}

} // namespace
