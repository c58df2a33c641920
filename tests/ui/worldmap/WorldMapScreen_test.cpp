#include <algorithm>
#include <cmath>
#include <tuple>

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_mouse.h>
#include <gtest/gtest.h>

#include "core/WorldMapListener.h"
#include "ui/menu/MenuTestSupport.h"

namespace {

class WorldMapTest : public MenuTest
{
  protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        menu->menuOpen = true;
        playerState().state = 31;
        nextFrame();
        frame();
    }
    WorldMapScreen& screen() { return menu->worldMap(); }

    // Every quad of the map's band, in an order that does not depend on the walk.
    std::vector<std::tuple<float, float, float, float, float, std::uint32_t>> mapQuads()
    {
        std::vector<std::tuple<float, float, float, float, float, std::uint32_t>> quads;
        for (const Kelvane::QueuedQuad& quad : renderer.queuedQuads())
            if (quad.depth >= 30.0f)
                quads.emplace_back(quad.depth, quad.destination.x(), quad.destination.y(), quad.destination.width,
                                   quad.destination.height, quad.texture);
        std::sort(quads.begin(), quads.end());
        return quads;
    }
};

TEST_F(WorldMapTest, TheZoomClimbsItsLadderUnderThePointer)
{
    struct ZoomCase
    {
        float from;
        std::uint32_t key;
        bool control;
        float to;
    };
    const ZoomCase cases[] = {
        {1.0f, Kelvane::WHEEL_UP, false, 2.0f},   {1.0f, Kelvane::WHEEL_DOWN, false, 0.8f},
        {0.8f, Kelvane::WHEEL_DOWN, false, 0.6f}, {0.6f, Kelvane::WHEEL_DOWN, false, 0.4f},
        {0.4f, Kelvane::WHEEL_DOWN, false, 0.4f}, {13.0f, Kelvane::WHEEL_UP, false, 13.0f},
        {0.6f, Kelvane::WHEEL_UP, false, 0.8f},   {3.0f, SDLK_PLUS, false, 4.0f},
        {3.0f, SDLK_PLUS, true, 3.0f},            {3.0f, SDLK_KP_MINUS, true, 3.0f},
        {3.0f, Kelvane::WHEEL_UP, true, 4.0f},    {3.0f, SDLK_MINUS, false, 2.0f},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << c.key << (c.control ? " with Ctrl" : ""));
        screen().zoom = c.from;
        screen().viewOffset = {100.0f, 50.0f};
        nextFrame();
        pointAt(screen().mapArea.center());
        if (c.control)
            input.pressKey(SDLK_LCTRL);
        input.pressKey(c.key);
        screen().handleZoom();
        input.releaseKey(c.key);
        input.releaseKey(SDLK_LCTRL);
        EXPECT_FLOAT_EQ(screen().zoom, c.to);
    }
    // Outside the map area nothing zooms.
    screen().zoom = 1.0f;
    nextFrame();
    pointAt({1.0f, 1.0f});
    input.pressKey(Kelvane::WHEEL_UP);
    screen().handleZoom();
    EXPECT_FLOAT_EQ(screen().zoom, 1.0f);
}

TEST_F(WorldMapTest, ADragStartsOnlyInsideTheViewportAndFollowsTheMouseOut)
{
    const Kelvane::Rect view = screen().mapViewport;
    nextFrame();
    pointAt({view.x() - 5.0f, view.center().y});
    input.pressKey(SDL_BUTTON_RIGHT);
    screen().handleDrag();
    EXPECT_FALSE(screen().dragging);
    input.releaseKey(SDL_BUTTON_RIGHT);

    screen().viewOffset = {100.0f, 100.0f};
    nextFrame();
    pointAt(view.center());
    input.pressKey(SDL_BUTTON_RIGHT);
    screen().handleDrag();
    EXPECT_TRUE(screen().dragging);
    nextFrame();
    pointAt({view.x() - 40.0f, view.center().y + 10.0f});
    screen().handleDrag();
    EXPECT_TRUE(screen().dragging);
    EXPECT_EQ(screen().viewOffset, glm::vec2(100.0f + view.center().x - (view.x() - 40.0f), 90.0f));
    input.releaseKey(SDL_BUTTON_RIGHT);
    nextFrame();
    screen().handleDrag();
    EXPECT_FALSE(screen().dragging);
}

