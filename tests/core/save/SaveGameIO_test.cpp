/*
 * Checks what SaveGameIO puts on disk, and what it refuses to write or delete, in a temporary
 * folder. The fixture points the save, backup and mod folders of its own SaveGameIO there and
 * fills process-wide holders such as RegionMap and WorldClock; a test changes those holders,
 * saves, and reads the resulting files back as plain text or JSON. Because the holders outlive a
 * test, they are reset before and after each one. The last tests use a derived fixture for
 * building maps, which are saved singly into a mod's folder without the caller passing a
 * SaveTransaction.
 */
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Seen.h"
#include "core/WorldClock.h"
#include "core/WorldReset.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "data/character/GameDifficulty.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/mods/ModLoader.h"
#include "data/world/WeatherDatabase.h"

namespace {

namespace fs = std::filesystem;

// A world folder "Vale" in a save area of its own, and a world with a clock and a region to save.
class SaveGameIOTest : public ::testing::Test
{
  protected:
    // The reset has to come first: it clears what an earlier test left in the holders, and run
    // later it would wipe the values set below it. The backup folder is created so that a test can
    // see whether a deletion reaches it.
    SaveGameIOTest()
    {
        resetWorldState();
        io.savesFolder = (temp.root() / "saves").string();
        io.backupsFolder = (temp.root() / "backups").string();
        io.modsFolder = (temp.root() / "mods").string();
        fs::create_directories(world / "regions");
        fs::create_directories(temp.root() / "backups" / "Vale");
        RegionMap::instance().worldFolderName = "Vale";
        RegionMap::instance().regionIndex = 57;
        RegionMap::instance().currentLevel = {0, 0, 0};
        WorldClock::instance().year = 3;
        WorldClock::instance().day = 42;
        WorldClock::instance().lastSimulatedYear = 0;
        WorldClock::instance().lastSimulatedDay = 0;
        ModLoader::instance().modList = {"core_2", "rivers"};
    }

    ~SaveGameIOTest() override
    {
        resetWorldState();
        WeatherDatabase::instance().clear();
    }

    // Saves everything as one transaction. commit() stands left of && so that it runs even when a
    // writer reported failure; the other way round a failed write would skip it. True means that
    // both reported success, which they also do while writes are suppressed.
    bool saveAll(const std::string& seed)
    {
        SaveTransaction occasion(io.worldFolderPath("Vale"));
        bool wrote = io.saveWorldFiles(Manager::instance(), RegionMap::instance(), WorldClock::instance(),
                                       FactionRegistry::instance(), seed, occasion);
        return occasion.commit() && wrote;
    }

    // Reads the file afresh on each call, so it shows the latest save. Text that is not JSON makes
    // parse throw, which fails the test.
    nlohmann::json summary() const { return nlohmann::json::parse(readTestFile(world / "general.json")); }

