// The whole new-world pipeline on the core mod: a seed text gives one world, again after another world
// of the same run, and the world can be saved under a name the save format uses as a separator.

#include "worldgen/HistoryYearsTestSupport.h"
#include "worldgen/NewWorldPipeline.h"
#include "worldgen/NewWorld.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/ModuleRandom.h"
#include "Kelvane/util/Random.h"
#include "SourceTree.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Relations.h"
#include "core/ScreenId.h"
#include "core/Tutorial.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/MessageLog.h"
#include "core/WorldClock.h"
#include "core/WorldReset.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CaravanRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/mods/ModLoader.h"
#include "data/mods/ModTraces.h"
#include "data/world/RegionListLock.h"
#include "data/world/WorldDatabase.h"
#include "history/HistoryHash.h"
#include "history/HistoryInvariants.h"
#include "platform/RecordingStoreClient.h"
#include "platform/SteamAchievements.h"
#include "platform/SteamWrapper.h"
#include "worldgen/FirstSettlements.h"
#include "worldgen/WorldEntry.h"
#include "worldgen/WorldSaving.h"
#include "worldgen/WorldgenTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Everything a seed decides, by part: the world record, the registries, and each person's definition,
// names, membership and relations.
std::map<std::string, std::size_t> newWorldHash()
{
    std::map<std::string, std::size_t> parts;
    const auto hashOf = [](const std::string& text) { return std::hash<std::string>{}(text); };
    parts["world record"] = hashOf(RegionMap::instance().worldRegions.serialize());
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        parts["factions"] = hashOf(factions.serialize());
    }
    {
        BuildingRegistry& buildings = BuildingRegistry::instance();
        WorldReadLock guard(buildings.lock);
        parts["buildings"] = hashOf(buildings.serialize());
    }
    Manager& manager = Manager::instance();
    std::vector<int> people = manager.getEntities(Kelvane::componentTypeId<Persona>);
    std::sort(people.begin(), people.end());
    std::string text;
    for (int entity : people) {
        const Name& name = manager.getComponent<Name>(entity);
        text += std::to_string(entity) + name.definitionId + "|" + name.getFullName() + "|" +
                manager.getComponent<Member>(entity).serialize() + "|" +
                manager.getComponent<Persona>(entity).serialize();
        if (manager.has<Relations>(entity)) {
            std::map<int, std::vector<int>> ordered(manager.getComponent<Relations>(entity).relations.begin(),
                                                     manager.getComponent<Relations>(entity).relations.end());
            for (const auto& [kind, others] : ordered)
                for (int other : others)
                    text += std::to_string(kind) + ":" + std::to_string(other) + ",";
        }
        text += "\n";
    }
    parts["people"] = hashOf(text);
    return parts;
}

TEST_F(NewWorldPipeline, OneSeedTextGivesOneWorldAlsoAfterAnotherWorld)
{
    generateWorld(world);
    const std::map<std::string, std::size_t> first = newWorldHash();
    EXPECT_EQ(WorldClock::instance().year, 25);
    EXPECT_EQ(world.mapScale, 2.0f);
    EXPECT_EQ(world.historyRunner.targetYear, 25);
    EXPECT_EQ(world.historyRunner.targetDay, WorldClock::instance().day + 25);
    EXPECT_FALSE(world.historyRunner.stopped);

    const WorldRegions& regions = RegionMap::instance().worldRegions;
    ASSERT_EQ(regions.size, 33);
    std::vector<int> settled;
    for (int i = 0; i < static_cast<int>(regions.regions.size()); ++i)
        if (regions.regions[static_cast<std::size_t>(i)].settlementId > 0)
            settled.push_back(i);
    ASSERT_FALSE(settled.empty());
    for (std::size_t i = 0; i < settled.size(); ++i)
        for (std::size_t j = i + 1; j < settled.size(); ++j)
            EXPECT_GE(std::abs(settled[i] % 33 - settled[j] % 33) + std::abs(settled[i] / 33 - settled[j] / 33),
                      firstSettlementDistance(33));
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        EXPECT_EQ(factions.settlements.size(), settled.size());
        EXPECT_EQ(factions.states.size(), settled.size());
        EXPECT_FALSE(factions.families.empty());
    }

    generateWorld(world);
    EXPECT_EQ(newWorldHash(), first);

    world.seedText = "zyx";
    generateWorld(world);
    EXPECT_NE(newWorldHash(), first);
    world.seedText = "ihgfedcba";
    generateWorld(world);
    EXPECT_EQ(newWorldHash(), first);
    EXPECT_EQ(countedWorlds(), 4);
}

