#pragma once
// The running world's map record: its name, its grid and one region per world-map cell, indexed
// x + size * y. Its text is the whole of "world.sav", one line:
//
//     name|size|size|horizontal wrap|vertical wrap|region|region|...
//
// each region a row of "*"-separated parts, features and transitions "&"-separated inside those.
// Free texts are escaped on write, so a world named "a|b*c&d" keeps its name.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/world/WorldRegion.h"
#include "data/world/WorldSettings.h"

class WorldRegions
{
  public:
    // Larger sides than a 2^9 + 1 world are refused when read, before anything is reserved.
    static constexpr std::int32_t maxSize = 513;

    std::string serialize() const;
    // Replaces the name, the size, the wrap flags and the regions. A corrupt text throws SaveTextError
    // naming the region and the part, and leaves the record as it was.
    void deserialize(std::string_view text);

    // An index outside the world throws std::out_of_range: indices come from saves and mods too, and
    // none may reach past the list. Callers with such an index ask containsRegion first.
    WorldRegion& getRegion(int index);
    const WorldRegion& getRegion(int index) const;
    bool containsRegion(int index) const { return index >= 0 && index < regionCount(); }
    int regionCount() const { return static_cast<int>(regions.size()); }
    bool hasRegions() const { return !regions.empty(); }
    // No world: no name, no regions, the grid of a new record.
    void clear();

    std::string name;
    std::vector<WorldRegion> regions;
    // Cells per side; the list holds size * size regions.
    std::int32_t size = 0;
    // Only the two wrap flags are saved; the rest keep their values.
    WorldSettings settings;
};
