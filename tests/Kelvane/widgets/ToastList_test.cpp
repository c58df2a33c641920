/*
 * Ages, slides and stacks notices by calling add, update and draw by hand, then reads back the
 * result. Timing is read straight from the list's texts and remaining vectors, which run in
 * parallel. Layout is read from the queued quads, told apart by texture: id 160 marks a notice's
 * background, the font's atlas its glyphs. The helper that collects the boxes empties the queue
 * before drawing, so quads of an earlier draw don't count.
 */
#include "Kelvane/widgets/ToastList.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using Kelvane::ToastList;

namespace {

class ToastListTest : public WidgetTest
{
  protected:
    ToastList list()
    {
        ToastList toasts;
        toasts.lifetime = 15000.0f;
        toasts.anchor = {800.0f, 400.0f};
        toasts.background = picture(160);
        return toasts;
    }
    std::vector<Kelvane::Rect> boxes(ToastList& toasts, float scale = 1.0f)
    {
        clearQueue();
        toasts.draw(renderer, 5.0f, scale);
        std::vector<Kelvane::Rect> found;
        for (const auto& q : quadsOf(160))
            found.push_back(q.destination);
        return found;
    }
};

} // namespace

TEST_F(ToastListTest, NoticesLiveTheirLifetimeAndExpireTogether)
{
    ToastList toasts;
    EXPECT_EQ(toasts.lifetime, 3000.0f);
    toasts.add("early");
    // A notice takes its lifetime when it is added: "early" keeps 3000, and just the next two get
    // 15000.
    toasts.lifetime = 15000.0f;
    toasts.add("one");
    toasts.add("two");
    toasts.update(3000.0f);
    EXPECT_EQ(toasts.texts, (std::vector<std::string>{"early", "one", "two"})); // not below 0 yet
    // "early" drops to -0.5 and goes; the others hold 15000 - 3000 - 0.5 = 11999.5, which a float
    // stores exactly.
    toasts.update(0.5f);
    EXPECT_EQ(toasts.texts, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(toasts.remaining, (std::vector<float>{11999.5f, 11999.5f}));
    toasts.update(20000.0f);
    EXPECT_TRUE(toasts.texts.empty());
    EXPECT_TRUE(toasts.remaining.empty());

    toasts.add("again");
    toasts.clear();
    EXPECT_TRUE(toasts.texts.empty());
}

TEST_F(ToastListTest, NoticeSlidesInFromTheRightAndOutAgain)
{
    struct Case
    {
        const char* name;
        float aged;
        float x;
    };
    // The box is 200 wide and rests 5 short of the anchor, at 595. Sliding covers 205 in 750 time
    // units, so at age 375 it is 102.5 away; leaving starts with 750 left, at 14250.
    const float resting = std::floor(800.0f - 200.0f - 5.0f);
    const Case cases[] = {
        {"just added: off-screen at the anchor", 0.0f, resting + 205.0f},
        {"half way in", 375.0f, resting + 102.5f},
        {"in place", 750.0f, resting},
        {"starts leaving", 14250.0f, resting},
        {"half way out", 14625.0f, resting + 102.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToastList toasts = list();
        toasts.add("Published");
        toasts.update(c.aged);
        const auto drawn = boxes(toasts);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_NEAR(drawn[0].x(), c.x, 0.01f);
    }
}

TEST_F(ToastListTest, NoticesStackDownwardOldestFirst)
{
    ToastList toasts = list();
    const std::string longer = "second, a text long enough to wrap onto more lines of the notice";
    toasts.add("first");
    toasts.add(longer);
    const auto drawn = boxes(toasts);
    ASSERT_EQ(drawn.size(), 2u);
    const float fh = lineHeight();
    Kelvane::TextLabel wrapped(longer, white, 0);
    wrapped.wrapWidth = 190;
    const float longerHeight = renderer.measureText(wrapped).y;
    ASSERT_GT(longerHeight, fh);
    EXPECT_FLOAT_EQ(drawn[0].height, 6.0f + fh);
    // y is the lower edge and grows upward. With a line height of 19, the first box is 25 high and
    // sits at 365, and the next one's top is at 355.
    EXPECT_FLOAT_EQ(drawn[0].y(), 400.0f - 10.0f - drawn[0].height);
    EXPECT_FLOAT_EQ(drawn[1].height, 6.0f + longerHeight);
    EXPECT_FLOAT_EQ(drawn[1].y(), drawn[0].y() - 10.0f - drawn[1].height);
    // Each text starts inside its box, its first line 3 pixels below the top.
    std::size_t inside = 0;
    for (const auto& q : glyphQuads())
        inside += q.destination.y() >= drawn[1].y() && q.destination.y() < drawn[0].corners[0].y ? 1 : 0;
    EXPECT_EQ(inside, glyphQuads().size());
    EXPECT_FALSE(glyphQuads().empty());
}

TEST_F(ToastListTest, DrawsNothingWithoutAFont)
{
    ToastList toasts = list();
    toasts.add("x");
    // The batch is ready but no font is loaded, so the empty queue shows that the background is
    // left out too.
    Kelvane::Renderer bare;
    bare.initSpriteBatch();
    bare.spriteBatch->begin();
    toasts.draw(bare, 1.0f, 1.0f);
    EXPECT_TRUE(bare.queuedQuads().empty());
}
