// The console's commands on the hand-made world: what each line changes, what it reports and whether
// the console stays open, including the lines the old reader sent to the wrong command.

#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "components/Name.h"
#include "components/Stackable.h"
#include "core/RegionTravel.h"
#include "core/save/SaveGameIO.h"
#include "data/history/BuildingRegistry.h"
#include "ui/console/CheatConsoleTestSupport.h"

// Runs command lines through execute and compares its result, the log and the changed records with
// what each line should do. The table test plays many lines on one fixture and calls restorePlayer
// before each, so no line depends on what the last one did to the restored records. The using
// declarations make inherited members public, because the table's functions reach them through a
// reference to this class. The remaining tests cover settlements, stashing, spawning and region
// renewal; where they take a registry's lock, they release it before the console runs.
class CheatConsoleCommandsTest : public CheatConsoleTest
{
  public:
    using CheatConsoleTest::clock;
    using CheatConsoleTest::kInvalid;
    using CheatConsoleTest::kSkill;
    using CheatConsoleTest::part;

    // The player as the fixture made it, the clock, the weather and the log too.
    void restorePlayer()
    {
        // The same starting values as in the fixture's SetUp; a value changed there has to be
        // changed here too.
        manager.getComponent<Health>(player).current = 3.0f;
        part<Equipment>().gold = 100;
        part<Persona>() = Persona{};
        part<Statistics>() = Statistics{};
        part<Skills>() = Skills{};
        part<Consumer>() = Consumer{};
        part<Crafter>() = Crafter{};
        part<Achievements>() = Achievements{};
        // Moves the player only if a case has moved them, as the successful teleport to 12,13,1
        // does.
        if (part<Position2D>().grid() != Kelvane::GridPosition{10, 10, 0})
            ChangeMap(manager, {10, 10, 0});
        // The base for the time cases: 30 more turns must give 130, and a refused line must leave
        // 100.
        clock.minute = 100.0f;
        WeatherDatabase::instance().currentWeather = -1;
        // Cleared last, so that anything logged while the player is moved back does not count for
        // the next case.
        MessageLog::instance().lines.clear();
    }
};

namespace {

// One row of the table: a line as typed and what must follow from it. Since prepare runs after
// restorePlayer, it can set up a special start, and check runs once the result and the log have
// been compared.
struct ConsoleLineCase
{
    const char* line;
    // What execute must return. It is not the same as having changed something: "recipe 9101" is
    // done although the recipe was already known.
    bool done;
    // The complete log after the line, in order; an empty list means the line must report nothing.
    std::vector<std::string> reports;
    std::function<void(CheatConsoleCommandsTest&)> prepare;
    std::function<void(CheatConsoleCommandsTest&)> check;
};

} // namespace

