// States declare and end wars; their companies are sent to battles and fight them out.

#include "history/simulators/BattleCreationSimulator.h"
#include "history/simulators/BattleSimulator.h"
#include "history/simulators/FactionStatsSimulator.h"
#include "history/simulators/SettlementCreationSimulator.h"
#include "history/simulators/WarEndSimulator.h"
#include "history/simulators/WarStartSimulator.h"

#include <optional>

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "components/Weapon.h"
#include "data/history/HistoryNameParts.h"
#include "data/locations/LocationDatabase.h"
#include "data/world/WorldDatabase.h"
#include "history/HistoryTestSupport.h"

namespace {

using historytest::HistoryInvariants;

// A land world 20 regions a side: the attacking state's town in row 2, column 4 (region 44); the
// defending state's town in column 10 (region 50), ruling columns 6 to 12 of that row, and a second
// town of it further south.
constexpr int attackerHome = 44;
// Regions are numbered row by row, so a region is its row times 20 plus its column: 2 * 20 + 10 =
// 50.
constexpr int defenderHome = 50;
// Row 12, column 10, as 12 * 20 + 10 = 250: ten rows south of the first town and outside the row
// it rules.
constexpr int defenderRefuge = 250;
// Column 6 of row 2, the western end of the land the defending state is given and the end nearer
// to the attacker.
constexpr int fieldEdge = 46;
// Just east of the defending state's land: the way from there to the attacker enters it at column 12.
constexpr int outpost = 53;
// Column 12, the eastern end of that land and the next region west of the outpost.
constexpr int nearestOwnLand = 52;

// Builds two states on a flat world of 20 by 20 regions and offers helpers for each stage of a
// war: states and towns, the war record, and a battle between two companies. A test sets up the
// records, runs one simulator and compares copies of the registries afterwards. Factions,
// companies, regions and entities each have a lock of their own, and the helpers take the one they
// need and release it before returning, so a test must not hold that lock while calling them.
class WarWorld : public historytest::HistoryWorld
{
  protected:
    void SetUp() override
    {
        HistoryWorld::SetUp();
        HistoryNameParts& names = HistoryNameParts::instance();
        // The name parts are a singleton, so what was there is kept and put back in TearDown.
        savedBattlePrefixes = names.battlePrefixes;
        savedBattleSuffixes = names.battleSuffixes;
        savedWarBeginnings = names.warBeginnings;
        savedWarPrefixes = names.warPrefixes;
        savedWarSuffixes = names.warSuffixes;
        // With a single choice in each table the random names come out the same each time: "Fight
        // at the Ford" for a field battle and "The Kin Feud" for a war.
        names.battlePrefixes = {{0, {"Fight at"}}};
        names.battleSuffixes = {{0, {"the Ford"}}};
        names.warBeginnings = {{"kin", {"The"}}};
        names.warPrefixes = {{"kin", {"Kin"}}};
        names.warSuffixes = {{"kin", {"Feud"}}};
        landWorld(20);
    }

    void TearDown() override
    {
        HistoryNameParts& names = HistoryNameParts::instance();
        names.battlePrefixes = savedBattlePrefixes;
        names.battleSuffixes = savedBattleSuffixes;
        names.warBeginnings = savedWarBeginnings;
        names.warPrefixes = savedWarPrefixes;
        names.warSuffixes = savedWarSuffixes;
        HistoryWorld::TearDown();
    }

    // Sets the number of soldiers directly in the statistics, without any company behind it. The
    // race has to be kin, because the word tables for war names are filled for that race only.
    int state(int soldiers)
    {
        WorldWriteLock guard(FactionRegistry::instance().lock);
        Faction& made = FactionRegistry::instance().createState("Realm");
        made.race = "kin";
        FactionRegistry::instance().stateStatistics[made.id].military = soldiers;
        return made.id;
    }

    void neighbours(int a, int b)
    {
        changeFactions([&](FactionRegistry& factions) { factions.addStateNeighbours(a, b); });
    }

    // A town of the state standing in its region, governing it and, when asked, more of its row.
    int stateTown(int stateId, int region, int fromColumn = -1, int toColumn = -1)
    {
        // The town is made first and then moved to the state, so that the registry links the two.
        // The land is marked separately below, under the lock of the regions.
        const int id = town(region, 1000, 40);
        changeFactions([&](FactionRegistry& factions) { factions.moveSettlementToState(id, stateId); });
        WorldWriteLock guard(regionListLock());
        WorldRegions& world = RegionMap::instance().worldRegions;
        // Whole division gives the row and the remainder the column. For region 50 with columns 6
        // to 12 the row is 2, and regions 46 to 52 are marked. Without columns only the town's own
        // region is.
        const int row = region / world.size;
        const int first = fromColumn < 0 ? region % world.size : fromColumn;
        const int last = toColumn < 0 ? region % world.size : toColumn;
        for (int column = first; column <= last; ++column) {
            // value1 takes the id of the ruling state and value2 that of the governing town. The
            // siege test reads value1 back to see who rules the land.
            world.getRegion(row * world.size + column).value1 = stateId;
            world.getRegion(row * world.size + column).value2 = id;
        }
        return id;
    }

