#pragma once
// The heights of a world before its sea is known: diamond-square raised and lowered by the plates.

#include "worldgen/GridMaths.h"
#include "worldgen/WrappedGrid.h"

class HeightMap : public WorldStage
{
  public:
    // Adds the tectonic uplift, fades the edges and scales the heights back to 0..1.
    void addUplift(const DoubleGrid& uplift, const WorldSettings& runSettings);

    DoubleGrid heights;

  private:
    void fadeEdges();
};
