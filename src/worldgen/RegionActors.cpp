/*
 * Decides who acts on the current region's map and finds a tile for those who have none.
 * placeRegionActors sorts the people: those here or in a party go to makeActor, the others lose
 * their Actor. makeActor tries home, then the middle third, then nearly the whole ground level.
 * Each attempt hands its tiles to placeAtFirstFreeTile, which writes the position only on success,
 * so a position still unset tells makeActor to try the next.
 */
#include "worldgen/RegionActors.h"

#include <vector>

#include "Kelvane/util/ModuleRandom.h"
#include "components/Actor.h"
#include "components/Humanoid.h"
#include "components/Member.h"
#include "components/Moveable.h"
#include "components/Party.h"
#include "components/Persona.h"
#include "components/Position2D.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"

namespace {

// All shuffles here share this engine, so the order in which people are handled affects where each
// one lands.
Kelvane::ModuleRandom regionActorEngine;

constexpr int defaultChildAge = 7;

// The age at which a person stops being a child is entry 0 of the race's ages. Without a Humanoid,
// a race or that entry it is 7.
int childAgeOf(const Manager& manager, int entity)
{
    if (!manager.has<Humanoid>(entity))
        return defaultChildAge;
    const std::string& race = manager.getComponent<Humanoid>(entity).race;
    if (race.empty())
        return defaultChildAge;
    const std::map<int, int>& ages = CharacterDatabase::instance().getRaceById(race).ages;
    const auto child = ages.find(0);
    return child == ages.end() ? defaultChildAge : child->second;
}

// Position2D also holds a region, so the coordinates are compared one by one; all three must
// match.
bool hasNoPlace(const Position2D& position)
{
    return position.x == Kelvane::noPosition.x && position.y == Kelvane::noPosition.y &&
           position.z == Kelvane::noPosition.z;
}

// The building's rectangle grown by `margin` on every side, at its level; none for a building never
// placed.
Kelvane::PositionList buildingArea(unsigned building, int margin)
{
    BuildingRegistry& registry = BuildingRegistry::instance();
    WorldReadLock guard(registry.lock);
    const auto placed = registry.instances.find(building);
    if (placed == registry.instances.end() || placed->second.position == Kelvane::noPosition)
        return {};
    const BuildingMapRect& area = placed->second.footprint;
    const int level = placed->second.position.z;
    if (margin == 0)
        return Kelvane::rectPositions(Kelvane::GridRect(area.x(), area.y(), area.width, area.height), level);
    Kelvane::PositionList around;
    // Both ends are included: a footprint at x 20 with width 5 and margin 10 gives x from 10 to
    // 35.
    for (int x = area.x() - margin; x <= area.x() + area.width + margin; ++x)
        for (int y = area.y() - margin; y <= area.y() + area.height + margin; ++y)
            around.emplace_back(x, y, level);
    return around;
}

// The size of the region's levels: all share that of level 0.
glm::ivec2 regionSize(const RegionMap& map)
{
    const LocalMap* ground = map.levelAt(0);
    return ground ? glm::ivec2{ground->width(), ground->height()} : glm::ivec2{map.width(), map.height()};
}

// The faction lock is released on return, so placeMemberAtHome doesn't hold it while buildingArea
// locks the building registry.
unsigned settlementCentre(int family)
{
    FactionRegistry& registry = FactionRegistry::instance();
    WorldReadLock guard(registry.lock);
    const FactionRegistry& factions = registry;
    return factions.getSettlement(factions.getFamilySettlementId(family)).centreBuilding;
}

void placeAnywhereInside(Manager& manager, RegionMap& map, int entity, Position2D& position)
{
    const glm::ivec2 size = regionSize(map);
    Kelvane::PositionList candidates;
    // Four tiles are kept clear at the low edges: on a map 64 wide, x runs from 4 to 60. If either
    // side is under 9 there are no candidates and the person stays unplaced.
    for (int x = 4; x <= size.x - 4 && size.x >= 9 && size.y >= 9; ++x)
        for (int y = 4; y <= size.y - 4; ++y)
            candidates.emplace_back(x, y, 0);
    placeAtFirstFreeTile(manager, map, entity, position, std::move(candidates));
}

// Grown-ups of the region act from now on, children wait; newcomers get a place.
void makeActor(Manager& manager, RegionMap& map, int entity)
{
    const WorldClock& clock = WorldClock::instance();
    // Age is a plain difference of years. With the limit at 7, someone born in year 18 acts from
    // year 25 on.
    if (clock.year - manager.getComponent<Persona>(entity).birthYear < childAgeOf(manager, entity)) {
        manager.removeComponentIfPresent(entity, Kelvane::componentTypeId<Actor>);
        return;
    }
    // A person who stopped acting while the player was away drops the step it was taking then.
    if (!manager.has<Actor>(entity) && manager.has<Moveable>(entity))
        manager.getComponent<Moveable>(entity).setGrid(Kelvane::noPosition);
    // The time is reset for those who already had an Actor too, so they go on from the present
    // minute and not from an older one.
    manager.getOrAdd<Actor>(entity).time = clock.minute;
    Position2D& position = manager.getComponent<Position2D>(entity);
    if (!hasNoPlace(position))
        return;
    placeMemberAtHome(manager, map, entity, position);
    if (hasNoPlace(position))
        placeInMiddleThird(manager, map, entity, position);
    if (hasNoPlace(position))
        placeAnywhereInside(manager, map, entity, position);
}

} // namespace

