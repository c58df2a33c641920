/*
 * Runs the stages of one world map in a fixed order, the later ones reading grids that the earlier
 * ones left in the members. `run` repeats the whole chain until the regions hold the desert biome
 * or the attempts are used up, with `reset` between tries. The stages draw from one shared random
 * engine, so moving a stage or adding a draw changes what the later ones get. `generated` is set
 * only after the last chain has completed.
 */
#include "worldgen/WorldGenerator.h"

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>

#include "Kelvane/util/Random.h"
#include "worldgen/DiamondSquare.h"

namespace {

constexpr std::int32_t desertBiome = 4;

// Adds to the generator's own time array through a reference, so the laps of repeated runs sum up.
class StageTimer
{
  public:
    explicit StageTimer(std::array<double, WorldGenerator::stageCount>& times) : times(times) {}

    // Charges the time since the last mark to `stage`.
    void mark(WorldGenerator::Stage stage)
    {
        const auto now = std::chrono::steady_clock::now();
        times[static_cast<std::size_t>(stage)] +=
            std::chrono::duration<double, std::milli>(now - last).count();
        last = now;
    }

  private:
    std::array<double, WorldGenerator::stageCount>& times;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
};

} // namespace

// The product is taken in doubles. Power 10 gives 1025 cells a side and 3362 plates, power 4 gives
// 17 cells and 1 plate, and powers 0 to 3 round to no plate.
std::int32_t plateCountFor(std::int32_t size)
{
    return static_cast<std::int32_t>(std::round(static_cast<double>(size) * size * 0.0032));
}

WorldGenerator::WorldGenerator()
{
    // This resets the engine the whole program shares, so a caller's own seed has to come after
    // construction.
    Kelvane::seedRandom(1);
}

void WorldGenerator::run(std::int32_t power, WorldSettings settings, std::int32_t attempt)
{
    // Checked before anything is changed, so a refused power leaves the last world in place.
    if (power < 0 || power > maxPower)
        throw std::invalid_argument("world size power " + std::to_string(power) + " is outside 0.." +
                                    std::to_string(maxPower));
    runs = 0;
    stageTimes = {};
    // The engine is not reseeded, so each run draws new numbers; the last run stands, desert or not.
    for (std::int32_t current = attempt;; ++current) {
        ++runs;
        runOnce(power, settings);
        // Attempt 0 counts from 0 to 10, eleven runs at most; attempt 8 would leave three.
        if (hasDesert() || current >= maxRuns - 1)
            break;
        reset();
    }
    generated = true;
}

void WorldGenerator::runOnce(std::int32_t power, WorldSettings settings)
{
    size = static_cast<std::int32_t>(std::pow(2.0, power)) + 1;
    // The count follows from the size, so whatever the caller's settings held is overwritten in
    // this copy.
    settings.plateCount = plateCountFor(size);
    StageTimer timer(stageTimes);

    DiamondSquare field(size);
    field.generate(settings.roughness, settings.horizontalWrap, settings.verticalWrap);
    heightMap.configure(size, settings);
    heightMap.heights = field.normalized();
    timer.mark(Stage::diamondSquare);

    tectonicPlates.generate(size, settings);
    stageTimes[static_cast<std::size_t>(Stage::plateSeeding)] += tectonicPlates.times.seeding;
    stageTimes[static_cast<std::size_t>(Stage::plateGrowth)] += tectonicPlates.times.growth;
    stageTimes[static_cast<std::size_t>(Stage::smoothing)] += tectonicPlates.times.smoothing;
    heightMap.addUplift(tectonicPlates.uplift, settings);
    timer.mark(Stage::stress);
    // The mark above charged all the plate work to stress, so the three parts already booked come
    // off again: 100 ms with 70 ms in the parts leaves 30.
    stageTimes[static_cast<std::size_t>(Stage::stress)] -=
        tectonicPlates.times.seeding + tectonicPlates.times.growth + tectonicPlates.times.smoothing;

    waterBodies.configure(size, settings);
    waterBodies.seaLevel = findShareThreshold(heightMap.heights, settings.landShare, 0.02, true);
    timer.mark(Stage::seaLevel);
    waterBodies.fillSmallWaters(heightMap.heights, settings);
    coast.configure(size, settings);
    coast.build(heightMap.heights, waterBodies.seaLevel);
    timer.mark(Stage::smallWaters);

    // From here on the stages read the coast's heights; `heightMap.heights` keeps the shoreline
    // from before.
    const DoubleGrid& heights = coast.finalHeights;
    climate.generate(size, settings, heights, waterBodies.seaLevel);
    timer.mark(Stage::climate);
    stageTimes[static_cast<std::size_t>(Stage::climate)] -= climate.rainTime;
    stageTimes[static_cast<std::size_t>(Stage::rain)] += climate.rainTime;

    rivers.generate(size, settings, heights, climate.moisture, waterBodies.seaLevel);
    timer.mark(Stage::rivers);

    biomeMap.configure(size, settings);
    biomeMap.elevationClasses.resize(heights.size());
    biomeMap.biomes.resize(heights.size());
    biomeMap.classifyElevation(heights, settings, waterBodies.seaLevel);
    biomeMap.assignBiomes(heights, climate.temperature, climate.moisture, settings, waterBodies.seaLevel);
    timer.mark(Stage::biomes);

    // The last run's records go first, so a run never holds two region lists at once.
    regions = std::vector<WorldRegion>();
    regions = regionBuilder.build(size, settings, heights, climate.temperature, climate.moisture,
                                  rivers.riverDirections, biomeMap.biomes);
    timer.mark(Stage::regions);
}

bool WorldGenerator::hasDesert() const
{
    for (const WorldRegion& region : regions) {
        if (region.biome == desertBiome)
            return true;
    }
    return false;
}

void WorldGenerator::reset()
{
    // `runs` and `stageTimes` are left alone, because `run` calls this between tries and sums both
    // over all of them.
    regions.clear();
    heightMap.heights.clear();
    tectonicPlates.reset();
    waterBodies.reset();
    coast.finalHeights.clear();
    climate.reset();
    rivers.reset();
    biomeMap.reset();
    generated = false;
    size = -1;
}
