#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "SourceTree.h"
#include "components/Actor.h"
#include "components/Effects.h"
#include "components/Health.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Stamina.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/abilities/AbilityReader.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/mods/WeatherDefinitionReader.h"
#include "data/texts/MessageLog.h"
#include "data/world/WeatherDatabase.h"
#include "systems/events/ProgressEvents.h"

namespace {

nlohmann::json coreModFile(const std::string& path)
{
    std::ifstream in(sourceRoot() / "data/mods/core_2" / path);
    return nlohmann::json::parse(in);
}

// The core weathers with the abilities they name, a 16 x 16 level whose tile (5, 5) lies under a roof,
// one creature out in the open and one under the roof, and the player in a region of the weather's
// biome.
class CoreWeatherTest : public ::testing::Test
{
  protected:
    CoreWeatherTest()
    {
        manager.registerComponents();
        for (const nlohmann::json& entry : coreModFile("weather.json"))
            weathers.push_back(readWeatherDefinition(entry));
        std::map<std::string, Ability> abilities;
        for (const WeatherDefinition& weather : weathers)
            for (const std::string& id : weather.abilities)
                abilities[id] = readAbility(coreModFile("abilities/" + id + ".json"));
        AbilityDatabase::instance().replaceAbilities(abilities);
        LocalMap level({16, 16});
        level.covered[5 + 5 * 16] = true;
        RegionMap::instance().setLevelMap(level, {0, 0, 0});
        RegionMap::instance().worldRegions.size = 1;
        RegionMap::instance().worldRegions.regions.resize(1);
        player = manager.createEntity();
        manager.addComponent(player, Position2D({8, 8, 0}, 0));
        manager.addComponent(player, Player{});
        playerEntityId = player;
        exposed = creatureAt({3, 3, 0});
        roofed = creatureAt({5, 5, 0});
    }

    ~CoreWeatherTest() override
    {
        playerEntityId = 0;
        WeatherDatabase::instance().clear();
        AbilityDatabase::instance().clear();
        RegionMap::instance().clearLevelMaps();
        RegionMap::instance().worldRegions.clear();
        WorldClock::instance().minute = 0.0f;
        MessageLog::instance().lines.clear();
    }

    int creatureAt(Kelvane::GridPosition tile)
    {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Position2D(tile, 0));
        manager.addComponent(entity, Actor{});
        manager.addComponent(entity, Health{});
        manager.addComponent(entity, Stamina{});
        manager.addComponent(entity, Effects{});
        return entity;
    }

    // What weather can change of a creature.
    std::string stateOf(int entity)
    {
        return manager.getComponent<Health>(entity).serialize() + "/" +
               manager.getComponent<Stamina>(entity).serialize() + "/" +
               manager.getComponent<Effects>(entity).serialize();
    }

    Manager manager;
    std::vector<WeatherDefinition> weathers;
    int player = 0;
    int exposed = 0;
    int roofed = 0;
};

// Waits for the handlers of the weathers' effects: until then no ability changes anyone.
TEST_F(CoreWeatherTest, DISABLED_EachCoreWeatherReachesTheCreaturesOutsideAndSparesThoseUnderARoof)
{
    int checked = 0;
    for (const WeatherDefinition& weather : weathers) {
        if (weather.abilities.empty())
            continue;
        SCOPED_TRACE(weather.id);
        ++checked;
        const std::string exposedBefore = stateOf(exposed);
        const std::string roofedBefore = stateOf(roofed);
        RegionMap::instance().worldRegions.regions[0].biome =
            weather.biomes.empty() ? 0 : *weather.biomes.begin();
        WeatherDatabase::instance().definitions = {weather};
        WeatherDatabase::instance().startWeather(weather.id, 0.0f, true, false, 0.0f);
        ProgressEvents events(manager);
        for (int minute = 0; minute <= 120; ++minute) {
            WorldClock::instance().minute = static_cast<float>(minute);
            events.update(50.0f);
        }
        EXPECT_NE(stateOf(exposed), exposedBefore) << "the creature out in the open";
        if (weather.disabledUnderRoof) {
            EXPECT_EQ(stateOf(roofed), roofedBefore) << "the creature under the roof";
        }
        for (int entity : {exposed, roofed}) {
            manager.getComponent<Health>(entity) = Health{};
            manager.getComponent<Stamina>(entity) = Stamina{};
            manager.getComponent<Effects>(entity) = Effects{};
        }
    }
    EXPECT_EQ(checked, 4) << "rain, snow, sand and ash";
}

} // namespace