    // Returns a reference to the record in the registry, not a copy. The lock is released on
    // return, so a caller that goes on to change the war takes it again.
    War& war(int attacker, int defender, int score = 0)
    {
        WorldWriteLock guard(CompanyRegistry::instance().lock);
        War& made = CompanyRegistry::instance().createWar();
        made.attackerStateId = attacker;
        made.defenderStateId = defender;
        made.score = score;
        made.name = "The Test War";
        return made;
    }

    // A copy taken under the lock: it stays as it was while a simulator runs, so it can be
    // compared with a later one.
    std::map<int, War> wars()
    {
        WorldReadLock guard(CompanyRegistry::instance().lock);
        return CompanyRegistry::instance().wars;
    }

    std::map<int, Battle> battles()
    {
        WorldReadLock guard(CompanyRegistry::instance().lock);
        return CompanyRegistry::instance().battles;
    }

    // Gives nothing when the company is no longer in the registry, which is how the tests tell a
    // company that broke up from one that marches on.
    std::optional<Company> companyRecord(unsigned id)
    {
        WorldReadLock guard(CompanyRegistry::instance().lock);
        const auto& all = CompanyRegistry::instance().companies;
        const auto found = all.find(id);
        return found == all.end() ? std::nullopt : std::optional<Company>(found->second);
    }

    // A battle waiting at `region` between the two companies.
    int battle(int warId, unsigned attacker, unsigned defender, int region, bool siege)
    {
        WorldWriteLock guard(CompanyRegistry::instance().lock);
        CompanyRegistry& companies = CompanyRegistry::instance();
        Battle& made = companies.createBattle();
        made.name = siege ? "Siege of Town" : "Fight at the Ford";
        made.warId = warId;
        made.attackerCompanyId = static_cast<int>(attacker);
        made.defenderCompanyId = static_cast<int>(defender);
        made.regionIndex = region;
        made.siege = siege;
        // The date lies before the run's year 100, so a test can tell whether a war ended on the
        // day of its battle or on the day of the run.
        made.year = 99;
        made.day = 70;
        // The link goes both ways: the battle names its two companies, and each company names the
        // battle it is sent to.
        for (const unsigned id : {attacker, defender})
            companies.getCompany(id).battleId = made.id;
        return made.id;
    }

    // Copies the ids out, so a test can still look up the fallen after their company has changed
    // or gone. The company has to exist, since at() throws otherwise.
    std::vector<int> members(unsigned companyId)
    {
        WorldReadLock guard(CompanyRegistry::instance().lock);
        const auto& set = CompanyRegistry::instance().companies.at(companyId).members;
        return {set.begin(), set.end()};
    }

    // The entity holds a weapon of that range and these damage entries in the hand.
    void arm(int entity, EquipmentSlot hand, int range, const std::vector<WeaponDamage>& damage)
    {
        const int item =
            EntityDatabase::instance().createEntity("bone", Kelvane::noPosition, manager, 0, 0, 0);
        // A failed ASSERT leaves only this helper, and the test itself runs on.
        ASSERT_NE(item, 0);
        WorldWriteLock guard(manager.mutex);
        Weapon& weapon = manager.getOrAdd<Weapon>(item);
        weapon.range = range;
        weapon.damage = damage;
        // The hand stores the id of the item, so the weapon is an entity of its own and not a part
        // of the fighter.
        manager.getOrAdd<Equipment>(entity).slot(hand) = static_cast<std::uint32_t>(item);
    }

    // Without a value the Health component is removed altogether. The battle tests use that for a
    // fighter who takes part but cannot be hurt or fall.
    void setHealth(int entity, std::optional<float> health)
    {
        WorldWriteLock guard(manager.mutex);
        if (health)
            manager.getComponent<Health>(entity).current = *health;
        else
            manager.removeComponentIfPresent(entity, Kelvane::componentTypeId<Health>);
    }

