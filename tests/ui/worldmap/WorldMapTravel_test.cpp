/*
 * Drives the world map screen directly through journeys, notices, layout and settlements, and
 * checks what each leaves in the calendar, the player's components and the screen's own fields. A
 * journey runs from planRoute, which picks the way, trims it by supplies and takes the fare, to
 * advanceTravel, which moves the clock, the progress and the player's region together. Route,
 * progress, travel clock and the travelling flag are shared by these steps, so the tables put them
 * back between cases. The second fixture builds on the first and works the settlement window by
 * drawing it with the mouse held down.
 */
#include <cmath>
#include <string>
#include <vector>

#include <SDL2/SDL_mouse.h>
#include <gtest/gtest.h>

#include "components/Consumer.h"
#include "components/Equipment.h"
#include "data/character/GameDifficulty.h"
#include "Kelvane/widgets/ToastList.h"
#include "data/world/WorldDatabase.h"
#include "ui/menu/MenuTestSupport.h"

namespace {

// The 9 x 9 menu world on the world map: the player between regions in region 40 (column 4, row 4),
// fed and watered, with no wrap so that a wall of sea cannot be walked around.
class WorldTravelTest : public MenuTest
{
  protected:
    void SetUp() override
    {
        // The base fixture goes first, since the lines below already use its map, player, manager
        // and menu.
        MenuTest::SetUp();
        // The difficulty is global and outlives the fixture, so its value is kept here and put
        // back in TearDown.
        savedDifficulty = gameDifficulty.load();
        gameDifficulty = 1;
        map.worldRegions.settings.horizontalWrap = false;
        map.worldRegions.settings.verticalWrap = false;
        map.regionIndex = -1;
        manager.addComponent(player, Consumer{});
        manager.addComponent(player, Equipment{});
        menu->menuOpen = true;
        playerState().state = 31;
        // One whole frame passes with the menu open before a test touches the screen.
        nextFrame();
        frame();
    }
    void TearDown() override
    {
        gameDifficulty = savedDifficulty;
        manager.worldMapNotices.clear();
        MenuTest::TearDown();
    }
    WorldMapScreen& screen() { return menu->worldMap(); }
    // A reference to the live component: a test that assigns through it changes the player's real
    // needs, and assigning Consumer{} resets them all in one go.
    Consumer& needs() { return manager.getComponent<Consumer>(player); }
    int standsOn() { return manager.getComponent<Position2D>(player).region; }
    // Folds year, day and minute into one running count, so the difference of two readings stays
    // right when a journey passes midnight or a year's end. The year is cast first to make the
    // whole sum floating point.
    double clockMinutes() const
    {
        return (static_cast<double>(clock.year) * clock.daysPerYear + clock.day) * clock.minutesPerDay + clock.minute;
    }
    // Column 5 all sea.
    void seaWall()
    {
        // Regions are numbered row by row, so column 5 holds 5, 14, 23 and so on; row 4 gives 41,
        // right beside the player at 40. With wrapping off this cuts the map in two.
        for (int row = 0; row < kSide; ++row)
            map.worldRegions.getRegion(row * kSide + 5).biome = 1;
    }

