/*
 * Checks saving a new world to disk, choosing and labelling its mods, and clearing its settlement
 * logs, all on real files. The fixture puts a one-region world into the shared RegionMap and
 * points the shared SaveGameIO at a temporary save area. Each save is judged by its return value,
 * by what lies on disk and by chosenWorld, which takes the name of the folder written and stays
 * empty when a first save is refused. The mod and log tests name their files by relative path, so
 * they depend on the current working folder.
 */
#include "worldgen/WorldSaving.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Kelvane/io/Files.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "core/WorldReset.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "worldgen/NewWorld.h"

namespace {

namespace fs = std::filesystem;

// Parent folders come first because an ofstream does not create them. The stream is a temporary,
// so the file is flushed and closed by the time the function returns.
void touchFile(const fs::path& path, const std::string& text = "{}")
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A folder that does not exist gives an empty list, just as an empty one does. The names are
// sorted because directory iteration has no set order.
std::vector<std::string> folderEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A one-region world in memory and a save area of its own.
class SaveNewWorld : public ::testing::Test
{
  protected:
    SaveNewWorld()
    {
        // Clears whatever an earlier test left in the shared world before the single region is put
        // in.
        resetWorldState();
        WorldRegions& regions = RegionMap::instance().worldRegions;
        regions.size = 1;
        regions.regions.resize(1);
        regions.regions[0].biome = 8;
        io.savesFolder = saves.string();
        io.backupsFolder = (folder.root() / "backups").string();
        world.showMessage = [this](int id, const std::string&) { shown.push_back(id); };
        // As if made from the seed "seed".
        world.worldSeedText = "seed";
    }

    // The region map and SaveGameIO outlive the fixture, so the world and the temporary paths must
    // not stay in them for the next test.
    ~SaveNewWorld() override
    {
        resetWorldState();
        io.savesFolder.clear();
        io.backupsFolder.clear();
    }