    std::map<int, HistoryNameParts::Words> savedBattlePrefixes;
    std::map<int, HistoryNameParts::Words> savedBattleSuffixes;
    std::map<std::string, HistoryNameParts::Words> savedWarBeginnings;
    std::map<std::string, HistoryNameParts::Words> savedWarPrefixes;
    std::map<std::string, HistoryNameParts::Words> savedWarSuffixes;
};

// War needs at least 20 soldiers and more than 1.25 times those of the neighbour. 20 against 16 is
// exactly 1.25 and stays at peace, while 20 against 15 is about 1.33 and attacks.
TEST_F(WarWorld, AStateAtPeaceDeclaresWarOnTheFirstNeighbourItOutnumbersByMoreThanAQuarter)
{
    struct Case
    {
        const char* what;
        int soldiers;
        std::vector<int> neighbourSoldiers;
        // Index into the neighbours of the one attacked; -1 none.
        int attacked;
        // The state's war already fought: ended in year 0 or still lasting.
        std::optional<bool> earlierWarLasts;
    };
    const std::vector<Case> cases{
        {"19 soldiers are too few", 19, {0}, -1, std::nullopt},
        {"20 against 16 is an advantage of only 1.25", 20, {16}, -1, std::nullopt},
        {"20 against 15", 20, {15}, 0, std::nullopt},
        {"two neighbours qualify: the lower id only", 20, {10, 5}, 0, std::nullopt},
        {"the first does not qualify, the second does", 20, {18, 5}, 1, std::nullopt},
        {"a neighbour without soldiers", 20, {0}, 0, std::nullopt},
        {"already defending a lasting war", 40, {5}, -1, true},
        {"a war that ended in year 0 is peace", 40, {5}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh world. The test framework has already called SetUp once, so
        // TearDown comes first, and the SetUp here is matched by the framework's own TearDown or
        // by that of the next case.
        TearDown();
        SetUp();
        const int attacker = state(c.soldiers);
        std::vector<int> others;
        for (const int soldiers : c.neighbourSoldiers) {
            others.push_back(state(soldiers));
            neighbours(attacker, others.back());
        }
        if (c.earlierWarLasts) {
            // A third state attacks the one under test, so the earlier war finds it as the
            // defender. That state is no neighbour, and so it cannot be chosen as the target.
            War& earlier = war(state(0), attacker);
            WorldWriteLock guard(CompanyRegistry::instance().lock);
            if (!*c.earlierWarLasts) {
                earlier.winnerStateId = attacker;
                // Year 0 is a real year here, as a war still lasting has -1. Taking 0 for no end
                // would keep the state at war for good.
                earlier.endYear = 0;
                earlier.endDay = 0;
            }
        }
        // Counted after the earlier war was added, so the checks below see only what this run
        // declares.
        const std::size_t before = wars().size();
        LogCapture lines("settlements.log");
        HistoryInvariants invariants;

        WarStartSimulator().run(30);

        const std::map<int, War> after = wars();
        if (c.attacked < 0) {
            EXPECT_EQ(after.size(), before);
            continue;
        }
        ASSERT_EQ(after.size(), before + 1);
        // The map is ordered by id, so the last entry is the newly declared war and not the
        // earlier one.
        const War& declared = after.rbegin()->second;
        EXPECT_EQ(declared.attackerStateId, attacker);
        // Where two neighbours qualify, the expected one was created first and has the lower id;
        // the single new war shows that the other was left alone.
        EXPECT_EQ(declared.defenderStateId, others[static_cast<std::size_t>(c.attacked)]);
        EXPECT_EQ(declared.code, 3);
        EXPECT_EQ(declared.winnerStateId, 0);
        EXPECT_EQ(declared.name, "The Kin Feud");
        // Day 50 less up to 30 days.
        EXPECT_EQ(declared.startYear, 100);
        EXPECT_GE(declared.startDay, 20);
        EXPECT_LE(declared.startDay, 50);
        EXPECT_NE(lines.text().find("started by state [" + std::to_string(attacker) + "]"),
                  std::string::npos);
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

// A side has nothing left when it has neither a settlement nor a company, so the cases take these
// away separately. The score counts for the attacker when positive and for the defender when
// negative.
TEST_F(WarWorld, AWarEndsAtAScoreOfTenOrWhenASideHasNothingLeft)
{
    struct Case
    {
        const char* what;
        int score;
        bool attackerSettled;
        bool attackerCompany;
        bool defenderSettled;
        // 0 lasting, 1 the attacker, 2 the defender.
        int winner;
    };
    const std::vector<Case> cases{
        {"score 9 goes on", 9, true, false, true, 0},
        {"score 10: the attacker wins", 10, true, false, true, 1},
        {"score -10: the defender wins", -10, true, false, true, 2},
        {"an attacker with a company but no settlement goes on", 0, false, true, true, 0},
        {"an attacker with nothing left loses", 0, false, false, true, 2},
        {"a defender with nothing left loses", 0, true, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const int attacker = state(0);
        const int defender = state(0);
        // The town is made in every case, because the company below needs one to come from. It
        // belongs to the attacking state only where the case says so.
        const int attackerTown = town(attackerHome, 1000, 40);
        if (c.attackerSettled)
            changeFactions(
                [&](FactionRegistry& factions) { factions.moveSettlementToState(attackerTown, attacker); });
        if (c.attackerCompany) {
            const unsigned army = company(attackerTown, 2, {attackerHome});
            WorldWriteLock guard(CompanyRegistry::instance().lock);
            // The town may belong to no state, so the company is given its state by hand. This
            // makes an army whose state has no settlement.
            CompanyRegistry::instance().getCompany(army).stateId = attacker;
        }
        if (c.defenderSettled)
            stateTown(defender, defenderHome);
        const int id = war(attacker, defender, c.score).id;
        HistoryInvariants invariants;

        WarEndSimulator().run(10);

        const War ended = wars().at(id);
        const int expected = c.winner == 0 ? 0 : (c.winner == 1 ? attacker : defender);
        EXPECT_EQ(ended.winnerStateId, expected);
        if (c.winner == 0) {
            // -1 marks a war without an end, so a war that goes on must keep it.
            EXPECT_EQ(ended.endYear, -1);
        } else {
            EXPECT_EQ(ended.endYear, 100);
            // The run covers ten days up to day 50 of year 100, so the end cannot lie before day
            // 40.
            EXPECT_GE(ended.endDay, 40);
        }
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

// The strength of the defending company decides the place. With 8 against 10 it meets the attacker
// in the field; with 7 against 10 it is too weak, and the battle becomes a siege of its town.
TEST_F(WarWorld, IdleCompaniesOfALastingWarAreSentToAFieldBattleOrASiege)
{
    struct Case
    {
        const char* what;
        int attackers;
        int defenders;
        bool warEnded;
        bool defenderWithoutPath;
        bool attackerSentBefore;
        // -1: no battle.
        int region;
    };
    const std::vector<Case> cases{
        {"7 of 10 is no match: a siege", 10, 7, false, false, false, defenderHome},
        {"8 of 10 meet it in the field on their own land", 10, 8, false, false, false, nearestOwnLand},
        {"3 members never attack", 3, 8, false, false, false, -1},
        {"an ended war gets no battle", 10, 8, true, false, false, -1},
        {"a defender standing nowhere is passed by", 10, 8, false, true, false, -1},
        {"an attacker sent to a battle before is not sent again", 10, 8, false, false, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const int attacker = state(40);
        const int defender = state(10);
        const int attackerTown = stateTown(attacker, attackerHome);
        const int defenderTown = stateTown(defender, defenderHome, 6, 12);
        const unsigned army = company(attackerTown, c.attackers, {attackerHome});
        // The company stands at region 53, just outside its own land. Going west towards the
        // attacker at 44 it first enters that land at 52, where the field battle is expected. An
        // empty path means that it stands nowhere.
        const unsigned guard =
            company(defenderTown, c.defenders,
                    c.defenderWithoutPath ? std::vector<int>{} : std::vector<int>{outpost});
        if (c.attackerSentBefore) {
            WorldWriteLock lock(CompanyRegistry::instance().lock);
            // A battle id other than 0 marks the company as sent out, though no battle with this
            // id was created here.
            CompanyRegistry::instance().getCompany(army).battleId = 9;
        }
        War& fought = war(attacker, defender);
        if (c.warEnded) {
            WorldWriteLock lock(CompanyRegistry::instance().lock);
            // The winner and the end date are set together, so the record looks like that of any
            // war that is over.
            fought.winnerStateId = defender;
            fought.endYear = 99;
            fought.endDay = 3;
        }
        LogCapture lines("settlements.log");
        HistoryInvariants invariants;

        BattleCreationSimulator().run(1);

        const std::map<int, Battle> prepared = battles();
        if (c.region < 0) {
            EXPECT_TRUE(prepared.empty());
            continue;
        }
        ASSERT_EQ(prepared.size(), 1u);
        const Battle& next = prepared.begin()->second;
        EXPECT_EQ(next.regionIndex, c.region);
        EXPECT_EQ(next.attackerCompanyId, static_cast<int>(army));
        EXPECT_EQ(next.defenderCompanyId, static_cast<int>(guard));
        EXPECT_EQ(next.winnerCompanyId, 0);
        // The place tells the two kinds apart: a siege is fought in region 50, where the town
        // stands, and a field battle in 52.
        EXPECT_EQ(next.siege, c.region == defenderHome);
        EXPECT_EQ(next.name, c.region == defenderHome ? "Siege of Town 50" : "Fight at the Ford");
        // Both march from where they stand: the start of the path, the battle at its front.
        const Company marching = *companyRecord(army);
        EXPECT_EQ(marching.battleId, next.id);
        EXPECT_EQ(marching.path.front(), c.region);
        EXPECT_EQ(marching.path.back(), attackerHome);
        // A path is walked from its back to its front, so a company that has not set out yet has
        // its index on the last entry.
        EXPECT_EQ(marching.pathIndex, marching.path.size() - 1);
        const Company meeting = *companyRecord(guard);
        EXPECT_EQ(meeting.battleId, next.id);
        // This holds for a siege as well: the defenders leave the outpost and go back to the town
        // they come from.
        EXPECT_EQ(meeting.path.front(), c.region);
        EXPECT_EQ(meeting.path.back(), outpost);
        EXPECT_EQ(meeting.pathIndex, meeting.path.size() - 1);
        EXPECT_NE(lines.text().find("prepared at position " + std::to_string(c.region)), std::string::npos);
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

// A won siege brings the attacker 8 points and a won field battle 2, while a successful defence
// costs 2. Starting at 4, the siege gives 12, past the 10 that ends a war. A war already over
// keeps its score, and the town keeps its state.
TEST_F(WarWorld, ABattleMovesTheScoreAndAWonSiegeHandsTheTownToTheWinnersState)
{
    struct Case
    {
        const char* what;
        bool siege;
        int attackers;
        int defenders;
        int score;
        bool warEnded;
        int scoreAfter;
        bool townFalls;
    };
    const std::vector<Case> cases{
        {"a siege won by the attacker: +8 ends a war at 4", true, 6, 1, 4, false, 12, true},
        {"a field battle won by the attacker: +2", false, 6, 1, 0, false, 2, false},
        {"a defender holding its own town: -2, no land changes", true, 1, 6, 0, false, -2, false},
        {"a battle of an ended war leaves the war as the peace left it", true, 6, 1, 4, true, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const int attacker = state(40);
        const int defender = state(10);
        const int attackerTown = stateTown(attacker, attackerHome);
        const int besieged = stateTown(defender, defenderHome, 6, 12);
        // With a second town the defending state still has a settlement after losing the first, so
        // it is the score that ends the war and not the loss of everything.
        stateTown(defender, defenderRefuge);
        // The siege is fought at the town, the field battle in the westernmost region of the same
        // land. Both companies already stand there, so the battle can be fought at once.
        const int place = c.siege ? defenderHome : fieldEdge;
        const unsigned army = company(attackerTown, c.attackers, {place});
        const unsigned guard = company(besieged, c.defenders, {place});
        War& fought = war(attacker, defender, c.score);
        if (c.warEnded) {
            WorldWriteLock lock(CompanyRegistry::instance().lock);
            fought.winnerStateId = defender;
            fought.endYear = 99;
            fought.endDay = 3;
        }
        // A whole copy, so that for an ended war the test can show that no field changed, not just
        // the score.
        const War before = wars().at(fought.id);
        const int id = battle(fought.id, army, guard, place, c.siege);
        // The larger side is expected to win with 6 against 1. The members of the smaller one are
        // noted before the battle, because the company may be gone afterwards.
        const std::vector<int> lost = members(c.attackers > c.defenders ? guard : army);
        LogCapture lines("settlements.log");
        HistoryInvariants invariants;

        BattleSimulator().run(1);

        const Battle fightDone = battles().at(id);
        const bool attackerWon = c.attackers > c.defenders;
        EXPECT_EQ(fightDone.winnerCompanyId, static_cast<int>(attackerWon ? army : guard));
        const War after = wars().at(fought.id);
        EXPECT_EQ(after.score, c.scoreAfter);
        if (c.warEnded) {
            EXPECT_EQ(after, before);
        } else if (c.scoreAfter > 9) {
            EXPECT_EQ(after.winnerStateId, attacker);
            // The war takes the date of the battle, day 70 of year 99, although the run itself
            // takes place in year 100.
            EXPECT_EQ(after.endYear, 99);
            EXPECT_EQ(after.endDay, 70);
        } else {
            EXPECT_EQ(after.winnerStateId, 0);
        }
        const Faction town = settlementRecord(besieged);
        EXPECT_EQ(town.parentId, c.townFalls ? attacker : defender);
        {
            WorldReadLock lock(FactionRegistry::instance().lock);
            const FactionRegistry& factions = FactionRegistry::instance();
            // The town names its state and the state lists its towns. Both sides must change
            // together, or the town would count for two states or for none.
            EXPECT_EQ(factions.states.at(attacker).childIds.count(besieged), c.townFalls ? 1u : 0u);
            EXPECT_EQ(factions.states.at(defender).childIds.count(besieged), c.townFalls ? 0u : 1u);
        }
        {
            WorldReadLock lock(regionListLock());
            const WorldRegions& world = RegionMap::instance().worldRegions;
            // The town's own region and both ends of the row it governs: the whole stretch changes
            // hands with the town, not just the place of the battle.
            for (const int region : {defenderHome, 46, 52})
                EXPECT_EQ(world.getRegion(region).value1, c.townFalls ? attacker : defender) << region;
        }
        // The losing side fell to the last one, each dead booked once as a death in battle.
        for (const int fallen : lost) {
            const Persona persona = component<Persona>(fallen);
            EXPECT_TRUE(persona.dead);
            EXPECT_EQ(persona.value7, 3);
            // The year of death is that of the battle, as with the end of the war.
            EXPECT_EQ(persona.value2, 99);
        }
        EXPECT_NE(lines.text().find("Casualties: " + std::to_string(lost.size())), std::string::npos);
        // The attacker marches home from the battle, whoever won, starting at the far end of its path.
        if (const std::optional<Company> home = companyRecord(army)) {
            EXPECT_EQ(home->path.front(), attackerHome);
            EXPECT_EQ(home->path.back(), place);
            EXPECT_EQ(home->pathIndex, home->path.size() - 1);
        }
        // A war a battle ended is passed by when the wars are reviewed.
        WarEndSimulator().run(10);
        // Run with a score of 12, the review must neither end the war again nor give it another
        // date.
        EXPECT_EQ(wars().at(fought.id), after);
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

// The same lost siege is played twice, and the only difference is whether the defending state has
// a second town. That decides if the rest of the garrison marches there or is sent home.
TEST_F(WarWorld, ARoutedGarrisonFallsBackToAnotherTownOrBreaksUpWhenItsStateHasNone)
{
    for (const bool hasRefuge : {true, false}) {
        SCOPED_TRACE(hasRefuge ? "a town to fall back to" : "no town left");
        TearDown();
        SetUp();
        const int attacker = state(40);
        const int defender = state(10);
        const int attackerTown = stateTown(attacker, attackerHome);
        const int besieged = stateTown(defender, defenderHome, 6, 12);
        if (hasRefuge)
            stateTown(defender, defenderRefuge);
        const unsigned army = company(attackerTown, 12, {defenderHome});
        const unsigned guard = company(besieged, 6, {defenderHome});
        // One of the garrison cannot be hurt: it outlives the rout below a fifth of their number.
        const int survivor = members(guard).front();
        setHealth(survivor, std::nullopt);
        const int id = battle(war(attacker, defender).id, army, guard, defenderHome, true);
        HistoryInvariants invariants;

        BattleSimulator().run(1);

        EXPECT_EQ(battles().at(id).winnerCompanyId, static_cast<int>(army));
        EXPECT_EQ(settlementRecord(besieged).parentId, attacker);
        const std::optional<Company> routed = companyRecord(guard);
        if (hasRefuge) {
            ASSERT_TRUE(routed.has_value());
            EXPECT_EQ(routed->members, (std::set<unsigned>{static_cast<unsigned>(survivor)}));
            // The survivors set out from the lost town, at the back of the path, for the refuge at
            // its front.
            EXPECT_EQ(routed->path.front(), defenderRefuge);
            EXPECT_EQ(routed->path.back(), defenderHome);
            EXPECT_EQ(routed->pathIndex, routed->path.size() - 1);
        } else {
            EXPECT_FALSE(routed.has_value());
            const Member freed = component<Member>(survivor);
            // With the company gone its members must not point to it any longer: 0 means no
            // company, and the survivor has to be listed in their family again.
            EXPECT_EQ(freed.company, 0u);
            EXPECT_EQ(familyRecord(freed.family).members.count(static_cast<unsigned>(survivor)), 1u);
        }
        EXPECT_FALSE(component<Persona>(survivor).dead);
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

// A single attacker strikes an opponent who cannot fall in time, so the health lost shows the
// damage of a strike times the number of strikes. Five damage over 200 bouts takes 1000 and leaves
// 4000; three damage with the opening volley makes 201 strikes and takes 603.
TEST_F(WarWorld, StrikesDealTheLargerHandsRollAndAStalemateIsHeldByTheDefenderAfter200Bouts)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<EquipmentSlot, std::vector<WeaponDamage>>> hands;
        int range;
        int damage;
        // Ranged fighters also loose the opening volley.
        int strikes;
    };
    // The first two numbers of each damage entry are equal, which leaves nothing to chance in the
    // roll. A roll of 0 still deals 1, the same as bare hands.
    const std::vector<Case> cases{
        {"no equipment deals 1", {}, 1, 1, 200},
        {"a right-hand weapon rolling 0 and an empty left hand deal 1",
         {{EquipmentSlot::RightHand, {WeaponDamage{0, 0, 0}}}},
         1,
         1,
         200},
        {"damage entries add up",
         {{EquipmentSlot::RightHand, {WeaponDamage{2, 2, 0}, WeaponDamage{3, 3, 1}}}},
         1,
         5,
         200},
        {"the larger of the two hands",
         {{EquipmentSlot::RightHand, {WeaponDamage{0, 0, 0}}},
          {EquipmentSlot::LeftHand, {WeaponDamage{7, 7, 0}}}},
         1,
         7,
         200},
        {"a ranged fighter strikes in the opening volley too",
         {{EquipmentSlot::RightHand, {WeaponDamage{3, 3, 0}}}},
         5,
         3,
         201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const int attacker = state(40);
        const int defender = state(10);
        const unsigned army = company(stateTown(attacker, attackerHome), 1, {fieldEdge});
        const unsigned guard = company(stateTown(defender, defenderHome, 6, 12), 1, {fieldEdge});
        const int striker = members(army).front();
        const int struck = members(guard).front();
        // Neither can fall: the striker has no health, the struck too much.
        setHealth(striker, std::nullopt);
        // The heaviest case deals 7 * 200 = 1400, so 5000 lasts well beyond the final bout.
        setHealth(struck, 5000.0f);
        // The case without equipment has an empty list, so the striker is left with bare hands.
        for (const auto& [hand, damage] : c.hands)
            arm(striker, hand, c.range, damage);
        const int warId = war(attacker, defender).id;
        const int id = battle(warId, army, guard, fieldEdge, false);
        HistoryInvariants invariants;

        BattleSimulator().run(1);

        // Nobody has fallen when the bouts run out, so the defender holds the field, and the score
        // drops by 2 as after any successful defence.
        EXPECT_EQ(battles().at(id).winnerCompanyId, static_cast<int>(guard));
        EXPECT_EQ(wars().at(warId).score, -2);
        EXPECT_FLOAT_EQ(component<Health>(struck).current,
                        5000.0f - static_cast<float>(c.damage * c.strikes));
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

// A land of two states, each a town with its army, as a new world begins: the first state's town is
// rich enough to send out colonists, and the second state's land lies on the way.
class ColonyWarWorld : public WarWorld
{
  protected:
    // Adds what founding a settlement needs on top of the war world: goods to pay with and live
    // on, and a settlement for the kin to build. The hamlet becomes the only entry in the list, so
    // it is the one that can be founded.
    void SetUp() override
    {
        WarWorld::SetUp();
        addDefinitions({{"stone", historytest::resourceDefinition("stone", 11, 1)},
                        {"plum", historytest::foodDefinition("plum", 10, 2)}});
        WorldDatabase::instance().culturePictures = {{"kin", {{5, 1}}}};
        LocationDatabase& locations = LocationDatabase::instance();
        // Kept before the list is replaced, since the location database is shared with other
        // tests.
        savedSettlements = locations.settlements;
        SettlementDefinition hamlet;
        hamlet.culture = "kin";
        hamlet.level = 1;
        hamlet.cost = 500;
        locations.settlements = {hamlet};
    }

    void TearDown() override
    {
        LocationDatabase::instance().settlements = savedSettlements;
        WorldDatabase::instance().culturePictures.clear();
        WarWorld::TearDown();
    }

    // The census and the war council of one run of the history.
    void countAndDeclare()
    {
        // The census has to come first: it counts the soldiers in the companies into the state
        // statistics, and the declaration of war compares those numbers.
        FactionStatsSimulator().run(10);
        WarStartSimulator().run(10);
    }

    std::vector<SettlementDefinition> savedSettlements;
};

// Follows several simulators in turn. At first the state has 12 soldiers and knows no neighbour,
// so there is no war. Founding a colony makes the two states neighbours, and the colony's company
// brings the state to 22 soldiers. Against 16 that is 1.375 times as many, enough for a war.
TEST_F(ColonyWarWorld, AStateWhoseColonyJoinedItOutnumbersTheNeighbourItMetAndDeclaresWar)
{
    // On a world 20 regions a side colonies are sought 4 to 8 regions away on both axes.
    constexpr int home = 8 + 20 * 8;
    // Column 12, row 12: four regions from home on both axes, the nearest distance at which a
    // colony is sought.
    constexpr int colonySite = 12 + 20 * 12;
    // Column 4, row 4: just as far from home in the opposite direction, so the search for a site
    // can come upon land of the other state.
    constexpr int neighboursLand = 4 + 20 * 4;
    constexpr int neighboursTown = 16 + 20 * 2;
    // Both states start with 0 soldiers in their statistics. The numbers that count come from the
    // companies, through the census.
    const int grower = state(0);
    const int neighbour = state(0);
    const int capital = stateTown(grower, home);
    for (int i = 0; i < 3; ++i) {
        const int kin = family(capital);
        for (const int age : {30, 28, 5, 3})
            person(kin, age % 2, age);
    }
    company(capital, 12, {home});
    // With 16 soldiers the neighbour stays under the 20 needed to declare war, so only the other
    // state can begin one.
    company(stateTown(neighbour, neighboursTown), 16, {neighboursTown});
    {
        WorldWriteLock guard(regionListLock());
        WorldRegions& world = RegionMap::instance().worldRegions;
        // This region is marked as the neighbour's by hand, without a town on it. Its town lies
        // elsewhere, at column 16, row 2.
        world.getRegion(neighboursLand).value1 = neighbour;
        // Plum is one of the foods defined in SetUp, and placing it here singles out the region
        // where the colony is expected.
        world.getRegion(colonySite).features.entries = {{"plum", 1, 0}};
    }
    HistoryInvariants invariants;

    countAndDeclare();
    EXPECT_TRUE(wars().empty()) << "12 soldiers and no known neighbour";

    // Rich and populous enough to found; the draw allows it about once in twenty runs.
    changeFactions([&](FactionRegistry& factions) {
        Faction& record = factions.getSettlement(capital);
        // Ten times the 500 that a hamlet costs, so a lack of wealth cannot be what keeps the
        // colony from being founded.
        record.wealth = 5000;
        record.resources = {{"plum", 1000.0}, {"stone", 400.0}};
        factions.getSettlementStatistics(capital).population = 100;
    });
    int colony = 0;
    // At about one founding in twenty runs, the chance that all 400 fail is 0.95 to the power of
    // 400, roughly one in a billion. The loop ends with the first colony, so there is just one.
    for (int run = 0; run < 400 && colony == 0; ++run) {
        SettlementCreationSimulator().run(10);
        WorldReadLock guard(FactionRegistry::instance().lock);
        // Two towns were there before, so a third one is the colony, and it has the highest id.
        if (FactionRegistry::instance().settlements.size() > 2)
            colony = FactionRegistry::instance().settlements.rbegin()->first;
    }
    ASSERT_NE(colony, 0);
    EXPECT_EQ(settlementRecord(colony).region, colonySite);
    EXPECT_EQ(settlementRecord(colony).parentId, grower);
    {
        WorldReadLock guard(FactionRegistry::instance().lock);
        const auto& neighbours = FactionRegistry::instance().stateNeighbours;
        ASSERT_TRUE(neighbours.contains(grower));
        // Founding the colony is what made the states known to each other, as the test itself
        // never links them.
        EXPECT_EQ(neighbours.at(grower), std::set<int>{neighbour});
    }
    // The colony's soldiers count for the state it joined: 12 from the capital and 10 from here.
    company(colony, 10, {colonySite});

    countAndDeclare();

    {
        WorldReadLock guard(FactionRegistry::instance().lock);
        EXPECT_EQ(FactionRegistry::instance().stateStatistics.at(grower).military, 22);
        EXPECT_EQ(FactionRegistry::instance().stateStatistics.at(neighbour).military, 16);
    }
    const std::map<int, War> declared = wars();
    // A single war also shows that the neighbour, now linked to the same state, did not declare
    // one of its own.
    ASSERT_EQ(declared.size(), 1u) << "22 soldiers against 16";
    EXPECT_EQ(declared.begin()->second.attackerStateId, grower);
    EXPECT_EQ(declared.begin()->second.defenderStateId, neighbour);
    EXPECT_EQ(declared.begin()->second.winnerStateId, 0);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

} // namespace
