/*
 * Checks that a widget reports its centre (10 + 30 / 2 = 25) until setPosition moves its bounds'
 * origin, and that a later setRect leaves the reported position alone.
 */
#include "Kelvane/widgets/Entity2D.h"

#include "../render/RenderTestSupport.h"

#include <gtest/gtest.h>

using Kelvane::Rect;

TEST(Entity2D, StoresCentreUntilMovedAndKeepsSizeWhenMoved)
{
    Kelvane::Entity2D widget(Rect(10, 20, 30, 40));
    EXPECT_EQ(widget.getPosition(), glm::vec2(25, 40));

    widget.setPosition({100, 200});
    EXPECT_TRUE(rectNear(widget.bounds, 100, 200, 30, 40));
    EXPECT_EQ(widget.getPosition(), glm::vec2(100, 200));

    widget.setRect(Rect(0, 0, 5, 5));
    EXPECT_TRUE(rectNear(widget.bounds, 0, 0, 5, 5));
    EXPECT_EQ(widget.getPosition(), glm::vec2(100, 200));
}
