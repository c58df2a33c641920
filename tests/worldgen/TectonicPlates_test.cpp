/*
 * Checks how tectonic plates are counted, seeded, given base heights, marked as edge plates and
 * turned into uplift. Tests that generate plates first seed the shared random generator through
 * Kelvane::seedRandom, because the outcome depends on its state. The stage's public grids and
 * plate records are then read directly. The uplift is compared with a slow reference,
 * FullPlateTable, which is built from a finished stage and repeats the sum with no distance left
 * out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Kelvane/log/LogCapture.h"
#include "Kelvane/util/Random.h"
#include "worldgen/TectonicPlates.h"
#include "worldgen/WorldGenerator.h"
#include "worldgen/WorldgenTestSupport.h"

namespace {

// The search moves on by one character after a match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int countOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The uplift worked out the long way: a distance for every cell and every plate id, the plate records
// walked by list position. The stage keeps only the distances that can weigh; both must agree bit for bit.
struct FullPlateTable
{
    // The stage must already be generated, since its cells, boundaries and base heights are read
    // here. Only a reference is kept, so the stage must also outlive this table.
    explicit FullPlateTable(const TectonicPlates& stage) : stage(stage)
    {
        const std::int32_t size = stage.size;
        const std::int32_t far = stage.farDistance();
        const auto ids = static_cast<std::size_t>(stage.settings.plateCount) + 1;
        // The plate id is used directly as the column, hence one more column than there are
        // plates. The far distance means that no boundary of that plate was reached, and abandoned
        // plates keep it in every row.
        table.assign(stage.plateCells.size(), std::vector<std::int32_t>(ids, far));
        const std::int32_t half = stage.settings.smoothingWindow / 2;
        smoothed.assign(stage.plateCells.size(), 0.0);
        for (std::int32_t y = 0; y < size; ++y) {
            for (std::int32_t x = 0; x < size; ++x) {
                const std::int32_t c = x + size * y;
                double sum = 0.0;
                int visited = 0;
                for (std::int32_t dy = -half; dy <= half; ++dy) {
                    for (std::int32_t dx = -half; dx <= half; ++dx) {
                        // A negative index lies off the grid. Such neighbours enter neither the
                        // sum nor the count, so cells by an edge that ends get the mean of the
                        // neighbours they really have.
                        const std::int32_t v = stage.grid.index(x + dx, y + dy);
                        if (v < 0)
                            continue;
                        sum += stage.baseHeights[v];
                        ++visited;
                        const std::int32_t plate = stage.plateCells[c];
                        // The distance is stored for the neighbour v, not for c: it says how near
                        // v is to a boundary cell of c's plate. A cell therefore never gets a
                        // distance to its own plate, which stays at far.
                        if (stage.boundary[c] && stage.plateCells[v] != plate) {
                            // The cast cuts the fraction off: an offset of (1, 1) gives 1 and one
                            // of (2, 2) gives 2. Rounding instead would break the exact match with
                            // the stage.
                            const auto d = static_cast<std::int32_t>(std::sqrt(dx * dx + dy * dy));
                            table[v][plate] = std::min(table[v][plate], d);
                        }
                    }
                }
                smoothed[c] = sum / visited;
            }
        }
    }

    DoubleGrid uplift() const
    {
        const double far = stage.farDistance();
        const WorldSettings& s = stage.settings;
        const auto records = static_cast<std::int32_t>(stage.plates.size());
        DoubleGrid result = smoothed;
        for (std::size_t c = 0; c < result.size(); ++c) {
            const Plate& own = stage.plateById(stage.plateCells[c]);
            double weighted = 0.0;
            double weights = 0.0;
            // The first and the last record take no part: of four records, positions 1 and 2 are
            // used. The cell's own plate may be among them but weighs nothing, as its distance is
            // far and far - d is 0. The same holds for plates out of reach, which is why the stage
            // can drop their distances.
            for (std::int32_t i = 1; i <= records - 2; ++i) {
                const Plate& other = stage.plates[static_cast<std::size_t>(i)];
                const double d = table[c][other.id];
                const double f = 1.0 - d / far;
                const double wave = std::cos(d * s.stressFrequency) * f;
                double angle = other.seedX < own.seedX ? own.driftAngle - other.driftAngle
                                                       : other.driftAngle - own.driftAngle;
                // Brings the difference into -180 to 180, so 350 becomes -10. The sine is the same
                // in theory, but rounding may differ, and the results are compared exactly.
                while (angle < -180.0)
                    angle += 360.0;
                while (angle > 180.0)
                    angle -= 360.0;
                weighted += (far - d) * (wave * wave + f) * s.stressFactor *
                            std::sin(angle * std::numbers::pi / 180.0);
                weights += far - d;
            }
            // With fewer than three records, or no plate within reach, the weights are 0 and the
            // division would give NaN, so the stress is set to 0.
            const double stress = records - 1 < 2 || weights == 0.0 ? 0.0 : weighted / weights;
            result[c] += stress;
        }
        return normalizeGrid(result);
    }

    const TectonicPlates& stage;
    std::vector<std::vector<std::int32_t>> table;
    DoubleGrid smoothed;
};

} // namespace

TEST(TectonicPlates, PlateCountFollowsTheMapSize)
{
    // The count grows with the area: going from side 65 to 129 takes it from 14 to 53, nearly four
    // times as many.
    EXPECT_EQ(plateCountFor(129), 53);
    EXPECT_EQ(plateCountFor(257), 211);
    EXPECT_EQ(plateCountFor(65), 14);
}

TEST(TectonicPlates, SeedsKeepTheirColumnsApartAndTheRestAreAbandoned)
{
    QuietWorldLog quiet;
    LogCapture log;
    WorldSettings settings;
    settings.plateCount = plateCountFor(129);
    Kelvane::seedRandom(362880);
    TectonicPlates plates;
    plates.generate(129, settings);

    // The placeholder at column -1 keeps every seed right of column 13.
    ASSERT_GE(plates.plates.size(), 2u);
    // Seeds lie in columns 14 to 124, at least 15 apart, so at most eight fit: 14, 29, 44 and so
    // on up to 119. The placeholder makes nine records.
    ASSERT_LE(plates.plates.size(), 9u);
    for (std::size_t i = 1; i < plates.plates.size(); ++i) {
        const Plate& plate = plates.plates[i];
        EXPECT_GE(plate.seedX, 14);
        EXPECT_LE(plate.seedX, 124);
        EXPECT_GE(plate.seedY, 5);
        EXPECT_LE(plate.seedY, 124);
        for (std::size_t j = 1; j < i; ++j)
            EXPECT_GE(std::abs(plate.seedX - plates.plates[j].seedX), 15);
        // Comparing addresses shows that the lookup by id gives the record in the list itself, not
        // a copy.
        EXPECT_EQ(&plates.plateById(plate.id), &plate);
    }
    // Each plate that finds no place logs the message once: with eight seeds placed, 53 - 8 = 45
    // messages are expected.
    EXPECT_EQ(countOf(log.text(), "Endless loop in tectonic plate seeding stage."),
              53 - static_cast<int>(plates.plates.size() - 1));
}

TEST(TectonicPlates, BaseHeightStepsByIdAndRaisedPlatesStandInTheUpperHalf)
{
    const WorldSettings settings;
    // A raised plate has its height h turned into 0.5 + h / 2, so 0.3 becomes 0.65 and 0 becomes
    // 0.5.
    EXPECT_NEAR(plateBaseHeight(13, false, settings), 0.3, 1e-12);
    EXPECT_NEAR(plateBaseHeight(13, true, settings), 0.65, 1e-12);
    EXPECT_NEAR(plateBaseHeight(10, false, settings), 0.0, 1e-12);
    EXPECT_NEAR(plateBaseHeight(10, true, settings), 0.5, 1e-12);
}

TEST(TectonicPlates, OnlyPlatesReachingAnEdgeThatEndsAreEdgePlates)
{
    QuietWorldLog quiet;
    struct Case
    {
        bool verticalWrap;
        bool anyEdgePlate;
    };
    // Only the vertical wrap differs. Once both directions wrap, no edge ends, so no plate may be
    // marked.
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        WorldSettings settings = wrapSettings(true, c.verticalWrap);
        settings.plateCount = plateCountFor(65);
        settings.waterOnEdgesChance = 1.0;
        Kelvane::seedRandom(7);
        TectonicPlates plates;
        plates.generate(65, settings);
        bool anyEdge = false;
        for (const Plate& plate : plates.plates)
            anyEdge = anyEdge || plate.edge != 0;
        EXPECT_EQ(anyEdge, c.anyEdgePlate);
        // Every cell of an edge plate lies under water when the chance is certain.
        for (std::size_t i = 0; i < plates.plateCells.size(); ++i) {
            if (plates.plateById(plates.plateCells[i]).edge != 0) {
                EXPECT_EQ(plates.baseHeights[i], 0.0);
            }
        }
    }
}

TEST(TectonicPlates, NearbyBoundariesAloneGiveTheSameUpliftAsAFullTable)
{
    QuietWorldLog quiet;
    struct Case
    {
        const char* name;
        std::int32_t size;
        std::int32_t plateCount;
        std::int32_t minimumDistance;
        std::int32_t margin;
        bool everyPlateSeeded;
    };
    // The first case has room for all six plates. In the second, seeds 15 columns apart on 65
    // columns allow four at most, at 14, 29, 44 and 59, so at least ten of the 14 plates are
    // abandoned.
    const Case cases[] = {
        {"every plate seeded", 33, 6, 1, 1, true},
        {"plates abandoned", 65, plateCountFor(65), 15, 5, false},
    };
    for (const Case& c : cases) {
        WorldSettings settings;
        settings.plateCount = c.plateCount;
        settings.plateMinimumDistance = c.minimumDistance;
        settings.plateSeedMargin = c.margin;
        // The jitter's draws then change nothing, so the long way needs none of them.
        settings.upliftJitter = 0.0;
        Kelvane::seedRandom(362880);
        TectonicPlates plates;
        plates.generate(c.size, settings);
        EXPECT_EQ(plates.plates.size() == static_cast<std::size_t>(c.plateCount) + 1, c.everyPlateSeeded)
            << c.name;

        const FullPlateTable full(plates);
        int measured = 0;
        for (std::size_t cell = 0; cell < plates.plateCells.size(); ++cell) {
            for (std::int32_t id = 1; id <= c.plateCount; ++id) {
                // An assertion, so the first wrong distance ends the test instead of filling the
                // log with thousands of failures.
                ASSERT_EQ(plates.distanceTo(static_cast<std::int32_t>(cell), id), full.table[cell][id])
                    << c.name << ": cell " << cell << ", plate " << id;
                measured += full.table[cell][id] < plates.farDistance();
            }
        }
        // Two tables holding nothing but the far distance would agree as well; this makes sure
        // that real distances were compared.
        EXPECT_GT(measured, 0) << c.name;
        EXPECT_EQ(plates.uplift, full.uplift()) << c.name;
    }
}

TEST(TectonicPlates, TheSameSeedGivesTheSamePlates)
{
    QuietWorldLog quiet;
    WorldSettings settings;
    settings.plateCount = plateCountFor(65);
    // Every call seeds anew and builds a fresh stage, so the result hangs on the seed alone and
    // not on the calls before it.
    auto platesOf = [&](std::uint64_t seed) {
        Kelvane::seedRandom(seed);
        TectonicPlates plates;
        plates.generate(65, settings);
        return std::make_pair(plates.plateCells, plates.uplift);
    };
    EXPECT_EQ(platesOf(5), platesOf(5));
    EXPECT_NE(platesOf(5), platesOf(6));
}
