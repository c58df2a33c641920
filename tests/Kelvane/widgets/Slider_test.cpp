#include "Kelvane/widgets/Slider.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using Kelvane::Slider;

namespace {

// A slider whose knob centre runs from 10 to 110: track 110 wide, knob 10 wide, no padding.
Slider exampleSlider(int minimum, int maximum)
{
    Slider slider;
    slider.minimum = minimum;
    slider.maximum = maximum;
    slider.trackWidth = 110.0f;
    slider.trackHeight = 10.0f;
    slider.knobWidth = 10.0f;
    slider.knobHeight = 16.0f;
    slider.trackTexture = picture(301);
    slider.fillTexture = picture(302);
    slider.knobTexture = picture(303);
    slider.knobHoveredTexture = picture(304);
    return slider;
}

class SliderTest : public WidgetTest
{
  protected:
    // Button down with the knob's centre at `centre`.
    void dragTo(Slider& slider, float centre)
    {
        frame();
        input.pressKey(leftButton);
        slider.handleInput(
            input, {centre - slider.knob.width / 2.0f, slider.knob.center().y},
            [this](int v) { values.push_back(v); }, [this] { ++dragStarts; });
    }

    std::vector<int> values;
    int dragStarts = 0;
};

} // namespace

TEST_F(SliderTest, DraggedKnobCentreGivesTheValue)
{
    struct Case
    {
        int minimum, maximum;
        float centre;
        int value;
    };
    const Case cases[] = {
        {0, 100, 60, 50}, {0, 100, 110, 100}, {0, 100, 500, 100}, {0, 100, 10, 0},
        {0, 100, -50, 0}, {50, 150, 60, 100}, {7, 7, 60, 7}, // no range: never a division by zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centre);
        Slider slider = exampleSlider(c.minimum, c.maximum);
        slider.draw(renderer, {0, 0}, 1.0f, 1.0f, noClip);
        ASSERT_EQ(slider.trackMin, 10.0f);
        ASSERT_EQ(slider.trackMax, 110.0f);
        values.clear();
        dragStarts = 0;
        input = Kelvane::InputManager();
        dragTo(slider, slider.knob.center().x); // grab the knob
        dragTo(slider, c.centre);
        EXPECT_EQ(values.back(), c.value);
        EXPECT_EQ(slider.value, c.value);
        EXPECT_EQ(dragStarts, 1);
    }
}

TEST_F(SliderTest, DragEndsOnReleaseOrWhenTheKeyboardIsTaken)
{
    Slider slider = exampleSlider(0, 100);
    slider.draw(renderer, {0, 0}, 1.0f, 1.0f, noClip);
    dragTo(slider, slider.knob.center().x);
    ASSERT_TRUE(slider.dragging);
    input.keyboardCaptured = true;
    dragTo(slider, 60);
    EXPECT_FALSE(slider.dragging);
    input.keyboardCaptured = false;
    dragTo(slider, 60); // pointer away from the knob: no new drag
    EXPECT_FALSE(slider.dragging);
    EXPECT_TRUE(values.size() <= 1u);
}

TEST_F(SliderTest, KnobIsDrawnWhereTheDragLeftItAtAnyScale)
{
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        Slider slider = exampleSlider(0, 100);
        slider.padX = 4.0f;
        slider.draw(renderer, {20, 30}, 1.0f, scale, noClip);
        input = Kelvane::InputManager();
        dragTo(slider, slider.knob.center().x);
        dragTo(slider, (slider.trackMin + slider.trackMax) / 2.0f);
        const float draggedLeft = slider.knob.x();
        clearQueue();
        slider.draw(renderer, {20, 30}, 1.0f, scale, noClip);
        EXPECT_NEAR(slider.knob.x(), draggedLeft, 1.0f);
        const auto knob = quadsOf(303).empty() ? quadsOf(304) : quadsOf(303);
        ASSERT_EQ(knob.size(), 1u);
        EXPECT_FLOAT_EQ(knob[0].depth, 1.3f);
    }
}

TEST_F(SliderTest, FillGrowsWithTheValue)
{
    Slider slider = exampleSlider(0, 100);
    slider.fillThickness = 3;
    slider.draw(renderer, {0, 0}, 1.0f, 1.0f, noClip); // the limits come from a first draw
    for (auto [value, fillWidth] : {std::pair{0, 0.0f}, std::pair{50, 55.0f}, std::pair{100, 110.0f}}) {
        SCOPED_TRACE(value);
        slider.setValue(value);
        clearQueue();
        slider.draw(renderer, {0, 0}, 1.0f, 1.0f, noClip);
        const auto fill = quadsOf(302);
        if (fillWidth == 0.0f) {
            EXPECT_TRUE(fill.empty());
            continue;
        }
        ASSERT_EQ(fill.size(), 1u);
        EXPECT_TRUE(rectNear(fill[0].destination, 0, 0, fillWidth, 3));
    }
}

TEST_F(SliderTest, AKnobPressedAnywhereMovesOnlyAsThePointerMoves)
{
    for (const float grab : {-4.0f, 0.0f, 4.0f}) {
        SCOPED_TRACE(grab);
        Slider slider = exampleSlider(0, 100);
        slider.setValue(30);
        // As a screen draws it, frame after frame: the first draw lays out the track the knob runs on.
        slider.draw(renderer, {0, 0}, 1.0f, 1.0f, noClip);
        slider.draw(renderer, {0, 0}, 1.0f, 1.0f, noClip);
        input = Kelvane::InputManager();
        values.clear();
        const glm::vec2 at(slider.knob.center().x + grab, slider.knob.center().y);
        frame();
        input.pressKey(leftButton);
        const auto report = [this](int v) { values.push_back(v); };
        slider.handleInput(input, at, report, {});
        slider.handleInput(input, at, report, {});
        EXPECT_EQ(slider.value, 30);
        slider.handleInput(input, {at.x + 10.0f, at.y}, report, {});
        EXPECT_EQ(slider.value, 40);
    }
}
