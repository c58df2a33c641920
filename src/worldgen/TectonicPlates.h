#pragma once
// Plates grown from random seeds, each with a base height and a drift angle; the uplift they give the
// heights comes from the base heights around a cell and from the stress along nearby plate boundaries.

#include <cstdint>
#include <deque>
#include <vector>

#include "worldgen/GridMaths.h"
#include "worldgen/WrappedGrid.h"

struct Plate
{
    std::int32_t id = 0;
    std::int32_t gridSize = 0;
    std::int32_t seedX = -1;
    std::int32_t seedY = -1;
    // Set when the plate grew beyond an edge that does not wrap.
    std::int32_t edge = 0;
    // Degrees, in [-180, 180).
    double driftAngle = 0.0;
    bool raised = false;
    // North-west, north-east, south-east, south-west.
    std::int32_t quadrants[4] = {0, 1, 2, 3};
};

// The distance from a cell to the nearest boundary cell of one plate within the smoothing window.
struct PlateDistance
{
    std::int32_t plate = 0;
    std::int32_t distance = 0;
};

// The base height of a plate's cells: a step per id, raised plates lifted into the upper half.
double plateBaseHeight(std::int32_t plateId, bool raised, const WorldSettings& settings);

class TectonicPlates : public WorldStage
{
  public:
    // Milliseconds of the last run's steps.
    struct StepTimes
    {
        double seeding = 0.0;
        double growth = 0.0;
        double smoothing = 0.0;
        double stress = 0.0;
    };

    void generate(std::int32_t cellsPerSide, const WorldSettings& runSettings);
    void reset();

    // The record of a plate id, the placeholder (id 0) for cells no plate reached. Plates that found
    // no seed have no record, so ids and list positions part ways.
    const Plate& plateById(std::int32_t id) const;
    // D0 when no boundary cell of the plate lies within the cell's window.
    std::int32_t distanceTo(std::int32_t cell, std::int32_t plateId) const;
    std::int32_t farDistance() const { return noBoundaryDistance; }

    // Plate id per cell; 0 = no plate.
    std::vector<std::int32_t> plateCells;
    // Set for cells that touch a cell of another plate.
    std::vector<bool> boundary;
    DoubleGrid baseHeights;
    // 0..1 once the stage has run.
    DoubleGrid uplift;
    // The placeholder first, then the seeded plates in id order.
    std::vector<Plate> plates;
    StepTimes times;

  private:
    struct Growth
    {
        std::int32_t x;
        std::int32_t y;
        std::int32_t plate;
    };

    Plate newPlate(std::int32_t id, std::int32_t x, std::int32_t y, double driftAngle) const;
    Plate& plateRecord(std::int32_t id);
    void seedPlates();
    bool acceptsSeed(std::int32_t x, std::int32_t y) const;
    bool seedCanBeAccepted() const;
    void growPlates();
    void copyEdgeColumn();
    void raisePlates();
    void fillBaseHeights();
    void smoothAndMeasure();
    void lowerDistance(std::int32_t cell, std::int32_t plateId, std::int32_t distance);
    void packDistances();
    void addStress();
    double stressAt(std::int32_t cell) const;

    std::deque<Growth> queue;
    // Plate id to its position in `plates`; -1 for a plate that found no seed.
    std::vector<std::int32_t> plateSlots;
    std::int32_t noBoundaryDistance = 0;
    // Per cell, only the plates with a boundary inside its window, in plate-list order: a table of
    // every plate per cell grows with the fourth power of the side. Cell c's entries are
    // distances[distanceStart[c] .. distanceStart[c + 1]).
    std::vector<std::int32_t> distanceStart;
    std::vector<PlateDistance> distances;
    // While measuring: one chain of entries per cell.
    struct ChainedDistance
    {
        PlateDistance entry;
        std::int32_t next;
    };
    std::vector<std::int32_t> chainHeads;
    std::vector<ChainedDistance> chain;
};