    int savedDifficulty = 1;
};

// The figures fit travel in whole steps of 25 ms, each worth 108 minutes or 0.15 of a region. 100
// ms makes 4 steps, 432 minutes and 0.6; 520 ms makes 20 steps, 2160 minutes and 3.0, with 20 ms
// left over.
TEST_F(WorldTravelTest, TheCalendarRunsWithTheRouteAndStopsAtTheArrival)
{
    struct TimingCase
    {
        const char* name;
        std::vector<int> route;
        float frameMs;
        // An upper bound, as the loop also ends on arrival. Four regions need 27 steps, or 675 ms,
        // which 16 ms frames reach in 43 of the 400.
        int frames;
        double minutes;
        // Progress counts in places along the route: 0.6 is still on the way out of the first
        // region, 3.0 is on the fourth. Arrival sets it back to 0.
        float progress;
        int region;
    };
    const TimingCase cases[] = {
        // Four regions of 720 minutes each; the last step counts only up to the arrival.
        {"five regions", {40, 41, 42, 43, 44}, 16.0f, 400, 2880.0, 0.0f, 44},
        {"a tenth of a second", {40, 41, 42, 43, 44}, 100.0f, 1, 432.0, 0.6f, 40},
        // One long frame crosses three regions and lands on the last one reached.
        {"a long frame", {40, 41, 42, 43, 44}, 520.0f, 1, 2160.0, 3.0f, 43},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        manager.getComponent<Position2D>(player).region = 40;
        // The journey is set up by hand, without planRoute, so that supplies and fares play no
        // part in the timing.
        screen().route = c.route;
        screen().routeProgress = 0.0f;
        // Milliseconds left from an earlier case would count towards the first step of this one
        // and move the expected minutes.
        screen().travelClock = 0.0f;
        screen().travelling = true;
        const double before = clockMinutes();
        for (int k = 0; k < c.frames && screen().travelling; ++k)
            screen().advanceTravel(c.frameMs);
        EXPECT_NEAR(clockMinutes() - before, c.minutes, 1.0);
        EXPECT_NEAR(screen().routeProgress, c.progress, 1e-3);
        EXPECT_EQ(standsOn(), c.region);
        EXPECT_EQ(screen().travelling, c.region != c.route.back());
        // Arrival clears the route as well as the flag; a journey still under way keeps its full
        // route, with the regions already passed.
        EXPECT_EQ(screen().route.empty(), c.region == c.route.back());
    }
}

TEST_F(WorldTravelTest, SuppliesShortenOrDropARoute)
{
    struct TrimCase
    {
        const char* name;
        int difficulty;
        int hunger;
        // Asks for the whole way or nothing, but it bites just where the route has sea in it: the
        // last two rows differ in that alone, and one is shortened while the other is dropped.
        bool strict;
        bool overSea;
        // Length of the route handed in, with the region the player starts from counted.
        int regions;
        // -1: shorter than it was, but not empty.
        int left;
    };
    // Nothing is carried: the hungry live on the food in them, which the fast hunger eats in a region.
    const TrimCase cases[] = {
        {"fed", 1, 0, false, false, 3, 3},
        {"starving", 1, 8, false, false, 9, 0},
        {"starving at the easiest difficulty", 0, 8, false, false, 9, 9},
        {"hungry and out of food", 1, 4, false, false, 9, -1},
        {"hungry on a passage over land", 1, 4, true, false, 9, -1},
        {"hungry on a passage over the sea", 1, 4, true, true, 9, 0},
    };
    for (const TrimCase& c : cases) {
        SCOPED_TRACE(c.name);
        gameDifficulty = c.difficulty;
        needs().hungerStage = c.hunger;
        needs().food = c.hunger > 0 ? 0.0f : 100.0f;
        needs().foodInterval = c.hunger > 0 ? 1.0f : 15.6f;
        std::vector<int> found;
        // The trimming takes a route with its far end first and its start last: nine regions come
        // in as 8, 7, down to 0. Shortening therefore removes from the front.
        for (int k = c.regions - 1; k >= 0; --k)
            found.push_back(k);
        // Region 5 lies on the nine-region routes but not on the one of three. It is written for
        // each case, so sea from one row does not stay for the next.
        map.worldRegions.getRegion(5).biome = c.overSea ? 1 : 0;
        screen().limitRouteBySupplies(found, c.strict);
        // How far a hungry player gets is left open; what matters is that some of the route goes,
        // some stays, and the start is still at the back.
        if (c.left < 0) {
            EXPECT_GT(found.size(), 0u);
            EXPECT_LT(found.size(), static_cast<std::size_t>(c.regions));
            EXPECT_EQ(found.back(), 0) << "the far end goes, the start stays";
        } else {
            EXPECT_EQ(found.size(), static_cast<std::size_t>(c.left));
        }
    }
}

// Setting off with too little in the pack says which need cut the journey short or refused it; a
// journey the supplies leave no step of is no journey, so the next plan is free to set off.
TEST_F(WorldTravelTest, ASetOffCutOrRefusedByTheSuppliesNamesTheNeed)
{
    // Grows the table so that index 751 exists, and the max keeps a longer table from being cut.
    messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 752));
    const std::pair<int, const char*> texts[] = {
        {748, "Starving."}, {749, "Parched."}, {750, "Food for {} of {}."}, {751, "Water for {} of {}."}};
    // The test puts in its own wording, so the expected strings do not hang on the game's texts.
    for (const auto& [id, text] : texts)
        messages.messages[static_cast<std::size_t>(id)] = Kelvane::TextLabel(text, Kelvane::WHITE, 0);
    struct NeedCase
    {
        const char* name;
        int hunger;
        int thirst;
        // Nothing is carried: a hungry or thirsty player lives on what is in them, which goes in a region.
        bool travelling;
        std::vector<std::string> told;
    };
    // The count in the texts is of steps, not regions: 40 to 44 is five regions but four steps,
    // hence 0 of 4 when not even the first can be made.
    const NeedCase cases[] = {
        {"fed and watered", 0, 0, true, {}},
        {"starving", 8, 0, false, {"Starving."}},
        {"parched", 0, 8, false, {"Parched."}},
        {"hungry with nothing to eat", 4, 0, false, {"Food for 0 of 4."}},
        {"thirsty with nothing to drink", 0, 4, false, {"Water for 0 of 4."}},
    };
    for (const NeedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Kelvane::ToastList::instance().clear();
        manager.getComponent<Position2D>(player).region = 40;
        needs().hungerStage = c.hunger;
        needs().thirstStage = c.thirst;
        needs().food = c.hunger > 0 ? 0.0f : 100.0f;
        needs().water = c.thirst > 0 ? 0.0f : 100.0f;
        needs().foodInterval = c.hunger > 0 ? 1.0f : 15.6f;
        needs().waterInterval = c.thirst > 0 ? 1.0f : 15.6f;
        screen().selectedRegion = 44;
        screen().planRoute(true, true);
        EXPECT_EQ(screen().travelling, c.travelling);
        // The whole list is compared, so a second notice or a stray one fails the case too.
        EXPECT_EQ(Kelvane::ToastList::instance().texts, c.told);
        if (!c.travelling) {
            EXPECT_TRUE(screen().route.empty()) << "no route to the region the player stands on";
            // An exact comparison is right here: with no journey the clock fields stay the same,
            // so both sums come out identical.
            const double before = clockMinutes();
            screen().advanceTravel(100.0f);
            EXPECT_EQ(clockMinutes(), before) << "the calendar does not run for a journey that never set off";
        }
        screen().travelling = false;
        screen().route.clear();
        screen().routeProgress = 0.0f;
        screen().selectedRegion = 44;
        // Puts hunger, thirst, stores and intervals back to their defaults together, so the second
        // plan is held back by nothing but what the refusal may have left behind.
        needs() = Consumer{};
        screen().planRoute(true, true);
        EXPECT_TRUE(screen().travelling) << "fed again, the player sets off";
        screen().travelling = false;
        screen().route.clear();
        screen().routeProgress = 0.0f;
    }
}

