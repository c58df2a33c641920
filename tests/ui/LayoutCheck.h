#pragma once
// Whether what a screen draws stays inside the boxes drawn for it: a renderer that notes where each
// text lands, and the checks that a text stands inside its box and every quad inside the window.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/render/SpriteBatch.h"

struct ShownText
{
    std::string text;
    // A wrapped text spans its wrap width; an unwrapped one is measured in the font it is drawn in
    // and placed by its alignment.
    Kelvane::Rect area;
    // The glyphs actually queued, after clipping and the lines left out: empty (width 0) when none.
    Kelvane::Rect glyphs;
    float depth = 0.0f;
};

class MeasuringRenderer : public Kelvane::Renderer
{
  public:
    Kelvane::Rect drawText(Kelvane::TextLabel& label, glm::vec2 position, float depth, float scrollOffset,
                           float lowestLine, glm::vec2 pointer, const Kelvane::Rect& clip) override
    {
        const std::size_t before = queuedCount();
        const Kelvane::Rect area = Renderer::drawText(label, position, depth, scrollOffset, lowestLine, pointer, clip);
        note(label, area, before, depth);
        return area;
    }
    Kelvane::Rect drawTextAt(Kelvane::TextLabel& label, glm::vec2 position, const Kelvane::Rect& clip, float depth,
                             glm::vec2 pointer) override
    {
        const std::size_t before = queuedCount();
        const Kelvane::Rect area = Renderer::drawTextAt(label, position, clip, depth, pointer);
        note(label, area, before, depth);
        return area;
    }

    std::vector<ShownText> shown;

  private:
    // Read from the batch itself: a copy of every quad queued so far for each text drawn made a long
    // frame's measuring grow with the square of its texts.
    std::size_t queuedCount() const { return spriteBatch ? spriteBatch->glyphs().size() : 0; }

    void note(const Kelvane::TextLabel& label, const Kelvane::Rect& area, std::size_t before, float depth)
    {
        const std::size_t after = queuedCount();
        float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
        for (std::size_t i = before; i < after; ++i) {
            const Kelvane::Rect d = Kelvane::destinationOf(spriteBatch->glyphs()[i]);
            left = std::min(left, d.x());
            bottom = std::min(bottom, d.y());
            right = std::max(right, d.x() + d.width);
            top = std::max(top, d.y() + d.height);
        }
        const Kelvane::Rect glyphs =
            after > before ? Kelvane::Rect(left, bottom, right - left, top - bottom) : Kelvane::Rect();
        if (label.wrapWidth > 0) {
            shown.push_back({label.text, area, glyphs, depth});
            return;
        }
        const float width = measureText(label).x;
        const float shift = label.alignment == 1 ? width / 2.0f : (label.alignment == 2 ? width : 0.0f);
        shown.push_back({label.text, Kelvane::Rect(area.x() - shift, area.y(), width, area.height), glyphs, depth});
    }
};

inline bool layoutInside(const Kelvane::Rect& inner, const Kelvane::Rect& outer)
{
    return inner.x() >= outer.x() && inner.y() >= outer.y() && inner.x() + inner.width <= outer.x() + outer.width &&
           inner.y() + inner.height <= outer.y() + outer.height;
}

inline std::string layoutRectText(const Kelvane::Rect& r)
{
    return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ") " + std::to_string(r.width) + " x " +
           std::to_string(r.height);
}

// Every quad queued so far, glyphs included, lies inside the window.
inline void expectQuadsInWindow(const Kelvane::Renderer& renderer, glm::vec2 window)
{
    const Kelvane::Rect whole(0.0f, 0.0f, window.x, window.y);
    for (const Kelvane::QueuedQuad& quad : renderer.queuedQuads())
        EXPECT_TRUE(layoutInside(quad.destination, whole))
            << "a quad of texture " << quad.texture << " at depth " << quad.depth << " leaves the window: "
            << layoutRectText(quad.destination);
}

// Each shown text's glyphs stand inside one of the boxes.
inline void expectTextsInBoxes(const std::vector<ShownText>& texts, const std::vector<Kelvane::Rect>& boxes)
{
    for (const ShownText& text : texts) {
        if (text.glyphs.width <= 0.0f)
            continue;
        const bool inside =
            std::any_of(boxes.begin(), boxes.end(), [&](const Kelvane::Rect& box) { return layoutInside(text.glyphs, box); });
        EXPECT_TRUE(inside) << "\"" << text.text.substr(0, 60) << "\" at " << layoutRectText(text.glyphs)
                            << " stands in no box";
    }
}

// A help text lies on its card: inside the pieces of the card's texture drawn beneath it.
inline void expectTextOnCard(const Kelvane::Renderer& renderer, const ShownText& text, const Kelvane::Texture& card)
{
    float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
    for (const Kelvane::QueuedQuad& quad : renderer.queuedQuads())
        if (quad.texture == card.id && quad.depth < text.depth) {
            left = std::min(left, quad.destination.x());
            bottom = std::min(bottom, quad.destination.y());
            right = std::max(right, quad.destination.x() + quad.destination.width);
            top = std::max(top, quad.destination.y() + quad.destination.height);
        }
    ASSERT_LT(left, right) << "no card is drawn under \"" << text.text.substr(0, 60) << "\"";
    EXPECT_TRUE(layoutInside(text.glyphs, Kelvane::Rect(left, bottom, right - left, top - bottom)))
        << "\"" << text.text.substr(0, 60) << "\" at " << layoutRectText(text.glyphs) << " is not on its card";
}