    // Members are built in the order they are declared, so temp has to stay above world, whose
    // path starts at its root.
    TempWorkFolder temp;
    fs::path world = temp.root() / "saves" / "Vale";
    SaveGameIO io;
};

// Each holder with a file is written, cleared, read and written again, and the two texts are
// compared. That treats the holders alike without knowing their types.
TEST_F(SaveGameIOTest, EveryWorldFileOfTheHoldersReadsBackToTheSameText)
{
    WorldClock::instance().minute = 612.25f;
    WorldClock::instance().dayDisabled = true;
    RegionMap::instance().currentLevel = {0, 0, -2};
    // The | in the name is also what separates fields in these files, as in 0|0|0|57, so the name
    // comes back whole only if the writer keeps the two apart.
    RegionMap::instance().worldRegions.name = "Vale of a|b";
    RegionMap::instance().worldRegions.size = 1;
    RegionMap::instance().worldRegions.regions.resize(1);
    {
        // The write lock lives only as long as this block, so it is released before the holders
        // run in the loop below.
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        factions.createSettlement("Oakford", 12, 300, "human");
    }
    WeatherDefinition rain;
    rain.id = "rain";
    // The signs | and ^ also divide the weather line, as in -1|0^1, so this text has to survive
    // being written between them.
    rain.triggerMessage = "It rains * on | the ^ hills";
    rain.biomes = {7};
    WeatherDatabase::instance().definitions = {rain};
    WeatherDatabase::instance().currentWeather = 0;
    gameDifficulty = 2;
    std::set<std::string> files;
    for (const WorldStateHolder& holder : worldStateHolders()) {
        if (holder.file.empty())
            continue;
        // insert reports false for a name already in the set. Two holders with one file name would
        // overwrite each other's text.
        EXPECT_TRUE(files.insert(holder.file).second) << holder.file << " kept by two holders";
        const std::string text = holder.write();
        EXPECT_EQ(text.find('\n'), std::string::npos) << holder.file << " is read from its first line only";
        // Without this clear, a read that did nothing would leave the old values in place and the
        // second text would match anyway.
        holder.clear();
        holder.read(text);
        EXPECT_EQ(holder.write(), text) << holder.file;
    }
    // A new holder with a file has to be added here. A full save also writes manager.sav and
    // general.json, but they do not come from worldStateHolders and so are absent.
    EXPECT_EQ(files, (std::set<std::string>{"world.sav", "region.sav", "cycle.sav", "factions.sav",
                                            "companies.sav", "history_events.sav", "caravans.sav",
                                            "buildings.sav", "roads.sav", "weather.sav"}));
}

TEST_F(SaveGameIOTest, TheWeatherLineCarriesTheDifficultyWhenItHasOne)
{
    struct Case
    {
        const char* line;
        int difficulty;
        bool reads;
    };
    // The part after ^ is the difficulty. The first two lines carry none, so the 2 set before the
    // read stays; ^0 replaces it with 0, and ^3 is refused. In x|0^0 the difficulty would read,
    // yet 2 stays because the first field fails: a line is applied whole or not at all.
    const Case cases[] = {
        {"-1|0", 2, true}, {"-1|0^", 2, true}, {"-1|0^0", 0, true}, {"-1|0^3", 2, false}, {"x|0^0", 2, false},
    };
    const WorldStateHolder& weather = worldFileHolder("weather.sav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        gameDifficulty = 2;
        // One definition is put in place for each case so that both outcomes show: a line that
        // reads empties the list, a line that fails leaves its size at 1.
        WeatherDatabase::instance().definitions = {WeatherDefinition{}};
        if (c.reads) {
            weather.read(c.line);
            EXPECT_TRUE(WeatherDatabase::instance().definitions.empty());
        } else {
            EXPECT_THROW(weather.read(c.line), std::exception);
            EXPECT_EQ(WeatherDatabase::instance().definitions.size(), 1u) << "nothing of a line that fails";
        }
        EXPECT_EQ(gameDifficulty, c.difficulty);
    }
}

TEST_F(SaveGameIOTest, AFullSaveWritesTheWorldFiles)
{
    RegionMap::instance().worldRegions.name = "Vale";
    ASSERT_TRUE(saveAll("seed-1"));
    // The three parts of the current level come first, then the region index 57 from the fixture.
    EXPECT_EQ(readTestFile(world / "region.sav"), "0|0|0|57");
    // The fixture's year 3 and day 42 are the sixth and seventh fields.
    EXPECT_EQ(readTestFile(world / "cycle.sav"), "0|4|0|0|0|3|42|0|0");
    // The entity counter comes first, then the player id. After a reset the counter stands at 1,
    // and id 0 means that there is no player.
    EXPECT_EQ(readTestFile(world / "manager.sav"), "1|0");
    EXPECT_EQ(readTestFile(world / "weather.sav"), "-1|0^1");
    for (const char* file : {"world.sav", "factions.sav", "companies.sav", "roads.sav", "buildings.sav",
                             "caravans.sav", "history_events.sav"})
        EXPECT_TRUE(fs::exists(world / file)) << file;
    const nlohmann::json general = summary();
    EXPECT_EQ(general["world_name"], "Vale");
    EXPECT_EQ(general["player_name"], "");
    EXPECT_EQ(general["year"], 3);
    EXPECT_EQ(general["day"], 42);
    EXPECT_EQ(general["required_mods"], nlohmann::json({"core_2", "rivers"}));
    EXPECT_EQ(general["seed"], "seed-1");
    EXPECT_EQ(general["last_update"].get<std::string>().size(), 19u);
}

TEST_F(SaveGameIOTest, TheSummaryKeepsWhatLaterSavesDoNotSet)
{
    ASSERT_TRUE(saveAll("seed-1"));
    // A save sets its own keys in the summary already on disk and leaves the others alone, so
    // game_version and note survive. The seed stays seed-1 as well, since the argument of the
    // second save does not replace it.
    nlohmann::json edited = summary();
    edited["game_version"] = "1.0";
    edited["note"] = "by hand";
    writeTestFile(world / "general.json", edited.dump());

    Manager& manager = Manager::instance();
    // The counter goes from 1 to 2 and the new entity gets that number as its id, which is why
    // manager.sav reads 2|2 below.
    playerEntityId = manager.createEntity();
    manager.addComponent(playerEntityId, Name("human", "Ada", "", "", ""));
    ASSERT_TRUE(saveAll(""));
    const nlohmann::json general = summary();
    EXPECT_EQ(general["game_version"], "1.0");
    EXPECT_EQ(general["note"], "by hand");
    EXPECT_EQ(general["seed"], "seed-1");
    EXPECT_EQ(general["player_name"], manager.getComponent<Name>(playerEntityId).getFullName());
    EXPECT_EQ(readTestFile(world / "manager.sav"), "2|2");
}

TEST_F(SaveGameIOTest, ASummaryThatDoesNotReadIsWrittenAnew)
{
    // The first text is cut short and does not parse. The other two are valid JSON but not
    // objects, so they have no keys to keep. Each time the save succeeds and starts a fresh
    // summary.
    for (const char* damaged : {"{\"world_name\": ", "[1, 2]", "\"text\""}) {
        writeTestFile(world / "general.json", damaged);
        ASSERT_TRUE(saveAll("")) << damaged;
        EXPECT_EQ(summary()["day"], 42) << damaged;
    }
}

TEST_F(SaveGameIOTest, SuppressedWritesChangeNothingButThePlayerSaveCanGo)
{
    ASSERT_TRUE(saveAll("seed-1"));
    writeTestFile(world / "player.sav", "ENTITY:\n");
    const std::string cycle = readTestFile(world / "cycle.sav");
    // With this flag a save reports success but writes nothing, so year 9 does not reach
    // cycle.sav. Deleting the player save still works; it is a world marked as damaged that keeps
    // player.sav too.
    io.worldWritesSuppressed = true;
    WorldClock::instance().year = 9;
    EXPECT_TRUE(saveAll(""));
    EXPECT_EQ(readTestFile(world / "cycle.sav"), cycle);

    EXPECT_TRUE(io.deletePlayerSave(Manager::instance(), RegionMap::instance()));
    EXPECT_FALSE(fs::exists(world / "player.sav"));
}

TEST_F(SaveGameIOTest, AfterAResetADeadCharactersWorldNoLongerStopsSaves)
{
    // resetWorldState acts on the shared SaveGameIO, so the flag has to be set there and not on
    // the fixture's io.
    SaveGameIO& shared = SaveGameIO::instance();
    shared.worldWritesSuppressed = true;
    playerEntityId = 7;
    resetWorldState();
    EXPECT_FALSE(shared.worldWritesSuppressed);
    EXPECT_EQ(playerEntityId, 0);
}

TEST_F(SaveGameIOTest, DeletingThePlayerSaveForgetsWhatWasSeenFoundAndEveryParty)
{
    // Each region starts with its own index as state: 1 and 2 fall back to 0, while 3 stays. No
    // player.sav exists here, and the call still succeeds and cleans up in memory.
    std::vector<WorldRegion>& regions = RegionMap::instance().worldRegions.regions;
    regions.resize(4);
    for (int state = 0; state < 4; ++state)
        regions[static_cast<std::size_t>(state)].specialLocationState = state;
    Manager& manager = Manager::instance();
    const int wolf = manager.createEntity();
    const int friendly = manager.createEntity();
    manager.addComponent(wolf, Seen{});
    manager.addComponent(friendly, Party{});
    manager.addComponent(friendly, Seen{});
    EXPECT_TRUE(io.deletePlayerSave(manager, RegionMap::instance()));
    EXPECT_EQ(manager.componentCount(Kelvane::componentTypeId<Seen>), 0u);
    EXPECT_FALSE(manager.has<Party>(friendly));
    for (int state = 0; state < 4; ++state)
        EXPECT_EQ(regions[static_cast<std::size_t>(state)].specialLocationState, state == 3 ? 3 : 0) << state;
}

// A world folder has to be a direct child of the save area. Vale/regions exists but lies deeper,
// Vale/.. and . mean the save area itself, .. and ../Vale lead out of it, and joining an absolute
// path to an fs::path replaces the base.
TEST_F(SaveGameIOTest, AWorldFolderNameOutsideTheSaveAreaWritesAndDeletesNothing)
{
    // This file lies directly in the save area, so a deletion that followed . or Vale/.. would
    // take it along.
    writeTestFile(temp.root() / "saves" / "keep.sav", "kept");
    for (const std::string name : {"", "/tmp/elsewhere", "..", "../Vale", "Vale/..", "Vale/regions", "."}) {
        EXPECT_FALSE(io.worldFolderPath(name)) << name;
        RegionMap::instance().worldFolderName = name;
        // The transaction gets the empty result of worldFolderPath, and then both the writer and
        // commit() report failure.
        SaveTransaction occasion(io.worldFolderPath(name));
        EXPECT_FALSE(io.saveCycle(occasion)) << name;
        EXPECT_FALSE(occasion.commit()) << name;
        EXPECT_FALSE(io.removeRegionFile(RegionMap::instance(), 57)) << name;
        EXPECT_FALSE(io.removeWorldFolders(name)) << name;
    }
    EXPECT_EQ(readTestFile(temp.root() / "saves" / "keep.sav"), "kept");
    EXPECT_TRUE(fs::exists(world / "regions"));
    EXPECT_TRUE(fs::exists(temp.root() / "backups" / "Vale"));
}

// Nothing of a world is reached through a link, its folder included: a world whose folder is a link
// is damaged on opening, no save goes through it, and deleting it takes the link, not what it points to.
TEST_F(SaveGameIOTest, AWorldFolderThatIsALinkIsNeitherReadNorWrittenThrough)
{
    const fs::path elsewhere = temp.root() / "elsewhere";
    writeTestFile(elsewhere / "cycle.sav", "kept");
    fs::create_directory_symlink(elsewhere, temp.root() / "saves" / "Linked");
    RegionMap::instance().worldFolderName = "Linked";

    EXPECT_FALSE(io.worldFolderPath("Linked"));
    EXPECT_FALSE(io.loadWorld());
    EXPECT_TRUE(io.worldDamaged);
    // The refused load sets these flags. They are cleared so that the failures below come from the
    // link itself: with writes suppressed, a save would report success without trying.
    io.worldDamaged = false;
    io.worldWritesSuppressed = false;
    SaveTransaction occasion(io.worldFolderPath("Linked"));
    EXPECT_FALSE(io.saveCycle(occasion));
    EXPECT_FALSE(occasion.commit());
    EXPECT_FALSE(io.removeRegionFile(RegionMap::instance(), 57));
    EXPECT_EQ(readTestFile(elsewhere / "cycle.sav"), "kept");
    // Counts the entries of the link's target. The one expected is cycle.sav, so a temporary file
    // left by the refused save would show as well.
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1) << "nothing added";

