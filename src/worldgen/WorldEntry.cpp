#include "worldgen/WorldEntry.h"

#include <ctime>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Kelvane/log/Logger.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/Random.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/ScreenId.h"
#include "core/Tutorial.h"
#include "core/WorldClock.h"
#include "core/WorldReset.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/GameDifficulty.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/mods/ModLoader.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/MessageLog.h"
#include "data/world/WorldEventRegistry.h"
#include "worldgen/NewWorld.h"
#include "worldgen/WorldSeed.h"

namespace {

std::optional<std::uint64_t>& fixedEntrySeed()
{
    static std::optional<std::uint64_t> seed;
    return seed;
}

constexpr int tutorialState = 18;
constexpr int firstTutorialSubject = 1;
constexpr int worldMapState = 31;
constexpr int worldMapMusic = 4;
constexpr int journeyResumedMessage = 744;

const nlohmann::json& chosenSummary(const NewWorld& world)
{
    static const nlohmann::json none = nlohmann::json::object();
    const auto found = world.worldSummaries.find(world.chosenWorld);
    return found == world.worldSummaries.end() || !found->second.is_object() ? none : found->second;
}

// The summary comes from the save: anything but a list of texts names no mod.
std::vector<std::string> requiredMods(const nlohmann::json& summary)
{
    std::vector<std::string> mods;
    const auto listed = summary.find("required_mods");
    if (listed == summary.end() || !listed->is_array())
        return mods;
    for (const nlohmann::json& name : *listed)
        if (name.is_string())
            mods.push_back(name.get<std::string>());
    return mods;
}

// Worlds saved before the seed was kept generate their regions from seed 1.
std::uint64_t savedWorldSeed(const nlohmann::json& summary)
{
    const auto seed = summary.find("seed");
    return seed != summary.end() && seed->is_string() ? static_cast<std::uint64_t>(seedFromText(seed->get<std::string>()))
                                                      : 1;
}

std::string playerName(const nlohmann::json& summary)
{
    const auto name = summary.find("player_name");
    return name != summary.end() && name->is_string() ? name->get<std::string>() : std::string();
}

// The player's region, or the world map when the player stands in none.
void enterPlayersPlace(Manager& manager, Player& player)
{
    RegionMap& map = RegionMap::instance();
    const int volume = GlobalSettings::instance().getMusicVolume();
    if (map.regionIndex < 0) {
        // No world map takes the player's input yet: a player saved on it (by a build that left a region
        // for it) goes into the region of the world tile it stands on, or nobody could ever move it.
        const int standsOn = manager.has<Position2D>(playerEntityId)
                                 ? manager.getComponent<Position2D>(playerEntityId).lastValue
                                 : -1;
        if (standsOn >= 0 && standsOn < static_cast<int>(map.worldRegions.regions.size())) {
            manager.enterRegion(standsOn);
            if (map.regionIndex == standsOn)
                return;
        }
        player.state = worldMapState;
        AssetRegistry::instance().playMusic(worldMapMusic, volume, true);
        return;
    }
    SaveGameIO::instance().loadRegionMap(manager, map);
    AssetRegistry::instance().playAreaMusic(map.worldRegions.getRegion(map.regionIndex).biome, volume);
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot) {
        if (LocalMap* level = map.levelInSlot(slot)) {
            level->changed = true;
            level->computeAreas(manager);
        }
    }
}

void countChildren(Manager& manager)
{
    WorldWriteLock companies(CompanyRegistry::instance().lock);
    FactionRegistry& factions = FactionRegistry::instance();
    WorldWriteLock guard(factions.lock);
    std::shared_lock people(manager.mutex);
    const int year = WorldClock::instance().year;
    std::vector<int> settlements;
    for (const auto& [id, settlement] : factions.settlements)
        settlements.push_back(id);
    for (int id : settlements)
        factions.getSettlementStatistics(id).children = manager.countSettlementChildren(id, year);
}

} // namespace

void fixWorldEntrySeed(std::optional<std::uint64_t> seed)
{
    fixedEntrySeed() = seed;
}

void startWorld(NewWorld& world)
{
    if (world.chosenWorld.empty())
        return;
    resetWorldState();
    ModLoader::instance().currentMod.clear();
    ModLoader::instance().loadMods(requiredMods(chosenSummary(world)));
    RegionMap::instance().worldFolderName = world.chosenWorld;
    RegionMap::instance().worldSeed = savedWorldSeed(chosenSummary(world));
    // Its own "general.json" keeps the seed it was made from.
    world.worldSeedText.clear();
    WorldEventRegistry::instance().events.clear();
    SaveGameIO::instance().loadWorld();
}

void enterWorld(NewWorld& world)
{
    if (world.chosenWorld.empty() || !world.historyRunner.finished())
        return;
    Manager& manager = Manager::instance();
    SaveGameIO& io = SaveGameIO::instance();
    const nlohmann::json& summary = chosenSummary(world);
    if (manager.componentCount(Kelvane::componentTypeId<Persona>) == 0 &&
        manager.componentCount(Kelvane::componentTypeId<Player>) == 0) {
        io.loadEntities();
        if (summary.contains("player_name"))
            io.loadPlayer(manager);
    }
    Kelvane::seedRandom(fixedEntrySeed().value_or(static_cast<std::uint64_t>(std::time(nullptr))));
    manager.advanceCalendar(WorldClock::instance());

    // Children are not saved: they are counted again before any screen shows a population, character
    // creation's included.
    pruneRegistryMembers();
    countChildren(manager);
    const int player = playerEntityId;
    if (playerName(summary).empty() || !manager.has<Player>(player)) {
        io.repeatDamageNotice();
        if (world.switchScreen)
            world.switchScreen(ScreenId::PlayerCreation);
        return;
    }
    Player& playing = manager.getComponent<Player>(player);
    Tutorial& tutorial = Tutorial::instance();
    // Only a game entered opens the welcome; a world bound for creation leaves it to the creation.
    if (!tutorial.isRead(firstTutorialSubject)) {
        playing.state = tutorialState;
        tutorial.markRead(firstTutorialSubject);
    }
    enterPlayersPlace(manager, playing);
    // The log is not saved: the loading writes where the story stands, so it never opens empty.
    {
        const Kelvane::TextLabel& resumed = MessageDatabase::instance().getMessage(journeyResumedMessage);
        Kelvane::TextLabel line = resumed;
        const WorldClock& clock = WorldClock::instance();
        line.text = Kelvane::safeFormat(resumed.text,
                                        Kelvane::escapeMarkup(manager.has<Name>(player)
                                                                  ? manager.getComponent<Name>(player).getFullName()
                                                                  : std::string()),
                                        clock.year, clock.day);
        MessageLog::instance().add(line);
    }
    SkillDatabase::instance().checkMilestones(manager, player);
    auto errors = Kelvane::getLogger("errors.log");
    errors->warn("Game Mode: {}", gameDifficulty.load());
    errors->warn("World Size: {}", RegionMap::instance().worldRegions.size);
    io.repeatDamageNotice();
    if (world.switchScreen)
        world.switchScreen(ScreenId::Game);
}