TEST_F(WorldTravelTest, APassageCrossesTheSeaOnlyWhilePaidFor)
{
    seaWall();
    screen().selectedRegion = 42;
    screen().planRoute(true, true);
    EXPECT_TRUE(screen().route.empty()) << "on foot the sea cannot be crossed";
    EXPECT_FALSE(screen().travelling);

    struct FareCase
    {
        std::int64_t gold;
        bool sets_off;
        std::int64_t left;
    };
    // The two amounts lie on either side of the fare of 100: one coin short refuses the passage
    // and takes nothing, the exact sum sets off and leaves 0.
    for (const FareCase& c : {FareCase{99, false, 99}, FareCase{100, true, 0}}) {
        SCOPED_TRACE(c.gold);
        screen().route.clear();
        screen().travelling = false;
        playerState().sailing = true;
        manager.getComponent<Equipment>(player).gold = c.gold;
        sounds.clear();
        screen().planRoute(true, true);
        EXPECT_EQ(screen().travelling, c.sets_off);
        EXPECT_EQ(manager.getComponent<Equipment>(player).gold, c.left);
        // The way by sea is the straight one through 41, the very region that stopped the walker
        // above.
        EXPECT_EQ(screen().route, c.sets_off ? std::vector<int>({40, 41, 42}) : std::vector<int>{});
        // The keyboard is held for as long as a journey runs, so a refused one must leave it free.
        EXPECT_EQ(input.keyboardCaptured, c.sets_off);
    }
    input.keyboardCaptured = false;
}