TEST_F(NewWorldPipeline, AFixtureModsOnePeopleSettlesLandInLargeFamilies)
{
    GlobalSettings::instance().mods = {"marshfolk"};
    // The mod brings no pictures of its own: the sheets its settlements are drawn from stand in empty.
    ModLoader::instance().setCoreAssetLoader([this] {
        for (int sheet : {6, 61})
            assets.tileSheets[sheet] = Kelvane::TileSheet(Kelvane::Texture{}, sheet, 1);
    });
    LogCapture errors;
    generateWorld(world);
    const std::map<std::string, std::size_t> first = newWorldHash();
    // The mod gives no world settings: a previous load's must not stay.
    WorldDatabase::instance().settings.landShare = 0.9;
    generateWorld(world);
    EXPECT_EQ(newWorldHash(), first);

    const WorldRegions& regions = RegionMap::instance().worldRegions;
    FactionRegistry& registry = FactionRegistry::instance();
    WorldReadLock guard(registry.lock);
    const FactionRegistry& factions = registry;
    // Five settlements a culture at size 5; the map may offer fewer.
    ASSERT_FALSE(factions.settlements.empty()) << errors.text();
    EXPECT_LE(factions.settlements.size(), 5u);
    EXPECT_EQ(factions.families.size(), factions.settlements.size());
    for (const auto& [id, settlement] : factions.settlements) {
        const WorldRegion& region = regions.getRegion(settlement.region);
        EXPECT_GT(region.biome, 3) << "a settlement in the sea";
        EXPECT_EQ(region.siteTile, 9);
        EXPECT_GT(settlement.resources.at("marshfolk_Reed"), 0.0);
        const std::vector<int> families = factions.getSettlementFamilyIds(id);
        ASSERT_EQ(families.size(), 1u);
        const Faction& family = factions.getFamily(families.front());
        EXPECT_GE(family.members.size(), 8u);
        EXPECT_LE(family.members.size(), 14u);
        for (unsigned member : family.members)
            EXPECT_EQ(Manager::instance().getComponent<Name>(static_cast<int>(member)).definitionId,
                      "marshfolk_Reed_Cutter");
    }
    EXPECT_EQ(countedWorlds(), 2);
}

// A new character starts in a level-1 settlement of a race it may be: the smallest world with few
// peoples must always have one, or the creation has nowhere to put the player.
TEST_F(NewWorldPipeline, ATinyWorldWithFewPeoplesOffersALevelOneSettlementOfAPlayableRace)
{
    ModLoader::instance().loadMods({"core_2"});
    std::set<std::string> playable;
    for (const Race& race : CharacterDatabase::instance().playableRaces())
        playable.insert(race.id);
    ASSERT_FALSE(playable.empty());
    world.worldPower = 5;
    world.settlementAmount = 2;
    for (int seed = 1; seed <= 20; ++seed) {
        world.seedText = "road" + std::to_string(seed);
        SCOPED_TRACE(world.seedText);
        generateWorld(world);
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        EXPECT_TRUE(std::any_of(factions.settlements.begin(), factions.settlements.end(), [&](const auto& entry) {
            return entry.second.level >= 1 && playable.contains(entry.second.race);
        }));
    }
}

