/*
 * Tests the scrolling list of entity and density rows, EntityConfigInputList, by feeding it input
 * and drawing it frame by frame. Clicks are aimed at rects left by the last draw, so a list is
 * drawn once before it is clicked. The tests follow two outputs: the pairs from getValues, and the
 * `changed` flag, which the list raises and the test lowers itself.
 */
#include "editors/EditorTestSupport.h"

#include "editors/inputs/EntityConfigInputs.h"

namespace {

class SpawnList : public EditorTest
{
  protected:
    // The list area is a fixed band of the screen (y 180 to 326 at s = 2): the list is drawn just
    // above it, as the procedural map editor draws it below its form.
    const glm::vec2 listOrigin{20.0f, 330.0f};

    void drawList(EntityConfigInputList& list)
    {
        // A copy serves as the pen, so that each draw starts from the same origin.
        glm::vec2 pen = listOrigin;
        list.draw(renderer, pen, 10.0f);
    }
    void step(EntityConfigInputList& list, glm::vec2 pointer)
    {
        // Input is handled before drawing, so it meets the layout of the previous frame, and the
        // draw then shows its result.
        list.handleInput(input, pointer);
        drawList(list);
    }
    // The point is taken from the last draw.
    void clickIn(EntityConfigInputList& list, glm::vec2 point)
    {
        press(leftButton);
        step(list, point);
        // Without the release the button would still be held in the next step.
        releaseAll();
    }
    static glm::vec2 outside() { return {900.0f, 600.0f}; }
};

TEST_F(SpawnList, TheScrollRangeFollowsTheRows)
{
    // Two rows fit into the list area and leave nothing to scroll; ten overflow it by 374.
    for (auto [rows, range] : {std::pair{2, 0.0f}, std::pair{10, 374.0f}}) {
        SCOPED_TRACE(rows);
        EntityConfigInputList list(options);
        list.reset();
        for (int i = 0; i < rows; ++i)
            list.addRow();
        // Drops what was queued earlier, so the search for the scroll bar's quads sees this draw
        // alone.
        clearQueue();
        drawList(list);
        EXPECT_EQ(list.scroll.range, range);
        EXPECT_EQ(quadsOf(editorImageTexture(110)).empty(), range == 0.0f) << "no scroll bar without a range";
        EXPECT_EQ(list.scroll.getOffset(), 0.0f) << "the view starts at the top";
    }
}

TEST_F(SpawnList, AddingLeavesTheFlagAndRemovingRaisesIt)
{
    EntityConfigInputList list(options);
    list.reset();
    EXPECT_TRUE(list.getValues().empty());
    drawList(list);
    clickIn(list, list.addButtonRect.center());
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_FALSE(list.changed);
    // A new row is returned at once, with an empty id and a density of 0, although adding it did
    // not raise the flag.
    EXPECT_EQ(list.getValues(), (std::vector<std::pair<std::string, int>>{{"", 0}}));
    clickIn(list, list.removeButtonRects[0].center());
    EXPECT_TRUE(list.rows.empty());
    EXPECT_TRUE(list.changed);
    EXPECT_TRUE(list.getValues().empty());
}

TEST_F(SpawnList, RowsTakeInputOnlyOverTheList)
{
    EntityConfigInputList list(options);
    list.reset();
    list.addRow();
    drawList(list);
    EntityConfigInput& row = list.rows[0];
    ASSERT_TRUE(list.listArea.contains(row.densityBox.bounds.center()));
    clickIn(list, row.densityBox.bounds.center());
    ASSERT_TRUE(row.densityBox.focused);
    // Lowered after the click, so that the checks below react to the typing alone.
    list.changed = false;
    typeText("5");
    step(list, outside());
    EXPECT_EQ(row.densityBox.text, "");
    EXPECT_FALSE(list.changed) << "typing with the pointer away from the list does nothing";
    typeText("7");
    step(list, row.densityBox.bounds.center());
    // The result is "7" and not "57": keys typed while the pointer was away are dropped, not held
    // back for later.
    EXPECT_EQ(row.densityBox.text, "7");
    EXPECT_TRUE(list.changed);
}

TEST_F(SpawnList, ClearingAChoiceRaisesTheFlag)
{
    EntityConfigInputList list(options);
    list.reset();
    list.addRow();
    EntityConfigInput& row = list.rows[0];
    row.entityBox.selectByKey("ed_wolf");
    row.densityBox.text = "12";
    drawList(list);
    ASSERT_EQ(list.getValues(), (std::vector<std::pair<std::string, int>>{{"ed_wolf", 12}}));

    clickIn(list, row.densityBox.bounds.center());
    list.changed = false;
    // One Delete empties the whole box, so "12" turns into no density, which reads as 0.
    press(SDLK_DELETE);
    step(list, row.densityBox.bounds.center());
    EXPECT_TRUE(list.changed) << "an emptied density";
    EXPECT_EQ(list.getValues()[0].second, 0);

    press(SDLK_RETURN);
    step(list, row.entityBox.bounds.center());
    clickIn(list, row.entityBox.bounds.center());
    ASSERT_TRUE(row.entityBox.focused);
    list.changed = false;
    press(SDLK_DELETE);
    step(list, row.entityBox.bounds.center());
    EXPECT_TRUE(list.changed) << "a cleared entity";
    EXPECT_EQ(list.getValues()[0].first, "");
}

TEST_F(SpawnList, DensitiesAreHeldToTheirRange)
{
    struct Case
    {
        const char* text;
        int value;
    };
    // Numbers are held between 1 and 9999, so "0" and "-5" both give 1. Text without a number,
    // empty or just "-", gives 0 instead, which keeps an unset density apart from the lowest one.
    for (const Case& row :
         {Case{"0", 1}, Case{"-5", 1}, Case{"12345", 9999}, Case{"", 0}, Case{"-", 0}, Case{"40", 40}}) {
        SCOPED_TRACE(row.text);
        EntityConfigInputList list(options);
        list.addRow();
        list.rows[0].densityBox.text = row.text;
        EXPECT_EQ(list.getValues()[0].second, row.value);
    }
    EntityConfigInputList list(options);
    list.reset();
    list.addRow();
    drawList(list);
    clickIn(list, list.rows[0].densityBox.bounds.center());
    // The eleven digits are cut to nine by the box, and the remaining 999999999 is then lowered to
    // 9999 by getValues.
    pasteText("99999999999");
    step(list, list.rows[0].densityBox.bounds.center());
    EXPECT_EQ(list.rows[0].densityBox.text.size(), 9u) << "the box takes nine characters";
    EXPECT_EQ(list.getValues()[0].second, 9999);
}

} // namespace
