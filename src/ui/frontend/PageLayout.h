#pragma once
// Pages lay themselves out again only when the rectangle they are given has changed; panel titles sit
// inside the frames drawn around them.

#include <algorithm>
#include <cmath>

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/text/SpriteFont.h"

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

// The font panel titles are drawn in.
inline constexpr int panelTitleFont = 2;

// How much lower than 10s under the top panelTitleAt puts a title whose line would reach into the
// frame: what a page lays out from its panels' tops moves down as much, so the title stays readable.
inline float panelTitleDrop(const Kelvane::Renderer& renderer, float s)
{
    const auto font = renderer.fonts.find(panelTitleFont);
    if (font == renderer.fonts.end())
        return 0.0f;
    const float height = static_cast<float>(font->second->lineHeight());
    return std::max(0.0f, std::ceil(height + panelFrameInset - 10.0f * s));
}