    // The world open is damaged: it stays for a backup, and another world can still be deleted.
    RegionMap::instance().worldFolderName = "Vale";
    io.worldDamaged = true;
    EXPECT_FALSE(io.removeWorldFolders("Vale"));
    EXPECT_TRUE(fs::exists(world));
    EXPECT_TRUE(io.removeWorldFolders("Linked"));
    // symlink_status looks at the link and does not follow it, so a link left behind would be
    // found even if its target were gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp.root() / "saves" / "Linked")));
    EXPECT_EQ(readTestFile(elsewhere / "cycle.sav"), "kept");
}

// A file left as the last save wrote it but cut since is found by the next save, not by a read: the log
// says so, names the file, and the cut file stays for the player to look at.
TEST_F(SaveGameIOTest, DamageASaveFindsIsLoggedAsFoundWhileSaving)
{
    ASSERT_TRUE(saveAll("seed"));
    const std::string whole = readTestFile(world / "world.sav");
    // With at least two bytes, half the file is neither empty nor whole.
    ASSERT_GT(whole.size(), 1u);
    fs::resize_file(world / "world.sav", whole.size() / 2);
    // Capturing starts after the good save, so the log text checked below belongs to the save that
    // meets the cut file.
    LogCapture log;

    EXPECT_FALSE(saveAll("seed"));

    EXPECT_TRUE(io.worldDamaged);
    EXPECT_NE(log.text().find("Damage found while saving, nothing written over it: world.sav"), std::string::npos)
        << log.text();
    EXPECT_EQ(log.text().find("during loading"), std::string::npos) << log.text();
    EXPECT_EQ(readTestFile(world / "world.sav"), whole.substr(0, whole.size() / 2));
}

