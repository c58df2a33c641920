/*
 * Checks what happens to entities whose health has reached 0: rescue, removal, dropped items, kill
 * counts, the player's own death and the effects a destroyed object has on the world. Most tests
 * put an entity into the manager's dying set, run OnDeath::update and look at the components, the
 * map tile and the shared registries. Two call applyOnDestruction directly and one calls the
 * function that empties a dead world's save folders. Much of the state is in singletons that
 * outlive a test, so the fixture or the test itself must put back what it changes.
 */
#include "systems/living/OnDeath.h"

#include <filesystem>
#include <fstream>

#include "Kelvane/log/LogCapture.h"
#include "components/Achievements.h"
#include "components/Durability.h"
#include "components/Member.h"
#include "components/Moveable.h"
#include "components/Persona.h"
#include "components/Player.h"
#include "components/Resurrector.h"
#include "components/Summon.h"
#include "core/save/SaveGameIO.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "data/manager/SystemFactoryTable.h"
#include "data/world/WeatherDatabase.h"
#include "systems/animation/AbilityAnimationProcessor.h"
#include "systems/combat/CombatSystems.h"
#include "systems/crafting/CraftingSystems.h"
#include "systems/events/ProgressEvents.h"
#include "systems/items/Equip.h"
#include "systems/living/LivingSystems.h"
#include "systems/movement/MovementSystems.h"
#include "platform/AchievementTable.h"
#include "systems/combat/CombatTestSupport.h"

namespace {

class OnDeathTest : public CombatWorld
{
  protected:
    void SetUp() override
    {
        CombatWorld::SetUp();
        manager.deathCandidates.clear();
        AchievementTable::instance().counted.clear();
        // Set for every test, since deaths are played out here without a real world to save;
        // TearDown clears it again.
        SaveGameIO::instance().worldWritesSuppressed = true;
    }

    void TearDown() override
    {
        manager.deathCandidates.clear();
        AchievementTable::instance().counted.clear();
        SaveGameIO::instance().worldWritesSuppressed = false;
        // Destroyed idols raise this value and the map outlives the test, so a leftover would
        // carry over into later tests.
        RegionMap::instance().worldChanges.durabilityReduction = 0;
        CombatWorld::TearDown();
    }

    // Health 0, killed by `killer`, waiting in the dying set.
    int dyingBeing(Kelvane::GridPosition tile, int killer = 0)
    {
        const int being = spawnBeing(tile);
        kill(being, killer);
        return being;
    }

    void kill(int being, int killer)
    {
        // The entity must already have Health. Nothing happens to it until the next update reads
        // the dying set. The maximum of 100 lets a restored share be read as points: 0.5 gives 50.
        Health& health = manager.getComponent<Health>(being);
        health.current = 0.0f;
        health.maximum = 100.0f;
        health.killer = killer;
        manager.deathCandidates.insert(being);
    }

    int carriedItem(int owner)
    {
        // The item goes into the first backpack slot that holds 0, the mark of an empty slot. The
        // backpack must have one, because the result of the search is written to without a check.
        const int item = spawn();
        give(item, Name("t_trinket", "Trinket", "", "", ""));
        if (!manager.has<Equipment>(owner))
            give<Equipment>(owner);
        Equipment& equipment = manager.getComponent<Equipment>(owner);
        *std::find(equipment.backpack.begin(), equipment.backpack.end(), 0u) = static_cast<std::uint32_t>(item);
        return item;
    }

    // A destroyed entity has lost its components, so Name stands for existence here. This works
    // only for entities that were given a Name.
    bool alive(int entity) const { return manager.has<Name>(entity); }