// Many rows are near misses of a good line: a trailing space after "heal", two spaces in "gold
// 5", or "golden", which merely begins like a command. They must change nothing, so their checks
// look for the starting values.
TEST_F(CheatConsoleCommandsTest, EachLineChangesWhatItNamesAndReportsIt)
{
    using T = CheatConsoleCommandsTest;
    // A row without a step still needs something callable, since calling an empty std::function
    // throws.
    const auto nothing = [](T&) {};
    const std::vector<ConsoleLineCase> cases = {
        {"heal",
         true,
         {"Cheat: healed to full"},
         nothing,
         [](T& t) { EXPECT_EQ(t.part<Health>().current, t.part<Health>().maximum); }},
        {"heal ", false, {kInvalid}, nothing, [](T& t) { EXPECT_EQ(t.part<Health>().current, 3.0f); }},
        {"skill_p 70 cc_sword",
         true,
         {"Cheat: set skill potential 50 to cc_sword"},
         nothing,
         [](T& t) { EXPECT_EQ(t.part<Skills>().maxLevels.at(kSkill), 50); }},
        {"skill_p 70", false, {}, nothing, [](T& t) { EXPECT_EQ(t.part<Skills>(), Skills{}); }},
        {"skill_p 7 nosuch", false, {"Cheat: Unable to set skill potential 7 to nosuch."}, nothing, nothing},
        {"gold 250",
         true,
         {"Cheat: added gold 250."},
         nothing,
         [](T& t) { EXPECT_EQ(t.part<Equipment>().gold, 350); }},
        {"gold  5", false, {}, nothing, [](T& t) { EXPECT_EQ(t.part<Equipment>().gold, 100); }},
        {"gold abc",
         false,
         {"Cheat: Unable to add abc gold."},
         nothing,
         [](T& t) { EXPECT_EQ(t.part<Equipment>().gold, 100); }},
        {"gold 99999999999",
         false,
         {"Cheat: Unable to add 99999999999 gold."},
         nothing,
         [](T& t) { EXPECT_EQ(t.part<Equipment>().gold, 100); }},
        {"age 5",
         true,
         {"Cheat: reduced birth year by 5."},
         nothing,
         [](T& t) { EXPECT_EQ(t.part<Persona>().birthYear, -5); }},
        // Once "age" was found inside "storage" before "build" was looked for.
        {"build storage",
         false,
         {"Cheat: Unable to add building storage, no maps matching settlement resources."},
         nothing,
         [](T& t) { EXPECT_EQ(t.part<Persona>().birthYear, 0); }},
        {"set_stat luck 5",
         false,
         {"Cheat: Wrong set_stat format. It should be 'set_stat <statistic> <value>', for example 'set_stat "
          "strength "
          "100'",
          kInvalid},
         nothing,
         [](T& t) { EXPECT_EQ(t.part<Statistics>(), Statistics{}); }},
        {"set_stat dex 12",
         true,
         {"Cheat: statistic dex set to 12"},
         nothing,
         [](T& t) { EXPECT_EQ(t.part<Statistics>().dexterity, 12); }},
        {"thirst 250",
         true,
         {"Cheat: thirst changed by 250"},
         [](T& t) {
             // A thirsty start with a partly filled bar, so that the change has to show in both
             // the stage and the bar.
             t.part<Consumer>().water = 30.0f;
             t.part<Consumer>().thirstStage = 6;
         },
         [](T& t) {
             // The 250 is shared between the two: the stage falls by four, from 6 to 2, and the
             // bar rises by 50, from 30 to 80.
             EXPECT_EQ(t.part<Consumer>().water, 80.0f);
             EXPECT_EQ(t.part<Consumer>().thirstStage, 2);
         }},
        // Not thirsty at all: the bar fills up to full, and a full bar says nothing changed.
        {"thirst 100",
         true,
         {"Cheat: thirst changed by 100"},
         [](T& t) {
             t.part<Consumer>().water = 50.0f;
             t.part<Consumer>().thirstStage = 0;
         },
         [](T& t) {
             // 50 and 100 would make 150, but the bar stops at 100. The report still names the 100
             // asked for, not the 50 gained.
             EXPECT_EQ(t.part<Consumer>().water, 100.0f);
             EXPECT_EQ(t.part<Consumer>().thirstStage, 0);
         }},
        {"thirst 100",
         true,
         {"Cheat: thirst changed by 0"},
         [](T& t) {
             t.part<Consumer>().water = 100.0f;
             t.part<Consumer>().thirstStage = 0;
         },
         [](T& t) { EXPECT_EQ(t.part<Consumer>().water, 100.0f); }},
        {"hunger -5000",
         true,
         {"Cheat: hunger changed by -1000"},
         nothing,
         [](T& t) {
             // The request for -5000 is cut to -1000, which is also the number reported, and it
             // ends at an empty bar and stage 9.
             EXPECT_EQ(t.part<Consumer>().food, 0.0f);
             EXPECT_EQ(t.part<Consumer>().hungerStage, 9);
         }},
        {"thirst abc",
         false,
         {"Cheat: Wrong thirst command, provide integer value like 'thirst 100'.", kInvalid},
         nothing,
         [](T& t) { EXPECT_EQ(t.part<Consumer>().water, 100.0f); }},
        {"time 0", false, {kInvalid}, nothing, nothing},
        {"time -5", false, {kInvalid}, nothing, nothing},
        {"time abc",
         false,
         {"Cheat: Wrong time command, provide positive integer value after space, like 'time 100'.",
          kInvalid},
         nothing,
         nothing},
        {"time 200000",
         false,
         {"Cheat: Wrong time command, provide positive integer value after space, like 'time 100'.",
          kInvalid},
         nothing,
         [](T& t) { EXPECT_EQ(t.clock.minute, 100.0f); }},
        {"time 30",
         true,
         {"Cheat: added time 30 turns"},
         nothing,
         [](T& t) { EXPECT_EQ(t.clock.minute, 130.0f); }},
        {"recipe 88888",
         false,
         {"Cheat: Recipe id not provided. Correct format is 'recipe <id>', for example 'recipe 367'.",
          kInvalid},
         nothing,
         [](T& t) { EXPECT_TRUE(t.part<Crafter>().knownRecipes.empty()); }},
        {"recipe 9102",
         true,
         {"Cheat: Provided entity [9102] Grey stone is not craftable.",
          "Cheat: recipe [9102] Grey stone learned"},
         nothing,
         [](T& t) { EXPECT_EQ(t.part<Crafter>().knownRecipes, std::set<std::string>{"9102"}); }},
        {"recipe 9101",
         true,
         {"Cheat: recipe [9101] Ironwood bow was already known"},
         [](T& t) { t.part<Crafter>().knownRecipes = {"9101"}; },
         nothing},
        {"teleport 5,x,2",
         false,
         {"Cheat: Unable to teleport to 5,x,2: give a tile of this region as x,y,z."},
         nothing,
         [](T& t) {
             // One part that is no number spoils the whole target: the player does not move, not
             // even along the axes that could be read.
             EXPECT_EQ(t.part<Position2D>().grid(), (Kelvane::GridPosition{10, 10, 0}));
         }},
        {"teleport 5,5",
         false,
         {"Cheat: Unable to teleport to 5,5: give a tile of this region as x,y,z."},
         nothing,
         nothing},
        {"teleport 5,5,9",
         false,
         {"Cheat: Unable to teleport to 5,5,9: give a tile of this region as x,y,z."},
         nothing,
         [](T& t) {
             // All three parts are numbers here, but level 9 is refused, so the target is checked
             // against the region as well as for its form.
             EXPECT_EQ(t.part<Position2D>().grid(), (Kelvane::GridPosition{10, 10, 0}));
         }},
        {"teleport", false, {"Cheat: Invalid command teleport"}, nothing, nothing},
        {"teleport 12,13,1",
         true,
         {"You are on another level.", "Cheat: moved to true position 12,13,1"},
         nothing,
         [](T& t) {
             // Changing from level 0 to 1 logs the game's own message first and the console's
             // report second.
             EXPECT_EQ(t.part<Position2D>().grid(), (Kelvane::GridPosition{12, 13, 1}));
         }},
        {"weather Rain",
         true,
         {"Cheat: triggered weather Rain"},
         nothing,
         [](T&) { EXPECT_EQ(WeatherDatabase::instance().currentWeather, 0); }},
        {"weather Hail",
         false,
         {"Cheat: No weather is named Hail; the weather stays as it was."},
         [](T&) { WeatherDatabase::instance().currentWeather = 0; },
         [](T&) { EXPECT_EQ(WeatherDatabase::instance().currentWeather, 0); }},
        {"exp 40 cc_sword", true, {"Cheat: added exp 40 to cc_sword"}, nothing, nothing},
        {"exp -4 cc_sword", false, {"Cheat: Unable to add exp -4 to cc_sword."}, nothing, nothing},
        {"find 9102", true, {"Cheat: Couldn't find entity 9102"}, nothing, nothing},
        {"find stone", false, {"Cheat: Unable to find, missing or invalid entity id"}, nothing, nothing},
        {"find cc_grey_stone", true, {"Cheat: Couldn't find entity cc_grey_stone"}, nothing, nothing},
        {"find cc_grey_stone",
         true,
         {"Cheat: Found entity cc_grey_stone at 10,10,0"},
         [](T& t) {
             // The player becomes the entity to be found, on the tile 10,10,0 where restorePlayer
             // keeps them. That function does not reset the name, so the row expecting no match
             // for the same id has to stand before this one.
             if (!t.manager.has<Name>(t.player))
                 t.manager.addComponent(t.player, Name{});
             t.part<Name>().definitionId = kNamed;
         },
         nothing},
        {"settlebump", true, {"Cheat: No settlement in current region."}, nothing, nothing},
        {"crash",
         false,
         {"Cheat: The crash command needs debugging enabled in the settings."},
         nothing,
         nothing},
        {"golden 5", false, {kInvalid}, nothing, nothing},
    };
    for (const ConsoleLineCase& c : cases) {
        // Names the line in every failure message, since all rows share the same checks.
        SCOPED_TRACE(c.line);
        restorePlayer();
        // Supplies the level message that the teleport row expects in the log.
        messages.messages[297] = Kelvane::TextLabel("You are on another level.", Kelvane::WHITE, 0);
        // Has to follow restorePlayer, which would otherwise overwrite what the row prepares.
        c.prepare(*this);
        EXPECT_EQ(console->execute(c.line), c.done);
        EXPECT_EQ(logLines(), c.reports);
        // The line is read a second time by itself to learn which command it names, so the rows
        // need no column for the cheat mark.
        const CheatCommand command = readCheatLine(c.line).command;
        // A recognised command marks the player as a cheater even when it fails, as "gold abc"
        // does. An unrecognised line leaves no mark, and neither does crash.
        EXPECT_EQ(cheated(), command != CheatCommand::None && command != CheatCommand::Crash);
        c.check(*this);
    }
}

