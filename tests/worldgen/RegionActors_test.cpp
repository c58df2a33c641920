/*
 * Tests placeRegionActors, which settles who acts in the entered region and where people without a
 * tile are put. The fixture lays a flat square level, sets the clock and registers one race; each
 * test then creates people through person(), makes the call and reads their components back.
 * Entities live in the fixture's own manager, but the map, clock, races and buildings are
 * singletons that outlast a test, so construction and destruction both reset world state.
 */
#include "worldgen/RegionActors.h"

#include <vector>

#include <gtest/gtest.h>

#include "components/Actor.h"
#include "components/Humanoid.h"
#include "components/Member.h"
#include "components/Moveable.h"
#include "components/Party.h"
#include "components/Persona.h"
#include "components/Position2D.h"
#include "core/WorldClock.h"
#include "core/WorldReset.h"
#include "core/maps/RegionMap.h"
#include "data/character/CharacterDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/manager/Manager.h"

namespace {

// Region 3 is entered: its level 0 of side x side tiles holds the ground on every tile.
class RegionActors : public ::testing::Test
{
  protected:
    RegionActors()
    {
        // The reset comes before the clock, race and map are set, so it cannot undo them.
        resetWorldState();
        manager.registerComponents();
        Race folk;
        folk.id = "folk";
        // Folk count as grown up from age 16, which in year 25 means a birth year of 9 or earlier.
        folk.ages = {{0, 16}};
        CharacterDatabase::instance().setRace(folk);
        WorldClock::instance().year = 25;
        WorldClock::instance().minute = 300.0f;
        enterRegion(12);
    }

    ~RegionActors() override
    {
        // The race and the buildings are emptied explicitly too, so that nothing a test registered
        // reaches the next one.
        resetWorldState();
        CharacterDatabase::instance().clearRaces();
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldWriteLock guard(registry.lock);
        registry.instances.clear();
    }

    void enterRegion(int side)
    {
        RegionMap& map = RegionMap::instance();
        map.clearLevelMaps();
        LocalMap level({side, side});
        // Every tile gets exactly one layer, so a layer count of 1 means free ground; cover() and
        // the count of 2 checked further down rely on this.
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y)
                level.pushLayer(TileLayer{}, {x, y, 0});
        map.setLevelMap(level, {0, 0, 0});
        map.regionIndex = 3;
    }

    // A second layer makes a tile taken.
    static void cover(int x0, int y0, int x1, int y1)
    {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                RegionMap::instance().pushLayer(TileLayer{}, {x, y, 0});
    }

    // Makes a person who does not act yet. Without a position they are a newcomer: in the region,
    // but on no tile. An empty race leaves out the Humanoid component altogether, which differs
    // from naming a race that is not registered.
    int person(int birthYear, int region, const std::string& race = "folk",
               Kelvane::GridPosition at = Kelvane::noPosition)
    {
        const int entity = manager.createEntity();
        Persona persona;
        persona.birthYear = birthYear;
        manager.addComponent(entity, persona);
        manager.addComponent(entity, Member{});
        manager.addComponent(entity, Position2D(at, region));
        if (!race.empty()) {
            Humanoid humanoid;
            humanoid.race = race;
            manager.addComponent(entity, humanoid);
        }
        return entity;
    }

    Position2D& position(int entity) { return manager.getComponent<Position2D>(entity); }

    Manager manager;
};