TEST_F(NewWorldPipeline, AWorldSavedUnderATypedNameComesBackWithItsPeople)
{
    // The last world was left in one of its regions.
    RegionMap::instance().regionIndex = 9;
    generateWorld(world);
    world.worldNameText = "a|b";
    // One of the settlers born this year: children are not saved, and the population character
    // creation shows leaves them out all the same.
    int youngOnes = -1;
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        Manager& manager = Manager::instance();
        for (const auto& [id, family] : factions.families)
            if (youngOnes < 0 && family.parentId > 0 && !family.members.empty() &&
                manager.has<Persona>(static_cast<int>(*family.members.begin()))) {
                manager.getComponent<Persona>(static_cast<int>(*family.members.begin())).birthYear = WorldClock::instance().year;
                youngOnes = family.parentId;
            }
    }
    ASSERT_GT(youngOnes, 0);
    int reloads = 0;
    world.reloadWorldList = [&reloads] { ++reloads; };

    ASSERT_TRUE(saveNewWorld(world));
    // The record now carries the typed name.
    const std::map<std::string, std::size_t> made = newWorldHash();
    EXPECT_EQ(world.chosenWorld, "ab");
    EXPECT_EQ(reloads, 1);
    const fs::path saved = folder.root() / "saves" / "ab";
    for (const char* file : {"world.sav", "region.sav", "cycle.sav", "factions.sav", "buildings.sav",
                             "general.json", "manager.sav", "actors.sav"})
        EXPECT_TRUE(fs::exists(saved / file)) << file;
    EXPECT_TRUE(fs::is_directory(saved / "regions"));
    EXPECT_TRUE(fs::is_empty(saved / "regions"));

    // The world list's summary of it, as the screen reads it; its history has run.
    std::string text;
    ASSERT_TRUE(Kelvane::readFile((saved / "general.json").string(), text));
    world.worldSummaries["ab"] = nlohmann::json::parse(text);
    world.historyRunner.stopped = true;
    std::vector<int> screens;
    world.switchScreen = [&screens](int screen) { screens.push_back(screen); };

    startWorld(world);
    EXPECT_EQ(RegionMap::instance().worldRegions.name, "a|b");
    enterWorld(world);

    EXPECT_EQ(screens, (std::vector<int>{ScreenId::PlayerCreation}));
    EXPECT_EQ(newWorldHash(), made);
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        EXPECT_GE(std::as_const(factions).getSettlementStatistics(youngOnes).children, 1);
    }
    // Entering again finds the people there and loads nothing twice.
    enterWorld(world);
    EXPECT_EQ(newWorldHash(), made);
}

TEST_F(NewWorldPipeline, AWorldIsEnteredOnlyOnceItsHistoryHasRunAndItsPlayerStandsOnTheWorldMap)
{
    generateWorld(world);
    const int player = Manager::instance().createDefaultPlayer();
    world.chosenWorld = "here";
    world.worldSummaries["here"] = {{"player_name", "Ysolde"}};
    std::vector<int> screens;
    world.switchScreen = [&screens](int screen) { screens.push_back(screen); };

    enterWorld(world);
    EXPECT_TRUE(screens.empty());

    world.historyRunner.stopped = true;
    Tutorial::instance().markRead(1);
    enterWorld(world);
    EXPECT_EQ(screens, (std::vector<int>{ScreenId::Game}));
    EXPECT_EQ(Manager::instance().getComponent<Player>(player).state, 31);
}

