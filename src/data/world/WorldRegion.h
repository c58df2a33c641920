#pragma once
// One cell of the world map as the running game keeps it. The world-map generator fills the biome,
// the climate, the height, the river and the latitude; a new world and the game fill the rest.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/ext/vector_int2.hpp>

#include "Kelvane/render/Color.h"

struct BuildingInstance;

// A name with a limit and a count: the natural features of a region.
struct NamedCount
{
    std::string name;
    std::int32_t limit = 0;
    std::int32_t count = 0;
    bool flag = false;
    // Not saved.
    std::int32_t extra = 0;

    bool operator==(const NamedCount&) const = default;
};

// Names may repeat: the questions look at the first entry of a name.
struct NamedCountList
{
    std::vector<NamedCount> entries;

    std::vector<std::string> names() const;
    // Those whose count is below their limit.
    std::vector<std::string> availableNames() const;
    bool isAvailable(const std::string& name) const;
    bool contains(const std::string& name) const;

    bool operator==(const NamedCountList&) const = default;
};

// A world-map tile drawn over the region in the colour of a neighbouring biome's tile.
struct RegionTransition
{
    std::int32_t tile = 0;
    Kelvane::Color color;

    bool operator==(const RegionTransition&) const = default;
};

// The placement rectangle of a special location: x1 = x0 + width, y1 = y0 + height, high y north.
struct LocationRect
{
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    // Grown to cover the building's footprint; a building of no width or height adds nothing.
    void include(const BuildingInstance& building);

    bool operator==(const LocationRect&) const = default;
};

struct WorldRegion
{
    std::int32_t biome = 0;
    std::string name;
    double moisture = 0.0;
    double temperature = 0.0;
    double height = 0.0;
    glm::ivec2 riverDirection{0, 0};
    // Some of "e", "n", "s", "w", in that order.
    std::string riverEdges;
    std::int32_t latitude = 0;
    NamedCountList features;
    std::int32_t settlementId = 0;
    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
    std::int32_t tileVariant = -1;
    std::int32_t riverTileVariant = -1;
    std::int32_t thirdTileVariant = -1;
    // The picture of the roads crossing it; -1 none.
    std::int32_t roadImage = -1;
    std::string roadEdges;
    std::int32_t siteTile = -1;
    std::vector<RegionTransition> transitions;
    std::string specialLocation;
    // 3 once its objective is completed.
    std::int32_t specialLocationState = 0;
    LocationRect specialLocationRect;
    // The procedural map settings its map was made with; -1 before its first visit.
    std::int32_t proceduralSettingsId = -1;
    // When the player last left its map.
    std::int32_t lastVisitYear = -1;
    std::int32_t lastVisitDay = -1;

    // How good a place for a settlement: the nutrition of its natural resources times ten plus their
    // value, each times its limit; 0 when nothing of it feeds.
    int foodValue() const;
    // What the chance of every weather starting here is multiplied by: wetter regions see more of it,
    // from half as often in the driest to half as often again in the wettest.
    double weatherFactor() const { return 0.5 + moisture; }

    bool operator==(const WorldRegion&) const = default;
};