    // The test framework builds a new fixture for each test, so the callback and flags of the
    // system do not carry over. The base class, and with it the manager, is constructed first.
    OnDeath system{manager};
};

TEST_F(OnDeathTest, ResurrectorsSaveOnlyWhenTheyRestoreSomething)
{
    struct Case
    {
        float ownRestore; // < 0: none of its own
        float itemRestore; // < 0: no item
        float health;
    };
    // A share of 0 is a resurrector that restores nothing, so that being still dies. With 0.25 and
    // 0.75 the result is 75: the shares are neither added up nor is the first one kept.
    const std::vector<Case> cases{
        {0.0f, -1.0f, 0.0f},
        {0.5f, -1.0f, 50.0f},
        // Both act: the item's share is what counts at the end, and the item is used up.
        {0.25f, 0.75f, 75.0f},
        {-1.0f, 0.3f, 30.0f},
    };
    for (const Case& c : cases) {
        const int being = dyingBeing({4, 4, 0});
        if (c.ownRestore >= 0.0f)
            give(being, Resurrector(c.ownRestore));
        int item = 0;
        if (c.itemRestore >= 0.0f) {
            item = carriedItem(being);
            give(item, Resurrector(c.itemRestore));
        }
        system.update(16.0f);
        EXPECT_EQ(alive(being), c.health > 0.0f) << c.ownRestore << " " << c.itemRestore;
        if (c.health > 0.0f) {
            EXPECT_FLOAT_EQ(manager.getComponent<Health>(being).current, c.health);
            if (item != 0) {
                EXPECT_EQ(manager.getComponent<Equipment>(being).usedUpItems,
                          ItemQueue{static_cast<std::uint32_t>(item)});
            }
            // Only a survivor still occupies the tile; a being that died has been taken off it by
            // the update.
            RegionMap::instance().removeEntityAt(being, {4, 4, 0});
        }
    }
}

TEST_F(OnDeathTest, OnlyTheStillDeadAreCarriedOut)
{
    const int recovered = dyingBeing({4, 4, 0});
    // Healed after entering the dying set, so being listed is not enough: update has to look at
    // the health again. The entry is removed all the same.
    manager.getComponent<Health>(recovered).current = 5.0f;
    const int dead = dyingBeing({5, 5, 0});
    system.update(16.0f);
    EXPECT_TRUE(alive(recovered));
    EXPECT_FALSE(alive(dead));
    EXPECT_TRUE(manager.deathCandidates.empty());
    EXPECT_EQ(RegionMap::instance().findLayer(dead, {5, 5, 0}), nullptr);
}

TEST_F(OnDeathTest, ASummonDropsNothingWhileOthersDropEverything)
{
    for (bool summon : {false, true}) {
        const int being = dyingBeing({6, 6, 0});
        const int item = carriedItem(being);
        if (summon)
            give<Summon>(being);
        system.update(16.0f);
        EXPECT_FALSE(alive(being));
        // The lookup goes by entity, so the item dropped on this tile in the first pass cannot be
        // mistaken for the summon's.
        EXPECT_EQ(RegionMap::instance().findLayer(item, {6, 6, 0}) != nullptr, !summon) << summon;
    }
}

TEST_F(OnDeathTest, AWallWithNothingToLeaveStaysStanding)
{
    const int wallStone = spawn();
    give<Health>(wallStone);
    give(wallStone, Name("t_wall", "Wall", "", "", ""));
    give(wallStone, Position2D({8, 8, 0}, 0));
    // Cleared first so that the wall is the only layer on its tile.
    RegionMap::instance().clearTile({8, 8, 0});
    RegionMap::instance().pushLayer(makeTileEntry(manager, wallStone), {8, 8, 0});
    kill(wallStone, 0);
    system.update(16.0f);
    EXPECT_TRUE(alive(wallStone));
    // The wall is left standing but not repaired: its health stays at 0.
    EXPECT_FLOAT_EQ(manager.getComponent<Health>(wallStone).current, 0.0f);
}

TEST_F(OnDeathTest, TheHundredthKillAndEveryOneAfterCountTowardsTheAchievement)
{
    const int hero = makePlayer({1, 1, 0});
    give<Player>(hero);
    Achievements achievements;
    // The kinds are added together: 90 + 8 is 98, so the second kill below is the hundredth. The
    // expected count is then 0, 1 and 2 after the three kills.
    achievements.killed = {{"t_being", 90}, {"t_wolf", 8}};
    give(hero, achievements);
    for (int kill = 1; kill <= 3; ++kill) {
        dyingBeing({static_cast<int>(4 + kill), 4, 0}, hero);
        system.update(16.0f);
        const int expected = kill >= 2 ? kill - 1 : 0;
        EXPECT_EQ(AchievementTable::instance().counted[3], expected) << "kill " << kill;
    }
    // The wolves' entry counts towards the hundred, but only the killed kind goes up: 90 + 3.
    EXPECT_EQ(manager.getComponent<Achievements>(hero).killed.at("t_being"), 93);
}

// At the easiest difficulty the character gives up its backpack, keeps what it wears, is healed and
// wakes 4000 to 8000 minutes later in its home region, or where it fell without a known home.
TEST_F(OnDeathTest, AtTheEasiestDifficultyTheCharacterWakesAgain)
{
    gameDifficulty = 0;
    FactionRegistry& factions = FactionRegistry::instance();
    {
        // The inner block gives the write lock back before the cases run, so it is not held while
        // the system is at work.
        WorldWriteLock guard(factions.lock);
        factions.settlements[77].region = 5;
    }
    // The home is the settlement the character was made in; the workplace is a building, whose id
    // may well be some settlement's too.
    struct Case
    {
        int settlement; // 0: no personal data
        std::uint32_t workplace; // 0: not a member
        int region;
    };
    // Only a known settlement leads to region 5. Workplace 77 equals the settlement's id and must
    // still be ignored, and the unknown settlement 12345 falls back to the current region, 0.
    for (const Case& c : {Case{77, 0, 5}, Case{77, 3, 5}, Case{0, 0, 0}, Case{0, 77, 0}, Case{12345, 0, 0}}) {
        // A new map for each case removes the hero and killer of the previous one, who stood on
        // the same tiles.
        RegionMap::instance().setLevelMap(LocalMap({kLevelSide, kLevelSide}), {0, 0, 0});
        RegionMap::instance().regionIndex = 0;
        const int hero = makePlayer({3, 3, 0});
        give<Player>(hero);
        if (c.settlement != 0)
            give<Persona>(hero).value1 = c.settlement;
        if (c.workplace != 0) {
            Member member;
            member.workplace = c.workplace;
            give(hero, member);
        }
        const int backpackItem = carriedItem(hero);
        const int worn = spawn();
        give(worn, Name("t_cloak", "Cloak", "", "", ""));
        manager.getComponent<Equipment>(hero).slots[1] = static_cast<std::uint32_t>(worn);
        const int killer = spawnBeing({4, 4, 0});
        // The killer needs Equipment to receive the backpack; the item is expected in its first
        // slot.
        give<Equipment>(killer);
        kill(hero, killer);
        // A value no case expects, so a callback that never ran is not taken for region 0.
        int enteredRegion = -100;
        // Records the region instead of entering it. The lambda refers to this pass's variable, so
        // it must be set anew in each case before update.
        system.enterRegion = [&](Manager&, int region) { enteredRegion = region; };
        const float before = WorldClock::instance().minute;
        system.update(16.0f);

        const Equipment& equipment = manager.getComponent<Equipment>(hero);
        // Every slot must hold 0, so the whole backpack was given up, while the worn cloak in slot
        // 1 stays.
        EXPECT_EQ(std::count(equipment.backpack.begin(), equipment.backpack.end(), 0u),
                  static_cast<long>(equipment.backpack.size()));
        EXPECT_EQ(equipment.slots[1], static_cast<std::uint32_t>(worn));
        EXPECT_EQ(manager.getComponent<Equipment>(killer).backpack[0], static_cast<std::uint32_t>(backpackItem));
        EXPECT_FLOAT_EQ(manager.getComponent<Health>(hero).current, manager.getComponent<Health>(hero).maximum);
        EXPECT_EQ(enteredRegion, c.region) << c.settlement << " " << c.workplace;
        const float slept = WorldClock::instance().minute - before;
        EXPECT_GE(slept, 4000.0f);
        EXPECT_LT(slept, 8000.0f);
        EXPECT_EQ(manager.getComponent<Player>(hero).state, PlayerState::Normal);
        // Puts the clock back so the thousands of minutes slept do not add up over the cases.
        WorldClock::instance().minute = 100.0f;
    }
    // The registry outlives the test, so the settlement is taken out again, under the write lock
    // as when it was added.
    WorldWriteLock guard(factions.lock);
    factions.settlements.erase(77);
}

// The character leaves the map but not the registry: every system still finds the player it reads.
TEST_F(OnDeathTest, AfterALastingDeathEverySystemRunsAFrame)
{
    gameDifficulty = 1;
    // The table must be filled before registerSystems reads it. The death is handled by the
    // manager's own systems here, not by the fixture's member.
    SystemFactoryTable table;
    installItemSystems(table);
    installAnimationSystems(table);
    installEventSystems(table);
    installMovementSystems(table);
    installCombatSystems(table);
    installCraftingSystems(table);
    installLivingSystems(table, [](Manager&, int) {});
    manager.registerSystems(table);
    const int hero = makePlayer({3, 3, 0});
    give<Player>(hero);
    kill(hero, 0);
    // The first frame carries out the death; the second runs the systems with the hero off the map
    // but still registered.
    manager.updateSystems(16.0f);
    manager.updateSystems(16.0f);
    EXPECT_EQ(manager.getComponent<Player>(hero).state, PlayerState::DeathMessage);
    EXPECT_EQ(RegionMap::instance().findLayer(hero, {3, 3, 0}), nullptr);
    EXPECT_TRUE(SaveGameIO::instance().worldWritesSuppressed);
}

TEST_F(OnDeathTest, AtTheHardestDifficultyOnlyThatWorldsFoldersAreEmptied)
{
    const std::filesystem::path user = std::filesystem::temp_directory_path() / "tolvren_dead_world_test";
    // Leftovers of an interrupted run would spoil the file count below.
    std::filesystem::remove_all(user);
    const std::filesystem::path saves = user / "saves";
    const std::filesystem::path backups = user / "backups";
    // One file in each of five folders: two worlds under both roots, and a neighbour outside them
    // that a path leading upwards could reach.
    for (const auto& folder : {saves / "kept", saves / "lost", backups / "kept", backups / "lost", user / "x"}) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "file.sav") << "x";
    }
    const auto untouched = [&] {
        int files = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(user))
            files += entry.is_regular_file() ? 1 : 0;
        return files == 5;
    };
    // Joined to the roots, these names could lead out of them or to more than one world: \"../x\"
    // reaches the neighbour, an absolute path replaces the root altogether, and \"kept/..\" is the
    // root itself.
    for (const std::string& name : std::vector<std::string>{"", "..", "../x", (user / "x").string(), "a/b", "kept/.."}) {
        // A new capture for each name, so the message found belongs to this refusal and not to an
        // earlier one.
        LogCapture errors;
        EXPECT_FALSE(emptyDeadWorldFolders(saves.string(), backups.string(), name)) << name;
        EXPECT_TRUE(untouched()) << name;
        EXPECT_NE(errors.text().find("Refusing"), std::string::npos) << name;
    }
    // A plain folder name is accepted and applies to both roots; the checks below make sure the
    // other world and the neighbour keep their files.
    EXPECT_TRUE(emptyDeadWorldFolders(saves.string(), backups.string(), "lost"));
    EXPECT_FALSE(std::filesystem::exists(saves / "lost" / "file.sav"));
    EXPECT_FALSE(std::filesystem::exists(backups / "lost" / "file.sav"));
    EXPECT_TRUE(std::filesystem::exists(saves / "kept" / "file.sav"));
    EXPECT_TRUE(std::filesystem::exists(backups / "kept" / "file.sav"));
    EXPECT_TRUE(std::filesystem::exists(user / "x" / "file.sav"));
    std::filesystem::remove_all(user);
}