// The log is not kept with the world: entering it writes where the story stands, so the log never opens
// empty after a load.
TEST_F(NewWorldPipeline, AnEnteredWorldsLogTellsWhereTheStoryStands)
{
    generateWorld(world);
    const int player = Manager::instance().createDefaultPlayer();
    world.chosenWorld = "here";
    world.worldSummaries["here"] = {{"player_name", "Player"}};
    world.historyRunner.stopped = true;
    Tutorial::instance().markRead(1);
    MessageLog::instance().lines.clear();
    enterWorld(world);
    ASSERT_FALSE(MessageLog::instance().lines.empty());
    const std::string& line = MessageLog::instance().lines.back().text;
    EXPECT_NE(line.find(Manager::instance().getComponent<Name>(player).getFullName()), std::string::npos) << line;
    EXPECT_NE(line.find(std::to_string(WorldClock::instance().year)), std::string::npos) << line;
}

// Nothing takes the player's input on the world map: a player saved there goes into the region of the
// world tile it stands on.
TEST_F(NewWorldPipeline, APlayerSavedOnTheWorldMapEntersTheRegionOfItsTile)
{
    generateWorld(world);
    const int player = Manager::instance().createDefaultPlayer();
    RegionMap& map = RegionMap::instance();
    int land = -1;
    for (int i = 0; i < static_cast<int>(map.worldRegions.regions.size()) && land < 0; ++i)
        if (!WorldDatabase::instance().getBiomeMapSettings(map.worldRegions.getRegion(i).biome).empty() &&
            map.worldRegions.getRegion(i).settlementId <= 0)
            land = i;
    ASSERT_GE(land, 0);
    Manager::instance().getComponent<Position2D>(player).lastValue = land;
    map.regionIndex = -1;
    world.chosenWorld = "here";
    world.worldSummaries["here"] = {{"player_name", "Ysolde"}};
    world.historyRunner.stopped = true;
    Tutorial::instance().markRead(1);

    enterWorld(world);

    EXPECT_EQ(map.regionIndex, land);
    EXPECT_EQ(Manager::instance().getComponent<Player>(player).state, 0);
    EXPECT_NE(Manager::instance().getComponent<Position2D>(player).grid(), Kelvane::noPosition);
}

// Where a new character of a level-1 settlement first stands and what its region's first visit writes,
// some years of history on: the same in the world as made in this run as in the world loaded from its
// files.
struct FirstVisit
{
    Kelvane::GridPosition start;
    std::string region;
    std::string actors;
};

FirstVisit firstVisitOf(int regionIndex, const fs::path& worldFolder)
{
    Manager& manager = Manager::instance();
    const int player = manager.createDefaultPlayer();
    manager.enterRegion(regionIndex);
    FirstVisit visit;
    visit.start = manager.getComponent<Position2D>(player).grid();
    Kelvane::readFile((worldFolder / "regions" / ("region_" + std::to_string(regionIndex) + ".sav")).string(),
                      visit.region);
    Kelvane::readFile((worldFolder / "actors.sav").string(), visit.actors);
    return visit;
}

TEST_F(NewWorldPipeline, AFirstVisitIsTheSameInTheWorldAsMadeAndAsLoaded)
{
    // The world made first in the run, as the screen's first Create makes it.
    generateWorld(world);
    world.seedText = "tolvren";
    generateWorld(world);
    world.historyRunner.stopped = true;
    runHistoryYears(world.historyRunner, 7);
    world.worldNameText = "made";
    ASSERT_TRUE(saveNewWorld(world));
    const fs::path saves = folder.root() / "saves";
    fs::copy(saves / "made", saves / "loaded", fs::copy_options::recursive);
    int home = -1;
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        for (const auto& [id, settlement] : factions.settlements)
            if (settlement.level >= 1 && home < 0)
                home = settlement.region;
    }
    ASSERT_GE(home, 0);
    const FirstVisit made = firstVisitOf(home, saves / "made");
    ASSERT_NE(made.start, Kelvane::noPosition);

    std::string text;
    ASSERT_TRUE(Kelvane::readFile((saves / "loaded" / "general.json").string(), text));
    world.chosenWorld = "loaded";
    world.worldSummaries["loaded"] = nlohmann::json::parse(text);
    world.switchScreen = [](int) {};
    startWorld(world);
    enterWorld(world);
    // Another process loading the world starts with engines of its own.
    Kelvane::seedRandom(4242);
    Kelvane::reseedModuleEngines();
    const FirstVisit loaded = firstVisitOf(home, saves / "loaded");

    EXPECT_EQ(loaded.start, made.start) << "made (" << made.start.x << ", " << made.start.y << "), loaded ("
                                        << loaded.start.x << ", " << loaded.start.y << ")";
    EXPECT_TRUE(loaded.region == made.region) << "the region's first visit differs";
    EXPECT_TRUE(loaded.actors == made.actors) << "the region's actors differ";
}