TEST_F(SaveGameIOTest, RemovingAWorldEmptiesItsSaveAndBackupFoldersOnly)
{
    writeTestFile(world / "regions" / "region_57.sav", "x");
    // A neighbouring world shows that the deletion stays within the folders named Vale.
    writeTestFile(temp.root() / "saves" / "Other" / "cycle.sav", "other");
    EXPECT_TRUE(io.removeWorldFolders("Vale"));
    EXPECT_FALSE(fs::exists(world));
    EXPECT_FALSE(fs::exists(temp.root() / "backups" / "Vale"));
    EXPECT_EQ(readTestFile(temp.root() / "saves" / "Other" / "cycle.sav"), "other");
}

// Region 58 has no file, and removing it still succeeds because there is nothing left to remove.
// region_5 begins like region_57, so its survival shows that the whole number is matched.
TEST_F(SaveGameIOTest, RemovingARegionFileTakesOnlyThatRegion)
{
    writeTestFile(world / "regions" / "region_57.sav", "x");
    writeTestFile(world / "regions" / "region_5.sav", "y");
    EXPECT_TRUE(io.removeRegionFile(RegionMap::instance(), 57));
    EXPECT_TRUE(io.removeRegionFile(RegionMap::instance(), 58));
    EXPECT_FALSE(fs::exists(world / "regions" / "region_57.sav"));
    EXPECT_TRUE(fs::exists(world / "regions" / "region_5.sav"));
}