TEST_F(RegionActors, GrownUpsHereAndPartyMembersActChildrenAndPeopleElsewhereDoNot)
{
    struct ActorCase
    {
        int birthYear;
        int region;
        std::string race;
        bool party;
        bool acts;
    };
    // The pairs sit on either side of the age limit in year 25. Folk born in 10 are 15 and do not
    // act, those born in 9 are 16 and do. Without a race, age 6 is too young and age 7 is enough;
    // an unregistered race is tried at 7 as well. The last two rows differ only in party
    // membership, which outweighs being in region 9.
    const std::vector<ActorCase> cases{
        {10, 3, "folk", false, false}, {9, 3, "folk", false, true}, {19, 3, "", false, false},
        {18, 3, "", false, true},      {18, 3, "elsewhere", false, true}, {1, 9, "folk", true, true},
        {1, 9, "folk", false, false},
    };
    std::vector<int> people;
    for (const ActorCase& actor : cases) {
        people.push_back(person(actor.birthYear, actor.region, actor.race, {1, 1, 0}));
        // Everyone starts out acting, so a false case proves that the component is taken away and
        // not merely never added.
        manager.addComponent(people.back(), Actor{});
        if (actor.party)
            manager.addComponent(people.back(), Party{});
    }

    placeRegionActors(manager, RegionMap::instance());

    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(manager.has<Actor>(people[i]), cases[i].acts) << i;
        if (cases[i].acts) {
            EXPECT_EQ(manager.getComponent<Actor>(people[i]).time, 300.0f) << i;
        }
        // All share one tile and still keep it: a person who already has a position is not moved.
        EXPECT_EQ(position(people[i]).grid(), Kelvane::GridPosition(1, 1, 0)) << i;
    }
    // A year on, the child of year 10 is grown up.
    WorldClock::instance().year = 26;
    placeRegionActors(manager, RegionMap::instance());
    EXPECT_TRUE(manager.has<Actor>(people[0]));
}

// Persons stop acting while the player is away; a step they were taking then is no step to take on
// the player's return, whatever region they are in by then.
TEST_F(RegionActors, APersonWhoActsAgainTakesNoStepLeftFromBefore)
{
    // The walker has no Actor while busy has one. That is the only difference that decides whether
    // a pending step is dropped.
    const int walker = person(9, 3, "folk", {50, 60, 0});
    Moveable stepping;
    stepping.setGrid({8, 0, 0});
    manager.addComponent(walker, stepping);
    const int busy = person(9, 3, "folk", {70, 60, 0});
    manager.addComponent(busy, Actor{});
    Moveable going;
    going.setGrid({71, 60, 0});
    manager.addComponent(busy, going);

    placeRegionActors(manager, RegionMap::instance());

    ASSERT_TRUE(manager.has<Actor>(walker));
    EXPECT_EQ(manager.getComponent<Moveable>(walker).grid(), Kelvane::noPosition);
    EXPECT_EQ(manager.getComponent<Moveable>(busy).grid(), (Kelvane::GridPosition{71, 60, 0}))
        << "one that went on acting keeps its step";
}

TEST_F(RegionActors, NewcomersGoHomeThenToTheMiddleThirdAndStayUnplacedWhenNothingIsFree)
{
    // The member's workshop is all taken, so the middle third takes it, not the settlement's centre.
    BuildingInstance workshop;
    workshop.id = 5;
    workshop.position = {1, 1, 0};
    workshop.footprint = BuildingMapRect(0, 0, 2, 2);
    {
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldWriteLock guard(registry.lock);
        registry.instances[5] = workshop;
    }
    cover(0, 0, 2, 2);
    const int worker = person(1, 3);
    manager.getComponent<Member>(worker).workplace = 5;
    const int stranger = person(1, 3);

    placeRegionActors(manager, RegionMap::instance());

    for (int entity : {worker, stranger}) {
        const Kelvane::GridPosition at = position(entity).grid();
        EXPECT_GE(at.x, 4);
        EXPECT_LE(at.x, 8);
        EXPECT_GE(at.y, 4);
        EXPECT_LE(at.y, 8);
        EXPECT_EQ(at.z, 0);
        // Two layers are the ground and the person's own. A count of 3 would mean the tile was
        // already taken.
        EXPECT_EQ(RegionMap::instance().layerCount(at), 2);
        EXPECT_EQ(RegionMap::instance().topLayerAt(at).entityId, entity);
    }
    // The first one placed covers its tile, so the second has to find another.
    EXPECT_NE(position(worker).grid(), position(stranger).grid());

    // On a map of side 8 only the middle third is offered; taken, it leaves the newcomer unplaced.
    enterRegion(8);
    // Covering x and y from 2 to 4 fills the middle third of side 8, while tiles outside it stay
    // free and must not be used instead.
    cover(2, 2, 4, 4);
    const int late = person(1, 3);
    placeRegionActors(manager, RegionMap::instance());
    EXPECT_EQ(position(late).grid(), Kelvane::noPosition);
    // Acting does not depend on having found a tile.
    EXPECT_TRUE(manager.has<Actor>(late));
}

} // namespace
