#pragma once
// Pages lay themselves out again only when the rectangle they are given has changed; panel titles sit
// inside the frames drawn around them.

#include <algorithm>
#include <cmath>

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"

inline bool sameLayoutRect(const Kelvane::Rect& a, const Kelvane::Rect& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width == b.width && a.height == b.height;
}

// The frame of the panel picture, drawn at scale 1, takes this many pixels along each edge.
inline constexpr float panelFrameInset = 8.0f;

// Where a panel's title line is drawn (its bottom-left corner): 7s in from the left edge and 10s below
// the top, further in when a line of the title's font would otherwise reach into the frame.
inline glm::vec2 panelTitleAt(const Kelvane::Rect& panel, float fontHeight, float s)
{
    const float top = panel.y() + panel.height;
    return {std::floor(panel.x() + std::max(7.0f * s, panelFrameInset)),
            std::floor(top - std::max(10.0f * s, fontHeight + panelFrameInset))};
}
