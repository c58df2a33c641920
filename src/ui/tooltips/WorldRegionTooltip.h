#pragma once
// The card of a world-map region under the pointer on the world generation screen's preview: what the
// region is called, who owns it and where it lies in the world grid.

#include <string>

#include "Kelvane/render/Rect.h"

namespace Kelvane {
class Renderer;
}
struct WorldRegion;

// Its settlement, its special location, its own name or its biome, first that applies. Free names are
// escaped, so a name can never open mark-up of its own.
std::string describeWorldRegionTitle(const WorldRegion& region);

// `index` is the region's place in the world's list; `square` its cell on the map.
void drawWorldRegionTooltip(Kelvane::Renderer& renderer, int index, const WorldRegion& region,
                            const Kelvane::Rect& square);