// Setting off for a region no way reaches says so: on foot with the sea between, or on a paid passage to
// a region no water of the ship's sea touches. Only showing the way (a first click) says nothing.
TEST_F(WorldTravelTest, ARegionNoWayReachesIsToldOnSettingOff)
{
    messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 652));
    messages.messages[650] = Kelvane::TextLabel("No sea way.", Kelvane::WHITE, 0);
    messages.messages[651] = Kelvane::TextLabel("No land way.", Kelvane::WHITE, 0);
    seaWall();
    // Enough for the fares of both sailing cases, so a refusal here can come from the way alone
    // and not from the purse.
    manager.getComponent<Equipment>(player).gold = 500;
    struct Case
    {
        const char* what;
        bool sailing;
        // 38 is row 4, column 2, and touches no region of the sea in column 5. 42 is column 6,
        // right on its far shore.
        int target;
        bool start;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"on foot across the sea", false, 42, true, {"No land way."}},
        {"shown the way only", false, 42, false, {}},
        {"sailing to a region inland", true, 38, true, {"No sea way."}},
        {"sailing across to the far coast", true, 42, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Kelvane::ToastList::instance().clear();
        screen().route.clear();
        screen().travelling = false;
        screen().routeProgress = 0.0f;
        manager.getComponent<Position2D>(player).region = 40;
        playerState().sailing = c.sailing;
        screen().selectedRegion = c.target;
        screen().planRoute(c.start, false);
        EXPECT_EQ(Kelvane::ToastList::instance().texts, c.told);
        // No notice is not enough for a journey: the row that just shows the way is silent too,
        // yet must not set off.
        EXPECT_EQ(screen().travelling, c.told.empty() && c.start);
    }
    screen().travelling = false;
    input.keyboardCaptured = false;
}

// On the map a click shows the way to a region and a second click on it sets off: over the sea only on a
// paid passage. The region the player stands on never sets off: a journey of one region would run the
// calendar without ever arriving.
TEST_F(WorldTravelTest, ASecondClickSetsOffUnlessThePlayerStandsThere)
{
    seaWall();
    struct ClickCase
    {
        const char* name;
        int region;
        bool sailing;
        // Going up one row takes 9 off the region's number, so 40, 31, 22 is two steps straight
        // up, clear of the sea.
        std::vector<int> route;
        std::int64_t goldLeft;
    };
    const ClickCase cases[] = {
        {"the player's own region", 40, false, {}, 100},
        {"a region over land", 22, false, {40, 31, 22}, 100},
        {"a region over the sea on foot", 42, false, {}, 100},
        {"a region over the sea on a passage", 42, true, {40, 41, 42}, 0},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        playerState().sailing = c.sailing;
        manager.getComponent<Equipment>(player).gold = 100;
        // Press and release each get a frame of their own, so the second round reaches the screen
        // as a new click and not as a button still held.
        for (int click = 0; click < 2; ++click) {
            nextFrame();
            pointAt(screen().regionTile(c.region).center());
            input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
            frame();
            input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
            nextFrame();
            frame();
        }
        EXPECT_EQ(screen().selectedRegion, c.region);
        EXPECT_EQ(screen().travelling, !c.route.empty());
        // The route is compared for journeys that set off; for the others the flag and the unmoved
        // clock decide.
        if (!c.route.empty())
            EXPECT_EQ(screen().route, c.route);
        // The fare of 100 goes once over the two clicks: showing the way costs nothing.
        EXPECT_EQ(manager.getComponent<Equipment>(player).gold, c.goldLeft);
        const double before = clockMinutes();
        screen().advanceTravel(100.0f);
        EXPECT_EQ(clockMinutes() > before, !c.route.empty()) << "the calendar runs only with a journey";
        screen().travelling = false;
        screen().route.clear();
        screen().routeProgress = 0.0f;
        input.keyboardCaptured = false;
    }
}

