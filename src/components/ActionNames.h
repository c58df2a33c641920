#pragma once
// The numbers actions and planner goals are known by, and the names logs and the action selection
// show for them.

#include <string>

#include "components/Action.h"

// The action systems pick the actions of their own type from an actor's queue.
namespace ActionType {
inline constexpr int None = 0;
inline constexpr int Eating = 1;
inline constexpr int Drinking = 2;
inline constexpr int DrinkingFromMap = 3;
inline constexpr int Resting = 4;
inline constexpr int RestingUntilHealed = 5;
inline constexpr int Sleeping = 6;
inline constexpr int Moving = 7;
inline constexpr int Fleeing = 8;
inline constexpr int MeleeAttacking = 9;
inline constexpr int Shooting = 10;
inline constexpr int Equipping = 11;
inline constexpr int Unequipping = 12;
inline constexpr int PickingUp = 13;
inline constexpr int Stashing = 15;
inline constexpr int Creating = 16;
inline constexpr int Building = 17;
inline constexpr int Salvaging = 18;
inline constexpr int UseAbility = 19;
inline constexpr int Filling = 20;
inline constexpr int Using = 21;
inline constexpr int Lighting = 22;
inline constexpr int Extinguishing = 23;
inline constexpr int Cleaning = 25;
inline constexpr int Opening = 26;
inline constexpr int Clearing = 27;
inline constexpr int Standing = 28;
inline constexpr int Dragging = 29;
inline constexpr int Production = 30;
inline constexpr int Rotating = 31;
inline constexpr int SleepingUntilDusk = 32;
inline constexpr int SleepingUntilDawn = 33;
inline constexpr int Working = 34;
inline constexpr int Conversing = 35;
inline constexpr int MapConnectorTravel = 36;
inline constexpr int Trade = 37;
inline constexpr int FreeAttack = 38;
inline constexpr int Upgrading = 39;
inline constexpr int Throwing = 40;
inline constexpr int Climbing = 41;
inline constexpr int JumpingDown = 42;
inline constexpr int StopDragging = 43;
inline constexpr int Pickpocket = 44;
inline constexpr int Rob = 45;
inline constexpr int PassWall = 46;
inline constexpr int Tracking = 47;
inline constexpr int Tame = 48;
inline constexpr int Pet = 49;

// A sleep of any kind: till rested, till dusk or till dawn.
inline constexpr bool isSleep(int type)
{
    return type == Sleeping || type == SleepingUntilDusk || type == SleepingUntilDawn;
}
} // namespace ActionType

namespace AIGoal {
inline constexpr int None = 0;
inline constexpr int ReduceHunger = 1;
inline constexpr int ReduceThirst = 2;
inline constexpr int IncreaseStamina = 3;
inline constexpr int ReduceFatigue = 4;
inline constexpr int HasItem = 5;
inline constexpr int ItemWielded = 6;
inline constexpr int ItemUnequipped = 7;
inline constexpr int WaterSource = 8;
inline constexpr int EnemyInSight = 9;
inline constexpr int HasSkill = 10;
inline constexpr int AwareOfEnemy = 11;
inline constexpr int AwareOfItem = 12;
inline constexpr int Attack = 13;
inline constexpr int Fish = 14;
inline constexpr int BuildingFinished = 15;
inline constexpr int WanderAround = 16;
inline constexpr int Track = 17;
inline constexpr int BehaviorRequired = 18;
inline constexpr int CreateWealth = 19;
inline constexpr int Unarmed = 20;
inline constexpr int PathAvailable = 21;
inline constexpr int PositionShootingRange = 22;
inline constexpr int KeepDistance = 23;
inline constexpr int WorkAtBuilding = 24;
inline constexpr int PatrolSettlement = 25;
inline constexpr int Relax = 26;
inline constexpr int Sleep = 27;
inline constexpr int WorkingAtNight = 28;
inline constexpr int BreakingHidden = 29;
inline constexpr int OpeningDoor = 30;
inline constexpr int RemovingObstacle = 31;
inline constexpr int MissingState = 32;
} // namespace AIGoal

// "" for a type without a display name (36, 37 and everything above 38).
std::string actionTypeName(int type);
// "" outside 0 to 32.
std::string aiGoalName(int goal);

// An action of the type under the name, aimed at the position; the entity it is made for adds nothing
// yet.
Action makeNamedAction(int entity, const std::string& name, int type, const Kelvane::GridPosition& position);