// A weather a death brings runs once; it does not stay in the list to come back by chance.
TEST_F(OnDeathTest, DeathsDoNotPileUpWeather)
{
    WeatherDatabase& weather = WeatherDatabase::instance();
    WeatherDefinition ashfall;
    ashfall.id = "t_ashfall";
    weather.definitions = {ashfall};
    OnDestruction idol;
    idol.triggerWeather = {{"t_ashfall", 0, false}};
    idol.triggerWeatherNow = true;
    // The effect is applied directly, without a dying entity, three times with the same weather.
    for (int death = 0; death < 3; ++death)
        system.applyOnDestruction({"Idol", idol, {2, 2, 0}, 0});
    // Must hold before the pointer is used on the next line.
    ASSERT_NE(weather.running(), nullptr);
    EXPECT_EQ(weather.running()->id, "t_ashfall");
    weather.stopWeather();
    weather.dropTemporaryWeather();
    // After the temporary entries are dropped only the original definition is left, however many
    // deaths asked for it.
    EXPECT_EQ(weather.definitions.size(), 1u);
    weather.clear();
}

TEST_F(OnDeathTest, WearingDownEveryItemHappensOnce)
{
    const int sword = spawn();
    Durability durability;
    durability.maximum = 55;
    durability.current = 50;
    give(sword, durability);
    OnDestruction idol;
    idol.reduceDurabilityGlobally = 20;
    for (int destruction = 0; destruction < 2; ++destruction) {
        system.applyOnDestruction({"Idol", idol, {2, 2, 0}, 0});
        // The 20 is a percentage of the maximum: 55 falls to 44, and the current 50 is cut to that
        // new maximum. Taking it off again in the second pass would give about 35.
        EXPECT_EQ(manager.getComponent<Durability>(sword).maximum, 44) << destruction;
        EXPECT_EQ(manager.getComponent<Durability>(sword).current, 44) << destruction;
    }
}

