#pragma once
// A hand-made map of a building or settlement part, drawn in the building-map editor and kept as one
// ".smap" line per map in a mod's "building_maps" folder:
//
//     key|name|third|width|height|x|y|w|h|N|z|cells|...|z|cells|flag|flag
//
// A level's cells cover the used rectangle only, columns x..x+w and rows y..y+h (both ends included),
// columns joined by "*", the cells of a column by "&", the names of a cell by ",". Names are written
// without escaping: a name holding one of "|*&," cannot be stored.

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "data/locations/MapTemplate.h"

class BuildingMapError : public std::runtime_error
{
  public:
    explicit BuildingMapError(const std::string& message) : std::runtime_error(message) {}
};

// The corners in the order (x, y + h), (x + w, y + h), (x, y), (x + w, y), then w and h.
struct BuildingMapRect
{
    glm::ivec2 corners[4] = {};
    int width = 0;
    int height = 0;

    BuildingMapRect() = default;
    BuildingMapRect(int x, int y, int w, int h);
    int x() const { return corners[2].x; }
    int y() const { return corners[2].y; }
    // Edges included; the corners may come in any order once the building is turned or mirrored.
    bool contains(int x, int y) const;
    bool operator==(const BuildingMapRect&) const = default;
};

// Its levels are a map template's.
struct BuildingMap : MapTemplate
{
    // The largest width, height or rectangle side a file may give.
    static constexpr int maxSide = 4096;

    // Level 0 with `width` columns of `height` empty cells.
    explicit BuildingMap(int width = 0, int height = 0);

    // An empty level of width columns by height rows under z, unless z exists.
    void addLayer(int z);

    std::string serialize() const;
    // Replaces the map's texts, sizes, rectangle, levels and flags with those of `text`. A level is read
    // relative to the rectangle's corner: w + 1 columns of h + 1 rows. Malformed text throws
    // BuildingMapError and leaves the map as it was.
    void parse(std::string_view text);

    // The key under which the building registry keeps the map.
    std::string key;
    std::string name;
    // The building definition id the map lays out.
    std::string third;
    int width = 0;
    int height = 0;
    BuildingMapRect used;
    // The ".smap" file the map was read from, without folder and extension.
    std::string fileName;
    std::map<std::string, int> costByEntity;
    std::map<int, int> costByResourceType;
    bool outsideArea = false;
    // Local-map generation reads it when a single building map is placed.
    bool atMapEdge = false;
};
