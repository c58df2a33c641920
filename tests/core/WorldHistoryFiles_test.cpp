/*
 * Saves, resets and reloads the world-history registries through the worldHistoryFiles table and
 * compares the texts. fillWorldHistory() gives the registries some content first, since a round
 * trip of empty ones would prove little. They are shared by the whole process, so both tests leave
 * them reset. Comparison is by text alone: what write() does not put out goes unnoticed here.
 */
#include <map>

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "components/SaveText.h"
#include "core/WorldHistoryFiles.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CaravanRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "data/history/RoadRegistry.h"

namespace {

// The names carry |, *, &, ^ and %, characters a save text could take for its own marks; oak%7C
// even looks like an escape already. The scopes let go of one registry's lock before the next is
// taken.
void fillWorldHistory()
{
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        factions.createFamily({4, 5}, factions.createSettlement("Oak|ford", 12, 300, "human").id, 20,
                              "human");
    }
    {
        CompanyRegistry& companies = CompanyRegistry::instance();
        WorldWriteLock guard(companies.lock);
        companies.createCompany("Red*Band").members = {4};
    }
    {
        CaravanRegistry& caravans = CaravanRegistry::instance();
        WorldWriteLock guard(caravans.lock);
        caravans.createCaravan().goods["salt&pepper"] = 3;
    }
    HistoryEventLog::instance().recordEvent(HistoryEvent(1, 2, 4, "100%", 1));
    {
        BuildingRegistry& buildings = BuildingRegistry::instance();
        WorldWriteLock guard(buildings.lock);
        buildings.definitions["mill^1"].id = "mill^1";
        const unsigned mill = buildings.createBuilding("mill^1");
        buildings.getBuildingRecord(mill).givenName = "Oak|ford's *mill*";
        buildings.registerBuilding(mill, "mill&map", 12, {{2, "oak%7C"}});
        CraftingOrder order;
        order.item = "flour^fine";
        buildings.addOrder(mill, order);
    }
    {
        RoadRegistry& roads = RoadRegistry::instance();
        WorldWriteLock guard(roads.lock);
        // One road under two keys, one for either direction.
        roads.roads["3_7"] = roads.roads["7_3"] = {7, 5, 3};
    }
}

TEST(WorldHistoryFiles, EveryRegistrySavesResetsAndLoadsBackWhole)
{
    fillWorldHistory();
    std::map<std::string, std::string> saved;
    for (const WorldHistoryFile& file : worldHistoryFiles)
        saved[file.name] = file.write();
    // Files sharing a name would overwrite each other in the map and bring the count below six.
    ASSERT_EQ(saved.size(), 6u);

    for (const WorldHistoryFile& file : worldHistoryFiles) {
        const std::string full = file.write();
        file.reset();
        EXPECT_NE(file.write(), full) << file.name << " keeps something after a reset";
        // A damaged file is refused and the registry keeps what it held.
        const std::string empty = file.write();
        EXPECT_THROW(file.read(full.substr(0, full.size() / 2) + "x"), SaveTextError) << file.name;
        EXPECT_EQ(file.write(), empty) << file.name;
        file.read(full);
        // Compared with the text saved before any reset, so an earlier file's reset that reached
        // into this registry shows up too.
        EXPECT_EQ(file.write(), saved[file.name]) << file.name;
        file.reset();
    }
}

// What a reload of a saved world would write, worked out beside the live world: a file read into a
// registry of its own gives its text back, whatever the live registry holds, and leaves that as it was.
TEST(WorldHistoryFiles, EveryFileRereadsBesideTheLiveRegistry)
{
    std::map<std::string, std::string> empty;
    for (const WorldHistoryFile& file : worldHistoryFiles) {
        // The text of an empty registry has to be taken before the fill. Rereading it later beside
        // the full live registry shows that nothing leaks from one into the other.
        file.reset();
        empty[file.name] = file.write();
    }
    fillWorldHistory();
    for (const WorldHistoryFile& file : worldHistoryFiles) {
        const std::string full = file.write();
        LogCapture errors;
        EXPECT_EQ(file.reread(full), full) << file.name;
        EXPECT_EQ(file.reread(empty[file.name]), empty[file.name]) << file.name;
        EXPECT_EQ(file.write(), full) << file.name << " changed by a reread";
        // The buildings' types come from the mods, not the file: the reread knows the live ones.
        EXPECT_EQ(errors.text(), "") << file.name;
        EXPECT_THROW(file.reread(full.substr(0, full.size() / 2) + "x"), SaveTextError) << file.name;
        EXPECT_EQ(file.write(), full) << file.name;
    }
    for (const WorldHistoryFile& file : worldHistoryFiles)
        file.reset();
}

} // namespace
