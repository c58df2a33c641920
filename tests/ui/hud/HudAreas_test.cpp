// The clickable elements a panel names for the play scripts: only what the last frame drew. A list that
// changed under the pointer (a trader's rows after the market was chosen) must not offer the row that
// stood there a moment ago, or a click meant for one good buys another.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/hud/InterfaceClick.h"

namespace {

TEST(HudAreas, OnlyWhatTheLastFrameDrewIsFound)
{
    endHudAreaFrame();
    publishHudArea("trade_buy_sword", Kelvane::Rect(10.0f, 10.0f, 20.0f, 20.0f));
    publishHudArea("trade_buy_bread", Kelvane::Rect(10.0f, 40.0f, 20.0f, 20.0f));
    ASSERT_TRUE(publishedHudArea("trade_buy_sword").has_value());
    EXPECT_EQ(publishedHudAreas("trade_buy_").size(), 2u);

    // The next frame draws another list: the log lies where the sword was.
    endHudAreaFrame();
    publishHudArea("trade_buy_log", Kelvane::Rect(10.0f, 10.0f, 20.0f, 20.0f));
    EXPECT_FALSE(publishedHudArea("trade_buy_sword").has_value());
    std::vector<std::string> names;
    for (const auto& [name, area] : publishedHudAreas("trade_buy_"))
        names.push_back(name);
    EXPECT_EQ(names, std::vector<std::string>{"trade_buy_log"});

    // Drawn again, an element is found again where it is drawn now.
    endHudAreaFrame();
    publishHudArea("trade_buy_sword", Kelvane::Rect(10.0f, 70.0f, 20.0f, 20.0f));
    ASSERT_TRUE(publishedHudArea("trade_buy_sword").has_value());
    EXPECT_EQ(publishedHudArea("trade_buy_sword")->y(), 70.0f);
    endHudAreaFrame();
}

} // namespace