// Three owners are tried on the same settlement. Founding it takes the level to 3, belonging to
// the player's faction takes it to 4, and with neither it stays at 1.
TEST_F(CheatConsoleTest, SettlementLevelRisesToThreeByTheFlagAndToFourForThePlayersFaction)
{
    struct BumpCase
    {
        const char* name;
        bool playerFounded;
        std::string race;
        // The level at which further bumps have no effect.
        int top;
    };
    const BumpCase cases[] = {
        {"founded by the player", true, "human", 3},
        {"of the player's faction", false, FactionRegistry::instance().playerFactionName, 4},
        {"of someone else", false, "human", 1}};
    for (const BumpCase& c : cases) {
        SCOPED_TRACE(c.name);
        FactionRegistry& factions = FactionRegistry::instance();
        {
            // The lock ends with this block, before the console runs its command on the same
            // registry.
            WorldWriteLock guard(factions.lock);
            Faction& settlement = factions.getSettlement(settlementId);
            // The settlement is shared by the three cases, so the level reached in the last one
            // must be undone.
            settlement.level = 1;
            settlement.playerFounded = c.playerFounded;
            settlement.race = c.race;
        }
        moveIntoSettlement();
        // Five tries are more than the longest climb needs: from 1 to 4 takes three, so the last
        // ones meet the limit. The command counts as done even when the level stays.
        for (int k = 0; k < 5; ++k)
            EXPECT_TRUE(console->execute("settlebump"));
        WorldReadLock guard(factions.lock);
        // The cast to const picks the read-only access that goes with a read lock.
        EXPECT_EQ(static_cast<const FactionRegistry&>(factions).getSettlement(settlementId).level, c.top);
        EXPECT_EQ(logLines().back(), "Cheat: Settlement level max or not controlled by player.");
        MessageLog::instance().lines.clear();
    }
}