// Some years of a small world's history from its seed text, batch by batch as the world generation
// screen runs it, on a pool of `workers`: the history's hash.
std::uint64_t historyAfterYears(NewWorld& world, int years, std::size_t workers)
{
    generateAndRunHistory(world, years, workers);
    return historyHash();
}

// The history follows from the seed alone, on any number of workers, in another run of the process and
// the other build: the hash is held fixed as the generator's world hash is.
TEST_F(NewWorldPipeline, OneSeedTextGivesOneHistory)
{
    constexpr std::uint64_t chronicleAfterFourYears = 0x036a25f80cd4e4c0;
    world.seedText = "chronicle";
    const std::uint64_t first = historyAfterYears(world, 4, 1);
    EXPECT_EQ(first, chronicleAfterFourYears) << std::hex << "0x" << first;
    EXPECT_EQ(historyAfterYears(world, 4, 4), first);
}

// Five years of a tiny world's history on a pool of four workers, frame by frame as the world
// generation screen runs it, while the main thread reads the regions and moves and reads the caravan
// markers as the screen draws them. The thread checker's pass runs it too.
TEST_F(NewWorldPipeline, AHistoryRunsBesideTheScreensReadersOfRegionsAndCaravans)
{
    world.seedText = "side by side";
    generateWorld(world);
    world.historyRunner.stopped = true;
    // The groups side by side keep what each keeps on its own.
    const historytest::HistoryInvariants invariants;
    Kelvane::ThreadPool pool(4);
    HistorySimulationRunner runner(1.0f, pool);
    runner.advanceClock = true;
    WorldClock& clock = WorldClock::instance();
    const int endYear = clock.year + 5;
    runner.targetYear = endYear;
    runner.targetDay = clock.day;
    runner.stopped = false;
    const WorldRegions& regions = RegionMap::instance().worldRegions;
    CaravanRegistry& caravans = CaravanRegistry::instance();
    int frames = 0;
    long owned = 0;
    while (!runner.finished()) {
        runner.update(1.0f, clock, false);
        {
            WorldWriteLock guard(caravans.lock);
            caravans.advance(16.0f);
            for (const auto& [id, marker] : caravans.caravanMarkers)
                owned += marker.pathIndex < marker.path.size() ? marker.path[marker.pathIndex] : 0;
        }
        {
            FactionRegistry& factions = FactionRegistry::instance();
            WorldReadLock factionGuard(factions.lock);
            WorldReadLock regionGuard(regionListLock());
            for (const WorldRegion& region : regions.regions)
                owned += region.value1 + region.settlementId;
        }
        ++frames;
    }
    EXPECT_EQ(clock.lastSimulatedYear, endYear);
    EXPECT_GT(frames, 20) << owned;
    EXPECT_EQ(invariants.faults(), std::vector<std::string>{});
}

