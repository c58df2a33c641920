#include "worldgen/ClimateMap.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include <spdlog/logger.h>

#include "Kelvane/log/Logger.h"
#include "worldgen/GridOffsets.h"

std::int32_t latitudeZone(std::int32_t row, std::int32_t size, const WorldSettings& settings)
{
    if (row < 0 || row >= size)
        return 0;
    const std::int32_t latitude = rowLatitude(row, size, settings);
    const std::int32_t polar = settings.polarLatitude;
    if (latitude > polar)
        return 1;
    if (latitude > 40)
        return 2;
    if (latitude > 30)
        return 9;
    if (latitude > 3)
        return 3;
    if (latitude > -3)
        return 7;
    if (latitude > -30)
        return 4;
    if (latitude > -40)
        return 8;
    if (latitude > -polar)
        return 5;
    return 6;
}

std::vector<glm::ivec2> directionOffsets(std::int32_t zone)
{
    switch (zone) {
    case 1:
        return {{0, -1}, {-1, -1}, {1, -1}};
    case 2:
        return {{0, 1}, {1, 1}};
    case 9:
        return {{1, 0}};
    case 3:
        return {{1, -1}, {1, 0}};
    case 7:
        return {{-1, 0}};
    case 4:
        return {{-1, 1}, {-1, 0}};
    case 8:
        return {{1, 0}, {1, -1}};
    case 5:
        return {{1, -1}, {0, -1}};
    case 6:
        return {{0, 1}, {-1, 1}, {1, 1}};
    default:
        return {{0, 0}};
    }
}

void ClimateMap::generate(std::int32_t cellsPerSide, const WorldSettings& runSettings,
                          const DoubleGrid& heights, double seaLevel)
{
    configure(cellsPerSide, runSettings);
    heightGrid = &heights;
    level = seaLevel;
    rowLatitudes.resize(static_cast<std::size_t>(size));
    for (std::int32_t y = 0; y < size; ++y)
        rowLatitudes[y] = rowLatitude(y, size, settings);

    using ClimateClock = std::chrono::steady_clock;
    const auto start = ClimateClock::now();
    summerHeat = seasonalHeat(settings.sunTilt);
    winterHeat = seasonalHeat(-settings.sunTilt);
    computeTemperature();
    const auto rainStart = ClimateClock::now();
    rainByZones();
    moistureFromRain();
    done = true;
    temperatureTime = std::chrono::duration<double, std::milli>(rainStart - start).count();
    rainTime = std::chrono::duration<double, std::milli>(ClimateClock::now() - rainStart).count();
    heightGrid = nullptr;
}

void ClimateMap::reset()
{
    for (DoubleGrid* g : {&summerHeat, &winterHeat, &temperature, &rain, &moisture, &airMoisture})
        g->clear();
    done = false;
}

DoubleGrid ClimateMap::seasonalHeat(std::int32_t sunLatitude) const
{
    const std::int32_t sun = sunLatitude;
    const double damping = settings.waterHeatDamping;
    DoubleGrid heat(static_cast<std::size_t>(grid.cells()), 0.0);
    for (std::int32_t i = 0; i < grid.cells(); ++i) {
        const std::int32_t latitude = rowLatitudes[i / size];
        // From the sun's latitude to the pole on the cell's side of it.
        std::int32_t span = 90;
        if (sun > 0)
            span = latitude < sun ? sun + 90 : 90 - sun;
        else if (sun < 0)
            span = latitude < sun ? 90 - std::abs(sun) : std::abs(sun) + 90;
        const bool water = isWater(i);
        const double base = water ? 1.0 - damping : 1.0;
        const double slope = water ? 1.0 - 2.0 * damping : 1.0;
        heat[i] = span == 0 ? base : base - slope / span * std::abs(latitude - sun);
    }
    return heat;
}

void ClimateMap::computeTemperature()
{
    temperature.assign(static_cast<std::size_t>(grid.cells()), 0.0);
    const double half = settings.heatWindow * 0.5;
    for (std::int32_t y = 0; y < size; ++y) {
        const auto rowFrom = static_cast<std::int32_t>(std::round(y - half));
        const auto rowTo = static_cast<std::int32_t>(std::round(y + half + 1.0));
        for (std::int32_t x = 0; x < size; ++x) {
            const auto columnFrom = static_cast<std::int32_t>(std::round(x - half));
            const auto columnTo = static_cast<std::int32_t>(std::round(x + half + 1.0));
            double summer = 0.0;
            double winter = 0.0;
            std::int32_t counted = 0;
            for (std::int32_t wy = rowFrom; wy < rowTo; ++wy) {
                for (std::int32_t wx = columnFrom; wx < columnTo; ++wx) {
                    const std::int32_t n = grid.index(wx, wy);
                    if (n < 0)
                        continue;
                    ++counted;
                    summer += summerHeat[n];
                    winter += winterHeat[n];
                }
            }
            const std::int32_t i = x + size * y;
            const double height = (*heightGrid)[i];
            const double elevation = isWater(i) ? 0.0 : (height - level) / (1.0 - level);
            const double mean = counted == 0 ? 0.0 : (summer / counted + winter / counted) * 0.5;
            temperature[i] =
                mean * (1.0 - std::pow(elevation, settings.heightColdExponent)) * settings.heatScale;
        }
    }
}