// A stackable item becomes a number in the settlement's resources. Neither the accepted line nor
// the two refused ones may leave an entity in the world.
TEST_F(CheatConsoleTest, StashPutsCountsIntoTheStockAndLeavesNoEntityBehind)
{
    moveIntoSettlement();
    {
        WorldWriteLock guard(FactionRegistry::instance().lock);
        // Marks the settlement as the player's before anything is stashed there.
        FactionRegistry::instance().getSettlement(settlementId).playerFounded = true;
    }
    // Entities are counted by position and by name, so a leftover that had only one of the two
    // would still be noticed.
    const std::size_t before = manager.getEntities(Kelvane::componentTypeId<Position2D>).size();
    const int entitiesBefore = static_cast<int>(manager.getEntities(Kelvane::componentTypeId<Name>).size());
    EXPECT_TRUE(console->execute("stash 9103 40"));
    // One more than the largest accepted count of 1000000.
    EXPECT_FALSE(console->execute("stash 9103 1000001"));
    EXPECT_FALSE(console->execute("stash 9102 4"));
    {
        WorldReadLock guard(FactionRegistry::instance().lock);
        const Faction& settlement =
            static_cast<const FactionRegistry&>(FactionRegistry::instance()).getSettlement(settlementId);
        // The stock is keyed by definition id and holds the amount, while the list of single
        // things stays empty.
        EXPECT_EQ(settlement.resources.at(kStackable), 40.0);
        EXPECT_TRUE(settlement.items.empty());
    }
    // Compared after all three lines, so this covers the refused ones as well.
    EXPECT_EQ(manager.getEntities(Kelvane::componentTypeId<Position2D>).size(), before);
    EXPECT_EQ(static_cast<int>(manager.getEntities(Kelvane::componentTypeId<Name>).size()), entitiesBefore);
    const std::vector<std::string> expected = {
        "Cheat: Stashed [9103] Flint x40.",
        "Cheat: Unable to stash [9103] . Reason: a count from 1 to 1000000",
        "Cheat: Unable to stash, not an item"};
    EXPECT_EQ(logLines(), expected);
}

