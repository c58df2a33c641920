/*
 * Splits a square cell grid into plates grown from random seeds and turns them into a normalised
 * uplift grid. generate runs the steps in a fixed order, since each reads what earlier ones left:
 * seeding fills the queue and plate list, growth turns the queue into cell owners and boundary
 * flags, and smoothing measures the distances that the stress step weighs. The steps draw from one
 * shared random engine, so adding, dropping or moving a draw changes all that follows it.
 */
#include "worldgen/TectonicPlates.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "Kelvane/log/Logger.h"
#include "Kelvane/util/Random.h"
#include "worldgen/GridOffsets.h"

namespace {

using PlateClock = std::chrono::steady_clock;

double millisecondsSince(PlateClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(PlateClock::now() - start).count();
}

} // namespace

double plateBaseHeight(std::int32_t plateId, bool raised, const WorldSettings& settings)
{
    const auto levels = std::max(
        1, static_cast<std::int32_t>(std::round(settings.plateHeightRange / settings.plateHeightStep)));
    const double base = static_cast<double>(plateId % levels) * settings.plateHeightStep;
    return raised ? base * 0.5 + 0.5 : base;
}

void TectonicPlates::generate(std::int32_t cellsPerSide, const WorldSettings& runSettings)
{
    configure(cellsPerSide, runSettings);
    const auto cells = static_cast<std::size_t>(grid.cells());
    plateCells.assign(cells, 0);
    boundary.assign(cells, false);
    baseHeights.assign(cells, 0.0);
    uplift.assign(cells, 0.0);
    const double halfWindow = settings.smoothingWindow * 0.5;
    // Half the window's diagonal, cut to a whole number: a window of 20 gives sqrt(200), so 14.
    // distanceTo answers with it for absent plates and lowerDistance drops entries that reach it,
    // so it must be set before smoothing.
    noBoundaryDistance = static_cast<std::int32_t>(std::sqrt(2.0 * (halfWindow * halfWindow)));
    distanceStart.assign(cells + 1, 0);
    distances.clear();
    queue.clear();
    times = {};

    plates.clear();
    // The placeholder has to take slot 0 before any plate is seeded: cells start with owner 0, and
    // plateById needs a record for them too.
    plates.push_back(newPlate(0, -1, -1, Kelvane::randomDouble() * 360.0 - 180.0));
    plateSlots.assign(static_cast<std::size_t>(std::max(settings.plateCount, 0)) + 1, -1);
    plateSlots[0] = 0;

    auto log = Kelvane::getLogger("");
    log->info("Tectonics generation started.");
    const auto start = PlateClock::now();

    auto stepStart = PlateClock::now();
    seedPlates();
    times.seeding = millisecondsSince(stepStart);

    stepStart = PlateClock::now();
    growPlates();
    copyEdgeColumn();
    raisePlates();
    fillBaseHeights();
    times.growth = millisecondsSince(stepStart);

    stepStart = PlateClock::now();
    smoothAndMeasure();
    times.smoothing = millisecondsSince(stepStart);

    stepStart = PlateClock::now();
    addStress();
    uplift = normalizeGrid(uplift);
    times.stress = millisecondsSince(stepStart);

    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(PlateClock::now() - start);
    log->info("Tectonics generation finished in {} ms", elapsed.count() / 1000);
}

void TectonicPlates::reset()
{
    plateCells.clear();
    boundary.clear();
    baseHeights.clear();
    uplift.clear();
    plates.clear();
    plateSlots.clear();
    distanceStart.clear();
    distances.clear();
    chainHeads.clear();
    chain.clear();
    queue.clear();
}

// Ids go through plateSlots because a plate without a seed shifts the later ones: if plate 2 is
// skipped, plate 3 sits in slot 2. The id must be 0 or that of a seeded plate, which holds for
// every owner in plateCells.
const Plate& TectonicPlates::plateById(std::int32_t id) const
{
    return plates[static_cast<std::size_t>(plateSlots[static_cast<std::size_t>(id)])];
}

Plate& TectonicPlates::plateRecord(std::int32_t id)
{
    return plates[static_cast<std::size_t>(plateSlots[static_cast<std::size_t>(id)])];
}

std::int32_t TectonicPlates::distanceTo(std::int32_t cell, std::int32_t plateId) const
{
    for (std::int32_t e = distanceStart[cell]; e < distanceStart[cell + 1]; ++e) {
        if (distances[e].plate == plateId)
            return distances[e].distance;
    }
    return noBoundaryDistance;
}

