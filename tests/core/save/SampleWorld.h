#pragma once
// A small played world in the game's own singletons, for the tests of saving and loading and for the
// kill test: a world record, a clock, region 57 with two full levels and a chest on its ground, a
// bandit there, persons elsewhere, the player, a settlement with a family that keeps an item. Two
// variants differ in every file, so that a folder can be told to hold one or the other.
// No GoogleTest here: the kill test is a program of its own.

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Kelvane/io/Files.h"
#include "components/Actor.h"
#include "components/ComponentType.h"
#include "components/Consumer.h"
#include "components/Container.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/WorldClock.h"
#include "core/WorldReset.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "core/save/WorldManifest.h"
#include "data/character/GameDifficulty.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/WeatherDatabase.h"

namespace sampleworld {

constexpr int kRegion = 57;
constexpr const char* kFolder = "Vale";

// What a test changes of the process-wide registries, put back by the destructor.
class SampleWorldScope
{
  public:
    SampleWorldScope()
    {
        for (int type = 1; type <= kComponentTypeCount; ++type)
            MessageDatabase::instance().componentTypeNames[type] = fmt::format("c{}", type);
        std::map<std::string, nlohmann::json> definitions;
        // Whatever lies on a tile is built from its definition before its block is read.
        for (const char* id : {"sw_chest", "sw_bandit"})
            definitions[id] = nlohmann::json::parse(fmt::format(
                R"({{"id": "{}", "name": "{}", "description": "", "components": ["name", "position_2d", "glyph"],
                    "glyph": {{"frames": [{{"color": [1, 1, 1], "delay": 0, "index": 1}}]}}}})",
                id, id));
        EntityDatabase::instance().loadDefinitions(std::move(definitions));
    }
    ~SampleWorldScope()
    {
        resetWorldState();
        WeatherDatabase::instance().clear();
        EntityDatabase::instance().loadDefinitions({});
        MessageDatabase::instance().componentTypeNames = savedNames;
    }
    SampleWorldScope(const SampleWorldScope&) = delete;
    SampleWorldScope& operator=(const SampleWorldScope&) = delete;

  private:
    std::map<int, std::string> savedNames = MessageDatabase::instance().componentTypeNames;
};

inline int namedEntity(Manager& manager, const std::string& definition, const std::string& name)
{
    const int id = manager.createEntity();
    manager.addComponent(id, Name(definition, name, "", "", ""));
    return id;
}

inline int carried(Manager& manager, int holder, const std::string& name, int slot)
{
    const int item = namedEntity(manager, "sw_item", name);
    manager.addComponent(item, Item{});
    manager.getOrAdd<Equipment>(holder).backpack[static_cast<std::size_t>(slot)] = static_cast<std::uint32_t>(item);
    return item;
}