// A sword is kept in the settlement's storage as a thing of its own, not as a count of the stock: as
// many are made as the line asks for. Three once gave one sword and the report "x3".
TEST_F(CheatConsoleTest, StashKeepsAsManyThingsKeptOneByOneAsItReports)
{
    // Adds a definition on top of the fixture's own; TearDown reloads the saved map and so removes
    // it again.
    std::map<std::string, nlohmann::json> all = EntityDatabase::instance().definitions();
    all["9104"] = all.at(kCraftable);
    all["9104"]["id"] = "9104";
    all["9104"]["name"] = "Ironwood sword";
    // An item without the stackable component, which is what sends it to the list of single things
    // instead of the stock.
    all["9104"]["components"] = {"name", "position_2d", "item", "craftable"};
    all["9104"]["item"] = {{"image", 3}, {"type", 1}};
    EntityDatabase::instance().loadDefinitions(all);
    // Matches the type given in the definition's item part.
    EntityTemplates::instance().setItemType("9104", 1);
    moveIntoSettlement();
    {
        WorldWriteLock guard(FactionRegistry::instance().lock);
        FactionRegistry::instance().getSettlement(settlementId).playerFounded = true;
    }
    // Counts the settlement's stored entities whose definition is the sword. It takes the read
    // lock itself, so it is called with no lock held.
    const auto swords = [&] {
        WorldReadLock guard(FactionRegistry::instance().lock);
        int found = 0;
        for (unsigned item : static_cast<const FactionRegistry&>(FactionRegistry::instance())
                                 .getSettlement(settlementId)
                                 .items)
            if (manager.getComponent<Name>(static_cast<int>(item)).definitionId == "9104")
                ++found;
        return found;
    };
    EXPECT_TRUE(console->execute("stash 9104 3"));
    EXPECT_EQ(swords(), 3);
    // A line without a count stashes one, which brings three to four.
    EXPECT_TRUE(console->execute("stash 9104"));
    EXPECT_EQ(swords(), 4);
    // Taken after the good lines, so the comparison below shows that the refused one made no
    // entity, stored or loose.
    const int named = static_cast<int>(manager.getEntities(Kelvane::componentTypeId<Name>).size());
    // 5000 would be accepted for a stackable item, whose limit is 1000000; things kept one by one
    // stop at 100.
    EXPECT_FALSE(console->execute("stash 9104 5000")) << "no more than a spawn makes at once";
    EXPECT_EQ(swords(), 4);
    EXPECT_EQ(static_cast<int>(manager.getEntities(Kelvane::componentTypeId<Name>).size()), named);
    const std::vector<std::string> expected = {
        "Cheat: Stashed [9104] Ironwood sword x3.", "Cheat: Stashed [9104] Ironwood sword x1.",
        "Cheat: Unable to stash [9104] Ironwood sword. Reason: a count from 1 to 100 of things kept one by one"};
    EXPECT_EQ(logLines(), expected);
}