    // Has to be declared before saves, whose initialiser calls root(): members are initialised in
    // order of declaration.
    TempWorkFolder folder;
    SaveGameIO& io = SaveGameIO::instance();
    fs::path saves = folder.root() / "saves";
    NewWorld world;
    std::vector<int> shown;
};

TEST_F(SaveNewWorld, WritesTheWorldIntoAFolderOfTheNamesLettersAndSavesThereAgain)
{
    world.worldNameText = "Vale: a|b?";
    ASSERT_TRUE(saveNewWorld(world));
    // The characters ':', '|' and '?' are dropped and the space is kept, so "Vale: a|b?" becomes
    // "Vale ab". The name as typed survives only inside general.json.
    EXPECT_EQ(world.chosenWorld, "Vale ab");
    EXPECT_EQ(RegionMap::instance().worldFolderName, "Vale ab");
    nlohmann::json summary;
    std::string text;
    ASSERT_TRUE(Kelvane::readFile((saves / "Vale ab" / "general.json").string(), text));
    summary = nlohmann::json::parse(text);
    EXPECT_EQ(summary.at("world_name"), "Vale: a|b?");
    EXPECT_EQ(summary.at("seed"), "seed");

    // The same world again goes into its own folder, whatever the name box says now.
    world.worldNameText = "";
    EXPECT_TRUE(saveNewWorld(world));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(folderEntries(saves), (std::vector<std::string>{"Vale ab"}));
}

TEST_F(SaveNewWorld, RefusesAndWritesNothingForBadNamesTakenFoldersAndSuppressedWrites)
{
    fs::create_directories(saves / "Old Vale");
    struct RefusedCase
    {
        std::string name;
        bool suppressed;
        std::vector<int> messages;
    };
    for (const RefusedCase& refused : std::vector<RefusedCase>{
             {"", false, {}},
             {"???", false, {}},
             {"..", false, {}},
             {"Old: Vale", false, {422}},
             {"New Vale", true, {}},
         }) {
        shown.clear();
        world.worldNameText = refused.name;
        io.worldWritesSuppressed = refused.suppressed;
        EXPECT_FALSE(saveNewWorld(world)) << refused.name;
        EXPECT_EQ(shown, refused.messages) << refused.name;
        EXPECT_EQ(folderEntries(saves), (std::vector<std::string>{"Old Vale"})) << refused.name;
        EXPECT_EQ(folderEntries(saves / "Old Vale"), (std::vector<std::string>{})) << refused.name;
        EXPECT_TRUE(world.chosenWorld.empty());
    }
    // The fixture's destructor does not put this flag back, and SaveGameIO is shared with the
    // tests that follow.
    io.worldWritesSuppressed = false;
}

TEST_F(SaveNewWorld, AFolderThatCannotBeMadeOrAFileThatFailsIsReportedAsFailure)
{
    // A file stands where the save area's folder would go.
    touchFile(saves);
    world.worldNameText = "Vale";
    EXPECT_FALSE(saveNewWorld(world));
    EXPECT_TRUE(world.chosenWorld.empty());

    // With the file gone the same world saves at once, so the failed attempt left nothing behind
    // that blocks a later one.
    fs::remove(saves);
    ASSERT_TRUE(saveNewWorld(world));
    // A folder in the way of a file of the next save.
    fs::remove(saves / "Vale" / "cycle.sav");
    // The inner folder keeps cycle.sav from being empty, so it can neither be opened for writing
    // nor be replaced by renaming a file over it.
    fs::create_directories(saves / "Vale" / "cycle.sav" / "in the way");
    EXPECT_FALSE(saveNewWorld(world));
    EXPECT_TRUE(fs::exists(saves / "Vale" / "world.sav"));
}

TEST_F(SaveNewWorld, AChosenWorldOtherThanThisOneIsNeverWrittenInto)
{
    fs::create_directories(saves / "Elsewhere");
    // This world was never saved to "Elsewhere", so the choice does not make it the target. The
    // name box decides instead, and chosenWorld moves to the new folder.
    world.chosenWorld = "Elsewhere";
    world.worldNameText = "Here";
    ASSERT_TRUE(saveNewWorld(world));
    EXPECT_EQ(folderEntries(saves / "Elsewhere"), (std::vector<std::string>{}));
    EXPECT_EQ(world.chosenWorld, "Here");
}

TEST(CollectWorldMods, MissingModsAreLeftOutForThisRunButKeptInTheSettings)
{
    TempWorkFolder folder;
    touchFile("data/mods/core_2/mod.json");
    touchFile("data/mods/rivers/mod.json");
    GlobalSettings settings((folder.root() / "settings.json").string());

    // "4242" has no folder under data/mods. It is reported and left out of the result, but the
    // player's list keeps it in its place.
    settings.mods = {"core_2", "4242", "rivers"};
    {
        LogCapture errors;
        EXPECT_EQ(collectWorldMods(settings), (std::vector<std::string>{"core_2", "rivers"}));
        EXPECT_THAT(errors.text(), testing::HasSubstr("Unable to load mod 4242 "));
    }
    EXPECT_EQ(settings.mods, (std::vector<std::string>{"core_2", "4242", "rivers"}));
    // The list did not change, so no settings file is written.
    EXPECT_FALSE(fs::exists(folder.root() / "settings.json"));

    // With nothing left the core mod stands in and is enabled for good.
    settings.mods = {"gone"};
    EXPECT_EQ(collectWorldMods(settings), (std::vector<std::string>{"core_2"}));
    // The core mod goes in front of the missing one, which is still kept, and this time the change
    // is written to the settings file.
    EXPECT_EQ(settings.mods, (std::vector<std::string>{"core_2", "gone"}));
    std::string text;
    ASSERT_TRUE(Kelvane::readFile((folder.root() / "settings.json").string(), text));
    EXPECT_EQ(nlohmann::json::parse(text).at("mods"), nlohmann::json({"core_2", "gone"}));
}

TEST(LabelMissingMods, ListsOnlyMissingModsMarkingWorkshopItems)
{
    TempWorkFolder folder;
    touchFile("data/mods/core_2/mod.json");
    // "core_2" is there and so is left out. The all-digit name gets the "[W]" mark, and the others
    // are listed as they were given.
    EXPECT_EQ(labelMissingMods({"core_2", "4242", "other", "../core_2"}),
              (std::vector<std::string>{"[W] 4242", "other", "../core_2"}));
}

TEST(ClearSettlementLogs, RemovesOnlyTheWorldsOwnLogFolders)
{
    TempWorkFolder folder;
    for (const char* base : {"logs/settlements", "logs/settlement_dumps"})
        for (const char* name : {"ab", "keep"})
            touchFile(fs::path(base) / name / "log.txt", "line");
    touchFile("logs/errors.log", "line");

    // Joined to a log folder, "" and "." would name that folder itself, ".." would name logs, and
    // "/" would replace the path altogether. Deleting any of these would take far more than one
    // world's logs, so such names must do nothing.
    for (const char* name : {"", "..", ".", "/"})
        clearSettlementLogs(name);
    EXPECT_EQ(folderEntries("logs/settlements"), (std::vector<std::string>{"ab", "keep"}));
    EXPECT_EQ(folderEntries("logs"), (std::vector<std::string>{"errors.log", "settlement_dumps", "settlements"}));

    // The slash is dropped, so "a/b" clears the folder "ab" under both log folders and leaves
    // "keep" alone.
    clearSettlementLogs("a/b");
    EXPECT_EQ(folderEntries("logs/settlements"), (std::vector<std::string>{"keep"}));
    EXPECT_EQ(folderEntries("logs/settlement_dumps"), (std::vector<std::string>{"keep"}));
}

} // namespace
