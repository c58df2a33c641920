#pragma once
// A tile's ground and the transition overlays that soften the border between two floors of different
// colours. The overlay lives in the tile's bottom layer: a glyph of the transition sheet (15 shapes in
// three variants, 0 to 44) and the neighbour's floor colour. Main thread only.

#include <array>
#include <string>

#include "Kelvane/render/Color.h"
#include "Kelvane/util/GridPosition.h"
#include "data/entities/TileLayer.h"

namespace Kelvane {
class Manager;
}

class LocalMap;
class RegionMap;

// Which sides, in the order (-1, 0), (0, +1), (+1, 0), (0, -1), show the neighbour's floor.
using TransitionSides = std::array<bool, 4>;

// Which of a shape's three variants the tile at (x, y) shows, 0 to 2: the same whenever its overlay is
// worked out, on the first visit and after every load, and drawn from no engine.
int transitionVariant(int x, int y);

// No side: no overlay, the colour stays. Otherwise the colour and the tile's variant of the shape.
void chooseTransitionGlyph(TileLayer& layer, const TransitionSides& sides, Kelvane::Color color, int x, int y);

// The overlay of one tile from its four neighbours.
void updateTileTransitions(Kelvane::Manager& manager, RegionMap& map, const Kelvane::GridPosition& position);

// Puts the definition on the tile as its ground, in place of the entity-less ground layer (a name that
// is no terrain becomes a live entity of the region first), then renews the overlays of the tile and its
// four neighbours.
void placeGroundDefinition(Kelvane::Manager& manager, const std::string& name,
                           const Kelvane::GridPosition& position, bool visible, bool remembered, int region);
