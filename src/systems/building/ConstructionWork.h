#pragma once
// How a construction gets built: the worker next to it adds one unit of progress per worked minute, and
// at the required work it becomes the finished entity (a stair also gets its far end) or, for terrain,
// plain ground. Also the player's digging through a floor to the level below.

#include <functional>
#include <string>
#include <vector>

#include "Kelvane/util/GridPosition.h"

class Manager;

inline constexpr int kBuildingActionType = 17;
inline constexpr const char* kBuildingActionName = "Building";

// One step sideways or diagonally on the level, or one level up or down on the same tile.
bool isNextTo(const Kelvane::GridPosition& a, const Kelvane::GridPosition& b);

// What the player sees changed: the field of view is computed again.
void refreshPlayerSight(Manager& manager);

// Sends the player to work on the construction at the position when standing next to it: the Builder
// target and a lone "Building" action. False, changing nothing, when the player is farther away.
bool queueBuildingWork(Manager& manager, int player, const Kelvane::GridPosition& position);

// Makes the underground level z of the current region (stamps it and stores it in the region map);
// false when it cannot, having said why in the error log.
using UndergroundMaker = std::function<bool(int z)>;

enum class ConstructionStep { NotUnderWay, Advanced, Finished };

ConstructionStep advanceConstruction(Manager& manager, int worker, int construction, float amount,
                                     const UndergroundMaker& makeUnderground);

// What a frame of construction work did, for the sounds of whoever shows it.
struct ConstructionFrame
{
    std::vector<int> working;
    std::vector<int> stopped;
    bool finished = false;
};

// What a frame of work asks of the looping work sound. A finished construction silences it: its builder
// is idle from then on and never counts as stopping.
enum class WorkSoundChange { None, Stop, Start };
WorkSoundChange workSoundChange(const ConstructionFrame& frame, bool playing);

// The builders' minute: the shared timer runs while anyone works next to a construction; a minute is due
// once every actor has caught up with the clock, or at five wait steps whatever the laggards. Each due
// minute advances the world clock by one.
ConstructionFrame workBuilders(Manager& manager, float elapsedMs, float& buildTimer,
                               const UndergroundMaker& makeUnderground);

// Party members with a "Building" action keep pace with the clock instead of driving it.
ConstructionFrame workParty(Manager& manager, const UndergroundMaker& makeUnderground);

enum class DigResult { Refused, Dug };

// Removes the one floor layer of a tile next to the player that is open to the level below. Dug only
// when a layer went; `dugName` then holds its definition id.
DigResult digFloor(Manager& manager, int player, const Kelvane::GridPosition& tile, std::string& dugName);