// The same count means different things: three of the plain entity are three entities, while three
// of the stackable are one entity holding 3.
TEST_F(CheatConsoleTest, SpawnPlacesCopiesOfAPlainEntityAndOneStackOfAStackable)
{
    // Counts entities by definition id and not by name, because two of the fixture's definitions
    // are both called "Grey stone".
    const auto spawned = [&](const std::string& id) {
        int found = 0;
        for (int entity : manager.getEntities(Kelvane::componentTypeId<Name>))
            if (manager.getComponent<Name>(entity).definitionId == id)
                ++found;
        return found;
    };
    EXPECT_TRUE(console->execute("spawn 9102 3")) << testing::PrintToString(logLines());
    EXPECT_EQ(spawned(kPlain), 3);
    EXPECT_TRUE(console->execute("spawn 9103 3"));
    // Stops the test here if there is no stack, since the loop below would then find nothing to
    // check and pass.
    ASSERT_EQ(spawned(kStackable), 1);
    for (int entity : manager.getEntities(Kelvane::componentTypeId<Name>))
        if (manager.getComponent<Name>(entity).definitionId == kStackable) {
            EXPECT_EQ(manager.getComponent<Stackable>(entity).count, 3);
            const Kelvane::GridPosition at = manager.getComponent<Position2D>(entity).grid();
            // The player stands at 10,10, so the stack may lie up to five tiles away on each axis,
            // from 5 to 15.
            EXPECT_LE(std::abs(at.x - 10), 5);
            EXPECT_LE(std::abs(at.y - 10), 5);
        }
    // A count beyond the range spawns nothing.
    EXPECT_FALSE(console->execute("spawn 9102 101"));
    // Twenty nines do not fit even a 64-bit integer, so the reading of the number has to fail
    // cleanly instead of wrapping to a small count.
    EXPECT_FALSE(console->execute("spawn 9102 99999999999999999999"));
    EXPECT_EQ(spawned(kPlain), 3);
}

// Renewing a region sends the player to the world map, forgets that the region was saved and takes
// creatures and buildings off their tiles. The building's record survives without a place.
TEST_F(CheatConsoleTest, MapregenLeavesTheRegionToBeMadeAnewWithItsBuildingsPlacedAgain)
{
    // Nothing of the hand-made world is written: the region's file is gone the way a damaged world's is.
    SaveGameIO& io = SaveGameIO::instance();
    // Both flags sit in a shared object that the fixture does not restore, so the end of the test
    // resets them.
    io.worldWritesSuppressed = true;
    io.worldDamaged = true;
    // The map and the player's position each hold a region number, and moveIntoSettlement sets
    // only the player's.
    map.regionIndex = kSettlementRegion;
    moveIntoSettlement();
    // The region stands between two others, so the check can show that just this entry goes and
    // the order of the rest is kept.
    map.savedRegionIndices = {3, kSettlementRegion, 60};
    const int creature = addCreature({12, 12, 0}, 5.0f, 5.0f);
    BuildingRegistry& buildings = BuildingRegistry::instance();
    {
        WorldWriteLock guard(buildings.lock);
        BuildingInstance placed;
        placed.id = 977;
        placed.definitionId = "cc_hut";
        placed.region = kSettlementRegion;
        // Position and footprint start with real values, so that their clearing can be seen
        // afterwards.
        placed.position = {20, 20, 0};
        placed.footprint = BuildingMapRect{1, 2, 3, 4};
        buildings.instances[977] = placed;
    }
    // Remembered because the player, unlike the creature, must keep the tile.
    const Kelvane::GridPosition playerTile = part<Position2D>().grid();

    EXPECT_TRUE(console->execute("mapregen"));
    // -1 means that no region is loaded, which goes with the world map state checked next.
    EXPECT_EQ(map.regionIndex, -1);
    EXPECT_EQ(part<Player>().state, PlayerState::WorldMapView);
    EXPECT_EQ(map.savedRegionIndices, (std::vector<int>{3, 60}));
    EXPECT_EQ(manager.getComponent<Position2D>(creature).grid(), Kelvane::noPosition);
    EXPECT_EQ(part<Position2D>().grid(), playerTile);
    {
        // A write lock, although the first lines only read, because the building is erased under
        // it.
        WorldWriteLock guard(buildings.lock);
        EXPECT_EQ(buildings.instances.at(977).position, Kelvane::noPosition);
        EXPECT_EQ(buildings.instances.at(977).footprint, BuildingMapRect{});
        // The registry outlives the test, so the building made here is taken out again.
        buildings.instances.erase(977);
    }
    EXPECT_TRUE(cheated());
    io.worldWritesSuppressed = false;
    io.worldDamaged = false;
}
