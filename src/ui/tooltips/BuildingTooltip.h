#pragma once
// The card of a building kind: what it makes and takes as item pictures, the skills it enables, the
// occupation of its soldiers and, on request, its size, workers and the furniture it needs.

#include <set>
#include <string>

#include "Kelvane/render/Rect.h"

namespace Kelvane {
class Renderer;
}
struct BuildingDefinition;

// A non-empty filter shows only the taken entities it names.
void drawBuildingTooltip(Kelvane::Renderer& renderer, const BuildingDefinition& building, const Kelvane::Rect& element,
                         const std::set<std::string>& filter, bool details);
