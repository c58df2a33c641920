#pragma once
// Which goals a creature has and how pressing each is: its needs, its day, the enemies it knows of,
// and two fallbacks. Also the two lookups of an enemy it knows of but does not see.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "Kelvane/util/GridPosition.h"

class Manager;
struct ArtificialIntelligence;

// (goal, priority) pairs; higher is more pressing.
using GoalList = std::vector<std::pair<int, float>>;

// Ascending by priority, equal ones in the order they were added: the planner takes from the back.
GoalList prioritizeGoals(int entity, Manager& manager);
// The same into `goals`, emptied first: a caller planning many creatures keeps its room.
void prioritizeGoals(int entity, Manager& manager, GoalList& goals);
void addScheduleGoals(GoalList& goals, int entity, Manager& manager);
// May drop enemies that are gone from the enemies in sight.
void addEnemyGoals(GoalList& goals, int entity, Manager& manager);
// An enemy the creature knows of but does not see, on its own level; (0, no position) when none.
// Forgets the entries of entities that are gone.
std::pair<int, Kelvane::GridPosition> findAwareEnemy(Manager& manager, int entity, std::string_view prefix);
int findAwareEnemyId(Manager& manager, int entity, std::string_view prefix);

// The awareness map's entities in ascending id: the map is a hash map, and what the creature decides
// must not hang on its layout.
std::vector<std::uint32_t> awarenessInIdOrder(const ArtificialIntelligence& ai);