// Resets the world first; `variant` 0 or 1. The world's folder name is kFolder. Fewer `levels` make
// a region that reads quicker.
inline void buildSampleWorld(int variant, int levels = 2)
{
    resetWorldState();
    Manager& manager = Manager::instance();
    RegionMap& map = RegionMap::instance();
    WorldClock& clock = WorldClock::instance();
    map.worldFolderName = kFolder;
    map.regionIndex = kRegion;
    map.currentLevel = {0, 0, 0};
    map.worldRegions.name = variant == 0 ? "Vale of a|b" : "Vale of c*d";
    // Eight by eight: region 57 lies inside.
    map.worldRegions.size = 8;
    map.worldRegions.regions.resize(64);
    clock.year = 3 + variant;
    clock.day = 42;
    clock.minute = 612.25f + 100.0f * static_cast<float>(variant);
    map.savedRegionIndices = {kRegion};

    // Rain falls, and its message holds every separator of the weather line.
    WeatherDatabase& weather = WeatherDatabase::instance();
    weather.definitions.clear();
    for (const char* id : {"sw_rain", "sw_fog"}) {
        WeatherDefinition definition;
        definition.id = id;
        definition.name = id;
        definition.abilities = {"sw_soaked"};
        definition.biomes = {7, 8 + variant};
        definition.duration = 240.0f;
        weather.definitions.push_back(definition);
    }
    weather.definitions[0].triggerMessage = variant == 0 ? "Rain * falls | on ^ Vale" : "Hail ^ | *";
    weather.definitions[0].startTime = clock.minute - 10.0f;
    weather.currentWeather = 0;
    gameDifficulty = 2 - variant;

    for (int z = 0; z > -levels; --z) {
        LocalMap level;
        level.name = fmt::format("level {} of {}", z, variant);
        for (int x = 0; x < LocalMap::kLevelSide; ++x)
            for (int y = 0; y < LocalMap::kLevelSide; ++y) {
                TileLayer ground;
                ground.name = (x + y + variant) % 5 == 0 ? "moss" : "grass";
                level.pushLayer(ground, {x, y, z});
            }
        map.setLevelMap(level, {0, 0, z});
    }
    // What lies on a tile is made from its definition, as the game makes it.
    EntityDatabase& definitions = EntityDatabase::instance();
    const int chest = definitions.createEntity("sw_chest", {5, 6 + variant, 0}, manager, 0, kRegion);
    manager.addComponent(chest, Container{});
    map.pushLayer(makeTileEntry(manager, chest), {5, 6 + variant, 0});

    const int bandit = definitions.createEntity("sw_bandit", {10, 10 + variant, 0}, manager, 0, kRegion);
    manager.getComponent<Name>(bandit).name = variant == 0 ? "Bandit" : "Brigand";
    manager.addComponent(bandit, Actor{});
    manager.getComponent<Actor>(bandit).time = clock.minute;
    manager.addComponent(bandit, Health{});
    map.pushLayer(makeTileEntry(manager, bandit), {10, 10 + variant, 0});
    carried(manager, bandit, "Dagger", 0);

    std::set<unsigned> members;
    for (int i = 0; i < 3 + variant; ++i) {
        const int person = namedEntity(manager, "sw_person", fmt::format("Person {} of {}", i, variant));
        manager.addComponent(person, Position2D({20 + i, 20, 0}, kRegion + 1));
        manager.addComponent(person, Persona{});
        carried(manager, person, "Tongs", 0);
        members.insert(static_cast<unsigned>(person));
    }

    const int player = namedEntity(manager, "sw_player", variant == 0 ? "Ash" : "Birch");
    manager.addComponent(player, Position2D({30, 31, 0}, kRegion));
    manager.addComponent(player, Player{});
    manager.addComponent(player, Consumer{});
    carried(manager, player, "Lantern", 2);
    playerEntityId = player;

    const int heirloom = namedEntity(manager, "sw_item", variant == 0 ? "Heirloom" : "Banner");
    manager.addComponent(heirloom, Item{});
    FactionRegistry& factions = FactionRegistry::instance();
    WorldWriteLock guard(factions.lock);
    Faction& town = factions.createSettlement(variant == 0 ? "Oakford" : "Elmstead", kRegion, 300, "human");
    Faction& family = factions.createFamily(members, town.id, 50 + variant, "human");
    family.items.insert(static_cast<unsigned>(heirloom));
}

// One full save of everything the world holds, as the game screen makes it when it is left.
inline bool saveSampleWorld(SaveGameIO& io, SaveTransaction& occasion)
{
    Manager& manager = Manager::instance();
    RegionMap& map = RegionMap::instance();
    bool ok = io.saveWorldFiles(manager, map, WorldClock::instance(), FactionRegistry::instance(), "seed", occasion);
    ok = io.saveRegionMap(manager, map, false, occasion) && ok;
    ok = io.savePlayer(manager, occasion) && ok;
    return io.saveActors(manager, occasion) && ok;
}

inline bool saveSampleWorld(SaveGameIO& io)
{
    SaveTransaction occasion(io.worldFolderPath(RegionMap::instance().worldFolderName));
    const bool wrote = saveSampleWorld(io, occasion);
    return occasion.commit() && wrote;
}

// Everything a world start and entering the world read, in the game's order.
inline bool loadSampleWorld(SaveGameIO& io)
{
    resetWorldState();
    RegionMap::instance().worldFolderName = kFolder;
    bool ok = io.loadWorld();
    ok = io.loadEntities() && ok;
    ok = io.loadPlayer(Manager::instance()) && ok;
    return io.loadRegionMap(Manager::instance(), RegionMap::instance()) && ok;
}

// Every file under the folder by its relative path. The summary's time of saving is left out, and with
// it the summary's line of the manifest: it is the one thing two saves of the same world never share.
inline std::map<std::string, std::string> savedFiles(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::string text;
        Kelvane::readFile(entry.path().string(), text);
        const std::string name = std::filesystem::relative(entry.path(), folder).string();
        if (name == "general.json") {
            nlohmann::json summary = nlohmann::json::parse(text, nullptr, false);
            if (summary.is_object())
                summary.erase("last_update");
            text = summary.dump();
        } else if (name == worldManifestName) {
            const std::size_t line = text.find("\ngeneral.json|");
            if (line != std::string::npos)
                text.erase(line + 1, text.find('\n', line + 1) - line);
        }
        files[name] = std::move(text);
    }
    return files;
}

} // namespace sampleworld