Plate TectonicPlates::newPlate(std::int32_t id, std::int32_t x, std::int32_t y, double driftAngle) const
{
    Plate plate;
    plate.id = id;
    plate.gridSize = size;
    plate.seedX = x;
    plate.seedY = y;
    plate.driftAngle = driftAngle;
    return plate;
}

// The placeholder counts as a seed at column -1, so a minimum distance of 10 also bars columns up
// to 8, while a seed at column 50 bars 41 to 59. The margin includes both ends: size 100 and
// margin 5 let 5 to 95 pass.
bool TectonicPlates::acceptsSeed(std::int32_t x, std::int32_t y) const
{
    // Only the columns keep seeds apart.
    for (const Plate& plate : plates) {
        if (plate.seedX - settings.plateMinimumDistance < x &&
            x < plate.seedX + settings.plateMinimumDistance)
            return false;
    }
    const std::int32_t margin = settings.plateSeedMargin;
    return margin <= x && x < size - margin + 1 && margin <= y && y < size - margin + 1;
}

// Candidates are drawn in 1..size (size + 1 for a draw of exactly 1.0).
bool TectonicPlates::seedCanBeAccepted() const
{
    const std::int32_t margin = settings.plateSeedMargin;
    const std::int32_t first = std::max(margin, 1);
    const std::int32_t last = std::min(size - margin, size + 1);
    // One row is enough to test, since rows matter only for the margin and first is a row that
    // passes it. If the margins leave no room, last is below first and the answer is false.
    for (std::int32_t x = first; x <= last; ++x) {
        if (acceptsSeed(x, first))
            return true;
    }
    return false;
}

void TectonicPlates::seedPlates()
{
    constexpr int maxCandidates = 10000;
    const double side = static_cast<double>(size);
    // An abandoned plate alone costs 20,000 draws: they are taken under one lock.
    Kelvane::GlobalRandomEngine::Hold draws = Kelvane::globalRandomEngine.hold();
    for (std::int32_t id = 1; id <= settings.plateCount; ++id) {
        bool seeded = false;
        // Once the seeds fill every column they may use, every candidate of every later plate fails: its
        // draws are skipped at once, which leaves the engine where the candidates would have.
        if (!seedCanBeAccepted()) {
            draws.discard(2 * maxCandidates);
            Kelvane::getLogger("")->info("Endless loop in tectonic plate seeding stage.");
            continue;
        }
        for (int candidate = 0; candidate < maxCandidates && !seeded; ++candidate) {
            // Column before row, two draws per candidate, which is the count the discard above
            // relies on.
            const auto x = static_cast<std::int32_t>(std::floor(Kelvane::randomDouble(draws) * side + 1.0));
            const auto y = static_cast<std::int32_t>(std::floor(Kelvane::randomDouble(draws) * side + 1.0));
            if (!acceptsSeed(x, y))
                continue;
            seeded = true;
            const std::int32_t seedCell = grid.index(x, y);
            if (seedCell >= 0)
                plateCells[seedCell] = id;
            plateSlots[static_cast<std::size_t>(id)] = static_cast<std::int32_t>(plates.size());
            plates.push_back(newPlate(id, x, y, Kelvane::randomDouble(draws) * 360.0 - 180.0));
            // Growth starts from the ring around the seed, not from the seed cell, and the ring
            // takes its cells whoever owned them. The position is read back from the index, so the
            // queue holds the cell's own coordinates even where the offset wrapped.
            for (const glm::ivec2& offset : clockwiseNeighbours) {
                const std::int32_t n = grid.index(x + offset.x, y + offset.y);
                if (n < 0)
                    continue;
                plateCells[n] = id;
                const glm::ivec2 at = grid.position(n);
                queue.push_back({at.x, at.y, id});
            }
        }
        if (!seeded)
            Kelvane::getLogger("")->info("Endless loop in tectonic plate seeding stage.");
    }
}

