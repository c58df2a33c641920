#include "Kelvane/widgets/MultiSelectBox.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using Kelvane::MultiSelectBox;
using Kelvane::OptionMap;
using Kelvane::Rect;

namespace {

const OptionMap metalOptions = {{1, "Iron"}, {2, "Iron ore"}, {3, "Copper"}};

class MultiSelectBoxTest : public WidgetTest
{
  protected:
    MultiSelectBox make()
    {
        MultiSelectBox box(Rect(10, 400, 200, 30), picture(150), white, metalOptions);
        Kelvane::Scroll bar(Rect(0, 0, 8, 100), true);
        box.setScroll(bar);
        box.removeSheet = Kelvane::TileSheet(picture(140, 20, 10), 2, 1);
        box.removeTile = 0;
        box.removeHoveredTile = 1;
        box.inputManager = &input;
        return box;
    }
    void handle(MultiSelectBox& box, glm::vec2 pointer)
    {
        box.handleInput(pointer,
                        [this](std::vector<int> selection) { changes.push_back(std::move(selection)); });
    }
    // The first draw fits the box's height to its text; entries hang below the fitted box.
    void draw(MultiSelectBox& box)
    {
        clearQueue();
        box.draw(renderer, 1.0f, 1.0f, white, noClip);
    }
    void settle(MultiSelectBox& box)
    {
        draw(box);
        draw(box);
    }
    void click(MultiSelectBox& box, glm::vec2 pointer)
    {
        press(leftButton);
        handle(box, pointer);
        release(leftButton);
        draw(box);
    }
    glm::vec2 firstRow(const MultiSelectBox& box) const
    {
        return {box.bounds.center().x + 10.0f, box.bounds.y() - box.rowPitch + box.rowHeight / 2.0f};
    }

    std::vector<std::vector<int>> changes;
};

} // namespace

TEST_F(MultiSelectBoxTest, PickingAppendsAndKeepsTheListOpenWithoutPickedOptions)
{
    MultiSelectBox box = make();
    click(box, box.bounds.center());
    ASSERT_TRUE(box.focused);
    click(box, firstRow(box)); // Iron
    EXPECT_EQ(box.selection, std::vector<int>{1});
    EXPECT_EQ(changes, std::vector<std::vector<int>>{{1}});
    EXPECT_TRUE(box.focused);
    EXPECT_TRUE(input.keyboardCaptured);
    EXPECT_EQ(box.text, "");
    EXPECT_EQ(box.listedOptions, (OptionMap{{2, "Iron ore"}, {3, "Copper"}}));

    click(box, firstRow(box)); // now Iron ore
    EXPECT_EQ(box.selection, (std::vector<int>{1, 2}));
    EXPECT_EQ(changes.size(), 2u);

    // Typing a chosen label exactly picks it again: nothing changes and nobody is told.
    box.text = "Iron";
    frame();
    handle(box, box.bounds.center());
    EXPECT_EQ(box.selection, (std::vector<int>{1, 2}));
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(box.selectedId, -1);
    EXPECT_EQ(box.text, "");
}

TEST_F(MultiSelectBoxTest, RemoveMarkIsClickableWhereItIsDrawn)
{
    MultiSelectBox box = make();
    box.setSelectedIds({1, 2, 3});
    settle(box);
    const auto marks = quadsOf(140);
    ASSERT_EQ(marks.size(), 3u);
    // Marks sit at the box's right edge, 2 pixels in: 10 + 200 - 28 - 2.
    const Rect middle = marks[1].destination;
    EXPECT_TRUE(rectNear(middle, 180, box.bounds.y() - 60 + 3, 24, 24));

    // The left edge of the drawn mark removes the middle entry.
    click(box, {181.0f, middle.center().y});
    EXPECT_EQ(box.selection, (std::vector<int>{1, 3}));
    EXPECT_EQ(changes, (std::vector<std::vector<int>>{{1, 3}}));
    EXPECT_EQ(box.summary.text, "Iron\nCopper");
    EXPECT_EQ(box.listedOptions.count(2), 1u); // listed again
    EXPECT_FALSE(box.focused);                 // the click was taken by the mark

    frame();
    handle(box, box.removeMark(0).center());
    EXPECT_EQ(box.hoveredEntry, 0);
    draw(box);
    EXPECT_NEAR(quadsOf(140)[0].uv.x(), 0.5f, 1e-5f); // the hovered mark's picture
}

TEST_F(MultiSelectBoxTest, SelectionByIdsAndKeys)
{
    MultiSelectBox box = make();
    box.setKeyedOptions({{"copper", "Copper"}, {"iron", "Iron"}, {"tin", "Tin"}});
    box.setSelectedIds({2, 9, 0, 2});
    EXPECT_EQ(box.selection, (std::vector<int>{2, 0}));
    EXPECT_EQ(box.selectedKeys(), (std::vector<std::string>{"tin", "copper"}));

    box.setSelectedKeys({"iron", "gold", "iron", "copper"});
    EXPECT_EQ(box.selection, (std::vector<int>{1, 0}));
    EXPECT_EQ(box.summary.text, ""); // none of these rebuild the summary
}

TEST_F(MultiSelectBoxTest, EntriesStackBelowTheBoxWithTheirLabels)
{
    MultiSelectBox box = make();
    box.setSelectedIds({3, 1});
    settle(box);
    const auto frames = quadsOf(150);
    std::vector<Rect> entries;
    for (const auto& q : frames)
        if (q.depth == 1.0f)
            entries.push_back(q.destination);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(rectNear(entries[0], 10, box.bounds.y() - 30, 200, 28));
    EXPECT_TRUE(rectNear(entries[1], 10, box.bounds.y() - 60, 200, 28));
    std::size_t entryGlyphs = 0;
    for (const auto& q : glyphQuads())
        if (std::fabs(q.depth - 1.1f) < 1e-4f)
            ++entryGlyphs;
    EXPECT_EQ(entryGlyphs, std::string("CopperIron").size());
}
