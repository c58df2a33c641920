// The map editor's zoom: steps of 16 within 16..160, the tile at the centre of the view kept there.

#include <cmath>

#include <gtest/gtest.h>

#include "editors/map/MapMakerScreen.h"

namespace {

TEST(MapMakerZoom, StepsStayWithinTheirBoundsAndKeepTheCentreTile)
{
    struct Case
    {
        float from;
        int steps;
        float to;
    };
    const Case cases[] = {{144.0f, 1, 160.0f}, {160.0f, 1, 160.0f}, {32.0f, -1, 16.0f}, {16.0f, -1, 16.0f},
                          {64.0f, 1, 80.0f}};
    for (const Case& c : cases) {
        MapMakerScreen screen;
        screen.worldCamera.init(Kelvane::Rect(0.0f, 0.0f, 1366.0f, 768.0f));
        screen.tileWidth = screen.tileHeight = c.from;
        // The view's centre in the middle of tile (20, 11).
        screen.worldCamera.centerOn({20.5f * c.from, 11.5f * c.from});
        screen.zoom(c.steps);
        EXPECT_EQ(screen.tileWidth, c.to) << c.from;
        EXPECT_EQ(screen.tileHeight, c.to) << c.from;
        const Kelvane::Rect& view = screen.worldCamera.view;
        EXPECT_EQ(std::floor((view.x() + view.width / 2.0f) / c.to), 20.0f) << c.from;
        EXPECT_EQ(std::floor((view.y() + view.height / 2.0f) / c.to), 11.0f) << c.from;
    }
}

} // namespace
