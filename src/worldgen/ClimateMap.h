#pragma once
// Temperature from latitude, season and height; rain carried by the winds of nine latitude zones from
// the water it crossed; moisture from the rain around a cell.

#include <cstdint>
#include <vector>

#include <glm/ext/vector_int2.hpp>

#include "worldgen/GridMaths.h"
#include "worldgen/WrappedGrid.h"

// The wind zone of a row, by its latitude: 1 north of the polar latitude ... 6 south of it; 0 for a
// row outside the grid.
std::int32_t latitudeZone(std::int32_t row, std::int32_t size, const WorldSettings& settings);
// The winds of a zone as (columns east, rows north), in the order they blow; (0, 0) for any other number.
std::vector<glm::ivec2> directionOffsets(std::int32_t zone);

class ClimateMap : public WorldStage
{
  public:
    void generate(std::int32_t cellsPerSide, const WorldSettings& runSettings, const DoubleGrid& heights,
                  double seaLevel);
    void reset();

    DoubleGrid summerHeat;
    DoubleGrid winterHeat;
    DoubleGrid temperature;
    DoubleGrid rain;
    DoubleGrid moisture;
    // What the air still carried after passing each cell.
    DoubleGrid airMoisture;
    bool done = false;
    // Milliseconds of the last run: temperature, then rain and moisture.
    double temperatureTime = 0.0;
    double rainTime = 0.0;

  private:
    struct ZoneRows
    {
        std::int32_t start = -1;
        std::int32_t end = -1;
    };

    bool isWater(std::int32_t cell) const { return (*heightGrid)[cell] <= level; }
    // Heat for a sun standing over latitude `sunLatitude`: 1 under it on land, falling to 0 at the poles.
    DoubleGrid seasonalHeat(std::int32_t sunLatitude) const;
    void computeTemperature();
    void rainByZones();
    ZoneRows zoneRows(std::int32_t zone) const;
    void rainWalk(glm::ivec2 from, glm::ivec2 wind, ZoneRows rows, double share);
    void moistureFromRain();

    const DoubleGrid* heightGrid = nullptr;
    double level = 0.0;
    std::vector<std::int32_t> rowLatitudes;
};