// Works through the queue first in, first out, so the plates grow in turns. A cell whose draw for
// an empty neighbour failed goes to the back and tries again later; the others leave for good.
// Cells still empty when the loop stops early stay with the placeholder.
void TectonicPlates::growPlates()
{
    constexpr std::int64_t maxIterations = 5'000'000;
    std::int64_t iterations = 0;
    Kelvane::GlobalRandomEngine::Hold draws = Kelvane::globalRandomEngine.hold();
    while (!queue.empty()) {
        // A growth chance of 0 beats no draw, so a cell with an empty neighbour on that axis could
        // return to the queue endlessly. The limit ends such a run.
        if (++iterations > maxIterations) {
            Kelvane::getLogger("")->info("Endless loop in tectonic plate growing stage.");
            break;
        }
        const Growth current = queue.front();
        const std::int32_t here = grid.index(current.x, current.y);
        bool unfinished = false;
        for (const glm::ivec2& offset : sideNeighbours) {
            const std::int32_t n = grid.index(current.x + offset.x, current.y + offset.y);
            if (n < 0) {
                plateRecord(current.plate).edge = 1;
                continue;
            }
            const std::int32_t owner = plateCells[n];
            if (owner != 0 && owner != current.plate) {
                boundary[here] = true;
                boundary[n] = true;
            } else if (owner == 0) {
                const double draw = Kelvane::randomDouble(draws);
                const double chance =
                    offset.y != 0 ? settings.verticalGrowthChance : settings.horizontalGrowthChance;
                if (chance > draw) {
                    plateCells[n] = current.plate;
                    const glm::ivec2 at = grid.position(n);
                    queue.push_back({at.x, at.y, current.plate});
                } else {
                    unfinished = true;
                }
            }
        }
        if (unfinished)
            queue.push_back(current);
        queue.pop_front();
    }
    queue.clear();
}

// Column 0 and the last column are one column of a wrapping map; the last one's owner wins.
void TectonicPlates::copyEdgeColumn()
{
    for (std::int32_t y = 0; y < size; ++y)
        plateCells[static_cast<std::size_t>(size * y)] =
            plateCells[static_cast<std::size_t>(size - 1 + size * y)];
}

// The first plate met in each quadrant is continental. The placeholder, at (-1, -1), always takes the
// south-west, which only matters for cells no plate reached.
void TectonicPlates::raisePlates()
{
    // With size 100 the split is at 50, so a seed at (70, 20) falls in the south-east. List order
    // decides who comes first, and at most four records, the placeholder included, are raised.
    const std::int32_t half = size / 2;
    bool taken[4] = {false, false, false, false};
    for (Plate& plate : plates) {
        int quadrant = 0;
        if (plate.seedX < half)
            quadrant = plate.seedY >= half ? plate.quadrants[0] : plate.quadrants[3];
        else
            quadrant = plate.seedY >= half ? plate.quadrants[1] : plate.quadrants[2];
        if (!taken[quadrant]) {
            taken[quadrant] = true;
            plate.raised = true;
        }
    }
}

void TectonicPlates::fillBaseHeights()
{
    Kelvane::GlobalRandomEngine::Hold draws = Kelvane::globalRandomEngine.hold();
    for (std::size_t i = 0; i < plateCells.size(); ++i) {
        const Plate& plate = plateById(plateCells[i]);
        // The draw is made per cell, so an edge plate gets scattered cells at 0 instead of sinking
        // as a whole. Cells of other plates use no draw.
        if (plate.edge != 0 && settings.waterOnEdgesChance > Kelvane::randomDouble(draws)) {
            baseHeights[i] = 0.0;
            continue;
        }
        baseHeights[i] = plateBaseHeight(plate.id, plate.raised, settings);
    }
}

// One pass over each cell's window averages the base heights and lets boundary cells report their
// distance to surrounding cells of other plates. As the window is symmetric, each cell ends up
// with the nearest boundary cell of such a plate in its own window. Distances are cut to whole
// numbers: an offset of (3, 2) gives 3.
void TectonicPlates::smoothAndMeasure()
{
    const std::int32_t half = settings.smoothingWindow / 2;
    chainHeads.assign(plateCells.size(), -1);
    chain.clear();
    for (std::int32_t y = 0; y < size; ++y) {
        for (std::int32_t x = 0; x < size; ++x) {
            const std::int32_t c = x + size * y;
            const std::int32_t plate = plateCells[c];
            const bool measures = boundary[c];
            // A window inside the map needs no wrapping, and most are.
            const bool inside = x - half >= 0 && x + half < size && y - half >= 0 && y + half < size;
            double sum = 0.0;
            std::int32_t visited = 0;
            for (std::int32_t dy = -half; dy <= half; ++dy) {
                for (std::int32_t dx = -half; dx <= half; ++dx) {
                    const std::int32_t v = inside ? c + dx + size * dy : grid.index(x + dx, y + dy);
                    if (v < 0)
                        continue;
                    sum += baseHeights[v];
                    ++visited;
                    // Distances to the placeholder are never read: it takes no part in the stress.
                    if (measures && plateCells[v] != plate && plate != 0)
                        lowerDistance(v, plate, static_cast<std::int32_t>(std::sqrt(dx * dx + dy * dy)));
                }
            }
            // The window holds the cell itself, so visited is at least 1. Neighbours off the map
            // are left out of the mean, not counted as 0.
            uplift[c] = sum / visited;
        }
    }
    packDistances();
}