ClimateMap::ZoneRows ClimateMap::zoneRows(std::int32_t zone) const
{
    ZoneRows rows;
    for (std::int32_t y = 0; y < size; ++y) {
        const bool inZone = latitudeZone(y, size, settings) == zone;
        if (rows.start < 0) {
            if (inZone)
                rows.start = y;
        } else if (!inZone) {
            rows.end = y - 1;
            return rows;
        }
    }
    if (rows.start >= 0)
        rows.end = size - 1;
    return rows;
}

void ClimateMap::rainByZones()
{
    const auto cells = static_cast<std::size_t>(grid.cells());
    rain.assign(cells, 0.0);
    moisture.assign(cells, 0.0);
    airMoisture.assign(cells, 0.0);
    auto log = Kelvane::getLogger("");
    for (std::int32_t zone : {1, 2, 9, 3, 7, 4, 8, 5, 6}) {
        const ZoneRows rows = zoneRows(zone);
        log->info("Raining on zone {}, range {} -> {}", zone, rows.start, rows.end);
        // A zone the map has no row of gets no wind.
        if (rows.start < 0)
            continue;
        const std::vector<glm::ivec2> winds = directionOffsets(zone);
        const double share = 1.0 / static_cast<double>(winds.size());
        for (const glm::ivec2& wind : winds) {
            if (wind.y == 0) {
                for (std::int32_t r = rows.start; r <= rows.end; ++r)
                    rainWalk({wind.x < 0 ? size : -1, r}, wind, rows, share);
                continue;
            }
            const std::int32_t row = wind.y > 0 ? rows.start - 1 : rows.end + 1;
            if (wind.x >= 0) {
                for (std::int32_t x = -1; x <= size - 1; ++x)
                    rainWalk({x, row}, wind, rows, share);
            } else {
                for (std::int32_t x = size; x >= 0; --x)
                    rainWalk({x, row}, wind, rows, share);
            }
        }
    }
    rain = normalizeGrid(rain);
}

// The air picks up the warmth of the water it crosses as moisture and drops it as rain, more where it
// is cool and where it cools down.
void ClimateMap::rainWalk(glm::ivec2 from, glm::ivec2 wind, ZoneRows rows, double share)
{
    const std::int32_t first = grid.index(from);
    if (first < 0)
        return;
    auto log = Kelvane::getLogger("");
    // A walk writes two lines per cell; they are only formatted when the log keeps them.
    const bool detailed = log->should_log(spdlog::level::debug);
    double carried = isWater(first) ? temperature[first] : 0.0;
    if (detailed)
        log->debug("Processing location {},{}, wind direction {},{}", from.x, from.y, wind.x, wind.y);
    const double divisor = static_cast<double>(size) / 10.0;
    std::int32_t previous = first;
    for (glm::ivec2 at = from + wind;; at += wind) {
        const bool outside = (wind.y < 0 && at.y < rows.start) || (wind.y > 0 && at.y > rows.end) ||
                             (wind.y == 0 && ((wind.x > 0 && at.x > size - 1) || (wind.x < 0 && at.x < 0)));
        if (outside) {
            if (detailed)
                log->debug("Skipping location {},{}, {} out of range {},{}", at.x, at.y, at.y, rows.start,
                           rows.end);
            return;
        }
        const std::int32_t i = grid.index(at);
        if (i < 0)
            return;
        const double t = temperature[i];
        const double tPrevious = temperature[previous];
        if (isWater(i))
            carried += t;
        double dropped = 0.0;
        if (carried > 0.0) {
            dropped = (2.0 - t) * carried / divisor;
            if (tPrevious > t)
                dropped += (tPrevious - t) * 2.0;
        }
        dropped *= share;
        if (dropped > carried)
            dropped = carried;
        carried -= dropped;
        if (detailed)
            log->debug("Drop rain at {},{} [idx {}]: {}, moisture left {}, land {}", at.x, at.y, i, dropped,
                       carried, !isWater(i));
        airMoisture[i] += carried;
        rain[i] += dropped;
        previous = i;
    }
}

void ClimateMap::moistureFromRain()
{
    auto gather = [this](const DoubleGrid& source, std::int32_t i) {
        const glm::ivec2 cell = grid.position(i);
        double sum = 0.0;
        for (const glm::ivec2& offset : clockwiseNeighbours) {
            const std::int32_t n = grid.index(cell + offset);
            if (n >= 0)
                sum += source[n];
        }
        return sum / 8.0;
    };
    for (std::int32_t i = 0; i < grid.cells(); ++i)
        moisture[i] = gather(rain, i);
    // In place: cells earlier in the order are read with their new value.
    for (std::int32_t i = 0; i < grid.cells(); ++i)
        moisture[i] = isWater(i) ? 0.0 : gather(moisture, i);
    airMoisture = normalizeGrid(airMoisture);
}