TEST_F(WorldTravelTest, AStopEndsAtTheRegionAheadOrAtOnceWhereThePlayerStands)
{
    struct StopCase
    {
        float progress;
        int standing;
        std::vector<int> route;
        bool travelling;
    };
    // The route is cut at the next place not yet passed. Progress 2.3 rounds up to 3, so places 0
    // to 3 stay and the player walks on to 43. At 0.0 the cut falls on 40 itself, and 7.0 is held
    // to the last place, 4.
    const StopCase cases[] = {
        {2.3f, 42, {40, 41, 42, 43}, true},
        // In the first 25 ms nothing has moved: the journey ends where it began.
        {0.0f, 40, {}, false},
        // Past the last index the cut stays on the route.
        {7.0f, 44, {}, false},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.progress);
        manager.getComponent<Position2D>(player).region = c.standing;
        screen().route = {40, 41, 42, 43, 44};
        screen().routeProgress = c.progress;
        screen().travelling = true;
        nextFrame();
        input.pressKey(SDL_BUTTON_RIGHT);
        // Only the input step is called, so no travel step can move the progress between the press
        // and the checks.
        screen().input();
        input.releaseKey(SDL_BUTTON_RIGHT);
        EXPECT_EQ(screen().route, c.route);
        EXPECT_EQ(screen().travelling, c.travelling);
        // A journey ended on the spot also drops its progress and its part-used step, so the next
        // one starts from nothing.
        if (!c.travelling) {
            EXPECT_EQ(screen().routeProgress, 0.0f);
            EXPECT_EQ(screen().travelClock, 0.0f);
        }
    }
}

TEST_F(WorldTravelTest, ARiverWaterstheTravellerWithANoticeOverTheRegion)
{
    map.worldRegions.getRegion(41).riverEdges = "e";
    needs().water = 70.0f;
    needs().thirstStage = 2;
    screen().refillWaterAtRegion(41);
    EXPECT_EQ(needs().water, 100.0f);
    EXPECT_EQ(needs().thirstStage, 0);
    ASSERT_EQ(manager.worldMapNotices.size(), 1u);
    // 230 fits 100 for each of the two thirst stages taken away plus the 30 of water that was
    // missing.
    EXPECT_EQ(manager.worldMapNotices.front().value, 230);
    // Full and not thirsty: no notice.
    screen().refillWaterAtRegion(41);
    EXPECT_EQ(manager.worldMapNotices.size(), 1u);

    // A second notice of the same region waits a second; another region's shows at once.
    WorldMapNotice later;
    later.region = 41;
    later.value = 3;
    WorldMapNotice elsewhere = later;
    elsewhere.region = 42;
    manager.worldMapNotices.push_back(later);
    manager.worldMapNotices.push_back(elsewhere);
    // Both the first notice of 41 and the one of 42 come up here with an age of 0. The second of
    // 41 stays in the manager's queue.
    screen().updateNotices(16.0f);
    EXPECT_EQ(screen().notices.size(), 2u);
    EXPECT_EQ(manager.worldMapNotices.size(), 1u);
    nextFrame();
    screen().drawNotices(renderer);
    bool drawn = false;
    for (const auto& text : renderer.texts)
        drawn = drawn || text.text.find("+230") == 0;
    EXPECT_TRUE(drawn);
    screen().updateNotices(1000.0f);
    EXPECT_EQ(screen().notices.size(), 2u) << "the first of region 41 is shown for a second yet";
    // At 1000 ms exactly the queued notice still waits; at 1016 ms it comes up. The next 1000 ms
    // bring the first two to 2016 ms, past their two seconds, and leave the late one alone.
    screen().updateNotices(16.0f);
    EXPECT_EQ(screen().notices.size(), 3u);
    EXPECT_TRUE(manager.worldMapNotices.empty());
    screen().updateNotices(1000.0f);
    EXPECT_EQ(screen().notices.size(), 1u) << "a notice lives two seconds";
}

