/*
 * Copies the core mod into the test's working folder, runs the load steps on the copy and checks
 * three things: a log without errors or warnings, files that are byte for byte the same, and
 * filled tables. folderContents takes the file snapshot before and after the loads.
 */
#include "data/mods/loaders3/Loaders3TestSupport.h"

#include "data/history/BuildingRegistry.h"

#include <filesystem>
#include <map>
#include <string>

#include "data/portraits/PortraitDatabase.h"

namespace {

// Every file of the folder by its path inside it, with its bytes.
std::map<std::string, std::string> folderContents(const std::filesystem::path& folder)
{
    // Keys are relative paths, so two snapshots are equal only if no file was added, removed or
    // changed. Folders are not recorded, and a new empty one goes unnoticed.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).string()] = readTestFile(entry.path());
    }
    return files;
}

} // namespace

class CoreModLoaders3 : public Loaders3Test
{
  protected:
    // The reset of the base class does not touch the building maps, which loadBuildingMaps fills
    // here.
    ~CoreModLoaders3() override { BuildingRegistry::instance().buildingMaps.clear(); }
};

// The game's own mod loads through these loaders without a complaint, and none of its files is
// rewritten. Loaded from a copy, since some loaders write back into the mod they read.
TEST_F(CoreModLoaders3, TheCoreModLoadsCleanlyAndStaysAsItIs)
{
    const std::filesystem::path core = sourceRoot() / "data" / "mods" / "core_2";
    const std::filesystem::path copy = modFolder("core_2");
    // The recursive copy creates the last folder of its target but not the parents, so "data/mods"
    // has to be made beforehand.
    std::filesystem::create_directories(copy);
    std::filesystem::copy(core, copy, std::filesystem::copy_options::recursive);
    const auto before = folderContents(copy);

    const std::string folder = copy.string();
    // Has to run before loadLocations, which reports each building map it cannot find.
    loader.loadBuildingMaps("core_2", folder);
    loader.loadProceduralMaps("core_2", folder);
    loader.loadNaturalResources("core_2", folder);
    loader.loadWorldTiles("core_2", folder);
    loader.loadLocations("core_2", folder, true);
    loader.loadSkills("core_2", folder);
    loader.loadMilestones("core_2", folder);
    loader.loadPassives("core_2", folder);
    loader.loadPortraits("core_2", folder);
    loader.loadWorldGeneration("core_2", folder);

    EXPECT_FALSE(loggedErrors()) << logText();
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print file contents when the snapshots
    // differ.
    EXPECT_TRUE(folderContents(copy) == before) << "a file of the core mod was rewritten";

    WorldDatabase& world = WorldDatabase::instance();
    EXPECT_FALSE(world.mapSettings.empty());
    EXPECT_NO_THROW(world.getRiverResources());
    EXPECT_FALSE(world.worldTiles.empty());
    EXPECT_FALSE(world.roadTiles.empty());
    EXPECT_FALSE(LocationDatabase::instance().settlements.empty());
    EXPECT_FALSE(LocationDatabase::instance().specialLocations.empty());
    EXPECT_FALSE(SkillDatabase::instance().skills().empty());
    EXPECT_FALSE(SkillDatabase::instance().milestones().empty());
    EXPECT_FALSE(SkillDatabase::instance().passives().empty());
    EXPECT_FALSE(PortraitDatabase::instance().partsByType.empty());
    const std::vector<PortraitLayer> portrait = PortraitDatabase::instance().randomPortrait("", "0", "", 1);
    EXPECT_FALSE(portrait.empty());
}
