#pragma once
// The bars of the HUD's status panels: a box with its backing, a fill up to the value, a paler trail
// to where the value stood a moment ago, and the figures centred on it.

#include <string>

#include "Kelvane/render/Color.h"
#include "Kelvane/render/Rect.h"

namespace Kelvane {
class Renderer;
}

struct TrailBar
{
    // Shares of the full bar; the fill reaches the lower one, the trail spans the difference.
    float value;
    float trail;
    Kelvane::Color fill;
    Kelvane::Color trailColour;
};

// `bar` is the full bar: its origin, full width and height.
void drawTrailBar(Kelvane::Renderer& renderer, const Kelvane::Rect& bar, const TrailBar& shares, float sliceScale);
// The box's frame over it and its dark backing under it.
void drawBarBacking(Kelvane::Renderer& renderer, const Kelvane::Rect& box, float sliceScale);
// Centred in the box, in the current font.
void drawBarFigures(Kelvane::Renderer& renderer, const Kelvane::Rect& box, const std::string& text,
                    Kelvane::Color colour);
// The fatigue, growing from the bar's right end.
void drawFatigueBar(Kelvane::Renderer& renderer, const Kelvane::Rect& bar, float share, float sliceScale);
