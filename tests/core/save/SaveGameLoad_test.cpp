/*
 * Checks that a saved world loads back unchanged, and that a damaged one is reported and left
 * alone. Most tests build a sample world in the process-wide holders, save it to a temporary
 * folder, change files there, load, and then look at the holders. A load goes through loadWorld,
 * loadEntities, loadPlayer and loadRegionMap in that order, and loadWorld also reads bytes that
 * the later steps use. The flags worldDamaged and worldWritesSuppressed on io carry a failed load
 * over to later saves, so a test that goes on with the same io has to clear them.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/widgets/ToastList.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Consumer.h"
#include "components/Glyph.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Position2D.h"
#include "core/save/SampleWorld.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/texts/MessageLog.h"
#include "data/world/WeatherDatabase.h"

namespace {

namespace fs = std::filesystem;
using sampleworld::buildSampleWorld;
using sampleworld::loadSampleWorld;
using sampleworld::saveSampleWorld;
using sampleworld::savedFiles;

class SaveGameLoadTest : public ::testing::Test
{
  protected:
    SaveGameLoadTest()
    {
        io.savesFolder = (temp.root() / "saves").string();
        fs::create_directories(world / "regions");
    }

    // The player has to be told in two places, so the notice must be both among the toasts and in
    // the message log. Toasts are compared as strings, while a log line is an object whose text is
    // compared.
    bool toldCorruption() const
    {
        const auto& toasts = Kelvane::ToastList::instance().texts;
        const auto& lines = MessageLog::instance().lines;
        const std::string notice = "Save file corruption. Load a backup.";
        return std::find(toasts.begin(), toasts.end(), notice) != toasts.end() &&
               std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.text == notice; });
    }

    // Declared first, the scope is set up before the other members and destroyed after them. As in
    // any class, temp also has to stay above world, which is built from it.
    sampleworld::SampleWorldScope scope;
    TempWorkFolder temp;
    fs::path world = temp.root() / "saves" / sampleworld::kFolder;
    SaveGameIO io;
    Manager& manager = Manager::instance();
};

TEST_F(SaveGameLoadTest, ASavedWorldComesBackAndSavesToTheSameBytes)
{
    buildSampleWorld(0);
    ASSERT_TRUE(saveSampleWorld(io));
    const auto saved = savedFiles(world);
    // The ids are copied into plain ints because the load replaces the values in the holders.
    const int counter = manager.entityCounter;
    const int player = playerEntityId;
    const std::string weather = WeatherDatabase::instance().serialize();

    ASSERT_TRUE(loadSampleWorld(io));
    EXPECT_EQ(WeatherDatabase::instance().serialize(), weather);
    EXPECT_EQ(WeatherDatabase::instance().currentWeather, 0);
    EXPECT_EQ(gameDifficulty, 2);
    EXPECT_FALSE(io.worldDamaged);
    EXPECT_EQ(playerEntityId, player);
    EXPECT_EQ(RegionMap::instance().regionIndex, sampleworld::kRegion);
    EXPECT_EQ(RegionMap::instance().savedRegionIndices, std::vector<int>{sampleworld::kRegion});
    EXPECT_EQ(WorldClock::instance().year, 3);
    ASSERT_TRUE(manager.has<Consumer>(player));
    EXPECT_EQ(manager.entityCounter, counter);

    ASSERT_TRUE(saveSampleWorld(io));
    const auto again = savedFiles(world);
    // Equal counts together with at(), which throws for a missing name, show that both saves hold
    // the same files. The texts are compared inside EXPECT_TRUE so that a failure prints the file
    // name and not two whole files.
    ASSERT_EQ(again.size(), saved.size());
    for (const auto& [name, text] : saved)
        EXPECT_TRUE(again.at(name) == text) << name << " changed on its way through a load";
}

// The save keeps a player's portrait layers only; without a frame under them the map draws nothing
// but the marker where the player stands.
TEST_F(SaveGameLoadTest, ThePlayerComesBackWithItsPortraitAndAFrameToDrawItOn)
{
    buildSampleWorld(0);
    PortraitLayer face;
    face.partName = "face_long";
    face.color = Kelvane::Color(224, 172, 130, 255);
    face.partType = 9;
    // The glyph gets one frame and one layer. After the load the layer has to be the saved one,
    // while for the frame it is enough that there is one.
    Glyph drawn({GlyphFrame{176, Kelvane::Color(210, 210, 210, 255), 0}}, false);
    drawn.layers = {face};
    manager.addComponent(playerEntityId.load(), drawn);
    ASSERT_TRUE(saveSampleWorld(io));

    ASSERT_TRUE(loadSampleWorld(io));
    const int player = playerEntityId;
    ASSERT_TRUE(manager.has<Glyph>(player));
    const Glyph& glyph = manager.getComponent<Glyph>(player);
    EXPECT_FALSE(glyph.frames.empty());
    ASSERT_EQ(glyph.layers.size(), 1u);
    EXPECT_EQ(glyph.layers[0].partName, "face_long");
}

TEST_F(SaveGameLoadTest, NoWorldFileNoLoadAndMissingFilesAreEmptyRegistries)
{
    buildSampleWorld(0);
    // The text is taken before the reset, which empties the regions it is made from.
    const std::string worldText = RegionMap::instance().worldRegions.serialize();
    resetWorldState();
    RegionMap::instance().worldFolderName = sampleworld::kFolder;
    RegionMap::instance().regionIndex = -1;
    // Without world.sav the folder does not count as a world, so this text is not parsed, nothing
    // is marked as damaged and the year stays 0.
    writeTestFile(world / "cycle.sav", "garbage");
    EXPECT_TRUE(io.loadWorld()) << "a folder without world.sav reads nothing at all";
    EXPECT_EQ(WorldClock::instance().year, 0);

    writeTestFile(world / "world.sav", worldText);
    // Once world.sav exists the garbage would be read and mark the world as damaged. Removing the
    // file leaves a missing one instead, which is allowed.
    fs::remove(world / "cycle.sav");
    // As the game opens a world: the reset forgets the last folder, the chosen one is named after it.
    resetWorldState();
    RegionMap::instance().worldFolderName = sampleworld::kFolder;
    RegionMap::instance().regionIndex = -1;
    EXPECT_TRUE(io.loadWorld());
    // No entity, player or region file exists at this point. Each step succeeds with nothing to
    // read, and player id 0 says that no player came back.
    EXPECT_TRUE(io.loadEntities());
    EXPECT_TRUE(io.loadPlayer(manager));
    EXPECT_TRUE(io.loadRegionMap(manager, RegionMap::instance()));
    EXPECT_FALSE(io.worldDamaged);
    EXPECT_EQ(playerEntityId, 0);
}

TEST_F(SaveGameLoadTest, OnlyRegionFilesByTheirOwnNameCount)
{
    // A world folder whose own name looks like a region file changes nothing.
    buildSampleWorld(0);
    const std::string worldText = RegionMap::instance().worldRegions.serialize();
    const fs::path odd = temp.root() / "saves" / "region_1.sav";
    // Creates the regions folder and, inside it, a folder that has a region's name but no .sav
    // ending.
    fs::create_directories(odd / "regions" / "region_1");
    // Only the first two names count. The others lack the prefix, have no digits, are negative,
    // are too large for a 32-bit int, or go on after .sav.
    for (const char* name : {"region_3.sav", "region_12.sav", "a.sav", "region_x.sav", "region_-4.sav",
                             "region_99999999999.sav", "region_5.sav.tmp1.1"})
        writeTestFile(odd / "regions" / name, "");
    writeTestFile(odd / "world.sav", worldText);
    RegionMap::instance().worldFolderName = "region_1.sav";
    EXPECT_TRUE(io.loadWorld());
    // The order is part of the check: 12 before 3 is how the file names sort as text, not how the
    // numbers do.
    EXPECT_EQ(RegionMap::instance().savedRegionIndices, (std::vector<int>{12, 3}));
    EXPECT_FALSE(io.worldDamaged);
}

TEST_F(SaveGameLoadTest, ADamagedFileMarksTheWorldAndNothingIsWrittenOverIt)
{
    struct Case
    {
        const char* what;
        std::string file;
        std::string text;
    };
    // The three gaps take the size, the height and the tiles of a level. The template is a runtime
    // string, which is why it goes through fmt::runtime below. Each region case spoils one gap and
    // fills the others acceptably.
    const std::string level = "NAME:\nx\nDIM:\n{}\nZ:\n{}\nMAP:\n{}\nBREAK\n";
    // Each text replaces one whole file of a good save, so the load has a single reason to fail.
    const std::vector<Case> cases{
        {"a cycle that does not read", "cycle.sav", "3|x"},
        {"settlements that do not read", "factions.sav", "not|a|registry"},
        {"a faction item block without header", "factions_items.sav", "ENTITY:\nSET:\nc1;x\n"},
        {"a person whose block is cut", "actors.sav", "ENTITY:\nabc;sw_person\nSET:\n"},
        {"a player id past every entity", "manager.sav", "4294967295|2"},
        {"a region level far too large", fmt::format("regions/region_{}.sav", sampleworld::kRegion),
         fmt::format(fmt::runtime(level), "100000|100000", 0, "")},
        {"a region level without height", fmt::format("regions/region_{}.sav", sampleworld::kRegion),
         fmt::format(fmt::runtime(level), "192|192", "up", "")},
        {"a tile layer of no definition", fmt::format("regions/region_{}.sav", sampleworld::kRegion),
         fmt::format(fmt::runtime(level), "192|192", 0, "grass|0|0*nothing|77|0")},
    };
    // The readers find each of these on their own, in an older world without a manifest too.
    for (const Case& c : cases)
        for (bool manifest : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (manifest ? "" : ", without a manifest"));
            // Every round starts from a fresh good save, since the previous one left a damaged
            // folder behind.
            buildSampleWorld(0);
            ASSERT_TRUE(saveSampleWorld(io));
            writeTestFile(world / c.file, c.text);
            if (!manifest)
                fs::remove(world / worldManifestName);
            // The snapshot is taken after the damage is done, because it is the damaged folder
            // that has to stay byte for byte.
            const auto damaged = savedFiles(world);
            // Clearing the toasts makes sure that the notice found below was raised in this round.
            Kelvane::ToastList::instance().clear();

            EXPECT_FALSE(loadSampleWorld(io));
            EXPECT_TRUE(io.worldDamaged);
            EXPECT_TRUE(io.worldWritesSuppressed);
            EXPECT_TRUE(toldCorruption());
            // Played on and left: not one byte of the folder changes, and the player save stays.
            EXPECT_TRUE(saveSampleWorld(io));
            EXPECT_TRUE(io.deletePlayerSave(manager, RegionMap::instance()));
            EXPECT_TRUE(savedFiles(world) == damaged);

            // io is used again in the next round. With the flags still set, its save would report
            // success and write nothing, and the damage of this round would still be there.
            io.worldDamaged = false;
            io.worldWritesSuppressed = false;
        }
}

// The levels of a region file are read side by side, yet the file still reads as one pass: what lies
// on the tiles is built in file order, a bad layer only costs itself, and a level that stops the
// file leaves every level after it unread, its entities never built.
TEST_F(SaveGameLoadTest, ARegionFileReadsItsLevelsInFileOrderUpToTheFirstThatStopsIt)
{
    buildSampleWorld(0);
    ASSERT_TRUE(saveSampleWorld(io));
    // The gaps take the name, the height and the tiles of a level.
    const std::string level = "NAME:\n{}\nDIM:\n192|192\nZ:\n{}\nMAP:\n{}\nBREAK\n";
    // Commas separate tiles and * separates the layers on one tile; two commas in a row leave a
    // tile empty. A layer starts with its name and entity id, so sw_chest|900|0 builds entity 900.
    // The ids 900 to 905 are distinct so that the checks can tell which layers were read.
    const std::vector<std::string> lines{
        "grass|0|0*sw_chest|900|0,grass|0|1,,sw_bandit|901|0",
        "stone|0|0*sw_chest|902|1*never_defined|903|0*grass|0|0|5|1|2|3,bad|x|0*sw_chest|904|0",
        "grass|0|0*sw_chest|905|0",
    };
    // The heights are 0, -1, one that does not read, and -3. The last level is sound in itself and
    // shows that reading does not pick up again after the stop.
    std::string text = fmt::format(fmt::runtime(level), "Top", 0, lines[0]) +
                       fmt::format(fmt::runtime(level), "Cellar", -1, lines[1]) +
                       // Its height does not read: the file stops here.
                       "NAME:\nDeep\nDIM:\n192|192\nZ:\nlow\nMAP:\n" + lines[2] + "\nBREAK\n" +
                       fmt::format(fmt::runtime(level), "Deeper", -3, lines[2]);
    writeTestFile(world / "regions" / fmt::format("region_{}.sav", sampleworld::kRegion), text);

    // The load fails as a whole, yet the two levels before the stop are kept and checked below.
    EXPECT_FALSE(loadSampleWorld(io));
    EXPECT_TRUE(io.worldDamaged);
    RegionMap& map = RegionMap::instance();
    for (std::size_t read = 0; read < 2; ++read) {
        // The cast comes before the minus, because negating an unsigned 1 would wrap round instead
        // of giving -1.
        const LocalMap* got = map.levelAt(-static_cast<int>(read));
        ASSERT_NE(got, nullptr) << read;
        std::string written;
        got->writeTiles(written);
        // The two layers that could not be read are all that is missing.
        const std::string expected =
            read == 0 ? lines[0] : "stone|0|0*sw_chest|902|1*grass|0|0|5|1|2|3,sw_chest|904|0";
        // writeTiles writes the whole level, but the file filled only its first tiles, so only
        // that much of the text is compared.
        EXPECT_EQ(written.substr(0, expected.size()), expected) << "level " << read;
    }
    EXPECT_EQ(map.levelAt(-1)->name, "Cellar");
    EXPECT_EQ(map.levelAt(-2), nullptr);
    EXPECT_EQ(map.levelAt(-3), nullptr);
    for (int built : {900, 901, 902, 904})
        EXPECT_TRUE(manager.has<Name>(built)) << built;
    EXPECT_EQ(manager.getComponent<Name>(901).definitionId, "sw_bandit");
    // 903 stood on a layer without a definition, and 905 appears only in the levels from the stop
    // onwards.
    EXPECT_FALSE(manager.has<Name>(903));
    EXPECT_FALSE(manager.has<Name>(905)) << "a level after the one that stopped the file was read";
    // The counter has to reach the highest restored id, or a new entity could be given an id
    // already in use.
    EXPECT_GE(manager.entityCounter, 904);
}

TEST_F(SaveGameLoadTest, AnInterruptedSaveIsFinishedBeforeAnythingIsRead)
{
    buildSampleWorld(0);
    ASSERT_TRUE(saveSampleWorld(io));
    // The second world differs in year and name, 4 instead of 3, so the load shows which of the
    // two saves it found.
    buildSampleWorld(1);
    {
        SaveTransaction occasion(io.worldFolderPath(sampleworld::kFolder));
        // The process dies right after the record: every file still waits in its temporary.
        occasion.onStep = [](SaveStep step, const std::string&) {
            if (step == SaveStep::CommitRecordWritten)
                throw std::runtime_error("killed");
        };
        ASSERT_TRUE(saveSampleWorld(io, occasion));
        EXPECT_THROW(occasion.commit(), std::runtime_error);
    }
    // The transaction has gone out of scope by now, so the load works from what is on disk alone.
    EXPECT_TRUE(loadSampleWorld(io));
    EXPECT_EQ(WorldClock::instance().year, 4);
    EXPECT_EQ(RegionMap::instance().worldRegions.name, "Vale of c*d");
}

// The readers take the bytes the folder check read, so a file changed in between is not loaded half
// checked; a save occasion in between makes them read the folder as it now is.
TEST_F(SaveGameLoadTest, WhatWasCheckedIsWhatIsLoadedUntilASaveChangesTheFolder)
{
    // Counts entities with a Persona. Sample world 0 has three and sample world 1 has four, so the
    // number tells which save was read.
    auto persons = [&] { return manager.componentCount(Kelvane::componentTypeId<Persona>); };
    buildSampleWorld(0);
    ASSERT_TRUE(saveSampleWorld(io));
    resetWorldState();
    RegionMap::instance().worldFolderName = sampleworld::kFolder;
    ASSERT_TRUE(io.loadWorld());
    // loadWorld has already read this file, so loadEntities still finds the three persons in the
    // bytes it kept, and the text written here goes unnoticed.
    writeTestFile(world / "actors.sav", "not a block");
    EXPECT_TRUE(io.loadEntities());
    EXPECT_EQ(persons(), 3u);
    EXPECT_FALSE(io.worldDamaged);

    // The folder was spoiled above, so the second half starts again from a good save.
    buildSampleWorld(0);
    ASSERT_TRUE(saveSampleWorld(io));
    resetWorldState();
    RegionMap::instance().worldFolderName = sampleworld::kFolder;
    ASSERT_TRUE(io.loadWorld());
    // World B, four persons, saved over it in between.
    buildSampleWorld(1);
    ASSERT_TRUE(saveSampleWorld(io));
    // The save above was made from world 1 in memory. The manager is rebuilt so that the four
    // persons counted come from the folder and not from that world.
    manager.rebuild([](Manager& rebuilt) { rebuilt.entityCounter = 1; });
    EXPECT_TRUE(io.loadEntities());
    EXPECT_EQ(persons(), 4u);
}

TEST_F(SaveGameLoadTest, TheEntityCounterNeverFallsBelowARestoredId)
{
    buildSampleWorld(0);
    ASSERT_TRUE(saveSampleWorld(io));
    // A one-field counter file from an older save, which has no manifest: the player id is then 1.
    writeTestFile(world / "manager.sav", "3");
    fs::remove(world / worldManifestName);
    ASSERT_TRUE(loadSampleWorld(io));
    EXPECT_EQ(playerEntityId, 1);
    int highest = 0;
    for (int entity : manager.getEntities(Kelvane::componentTypeId<Name>))
        highest = std::max(highest, entity);
    // createEntity hands out the number after the counter. If the counter stayed below a restored
    // id, a later entity would end up sharing it.
    EXPECT_GE(manager.entityCounter, highest);
}

TEST_F(SaveGameLoadTest, CreaturesOnTheRimButThePlayerMoveInsideAndCatchUpWithTheClock)
{
    buildSampleWorld(0);
    RegionMap& map = RegionMap::instance();
    const int onRim = sampleworld::namedEntity(manager, "sw_bandit", "Rim");
    // Column 0 is the rim, and this creature has to be moved off it by the load. Column 1, used
    // further down, is the first that counts as inside.
    manager.addComponent(onRim, Position2D({0, 40, 0}, sampleworld::kRegion));
    // On its way off the map when the region was left: a step and a walk planned from the rim.
    Actor walking;
    // Both the queued action and the step below start from the rim. Once the creature has been
    // moved they no longer fit its position, so the load has to drop them.
    walking.actionQueue.emplace_back(ActionType::Moving, "Move", 0, Kelvane::GridPosition{0, 39, 0});
    walking.actionQueue.front().path = {{0, 38, 0}, {0, 39, 0}};
    manager.addComponent(onRim, walking);
    Moveable stepping;
    stepping.setGrid({0, 39, 0});
    manager.addComponent(onRim, stepping);
    const int inside = sampleworld::namedEntity(manager, "sw_bandit", "Inside");
    manager.addComponent(inside, Position2D({1, 40, 0}, sampleworld::kRegion));
    manager.addComponent(inside, Actor{});
    // Each stands on its tile; something came to lie on top of the one inside.
    for (const auto& [entity, at] : {std::pair{onRim, Kelvane::GridPosition{0, 40, 0}},
                                     std::pair{inside, Kelvane::GridPosition{1, 40, 0}}}) {
        // A position alone puts nothing on the map, so each creature also gets a layer on its
        // tile. These layers are written to the region file and come back with it.
        TileLayer body;
        body.name = "sw_bandit";
        body.entityId = entity;
        body.blocksMovement = true;
        map.pushLayer(body, at);
    }
    // The leaves cover the creature on column 1, so its layer is no longer on top when the region
    // is saved.
    TileLayer leaves;
    leaves.name = "sw_leaves";
    map.pushLayer(leaves, {1, 40, 0});
    // The player may stand on an edge it could not cross; it comes back there.
    const int player = playerEntityId;
    Position2D& playerPosition = manager.getComponent<Position2D>(player);
    // The layer has to be removed before x and y change, since grid() gives the old tile only
    // until then.
    RegionMap::instance().removeEntityAt(player, playerPosition.grid());
    playerPosition.x = LocalMap::kLevelSide - 1;
    playerPosition.y = 50;
    manager.getOrAdd<Actor>(player);
    ASSERT_TRUE(saveSampleWorld(io));
    ASSERT_TRUE(loadSampleWorld(io));

    EXPECT_EQ(manager.getComponent<Position2D>(playerEntityId).grid(),
              (Kelvane::GridPosition{LocalMap::kLevelSide - 1, 50, 0}));
    const Position2D& moved = manager.getComponent<Position2D>(onRim);
    EXPECT_TRUE(manager.getComponent<Actor>(onRim).actionQueue.empty()) << "a walk planned from the rim";
    EXPECT_EQ(manager.getComponent<Moveable>(onRim).grid(), Kelvane::noPosition) << "a step from the rim";
    // The inner columns run from 1 to kLevelSide - 2. The exact tile is left open, because the
    // load may choose any of them.
    EXPECT_GE(moved.x, 1);
    EXPECT_LE(moved.x, LocalMap::kLevelSide - 2);
    EXPECT_EQ(manager.getComponent<Position2D>(inside).grid(), (Kelvane::GridPosition{1, 40, 0}));
    EXPECT_EQ(map.topLayerAt(moved.grid()).entityId, onRim);
    // The load puts the creature back on top of the leaves that covered it.
    EXPECT_EQ(map.topLayerAt({1, 40, 0}).entityId, inside);
    // One layer each: a second one stays behind at the creature's first step.
    const auto layersOf = [&map](int entity) {
        int found = 0;
        for (const std::vector<LayerStack>& column : map.levelAt(0)->tiles)
            for (const LayerStack& stack : column)
                found += static_cast<int>(std::count_if(stack.begin(), stack.end(), [entity](const TileLayer& layer) {
                    return layer.entityId == entity;
                }));
        return found;
    };
    EXPECT_EQ(layersOf(onRim), 1) << "its layer read from the file stays on the rim";
    EXPECT_EQ(layersOf(inside), 1) << "a layer under what lies on top";
    // The actor was saved with the time of a fresh Actor, and the load sets it to the clock's
    // minute.
    EXPECT_EQ(manager.getComponent<Actor>(inside).time, WorldClock::instance().minute);
}

TEST_F(SaveGameLoadTest, ARegionBlockOfALivingPersonUpdatesIt)
{
    buildSampleWorld(0);
    ASSERT_TRUE(saveSampleWorld(io));
    ASSERT_TRUE(loadSampleWorld(io));
    const std::vector<int> named = manager.getEntities(Kelvane::componentTypeId<Name>);
    // The person is looked up by the name the sample world gives it, so the test does not depend
    // on its id.
    const int person = *std::find_if(named.begin(), named.end(), [&](int e) {
        return manager.getComponent<Name>(e).name == "Person 0 of 0";
    });
    // The new region file holds a single block with the person's id and one component, its
    // position. c followed by the type id names the component to set.
    writeTestFile(world / "regions" / fmt::format("region_{}.sav", sampleworld::kRegion),
                  fmt::format("ENTITY:\n{};sw_person\nSET:\nc{};{}\n", person, Kelvane::componentTypeId<Position2D>,
                              Position2D({7, 8, 0}, sampleworld::kRegion).serialize()));
    // The person already exists from the load above. The block has to change its position only:
    // the name, absent from the block, stays, and no second entity appears.
    const std::size_t count = manager.entities.size();
    ASSERT_TRUE(io.loadRegionMap(manager, RegionMap::instance()));
    EXPECT_EQ(manager.getComponent<Position2D>(person).x, 7);
    EXPECT_EQ(manager.getComponent<Name>(person).name, "Person 0 of 0");
    EXPECT_EQ(manager.entities.size(), count);
}

TEST_F(SaveGameLoadTest, RegistriesLetGoOfBuildingsAndMembersThatAreGone)
{
    buildSampleWorld(0);
    FactionRegistry& factions = FactionRegistry::instance();
    CompanyRegistry& companies = CompanyRegistry::instance();
    const int kept = playerEntityId;
    // This entity exists but has no Name. That is not enough to remain a member, so pruning drops
    // it just like the ids 0 and 999999.
    const int unnamed = manager.createEntity();
    {
        // The three locks are held only inside this block, so they are released before the pruning
        // functions work on the same registries.
        WorldWriteLock companyGuard(companies.lock);
        WorldWriteLock factionGuard(factions.lock);
        WorldWriteLock buildingGuard(BuildingRegistry::instance().lock);
        // Building 7 is registered and 8 is not, so the town keeps 7 out of {7, 8} and the
        // company, which has only 8, ends up with none.
        BuildingRegistry::instance().buildings[7] = BuildingDefinition{};
        Faction& town = factions.settlements.begin()->second;
        town.buildings = {7, 8};
        town.members = {0, static_cast<unsigned>(kept), static_cast<unsigned>(unnamed), 999999};
        companies.companies[1].buildings = {8};
        companies.companies[1].members = {static_cast<unsigned>(unnamed)};
    }
    pruneBuildingReferences();
    pruneRegistryMembers();
    const Faction& town = factions.settlements.begin()->second;
    EXPECT_EQ(town.buildings, std::set<unsigned>{7});
    EXPECT_EQ(town.members, std::set<unsigned>{static_cast<unsigned>(kept)});
    EXPECT_TRUE(companies.companies[1].buildings.empty());
    EXPECT_TRUE(companies.companies[1].members.empty());
}

} // namespace
