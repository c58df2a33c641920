#pragma once
// The first heights of a world: a diamond-square field whose offsets shrink with the step.

#include <cstdint>

#include "worldgen/GridMaths.h"

class DiamondSquare
{
  public:
    explicit DiamondSquare(std::int32_t size);

    // One draw of the global engine per computed point, in the order of the passes.
    void generate(double roughness, bool horizontalWrap, bool verticalWrap);
    // The cells scaled by the running extremes to 0..1.
    DoubleGrid normalized() const;

    std::int32_t size;
    double cornerValue = 1.0;
    double maximum = 1.0;
    double minimum = 1.0;
    DoubleGrid cells;

  private:
    double at(std::int32_t x, std::int32_t y) const;
    void set(std::int32_t x, std::int32_t y, double value);
    void store(std::int32_t x, std::int32_t y, double value);
    std::int32_t bringIn(std::int32_t c, bool wraps) const;

    bool wrapX = true;
    bool wrapY = false;
};