class BuildingMapSaveTest : public SaveGameIOTest
{
  protected:
    // The base fixture is complete before this member is built, so temp can be used here. Nothing
    // in the fixture creates this folder; the first save of a map does.
    fs::path mapsFolder = temp.root() / "mods" / "my_mod" / "building_maps";

    static BuildingMap makeMap(const std::string& key, const std::string& name, const std::string& third)
    {
        BuildingMap map(2, 2);
        map.key = key;
        map.name = name;
        map.third = third;
        return map;
    }
};

// A key that is a number is followed by name and third, with spaces turned into underscores: 12, a
// b and c give 12_a_b_c. With the key house the name is left out, giving house_c. The save also
// stores the result, without its extension, in the map's fileName.
TEST_F(BuildingMapSaveTest, TheFileNameComesFromTheMapsTexts)
{
    BuildingMap numbered = makeMap("12", "a b", "c");
    EXPECT_TRUE(io.saveBuildingMap("my_mod", numbered));
    EXPECT_EQ(readTestFile(mapsFolder / "12_a_b_c.smap"), numbered.serialize());
    BuildingMap named = makeMap("house", "a b", "c");
    EXPECT_TRUE(io.saveBuildingMap("my_mod", named));
    EXPECT_TRUE(fs::exists(mapsFolder / "house_c.smap"));
    EXPECT_EQ(named.fileName, "house_c");
}

TEST_F(BuildingMapSaveTest, ARenamedMapLeavesOnlyItsNewFile)
{
    BuildingMap map = makeMap("house", "", "c");
    ASSERT_TRUE(io.saveBuildingMap("my_mod", map));
    // fileName still says house_c from the first save. That is how the second save knows which old
    // file to remove once house_d.smap is written.
    map.third = "d";
    ASSERT_TRUE(io.saveBuildingMap("my_mod", map));
    EXPECT_FALSE(fs::exists(mapsFolder / "house_c.smap"));
    EXPECT_TRUE(fs::exists(mapsFolder / "house_d.smap"));
}

TEST_F(BuildingMapSaveTest, NeitherAnotherMapsFileNorAModOutsideTheModsIsWritten)
{
    BuildingMap other = makeMap("house", "", "c");
    ASSERT_TRUE(io.saveBuildingMap("my_mod", other));
    // The registry has to know the map called house, so that house_c.smap counts as another map's
    // file when the clash is saved.
    BuildingRegistry::instance().buildingMaps["house"] = other;
    const std::string otherText = readTestFile(mapsFolder / "house_c.smap");

    // The key differs from house, but the save is refused all the same. A refusal changes nothing:
    // house_c.smap, the map's former file shed_c.smap and its fileName stay as they were.
    BuildingMap clash = makeMap("house!", "", "c");
    clash.fileName = "shed_c";
    writeTestFile(mapsFolder / "shed_c.smap", "shed");
    EXPECT_FALSE(io.saveBuildingMap("my_mod", clash));
    EXPECT_EQ(readTestFile(mapsFolder / "house_c.smap"), otherText);
    EXPECT_EQ(readTestFile(mapsFolder / "shed_c.smap"), "shed");
    EXPECT_EQ(clash.fileName, "shed_c");

    // The same map was saved under my_mod above, so these refusals are due to the mod name alone.
    for (const std::string mod : {"", "..", "../my_mod", "/tmp"})
        EXPECT_FALSE(io.saveBuildingMap(mod, other)) << mod;
}

} // namespace
