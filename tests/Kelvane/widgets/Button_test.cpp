/*
 * Checks which tile a button shows for its state and where its label and overlay land. A test sets
 * the public state flags by hand, draws, and reads back the quads queued under a texture's number,
 * 120 for the button's tiles and 130 for the overlay. The queue is cleared before a draw that is
 * inspected, since leftover quads would upset the size checks.
 */
#include "Kelvane/widgets/Button.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using Kelvane::Button;
using Kelvane::Rect;

namespace {

const Kelvane::TileSheet fourTiles(picture(120, 40, 10), 4, 1);
const Kelvane::TileSheet overlayTiles(picture(130, 20, 10), 2, 1);

} // namespace

using ButtonTest = WidgetTest;

// The cases fix the precedence: selected, then disabled, then hovered, then normal. Tiles 0, 1 and
// 2 are normal, hovered and selected; a disabled tile of -1 means there is none, so the button
// falls through to hovered or normal.
TEST_F(ButtonTest, PictureFollowsTheStateWithFallbacks)
{
    struct Case
    {
        const char* name;
        bool selected, disabled, hovered;
        int disabledTile;
        int expected;
    };
    const Case cases[] = {
        {"selected wins over hovered", true, false, true, 3, 2},
        {"disabled", false, true, true, 3, 3},
        {"disabled without a picture shows hovered", false, true, true, -1, 1},
        {"disabled without a picture shows normal", false, true, false, -1, 0},
        {"idle", false, false, false, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Button button(Rect(0, 0, 100, 30), Rect(), fourTiles, 0, 1, 2, c.disabledTile, overlayTiles, -1);
        button.selected = c.selected;
        button.disabled = c.disabled;
        button.hovered = c.hovered;
        EXPECT_EQ(button.stateTile(), c.expected);
        clearQueue();
        button.draw(renderer, 1.0f, 1.0f, noClip);
        ASSERT_EQ(quadsOf(120).size(), 1u);
        // The sheet has four columns, so tile 3 starts at 3 / 4 = 0.75 of the texture's width.
        EXPECT_NEAR(quadsOf(120)[0].uv.x(), c.expected / 4.0f, 1e-5f);
        EXPECT_FLOAT_EQ(quadsOf(120)[0].depth, 1.1f);
    }
}

TEST_F(ButtonTest, DrawnAsAnyWidgetItDrawsItself)
{
    Button button(Rect(0, 0, 100, 30), Rect(), fourTiles, 0, 1, 2, 3, overlayTiles, -1);
    button.hovered = true;
    // Drawn through the base class, with its extra colour argument, the button must still pick the
    // tile by its own state: hovered gives tile 1, at 0.25.
    Kelvane::Entity2D& widget = button;
    clearQueue();
    widget.draw(renderer, 1.0f, 1.0f, Kelvane::Color(255, 0, 0, 255), noClip);
    ASSERT_EQ(quadsOf(120).size(), 1u);
    EXPECT_NEAR(quadsOf(120)[0].uv.x(), 1 / 4.0f, 1e-5f);
}

TEST_F(ButtonTest, LabelIsPlacedByItsAlignmentAndOverlayOnTop)
{
    const float fh = lineHeight();
    const float y = std::floor(20.0f + 15.0f - fh / 2.0f);
    struct Case
    {
        int alignment;
        float anchorX; // where the label's line starts, is centred or ends
    };
    // Left and right alignment keep 10 from the button's edges, giving anchors 20 and 100; the
    // centre is 10 + 100 / 2 = 60.
    for (const Case& c : {Case{0, std::floor(10.0f + 10.0f)}, Case{1, std::floor(10.0f + 50.0f)},
                          Case{2, std::floor(110.0f - 10.0f)}}) {
        SCOPED_TRACE(c.alignment);
        Button button(Rect(10, 20, 100, 30), Rect(12, 22, 10, 10), fourTiles, 0, 1, 2, 3, overlayTiles, 1);
        button.label = Kelvane::TextLabel("Go", white, c.alignment);
        clearQueue();
        button.draw(renderer, 1.0f, 2.0f, noClip);
        const auto glyphs = glyphQuads();
        ASSERT_EQ(glyphs.size(), 2u);
        const float left = glyphs[0].destination.x();
        const float lineWidth = width("Go");
        const float expectedLeft = c.alignment == 0   ? c.anchorX
                                   : c.alignment == 1 ? c.anchorX - lineWidth / 2.0f
                                                      : c.anchorX - lineWidth;
        EXPECT_NEAR(left, expectedLeft, 1.0f);
        EXPECT_EQ(glyphs[0].destination.y(), y);
        EXPECT_FLOAT_EQ(glyphs[0].depth, 1.2f);
        ASSERT_EQ(quadsOf(130).size(), 1u);
        EXPECT_TRUE(rectNear(quadsOf(130)[0].destination, 12, 22, 10, 10));
    }

    // An alignment outside 0 to 2 draws no label, and an overlay tile of -1 draws no overlay.
    Button odd(Rect(10, 20, 100, 30), Rect(), fourTiles, 0, 1, 2, 3, overlayTiles, -1);
    odd.label = Kelvane::TextLabel("Go", white, 7);
    clearQueue();
    odd.draw(renderer, 1.0f, 1.0f, noClip);
    EXPECT_TRUE(glyphQuads().empty());
    EXPECT_TRUE(quadsOf(130).empty());
}