// Members of ten years or more without work, caravan or company: the count the faction statistics
// keep, which the families' building choices read.
void countUnemployed(const WorldClock& clock)
{
    FactionRegistry& factions = FactionRegistry::instance();
    Manager& manager = Manager::instance();
    WorldLockSet locks{{factions.lock, LockMode::Exclusive}, {manager.mutex, LockMode::Shared}};
    for (auto& [id, family] : factions.families) {
        // A family that died out left its statistics with its inheritance.
        const auto statistics = factions.familyStatistics.find(id);
        if (statistics == factions.familyStatistics.end())
            continue;
        int idle = 0;
        for (const unsigned member : family.members) {
            const int entity = static_cast<int>(member);
            if (!manager.has<Member>(entity) || !manager.has<Persona>(entity))
                continue;
            const Member& work = manager.getComponent<Member>(entity);
            if (work.workplace == Member::noneId && work.caravan == 0 && work.company == 0 &&
                clock.year - manager.getComponent<Persona>(entity).birthYear >= 10)
                ++idle;
        }
        statistics->second.unemployed = idle;
    }
}

// Ten years on, the first settlements of every founding culture feed themselves: some family works a
// food building and holds food it made there.
TEST_F(NewWorldPipeline, TenYearsOnTheFirstSettlementsMakeFoodInTheirFamiliesBuildings)
{
    world.seedText = "harvest";
    generateWorld(world);
    std::map<int, std::string> first;
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        for (const auto& [id, settlement] : factions.settlements)
            if (settlement.level >= 1 && settlement.race != factions.playerFactionName)
                first[id] = settlement.race;
    }
    ASSERT_FALSE(first.empty());
    runHistoryYears(world.historyRunner, 10, countUnemployed);

    const std::map<std::string, int>& foods = EntityDatabase::instance().getFoodTable();
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    WorldLockSet locks{{factions.lock, LockMode::Shared}, {buildings.lock, LockMode::Shared}};
    std::set<std::string> cultures;
    for (const auto& [id, culture] : first) {
        cultures.insert(culture);
        const Faction& settlement = std::as_const(factions).getSettlement(id);
        const bool fed = std::any_of(settlement.childIds.begin(), settlement.childIds.end(), [&](int familyId) {
            const Faction& family = std::as_const(factions).getFamily(familyId);
            return std::any_of(family.buildings.begin(), family.buildings.end(), [&](unsigned buildingId) {
                const auto found = buildings.buildings.find(buildingId);
                if (found == buildings.buildings.end() || found->second.workerIds.empty() ||
                    found->second.kinds.count(static_cast<int>(BuildingKind::Food)) == 0)
                    return false;
                for (const ProductionEntry& entry : found->second.productions)
                    for (const ProductOutput& product : entry.products)
                        if (const auto held = family.resources.find(product.id);
                            foods.count(product.id) != 0 && held != family.resources.end() && held->second > 0.0)
                            return true;
                return false;
            });
        });
        EXPECT_TRUE(fed) << "settlement " << id << " of culture " << culture;
    }
    EXPECT_GE(cultures.size(), 3u) << "the seed shows most founding cultures";
}

// The fixture made, a mod loaded in it and the fixture gone, inside another test.
class NewWorldPipelineRun : public NewWorldPipeline
{
  public:
    void TestBody() override {}
};

// The suites after the fixture in one process keep their logs and start without the mod's texts: after it, a
// world's history wrote its settlements' lines into errors.log (the errors a later suite watched), and a
// later panel drew the mod's texts.
TEST(NewWorldPipelineLeavings, TheSuitesAfterItKeepTheirLogsAndFindNoModTexts)
{
    const SavedModTexts around;
    forgetModTexts();
    {
        NewWorldPipelineRun run;
        ModLoader::instance().loadMods({"core_2"});
        ASSERT_FALSE(MessageDatabase::instance().damageTypes.empty()) << "the core's texts were read";
    }
    EXPECT_EQ(Kelvane::getNamedLogger("settlements.log")->name(), "logs/settlements.log")
        << "the history's lines go to errors.log";
    EXPECT_TRUE(MessageDatabase::instance().damageTypes.empty());
    EXPECT_TRUE(MessageDatabase::instance().messages.empty());
}

} // namespace