TEST_F(WorldTravelTest, TheButtonRowAndTheGaugesStandAsLaidOut)
{
    // The sizes below are plain pixels, so the resolution is fixed to keep the interface scale
    // from changing them.
    settings.resolution = {1280, 720};
    nextFrame();
    frame();
    const std::map<int, Kelvane::Button>& buttons = screen().buttons;
    ASSERT_EQ(buttons.size(), 5u);
    // Button keys in their order from left to right: key 3 stands first. The fifth button is
    // outside this row and is checked just for lying within the content.
    const int row[] = {3, 0, 1, 2};
    for (int k = 0; k < 4; ++k) {
        const Kelvane::Rect& rect = buttons.at(row[k]).bounds;
        EXPECT_EQ(rect.width, 32.0f);
        EXPECT_EQ(rect.height, 32.0f);
        if (k > 0)
            EXPECT_EQ(rect.x() - (buttons.at(row[k - 1]).bounds.x() + 32.0f), 4.0f);
    }
    // Four buttons of 32 and three gaps of 4 take 140 pixels, so the food gauge begins 34 pixels
    // after the row.
    EXPECT_EQ(screen().foodGaugeRect.x() - buttons.at(3).bounds.x(), 174.0f);
    EXPECT_EQ(screen().foodGaugeRect.width, 80.0f);
    for (const auto& [key, button] : buttons)
        EXPECT_TRUE(layoutInside(button.bounds, screen().contentRect)) << key;

    struct ZoomStep
    {
        float from;
        bool in;
        float to;
    };
    // Zoom moves along fixed stops, the same ones in both directions: 0.8, 1, 2. At 0.2 and at 10
    // a further press changes nothing.
    for (const ZoomStep& c : {ZoomStep{0.8f, true, 1.0f}, {1.0f, true, 2.0f}, {2.0f, false, 1.0f}, {1.0f, false, 0.8f},
                              {0.2f, false, 0.2f}, {10.0f, true, 10.0f}}) {
        SCOPED_TRACE(c.from);
        screen().zoom = c.from;
        if (c.in)
            screen().onZoomInButton();
        else
            screen().onZoomOutButton();
        EXPECT_FLOAT_EQ(screen().zoom, c.to);
    }
}

TEST_F(WorldTravelTest, TheRouteIsTintedByTheWorstNeedAndEndsInItsMark)
{
    needs().hungerStage = 5;
    needs().thirstStage = 1;
    // A route of one region has no leg to draw, which leaves the mark at its end. Hunger at 5
    // against thirst at 1 makes hunger the need that sets the colour.
    screen().route = {40};
    nextFrame();
    screen().drawRoute(renderer);
    const auto marks = quadsIn(hudSheet(26), 37.9f, 38.1f);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks.front().color, Kelvane::Color(250, 207, 147, 255));
    EXPECT_EQ(marks.front().destination.x(), screen().regionTile(40).x());
    screen().route.clear();
}

// Founding on the free region 50 and giving it up again, with the player's level-1 settlement
// costing 300 gold.
class SettlementWindowTest : public WorldTravelTest
{
  protected:
    void SetUp() override
    {
        WorldTravelTest::SetUp();
        LocationDatabase& locations = LocationDatabase::instance();
        // A full copy of the shared list, since the added settlement would otherwise stay for
        // later tests.
        savedSettlements = locations.settlements;
        SettlementDefinition hamlet;
        hamlet.culture = "player";
        hamlet.level = 1;
        hamlet.cost = 300;
        locations.addSettlement(hamlet);
        // Each pair is a picture and its level. Level 2 is listed first, so taking the first entry
        // instead of matching the level would give 17 and not 16.
        WorldDatabase::instance().culturePictures["player"] = {{17, 2}, {16, 1}};
        screen().selectedRegion = 50;
        screen().settlementWindowOpen = true;
        screen().settlementNameBox.text = "Newholm";
    }
    void TearDown() override
    {
        LocationDatabase::instance().settlements = savedSettlements;
        WorldDatabase::instance().culturePictures.erase("player");
        WorldTravelTest::TearDown();
    }
    // The window handles its button while it is drawn, so the mouse must be down during the draw
    // call. One button serves both ways: it founds on a free region and gives up the player's own
    // settlement.
    void pressWindowButton()
    {
        const Kelvane::Rect& window = screen().settlementWindowRect;
        nextFrame();
        pointAt({window.center().x, window.y() + 10.0f * settings.getUiScale()});
        input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
        screen().drawSettlementWindow(renderer);
        input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
    }
    std::int64_t& gold() { return manager.getComponent<Equipment>(player).gold; }