// The left button pans as the right one does once the pointer moves away from where it went down; let go
// near that spot it is a click, which selects the region under it (and only then).
TEST_F(WorldMapTest, ALeftDragPansWithoutSelectingAndAClickStillSelects)
{
    struct Case
    {
        const char* name;
        glm::vec2 move; // from the press to the release
        bool pans;
    };
    const Case cases[] = {
        {"held still", {0.0f, 0.0f}, false},
        {"a shaky click", {2.0f, -2.0f}, false},
        {"a drag to the left", {-60.0f, 0.0f}, true},
        {"a drag down and right", {30.0f, -40.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen().selectedRegion = kPlayerRegion;
        const glm::vec2 start = screen().regionTile(kSettlementRegion).center();
        nextFrame();
        pointAt(start);
        input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
        frame();
        // The small world fits its viewport, so drawing would pull the offset back: the moves only read input.
        screen().viewOffset = {200.0f, 200.0f};
        for (int step = 1; step <= 4; ++step) {
            nextFrame();
            pointAt(start + c.move * (static_cast<float>(step) / 4.0f));
            screen().input();
        }
        EXPECT_EQ(screen().dragging, c.pans);
        // the map follows the pointer: what lay under it at the press lies under it now
        EXPECT_EQ(screen().viewOffset, c.pans ? glm::vec2(200.0f, 200.0f) - c.move : glm::vec2(200.0f, 200.0f));
        nextFrame();
        pointAt(start + c.move);
        frame();
        EXPECT_EQ(screen().selectedRegion, kPlayerRegion) << "nothing is selected while the button is held";
        input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
        nextFrame();
        frame();
        EXPECT_FALSE(screen().dragging);
        EXPECT_EQ(screen().selectedRegion, c.pans ? kPlayerRegion : kSettlementRegion) << "a drag is no click";
        screen().route.clear();
    }
}

TEST_F(WorldMapTest, AFocusWaitsForTheFirstLayoutAndALinkOpensTheMapOnIt)
{
    menu = std::make_unique<GameMenuSystem>(manager);
    playerState().state = 0;
    WorldMapListener listener(manager);
    listener.onLink("2,6");
    EXPECT_EQ(playerState().state, 31);
    // The menu opens on the map; its viewport has no size before the first drawing.
    nextFrame();
    menu->input();
    EXPECT_TRUE(menu->menuOpen);
    EXPECT_EQ(menu->currentTab, 0);
    EXPECT_EQ(playerState().minimapViewX, 2) << "the focus waits for the layout";
    menu->drawUI(renderer);
    nextFrame();
    menu->input();
    EXPECT_EQ(screen().selectedRegion, 6 * kSide + 2);
    EXPECT_FLOAT_EQ(screen().zoom, 2.0f);
    EXPECT_EQ(playerState().minimapViewX, Player::kNoWorldMapFocus);

    // A link while another tab shows switches to the map.
    menu->currentTab = 4;
    listener.onLink("0,0");
    nextFrame();
    menu->input();
    EXPECT_EQ(menu->currentTab, 0);
    EXPECT_EQ(screen().selectedRegion, 0) << "region 0 is a region";
}

TEST_F(WorldMapTest, TheCulledWalkQueuesWhatTheFullWalkWould)
{
    struct CullCase
    {
        int side;
        float zoom;
        glm::vec2 offset;
    };
    const CullCase cases[] = {
        {65, 0.4f, {0.0f, 0.0f}}, {65, 1.0f, {300.0f, 200.0f}}, {65, 13.0f, {5000.0f, 4100.0f}},
        {65, 13.0f, {0.0f, 0.0f}}, {kSide, 1.0f, {40.0f, 40.0f}},
    };
    for (const CullCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " regions a side at zoom " << c.zoom);
        installRegions(c.side);
        map.regionIndex = -1;
        manager.getComponent<Position2D>(player).region = c.side * c.side / 2;
        std::vector<std::tuple<float, float, float, float, float, std::uint32_t>> walks[2];
        for (bool cull : {true, false}) {
            screen().cullRegions = cull;
            screen().zoom = c.zoom;
            screen().viewOffset = c.offset;
            screen().selectedRegion = c.side + 1;
            nextFrame();
            pointAt(screen().mapViewport.center());
            screen().drawMap(renderer);
            walks[cull ? 0 : 1] = mapQuads();
            if (cull && c.zoom > 1.0f && c.side > kSide)
                EXPECT_LT(screen().visitedRegions, c.side * c.side / 4);
        }
        EXPECT_EQ(walks[0], walks[1]);
        EXPECT_GT(walks[0].size(), 3u);
    }
}

// A world smaller than the viewport lies in a margin: the overlay pictures of its edge regions, which
// overhang their tiles, stop at the world's edge instead of standing in the empty margin beside it.
TEST_F(WorldMapTest, NothingOfTheWorldsEdgeRegionsIsDrawnPastTheWorld)
{
    const struct
    {
        const char* what;
        float zoom;
        glm::vec2 offset;
    } cases[] = {
        {"a world narrower and lower than the view", 2.0f, {0.0f, 0.0f}},
        {"zoomed out", 1.0f, {0.0f, 0.0f}},
        {"zoomed in past the view, scrolled to its far corner", 13.0f, {1.0e6f, 1.0e6f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        screen().zoom = c.zoom;
        screen().viewOffset = c.offset;
        nextFrame();
        pointAt({0.0f, 0.0f});
        screen().drawMap(renderer);
        const float t = std::floor(16.0f * c.zoom);
        const Kelvane::Rect first = screen().regionTile(0);
        const Kelvane::Rect& view = screen().mapViewport;
        const float left = std::max(first.x(), view.x()), bottom = std::max(first.y(), view.y());
        const float right = std::min(first.x() + kSide * t, view.x() + view.width);
        const float top = std::min(first.y() + kSide * t, view.y() + view.height);
        int overlays = 0;
        for (const Kelvane::QueuedQuad& quad : renderer.queuedQuads()) {
            // The ground (31) to the location pictures (36); the marker and outlines are the player's own.
            if (quad.depth < 31.0f || quad.depth > 36.5f)
                continue;
            overlays += quad.depth == 34.0f;
            EXPECT_GE(quad.destination.x(), left) << "depth " << quad.depth;
            EXPECT_GE(quad.destination.y(), bottom) << "depth " << quad.depth;
            EXPECT_LE(quad.destination.x() + quad.destination.width, right) << "depth " << quad.depth;
            EXPECT_LE(quad.destination.y() + quad.destination.height, top) << "depth " << quad.depth;
        }
        EXPECT_GT(overlays, 0);
    }
}

TEST_F(WorldMapTest, AClickSelectsARegionAndTheFirstFrameSelectsThePlayers)
{
    menu = std::make_unique<GameMenuSystem>(manager);
    menu->menuOpen = true;
    sounds.clear();
    nextFrame();
    frame();
    EXPECT_EQ(screen().selectedRegion, kPlayerRegion);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 33), 1);
    nextFrame();
    frame();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 33), 1) << "once";

    nextFrame();
    pointAt(screen().regionTile(kSettlementRegion).center());
    input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
    frame();
    input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
    nextFrame();
    frame();
    EXPECT_EQ(screen().selectedRegion, kSettlementRegion);
    EXPECT_EQ(screen().selectedRegion, kSettlementRegion);
    std::string all;
    for (const ShownText& text : measuredFrame())
        all += text.text + "|";
    EXPECT_NE(all.find("Ashford"), std::string::npos) << all;
}

