#pragma once
// The timed world events of all mods and the data of the ending sequence.

#include <map>
#include <vector>

#include <glm/vec3.hpp>

#include "data/world/WorldEvent.h"

class WorldEventRegistry
{
  public:
    static WorldEventRegistry& instance();

    // Adds the events of one file, keyed by their own ids. With `overwrite` the held events go first.
    // Into an empty registry the events keep their ids; otherwise they are numbered on in the block of
    // 10000 keys above the highest held key, in ascending id order, and a key already held keeps its
    // event.
    void mergeEvents(const std::map<int, WorldEvent>& events, bool overwrite);

    // Empties the pending list and its count, as a new game and world generation do.
    void clearPending();

    int howOftenMin = 0;
    int howOftenMax = 0;
    int pendingCount = 0;
    std::vector<WorldEvent> pending;
    std::map<int, WorldEvent> events;
    // (x, y, value) world-map targets of the ending's flight.
    std::vector<glm::ivec3> flowTargets;
    // The ending credits divide their elapsed time by it.
    float flowSpeedMs = 0.0f;

    WorldEventRegistry() = default;
    WorldEventRegistry(const WorldEventRegistry&) = delete;
    WorldEventRegistry& operator=(const WorldEventRegistry&) = delete;
};
