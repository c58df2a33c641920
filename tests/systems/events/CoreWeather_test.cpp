/*
 * These tests run weather against a small level and check whom it reaches. Definitions and
 * abilities are read from the core mod's data files, put into the shared databases and driven by
 * ProgressEvents while the test moves the world clock. Effects show in the health, stamina and
 * effects of two creatures, one in the open and one under a roof. One test uses its own storm and
 * its own damage handler instead, to see each application directly. Changes to the mod's data can
 * therefore break these tests without any change to the code.
 */
#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Kelvane/map/GridShapes.h"
#include "SourceTree.h"
#include "components/Actor.h"
#include "components/Effects.h"
#include "components/Health.h"
#include "components/Item.h"
#include "components/Moveable.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Stamina.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/abilities/AbilityReader.h"
#include "data/abilities/AbilityTarget.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/mods/WeatherDefinitionReader.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/MessageLog.h"
#include "data/world/WeatherDatabase.h"
#include "systems/abilities/AbilityProcessor.h"
#include "systems/events/ProgressEvents.h"

namespace {

// A missing or malformed file makes the parser throw, so the test fails at once instead of running
// with no weathers.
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
        // Weathers may share an ability; the map keeps one copy for each id, and reading it again
        // does no harm.
        std::map<std::string, Ability> abilities;
        for (const WeatherDefinition& weather : weathers)
            for (const std::string& id : weather.abilities)
                abilities[id] = readAbility(coreModFile("abilities/" + id + ".json"));
        AbilityDatabase::instance().replaceAbilities(abilities);
        LocalMap level({16, 16});
        // Tiles are stored row by row, so the index is x plus y times the width: 5 + 5 * 16 = 85.
        level.covered[5 + 5 * 16] = true;
        RegionMap::instance().setLevelMap(level, {0, 0, 0});
        RegionMap::instance().worldRegions.size = 1;
        RegionMap::instance().worldRegions.regions.resize(1);
        player = manager.createEntity();
        // The player gets no Actor component, which leaves the two creatures as the only actors
        // the weather can find.
        manager.addComponent(player, Position2D({8, 8, 0}, 0));
        manager.addComponent(player, Player{});
        playerEntityId = player;
        exposed = creatureAt({3, 3, 0});
        roofed = creatureAt({5, 5, 0});
    }

    // The databases, the map, the clock and the player's id are global and outlive the fixture. A
    // weather or a late minute left behind would carry over into the next test.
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

    // Health, Stamina and Effects give the weather something to change and are what stateOf
    // compares; Moveable is there for the test of the step time.
    int creatureAt(Kelvane::GridPosition tile)
    {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Position2D(tile, 0));
        manager.addComponent(entity, Actor{});
        manager.addComponent(entity, Moveable{});
        manager.addComponent(entity, Health{});
        manager.addComponent(entity, Stamina{});
        manager.addComponent(entity, Effects{});
        return entity;
    }

    // The core weather `id` running from minute 0, stepped once a clock minute through `minutes`, with the
    // player in a region of its first biome.
    void runFor(const std::string& id, int minutes)
    {
        // The result is used without a check, so the id has to be one of the weathers that were
        // read.
        const WeatherDefinition& weather = *std::find_if(
            weathers.begin(), weathers.end(), [&](const WeatherDefinition& each) { return each.id == id; });
        // A weather that names no biome gets biome 0.
        RegionMap::instance().worldRegions.regions[0].biome =
            weather.biomes.empty() ? 0 : *weather.biomes.begin();
        WeatherDatabase::instance().definitions = weathers;
        WeatherDatabase::instance().startWeather(id, 0.0f, true, false, 0.0f);
        // A new object for each run keeps progress from an earlier weather out of this one.
        ProgressEvents events(manager);
        // Both ends are included, so 120 minutes mean 121 updates. The clock is set before each
        // update because the events read the time from it.
        for (int minute = 0; minute <= minutes; ++minute) {
            WorldClock::instance().minute = static_cast<float>(minute);
            events.update(50.0f);
        }
        // Had the weather ended early, an unchanged creature would prove nothing about the roof.
        EXPECT_NE(WeatherDatabase::instance().running(), nullptr) << "ran throughout";
    }

    // What weather can change of a creature.
    std::string stateOf(int entity)
    {
        // The serialized text covers whole components, so a change in any value they write out
        // shows up without naming it here.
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

// The weather's own part: who and what each kind of ability is applied to, seen by a handler of the
// test's own in place of the damage handler.
TEST_F(CoreWeatherTest, ActorAbilitiesReachOnlyTheOpenAndTileAndCorpseAbilitiesTheirPlaces)
{
    struct Applied
    {
        int caster;
        int target;
        std::size_t places;
        bool corpseTile;
        std::string source;
    };
    std::vector<Applied> applied;
    // Handlers are registered for the whole program. The old one is kept and put back before the
    // checks, since the replacement writes into a local vector that dies with this test.
    const EffectHandler damage = AbilityProcessor::modifierHandler(EffectKind::Damage);
    AbilityProcessor::setModifierHandler(EffectKind::Damage, [&](EffectUse& use, EffectKind) {
        // Only a use with exactly one place, the tile of the item laid down below, counts as the
        // corpse's.
        const bool corpse =
            use.targetPositions.size() == 1 && use.targetPositions[0] == Kelvane::GridPosition{7, 2, 0};
        applied.push_back({use.caster, use.target, use.targetPositions.size(), corpse, use.sourceText});
        return true;
    });
    const int corpse = manager.createEntity();
    manager.addComponent(corpse, Item(18, 0));
    manager.addComponent(corpse, Position2D({7, 2, 0}, 0));
    std::map<std::string, Ability> abilities;
    for (const auto& [id, target] :
         {std::pair{"on_actors", "self"}, {"on_tiles", "tile"}, {"on_corpses", "corpse"}}) {
        Ability ability;
        ability.id = id;
        ability.target = abilityTargetFromName(target);
        ability.effects.push_back({EffectKind::Damage, EffectValue::ofPair(1, 1)});
        abilities[id] = ability;
    }
    AbilityDatabase::instance().replaceAbilities(abilities);
    WeatherDefinition storm;
    storm.id = "storm";
    storm.name = "Storm";
    storm.abilities = {"on_actors", "on_tiles", "on_corpses"};
    storm.disabledUnderRoof = true;
    // The trigger time is inclusive: nothing happens at 9.5 minutes, and the abilities fire at
    // exactly 10. The duration of 100 keeps the storm from ending before that.
    storm.abilityTriggerTime = 10.0f;
    storm.duration = 100.0f;
    WeatherDatabase::instance().definitions = {storm};
    WeatherDatabase::instance().startWeather("storm", 0.0f, true, false, 0.0f);
    ProgressEvents events(manager);
    WorldClock::instance().minute = 9.5f;
    events.update(50.0f);
    EXPECT_TRUE(applied.empty()) << "not before ten minutes";
    WorldClock::instance().minute = 10.0f;
    events.update(50.0f);
    AbilityProcessor::setModifierHandler(EffectKind::Damage, damage);

    // One use is for the actor in the open, and three more come from the pass over the places, one
    // for each ability.
    ASSERT_EQ(applied.size(), 4u);
    for (const Applied& use : applied) {
        EXPECT_EQ(use.caster, 0);
        EXPECT_EQ(use.source, "Storm");
    }
    EXPECT_EQ(applied[0].target, exposed) << "the creature under the roof is spared";
    // Then every ability once more for the places, each on those of the last tile or corpse one.
    EXPECT_EQ(applied[1].target, 0);
    // The actor ability comes first in that pass, before any tile or corpse ability has gathered
    // places, so its list is still empty.
    EXPECT_EQ(applied[1].places, 0u);
    EXPECT_EQ(applied[2].target, 0);
    // The disc has a radius of 30 around the player and is not cut to the level, so it also holds
    // positions outside the 16 x 16 tiles.
    EXPECT_EQ(applied[2].places, Kelvane::discPositions({8, 8, 0}, 30).size())
        << "the disc around the player";
    EXPECT_EQ(applied[3].target, 0);
    EXPECT_TRUE(applied[3].corpseTile) << "the corpses' tiles";
}

TEST_F(CoreWeatherTest, AshfallPoisonsCreaturesOutsideAndSparesThoseUnderARoof)
{
    // The state is taken before the run, so the check also catches changes other than damage over
    // time.
    const std::string roofedBefore = stateOf(roofed);
    runFor("core_2_Ashfall", 120);
    EXPECT_FALSE(manager.getComponent<Effects>(exposed).damageOverTime.empty());
    EXPECT_EQ(stateOf(roofed), roofedBefore);
}

TEST_F(CoreWeatherTest, EachCoreWeatherReachesTheCreaturesOutsideAndSparesThoseUnderARoof)
{
    for (const WeatherDefinition& weather : weathers) {
        // A weather without abilities leaves the creatures as they are, and the check for a change
        // would fail.
        if (weather.abilities.empty())
            continue;
        SCOPED_TRACE(weather.id);
        const std::string exposedBefore = stateOf(exposed);
        const std::string roofedBefore = stateOf(roofed);
        runFor(weather.id, 120);
        EXPECT_NE(stateOf(exposed), exposedBefore) << "the creature out in the open";
        // Weathers that also work under a roof may change this creature, so nothing is claimed for
        // them.
        if (weather.disabledUnderRoof) {
            EXPECT_EQ(stateOf(roofed), roofedBefore) << "the creature under the roof";
        }
        // Both creatures go back to the defaults they were created with; otherwise the effects of
        // one weather would run on and be taken for those of the next.
        for (int entity : {exposed, roofed}) {
            manager.getComponent<Health>(entity) = Health{};
            manager.getComponent<Stamina>(entity) = Stamina{};
            manager.getComponent<Effects>(entity) = Effects{};
        }
    }
}

// Rain soaks and snow numbs: a weather may slow the steps of whoever it reaches, never quicken them (the
// step time is the pace plus what the effects add, so a modifier below 0 hastens).
TEST_F(CoreWeatherTest, NoCoreWeatherQuickensTheStepsOfWhomItReaches)
{
    // The speed is the time of one step, so 1 is the pace without effects and a smaller result
    // means a faster creature.
    manager.getComponent<Moveable>(exposed).speed = 1.0f;
    for (const WeatherDefinition& weather : weathers) {
        if (weather.abilities.empty())
            continue;
        SCOPED_TRACE(weather.id);
        // A slowing effect left from the previous weather could outweigh a hastening one and hide
        // it.
        manager.getComponent<Effects>(exposed) = Effects{};
        runFor(weather.id, 120);
        EXPECT_GE(getMovementSpeed(manager, exposed), 1.0f);
    }
}

} // namespace