// Keeps one entry per cell and plate with the smallest distance reported. The chains link by
// index, so they stay valid when the vector reallocates.
void TectonicPlates::lowerDistance(std::int32_t cell, std::int32_t plateId, std::int32_t distance)
{
    // A distance of D0 or more is what every absent entry stands for.
    if (distance >= noBoundaryDistance)
        return;
    for (std::int32_t e = chainHeads[cell]; e >= 0; e = chain[e].next) {
        if (chain[e].entry.plate == plateId) {
            chain[e].entry.distance = std::min(chain[e].entry.distance, distance);
            return;
        }
    }
    chain.push_back({{plateId, distance}, chainHeads[cell]});
    chainHeads[cell] = static_cast<std::int32_t>(chain.size() - 1);
}

// Turns the chains into one list with a start per cell: cells with 2, 0 and 1 entries get the
// starts 0, 2, 2 and 3, the last closing the final range. Sorting by slot fixes the order in which
// stressAt adds its floating-point terms, whatever order the boundary cells were met in.
void TectonicPlates::packDistances()
{
    distances.clear();
    distances.reserve(chain.size());
    std::vector<PlateDistance> cellEntries;
    for (std::size_t c = 0; c < chainHeads.size(); ++c) {
        distanceStart[c] = static_cast<std::int32_t>(distances.size());
        cellEntries.clear();
        for (std::int32_t e = chainHeads[c]; e >= 0; e = chain[e].next)
            cellEntries.push_back(chain[e].entry);
        std::sort(cellEntries.begin(), cellEntries.end(),
                  [this](const PlateDistance& a, const PlateDistance& b) {
                      return plateSlots[static_cast<std::size_t>(a.plate)] <
                             plateSlots[static_cast<std::size_t>(b.plate)];
                  });
        distances.insert(distances.end(), cellEntries.begin(), cellEntries.end());
    }
    distanceStart[chainHeads.size()] = static_cast<std::int32_t>(distances.size());
    chainHeads.clear();
    chain.clear();
    chain.shrink_to_fit();
}

void TectonicPlates::addStress()
{
    Kelvane::GlobalRandomEngine::Hold draws = Kelvane::globalRandomEngine.hold();
    for (std::size_t c = 0; c < plateCells.size(); ++c) {
        const double stress = stressAt(static_cast<std::int32_t>(c));
        // Every cell draws, also where there is no stress.
        const double draw = Kelvane::randomDouble(draws);
        // The jitter takes a share off the stress: stress 0.4, jitter 0.5 and draw 0.5 add 0.4 -
        // 0.1 = 0.3.
        uplift[c] += stress - draw * stress * settings.upliftJitter;
    }
}

// Plates whose boundary lies near the cell push it up or down by the sine of their drift difference.
// The last plate of the list takes no part, and every plate without an entry weighs 0.
double TectonicPlates::stressAt(std::int32_t cell) const
{
    const auto records = static_cast<std::int32_t>(plates.size());
    if (records - 1 < 2)
        return 0.0;
    const Plate& own = plateById(plateCells[cell]);
    const double far = static_cast<double>(noBoundaryDistance);
    double weighted = 0.0;
    double weights = 0.0;
    for (std::int32_t e = distanceStart[cell]; e < distanceStart[cell + 1]; ++e) {
        const std::int32_t slot = plateSlots[static_cast<std::size_t>(distances[e].plate)];
        if (slot < 1 || slot > records - 2)
            continue;
        const Plate& other = plates[static_cast<std::size_t>(slot)];
        const double d = distances[e].distance;
        // Stored distances are below far, so the weight is positive and far is not 0 here. With
        // far 14 and d 7 the weight is 7 and f is 0.5; at a stress frequency of 0 the cosine is 1,
        // a is 0.25 and a + f is 0.75.
        const double weight = far - d;
        const double f = 1.0 - d / far;
        const double wave = std::cos(d * settings.stressFrequency) * f;
        const double a = wave * wave;
        // Ordering by seed column gives both sides of a boundary the same sign. With drift 60 at
        // column 20 and -30 at column 80, a cell of either plate gets -90, so a sine of -1. For
        // equal columns the two signs would be opposite.
        double angle =
            other.seedX < own.seedX ? own.driftAngle - other.driftAngle : other.driftAngle - own.driftAngle;
        while (angle < -180.0)
            angle += 360.0;
        while (angle > 180.0)
            angle -= 360.0;
        weighted += weight * (a + f) * settings.stressFactor * std::sin(angle * std::numbers::pi / 180.0);
        weights += weight;
    }
    return weights != 0.0 ? weighted / weights : 0.0;
}
