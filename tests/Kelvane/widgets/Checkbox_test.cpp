/*
 * Checks how a checkbox takes a click and what it draws for its state. The click test drives
 * handleInput through a shared input manager, so a press that one box consumes is gone for the
 * next box handled. The draw test goes round the input, sets checked and hovered directly and
 * inspects the queued quads.
 */
#include "Kelvane/widgets/Checkbox.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using Kelvane::Checkbox;
using Kelvane::Rect;

namespace {

class CheckboxTest : public WidgetTest
{
  protected:
    // Does not start a new frame, so two calls after a single press compete for the same click.
    void click(Checkbox& box, glm::vec2 pointer)
    {
        box.inputManager = &input;
        box.handleInput(pointer);
    }
};

} // namespace

TEST_F(CheckboxTest, ClickFlipsAndIsConsumed)
{
    Checkbox first(Rect(0, 0, 20, 20), picture(101), picture(102), picture(103));
    Checkbox second(Rect(0, 0, 20, 20), picture(101), picture(102), picture(103));
    press(leftButton);
    click(first, {10, 10});
    click(second, {10, 10});
    EXPECT_TRUE(first.checked);
    EXPECT_FALSE(second.checked); // the click was taken by the first
    EXPECT_TRUE(first.hovered);

    // Releasing and pressing again makes a fresh click. This one lands at x = 30, outside the 20
    // wide box, so it clears hovered and leaves checked alone.
    release(leftButton);
    press(leftButton);
    click(first, {30, 10});
    EXPECT_TRUE(first.checked);
    EXPECT_FALSE(first.hovered);

    release(leftButton);
    press(leftButton);
    // A captured keyboard holds back mouse clicks on the checkbox too, even with the pointer
    // inside it.
    input.keyboardCaptured = true; // a text box is being edited
    click(first, {10, 10});
    EXPECT_TRUE(first.checked);
}

TEST_F(CheckboxTest, DrawPicksPictureOrTileByState)
{
    const Kelvane::TileSheet sheet(picture(110, 30, 10), 3, 1);
    struct Case
    {
        const char* name;
        Checkbox box;
        bool checked, hovered;
        std::uint32_t texture; // 0: nothing drawn
        int sheetColumn;       // tile drawn from the sheet, -1 for a picture
    };
    Checkbox pictures(Rect(0, 0, 20, 20), picture(101), picture(102), picture(103));
    // Without a checked picture the other two pictures go unused, even while the box is unchecked:
    // with a sheet it draws tiles (0 idle, 1 checked, 2 hovered), without one it draws nothing.
    Checkbox noCheckedPicture(Rect(0, 0, 20, 20), picture(101), picture(102), Kelvane::Texture());
    Checkbox fallsBack = noCheckedPicture;
    fallsBack.tileSheet = sheet;
    const Case cases[] = {
        {"picture checked", pictures, true, true, 103, -1},
        {"picture hovered", pictures, false, true, 102, -1},
        {"picture idle", pictures, false, false, 101, -1},
        {"sheet checked shows tile 1", Checkbox(Rect(0, 0, 20, 20), sheet), true, false, 110, 1},
        {"sheet hovered shows tile 2", Checkbox(Rect(0, 0, 20, 20), sheet), false, true, 110, 2},
        {"no checked picture falls back to the sheet", fallsBack, false, false, 110, 0},
        {"nothing set draws nothing", noCheckedPicture, false, true, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearQueue();
        Checkbox box = c.box;
        box.checked = c.checked;
        box.hovered = c.hovered;
        box.draw(renderer, 2.0f, 1.0f, white, noClip);
        if (c.texture == 0) {
            EXPECT_TRUE(quads().empty());
            continue;
        }
        ASSERT_EQ(quads().size(), 1u);
        EXPECT_EQ(quads()[0].texture, c.texture);
        if (c.sheetColumn >= 0) {
            EXPECT_NEAR(quads()[0].uv.x(), c.sheetColumn / 3.0f, 1e-5f);
        }
    }
}