// The workplace comes first, with the building's own rectangle; otherwise the family's settlement
// centre with 10 tiles around it. With neither, the position stays unset and makeActor goes on to
// the middle third.
void placeMemberAtHome(Manager& manager, RegionMap& map, int entity, Position2D& position)
{
    const Member& member = manager.getComponent<Member>(entity);
    Kelvane::PositionList candidates;
    if (member.workplace != 0)
        candidates = buildingArea(member.workplace, 0);
    else if (member.family != 0)
        candidates = buildingArea(settlementCentre(member.family), 10);
    else
        return;
    placeAtFirstFreeTile(manager, map, entity, position, std::move(candidates));
}

void placeInMiddleThird(Manager& manager, RegionMap& map, int entity, Position2D& position)
{
    // On a side of 64 a third is 21, so x runs from 21 to 42. A side under 3 gives a third of 0
    // and no candidates.
    const int w3 = regionSize(map).x / 3;
    const int h3 = regionSize(map).y / 3;
    Kelvane::PositionList candidates;
    for (int x = w3; x <= 2 * w3 && w3 > 0 && h3 > 0; ++x)
        for (int y = h3; y <= 2 * h3; ++y)
            candidates.emplace_back(x, y, 0);
    placeAtFirstFreeTile(manager, map, entity, position, std::move(candidates));
}

// The list is taken by value because it is shuffled here, which makes the first free tile a random
// one. With no free tile, position and map both stay as they were.
void placeAtFirstFreeTile(Manager& manager, RegionMap& map, int entity, Position2D& position,
                          Kelvane::PositionList candidates)
{
    regionActorEngine.shuffle(candidates);
    for (const Kelvane::GridPosition& candidate : candidates) {
        // Exactly one layer is asked for. Placing a person pushes another, so the next one can't
        // be put on the same tile.
        if (map.layerCount(candidate) != 1)
            continue;
        position.x = candidate.x;
        position.y = candidate.y;
        position.z = candidate.z;
        map.pushLayer(makeTileEntry(manager, entity), candidate);
        return;
    }
}

void placeRegionActors(Manager& manager, RegionMap& map)
{
    // People are collected first, because the second loop adds and removes components as it goes.
    std::vector<int> people;
    for (int entity : manager.view<Persona, Member, Position2D>())
        people.push_back(entity);
    for (int entity : people) {
        // The player's Actor is neither added nor removed here.
        if (entity == playerEntityId)
            continue;
        const bool here = manager.getComponent<Position2D>(entity).region == map.regionIndex;
        // Party members act whatever region their position names.
        if (here || manager.has<Party>(entity))
            makeActor(manager, map, entity);
        else
            manager.removeComponentIfPresent(entity, Kelvane::componentTypeId<Actor>);
    }
}