// A teleport still happens after the world has changed, and the trigger animation is queued once.
TEST_F(OnDeathTest, AfterWorldChangesTheTeleportStillHappensAndTheAnimationIsQueuedOnce)
{
    const int hero = makePlayer({1, 1, 0});
    give<Moveable>(hero);
    // The world already carries a change before the first idol falls, so the teleport is tested on
    // top of earlier changes.
    RegionMap::instance().worldChanges.durabilityReduction = 10;
    for (int idolNumber = 0; idolNumber < 2; ++idolNumber) {
        manager.animationQueue.clear();
        const int idol = dyingBeing({9, 9, 0}, hero);
        OnDestruction changes;
        // A different id and a different target tile for each idol make the second one a new
        // change, with a move of its own to observe.
        changes.destroyGlobally = {"t_nothing_" + std::to_string(idolNumber)};
        changes.movePlayer = {5 + idolNumber, 6, 0};
        changes.triggerAnimation = "54";
        give(idol, changes);
        // Further frames run after the death so that effects carried out later than the first
        // update are seen as well.
        for (int frame = 0; frame < 3; ++frame) {
            system.update(16.0f);
            manager.animationQueue.clear();
        }
        EXPECT_TRUE(system.worldChanged);
        EXPECT_EQ(manager.getComponent<Position2D>(hero).grid(), (Kelvane::GridPosition{5 + idolNumber, 6, 0}));
    }
    EntityDatabase::instance().setAnimations(
        {{"54", nlohmann::json::parse(R"({"id": "54", "particles": [], "sound": {"id": "boom", "volume": 10}})")}});
    int queued = 0;
    const int idol = dyingBeing({9, 9, 0});
    OnDestruction changes;
    changes.triggerAnimation = "54";
    give(idol, changes);
    for (int frame = 0; frame < 3; ++frame) {
        system.update(16.0f);
        // The queue is emptied after each frame, so an animation is counted once and a repeat in a
        // later frame would raise the sum above 1.
        queued += static_cast<int>(manager.animationQueue.size());
        manager.animationQueue.clear();
    }
    // The animation table is shared, so the entry made for this test is removed.
    EntityDatabase::instance().clearAnimations();
    EXPECT_EQ(queued, 1);
}

} // namespace
