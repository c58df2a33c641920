#include "Kelvane/widgets/Scroll.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using Kelvane::Rect;
using Kelvane::Scroll;

namespace {

// The track of the examples: Rect(100, 50, 10, 200) with a 10 x 20 handle and no margins, so the
// handle's centre runs from 60 to 240.
Scroll exampleScroll(bool startsAtTop, float range = 400.0f)
{
    Scroll scroll(Rect(100, 50, 10, 200), startsAtTop);
    scroll.range = range;
    scroll.setStyle(picture(201), picture(202, 10, 20), picture(203, 10, 20), 1.0f, 0.0f, 0.0f);
    return scroll;
}

class ScrollTest : public WidgetTest
{
  protected:
    void hold(Scroll& scroll, glm::vec2 pointer)
    {
        frame();
        input.pressKey(leftButton);
        scroll.handleInput(input, pointer, [this] { ++dragStarts; });
    }

    int dragStarts = 0;
};

} // namespace

TEST_F(ScrollTest, HandleFollowsOffsetAndOffsetCountsFromTheStart)
{
    struct Case
    {
        float offset;
        float handleBottom;
        float fromTop;
        float fromBottom;
    };
    for (const Case& c : {Case{0, 50, 400, 0}, Case{400, 230, 0, 400}, Case{100, 95, 300, 100}}) {
        SCOPED_TRACE(c.offset);
        Scroll top = exampleScroll(true);
        Scroll bottom = exampleScroll(false);
        for (Scroll* s : {&top, &bottom}) {
            s->offset = c.offset;
            s->updateHandle();
            EXPECT_TRUE(rectNear(s->handleRect, 100, c.handleBottom, 10, 20));
        }
        EXPECT_EQ(top.getOffset(), c.fromTop);
        EXPECT_EQ(bottom.getOffset(), c.fromBottom);
    }

    // Nothing to scroll: the handle rests at the start.
    Scroll emptyTop = exampleScroll(true, 0.0f);
    Scroll emptyBottom = exampleScroll(false, 0.0f);
    EXPECT_EQ(emptyTop.handleRect.y(), 230.0f);
    EXPECT_EQ(emptyBottom.handleRect.y(), 50.0f);
}

TEST_F(ScrollTest, DragStartsOnTheHandleAndFollowsThePointer)
{
    Scroll scroll = exampleScroll(true);
    scroll.offset = 400.0f;
    scroll.updateHandle();

    hold(scroll, {105, 100}); // button down away from the handle
    EXPECT_FALSE(scroll.dragging);
    release(leftButton);

    hold(scroll, {105, 240}); // on the handle
    EXPECT_TRUE(scroll.dragging);
    hold(scroll, {500, 150}); // still down, far to the side
    EXPECT_EQ(scroll.handleRect.y(), 140.0f);
    EXPECT_EQ(scroll.offset, 200.0f);
    hold(scroll, {105, 10});
    EXPECT_EQ(scroll.handleRect.y(), 50.0f);
    EXPECT_EQ(scroll.offset, 0.0f);
    EXPECT_EQ(dragStarts, 1);

    input.keyboardCaptured = true;
    hold(scroll, {105, 100});
    EXPECT_FALSE(scroll.dragging);
    input.keyboardCaptured = false;
    release(leftButton);
    frame();
    scroll.handleInput(input, {105, 100}, {});
    EXPECT_FALSE(scroll.dragging);
}

TEST_F(ScrollTest, HandleAsTallAsTheTrackKeepsTheOffsetInRange)
{
    for (int handleHeight : {20, 30}) {
        for (float pointerY : {-100.0f, 10.0f, 100.0f}) {
            SCOPED_TRACE(handleHeight);
            SCOPED_TRACE(pointerY);
            Scroll scroll(Rect(0, 0, 10, 20), true);
            scroll.range = 50.0f;
            scroll.offset = 30.0f;
            scroll.setStyle(picture(201), picture(202, 10, handleHeight), picture(203, 10, handleHeight),
                            1.0f, 0.0f, 0.0f);
            hold(scroll, scroll.handleRect.center());
            hold(scroll, {5, pointerY});
            EXPECT_TRUE(std::isfinite(scroll.offset));
            EXPECT_GE(scroll.offset, 0.0f);
            EXPECT_LE(scroll.offset, 50.0f);
            release(leftButton);
        }
    }
}

TEST_F(ScrollTest, WheelStepsInsideItsAreaAndConsumesBothKeys)
{
    struct Case
    {
        const char* name;
        float scale;
        bool fine;
        float range;
        float startOffset;
        std::uint32_t key;
        float expected;
    };
    const Case cases[] = {
        {"scale 2 notch up", 2.0f, false, 400, 100, Kelvane::WHEEL_UP, 120},
        {"stops at range", 2.0f, false, 400, 390, Kelvane::WHEEL_UP, 400},
        {"fine step", 2.0f, true, 400, 100, Kelvane::WHEEL_UP, 101},
        {"down stops at 0", 1.0f, false, 400, 5, Kelvane::WHEEL_DOWN, 0},
        {"nothing to scroll", 1.0f, false, 0, 0, Kelvane::WHEEL_UP, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scroll scroll = exampleScroll(true, c.range);
        scroll.scale = c.scale;
        scroll.fineSteps = c.fine;
        scroll.offset = c.startOffset;
        scroll.wheelArea = Rect(0, 0, 300, 300);
        input = Kelvane::InputManager();
        frame();
        input.scrollWheel(c.key == Kelvane::WHEEL_UP ? 1 : -1);
        scroll.handleInput(input, {50, 50}, {});
        EXPECT_EQ(scroll.offset, c.expected);
        EXPECT_FALSE(input.isKeyDown(c.key));
    }

    Scroll outside = exampleScroll(true);
    outside.wheelArea = Rect(0, 0, 10, 10);
    input = Kelvane::InputManager();
    frame();
    input.scrollWheel(1);
    outside.handleInput(input, {50, 50}, {});
    EXPECT_EQ(outside.offset, 0.0f);
    EXPECT_TRUE(input.isKeyPressed(Kelvane::WHEEL_UP)); // left for whatever lies under the pointer
}

TEST_F(ScrollTest, DrawsTrackAndHandleOnlyWithSomethingToScroll)
{
    Scroll idle = exampleScroll(true, 0.0f);
    idle.draw(renderer, 1.0f, 1.0f, white, noClip);
    EXPECT_TRUE(quads().empty());

    Scroll scroll = exampleScroll(true);
    scroll.draw(renderer, 1.0f, 1.0f, white, noClip);
    ASSERT_EQ(quads().size(), 2u);
    EXPECT_EQ(quads()[0].texture, 201u);
    EXPECT_EQ(quads()[1].texture, 202u);
    EXPECT_FLOAT_EQ(quads()[1].depth, 1.1f);

    clearQueue();
    scroll.hovered = true;
    scroll.draw(renderer, 1.0f, 1.0f, white, noClip);
    EXPECT_EQ(quads()[1].texture, 203u);
}

TEST_F(ScrollTest, MovingToTheStoredPointDoesNothing)
{
    Scroll scroll = exampleScroll(true);
    scroll.setPosition({105, 150}); // the centre stored by the constructor
    EXPECT_TRUE(rectNear(scroll.bounds, 100, 50, 10, 200));
    scroll.setPosition({0, 0});
    EXPECT_TRUE(rectNear(scroll.bounds, 0, 0, 10, 200));
    EXPECT_TRUE(rectNear(scroll.handleRect, 0, 0, 10, 20)); // offset 0 of 400: the bottom
}