    std::vector<SettlementDefinition> savedSettlements;
};

TEST_F(SettlementWindowTest, FoundingCostsItsGoldAndMarksTheRegion)
{
    struct FoundCase
    {
        std::string name;
        std::int64_t gold;
        bool founded;
        // The notice a refusal leaves; empty for none.
        std::string told;
    };
    messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 748));
    messages.messages[746] = Kelvane::TextLabel("It costs {} gold; you have {}.", Kelvane::WHITE, 0);
    messages.messages[747] = Kelvane::TextLabel("No braces in a name.", Kelvane::WHITE, 0);
    // The order matters: the two refusals leave region 50 free for the last row, which founds
    // there. Braces are the placeholders of the message texts and are refused; other signs such as
    // | and * pass.
    const FoundCase cases[] = {{"Newholm", 299, false, "It costs 300 gold; you have 299."},
                               {"New{}holm", 300, false, "No braces in a name."},
                               {"a|b*c", 300, true, ""}};
    for (const FoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        Kelvane::ToastList::instance().clear();
        screen().settlementWindowOpen = true;
        screen().settlementNameBox.text = c.name;
        gold() = c.gold;
        pressWindowButton();
        const WorldRegion& region = map.worldRegions.getRegion(50);
        EXPECT_EQ(region.settlementId > 0, c.founded);
        EXPECT_EQ(gold(), c.founded ? 0 : c.gold);
        EXPECT_EQ(Kelvane::ToastList::instance().texts,
                  c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told});
        EXPECT_EQ(screen().settlementWindowOpen, !c.founded) << "a refusal leaves the window open to put it right";
        // Short of gold, the last quad of this size drawn from sheet 31 must show tile 4.
        if (c.gold < 300)
            EXPECT_EQ(quadsIn(hudSheet(31), 200.25f, 200.35f).back().uv.x(), assets.getTileSheet(31).tileUv(4).x());
        if (!c.founded)
            continue;
        // Held to the end of the loop body, because the settlement below is a reference into the
        // registry. The const view goes with a lock taken for reading.
        WorldReadLock guard(FactionRegistry::instance().lock);
        const Faction& settlement = std::as_const(FactionRegistry::instance()).getSettlement(region.settlementId);
        EXPECT_EQ(settlement.name, "a|b*c");
        EXPECT_TRUE(settlement.playerFounded);
        EXPECT_EQ(settlement.leader, static_cast<unsigned>(player));
        EXPECT_EQ(region.siteTile, 16) << "the level-1 picture";
        EXPECT_FALSE(screen().settlementWindowOpen);
        EXPECT_EQ(screen().buttons.at(3).overlayTile, 4);
    }
}

TEST_F(SettlementWindowTest, OnlyASettlementWithoutFamiliesIsGivenUp)
{
    gold() = 300;
    pressWindowButton();
    const int id = map.worldRegions.getRegion(50).settlementId;
    ASSERT_GT(id, 0);
    {
        // The inner block lets the write lock go before the button is pressed, so the window's
        // work on the registry does not run while the test holds it.
        WorldWriteLock guard(FactionRegistry::instance().lock);
        FactionRegistry::instance().createFamily({}, id, 0, "player");
    }
    screen().settlementWindowOpen = true;
    pressWindowButton();
    EXPECT_EQ(map.worldRegions.getRegion(50).settlementId, id) << "a family lives there";
    // The press closes the window even though the settlement stays, unlike a refused founding.
    EXPECT_FALSE(screen().settlementWindowOpen);
    {
        WorldWriteLock guard(FactionRegistry::instance().lock);
        // Emptying this list is what makes the settlement count as having no families; the family
        // itself is not removed here.
        FactionRegistry::instance().getSettlement(id).childIds.clear();
    }
    screen().settlementWindowOpen = true;
    pressWindowButton();
    // Giving up has to undo both sides: the region goes back to id 0 and picture -1, and the
    // registry drops its entry, so no id is left pointing at nothing.
    EXPECT_EQ(map.worldRegions.getRegion(50).settlementId, 0);
    EXPECT_EQ(map.worldRegions.getRegion(50).siteTile, -1);
    EXPECT_FALSE(FactionRegistry::instance().settlements.contains(id));
}

} // namespace