// Days behind the calendar are caught up one a frame, the date over a bar showing how far the history
// has come, and the last frame ends where one run of the whole gap would.
TEST_F(WorldMapTest, TheHistoryCatchesUpADayAFrame)
{
    Kelvane::ThreadPool pool(1);
    WorldMapScreen map(manager, std::make_unique<HistorySimulationRunner>(250.0f, HistorySimulationRunner::Groups{}, pool));
    clock.year = 3;
    clock.day = 40;
    clock.lastSimulatedYear = 3;
    clock.lastSimulatedDay = 10;
    int frames = 0;
    while (map.historyDaysBehind() > 0 && frames < 400) {
        map.update(16.0f);
        ++frames;
        if (clock.lastSimulatedDay == 25) {
            nextFrame();
            map.layout(menu->contentRect, renderer, 3.0f);
            map.drawUI(renderer);
            bool dated = false;
            for (const auto& text : renderer.texts)
                dated = dated || text.text == "Year 3, day 25";
            EXPECT_TRUE(dated) << "the date the history has reached";
            EXPECT_EQ(quadsIn(hudImage(1), 40.45f, 40.56f).size(), 2u) << "the bar and its track";
        }
    }
    // The first run waits for the interval; each further day takes one frame.
    EXPECT_EQ(frames, 30 + 15);
    EXPECT_EQ(clock.lastSimulatedDay, 40);
    EXPECT_EQ(clock.lastSimulatedYear, 3);
}

} // namespace
