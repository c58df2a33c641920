/*
 * Checks what the world map's side panel says for different kinds of region, how wealth is worded,
 * what exploring costs, and whether texts and buttons fit their boxes. The fixture opens the menu
 * in the map's player state and draws one frame, so later steps find a finished layout. Tests then
 * pick a region by writing selectedRegion, run input, draw, and read back the recorded texts and
 * quads, telling the layers apart by depth. Skill services and region data are shared with the
 * code under test: the former are swapped and put back, the latter are touched under the region
 * list lock.
 */
#include <algorithm>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "components/Consumer.h"
#include "components/Humanoid.h"
#include "components/Skills.h"
#include "data/skills/SkillDatabase.h"
#include "ui/menu/MenuDrawing.h"
#include "ui/menu/MenuTestSupport.h"

namespace {

class RegionPanelTest : public MenuTest
{
  protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // The settlement test looks for "Ashford Village", which needs this name pattern; TearDown
        // erases the category again.
        messages.addCategoryText("human", 1, "{} Village");
        menu->menuOpen = true;
        // The same state that following a world map link sets, so the menu shows the map tab.
        playerState().state = 31;
        // The map viewport has no size before its first drawing, so one whole frame runs before a
        // test touches the screen.
        nextFrame();
        frame();
    }
    void TearDown() override
    {
        messages.categoryTexts.erase("human");
        MenuTest::TearDown();
    }
    WorldMapScreen& screen() { return menu->worldMap(); }

    // The panel of a region, drawn in a frame of its own.
    std::string panelOf(int region)
    {
        screen().selectedRegion = region;
        nextFrame();
        menu->input();
        // Texts are joined with a line break after each, so a search for "11\n" finds a text
        // ending in 11 and not one that merely contains it. The depth band keeps out the map below
        // and windows above.
        std::string all;
        for (const ShownText& drawn : measuredFrame())
            if (drawn.depth >= 20.3f && drawn.depth < 22.0f)
                all += drawn.text + "\n";
        return all;
    }

    // A passive of the player's race that lets it explore.
    void letThePlayerExplore()
    {
        Passive explorer;
        explorer.id = "region_panel_explorer";
        explorer.name = "Explorer";
        PassiveProperty discovery;
        discovery.kind = PassivePropertyKind::ResourceDiscovery;
        explorer.properties.push_back(discovery);
        SkillDatabase& skills = SkillDatabase::instance();
        skills.setPassive(explorer);
        // Taken before the swap so that the test can hand the real services back when it is done.
        savedServices = skills.services();
        SkillServices services = savedServices;
        // The answer is a reference, so the list is static and outlives the call. Without the
        // written return type the lambda would return a copy. The race argument is ignored, so
        // "wanderers" needs no definition.
        services.racePassives = [](const std::string&) -> const std::vector<std::string>& {
            static const std::vector<std::string> passives{"region_panel_explorer"};
            return passives;
        };
        skills.setServices(services);
        Humanoid humanoid;
        humanoid.race = "wanderers";
        manager.addComponent(player, humanoid);
        manager.addComponent(player, Skills{});
        manager.addComponent(player, Consumer{});
    }

    // Draws a further measured frame. It is used as a failure message, which gtest evaluates on
    // failure, so a passing check draws nothing extra.
    std::string describeTexts()
    {
        std::string all;
        for (const ShownText& text : measuredFrame())
            all += text.text + "|";
        return all;
    }

    SkillServices savedServices = SkillDatabase::instance().services();
};

TEST_F(RegionPanelTest, EachKindOfRegionShowsItsBlock)
{
    const std::string settlement = panelOf(kSettlementRegion);
    EXPECT_NE(settlement.find("Ashford Village"), std::string::npos) << settlement;
    EXPECT_NE(settlement.find("11\n"), std::string::npos) << "population and company less the children";
    EXPECT_NE(settlement.find("999\n"), std::string::npos);
    EXPECT_EQ(settlement.find("Last visited"), std::string::npos);

    const std::string discovered = panelOf(kFirstSpecialRegion + 1);
    EXPECT_NE(discovered.find("Unexplored place"), std::string::npos) << discovered;
    const std::string revealed = panelOf(kFirstSpecialRegion + 2);
    EXPECT_NE(revealed.find("Danger"), std::string::npos);
    // The closing colour tag ties the match to the coloured answer itself; a bare "No" could also
    // match the start of another word.
    EXPECT_NE(revealed.find("No[/color]"), std::string::npos) << revealed;
    {
        // The block ends the write lock before panelOf draws, since a drawing that takes the same
        // lock would wait on its own thread.
        WorldWriteLock guard(regionListLock());
        // The panel shows the stored year plus two, so 1 reads as Year 3, while the day stays 4.
        map.worldRegions.getRegion(kFirstSpecialRegion + 3).lastVisitYear = 1;
        map.worldRegions.getRegion(kFirstSpecialRegion + 3).lastVisitDay = 4;
    }
    const std::string completed = panelOf(kFirstSpecialRegion + 3);
    EXPECT_NE(completed.find("Yes[/color]"), std::string::npos) << completed;
    EXPECT_NE(completed.find("Year 3, day 4"), std::string::npos);

    // Region 0 is a region: it has its panel, a visit of year 5 reads as year 7.
    const std::string land = panelOf(0);
    EXPECT_NE(land.find("Last visited: Year 7, day 12"), std::string::npos) << land;
    EXPECT_NE(land.find("Position: [0, 0]"), std::string::npos);
    EXPECT_NE(land.find("Resources:"), std::string::npos);
}

TEST_F(RegionPanelTest, WealthReadsInThousandsAndMillions)
{
    // Both limits are exclusive: 1000 is still written out and 1001 becomes "1K"; 1000000 is still
    // "1000K" and 1000001 becomes "1.0M". 2550000 gives "2.5M", not "2.6M".
    const std::pair<std::int64_t, const char*> cases[] = {
        {999, "999"}, {1000, "1000"}, {1001, "1K"}, {1000000, "1000K"}, {1000001, "1.0M"}, {2550000, "2.5M"}};
    for (const auto& [wealth, text] : cases)
        EXPECT_EQ(settlementWealthText(wealth), text) << wealth;
}

TEST_F(RegionPanelTest, ExploringIsBarredByNeedsAndCostsGameTime)
{
    letThePlayerExplore();
    screen().selectedRegion = 0;
    nextFrame();
    frame();
    const std::vector<Kelvane::QueuedQuad> unknown = quadsIn(hudSheet(57), 20.8f, 20.8f);
    // An assertion that stops the test, because front() on an empty list is undefined.
    ASSERT_EQ(unknown.size(), 1u) << "one resource is undiscovered";
    const glm::vec2 cell = unknown.front().destination.center();

    // Stage 6 is the first of the two tried that bars exploring; stage 5 below lets it through.
    // The barred click must leave the clock as it was.
    manager.getComponent<Consumer>(player).hungerStage = 6;
    const float minute = clock.minute;
    nextFrame();
    pointAt(cell);
    input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
    frame();
    input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
    EXPECT_TRUE(drewText("Too hungry. 250")) << describeTexts();
    EXPECT_FLOAT_EQ(clock.minute, minute);

    manager.getComponent<Consumer>(player).hungerStage = 5;
    nextFrame();
    pointAt(cell);
    EXPECT_TRUE(drewText("Explore. 250")) << describeTexts();
    // Drops sounds from the barred click, so the list compared below holds the successful one
    // alone.
    sounds.clear();
    nextFrame();
    input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
    frame();
    input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
    EXPECT_FLOAT_EQ(clock.minute, minute + 250.0f);
    EXPECT_EQ(sounds, std::vector<int>{53});
    // The animation runs a second, then the resource is known.
    for (int step = 0; step < 70; ++step)
        screen().update(16.0f);
    SkillDatabase::instance().setServices(savedServices);
    WorldReadLock guard(regionListLock());
    // The 70 updates of 16 add up to 1120 milliseconds, just past the one-second animation.
    EXPECT_TRUE(map.worldRegions.getRegion(0).features.entries[0].flag);
}

TEST_F(RegionPanelTest, TheDialGrowsWithTheScaleInSteps)
{
    // The step is the scale divided by 3, rounded up: 2 and 3 give 1, 4 and 5 give 2. The face is
    // 35 a step and the frame 40, so scale 4 gives 70 and 80.
    const std::pair<float, float> cases[] = {{2.0f, 35.0f}, {3.0f, 35.0f}, {4.0f, 70.0f}, {5.0f, 70.0f}};
    for (const auto& [scale, side] : cases) {
        settings.scaling = scale;
        nextFrame();
        const Kelvane::Rect frameRect = drawDayPhaseDial(renderer, Kelvane::Rect(0.0f, 0.0f, 800.0f, 600.0f), input);
        const std::vector<Kelvane::QueuedQuad> dial = quadsIn(hudSheet(17), 20.4f, 20.4f);
        ASSERT_EQ(dial.size(), 1u) << scale;
        EXPECT_FLOAT_EQ(dial.front().destination.width, side) << scale;
        EXPECT_FLOAT_EQ(frameRect.width, 40.0f * std::ceil(scale / 3.0f)) << scale;
    }
}

TEST_F(RegionPanelTest, EveryWindowSizeKeepsTheTextsInTheirBoxes)
{
    for (const auto& [id, size] : settings.resolutions) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        settings.resolution = size;
        settings.scaling = 3.0f;
        for (int region : {kSettlementRegion, 0, kFirstSpecialRegion + 2}) {
            // The frame is begun by hand because the drawing area must match the window size under
            // test.
            measured.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)));
            measured.shown.clear();
            measured.setCurrentFont(0);
            input.beginFrame();
            pointAt({1.0f, 1.0f});
            screen().selectedRegion = region;
            menu->input();
            menu->drawUI(measured);
            const WorldMapScreen& map = screen();
            const float s = settings.getUiScale();
            // Cuts 35 units off at the panel's y edge and 47 off the height, which leaves 12 cut
            // at the opposite edge. At s = 3 that is 105, 141 and 36 pixels.
            const Kelvane::Rect panelClip(map.sidePanel.x(), std::floor(map.sidePanel.y() + 35.0f * s),
                                          map.sidePanel.width, std::floor(map.sidePanel.height - 47.0f * s));
            // The travel button's label and the gauges' numbers stand in their own boxes, over the panel
            // and the map.
            const std::vector<Kelvane::Rect> controls{map.travelButtonRect, map.foodGaugeRect, map.waterGaugeRect};
            std::vector<ShownText> panelTexts, controlTexts, other;
            for (const ShownText& text : measured.shown) {
                // Controls are sorted out first, by the centre of the glyphs, because their boxes
                // lie over the panel and depth alone would not separate them.
                const bool control = std::any_of(controls.begin(), controls.end(), [&](const Kelvane::Rect& box) {
                    return box.contains(text.glyphs.center());
                });
                (control ? controlTexts : (text.depth >= 20.35f && text.depth < 22.0f ? panelTexts : other)).push_back(text);
            }
            expectTextsInBoxes(panelTexts, {panelClip});
            expectTextsInBoxes(controlTexts, controls);
            // An empty list would pass the box check above without testing anything.
            EXPECT_FALSE(controlTexts.empty()) << "the travel button's label";
            for (const auto& [key, button] : map.buttons)
                EXPECT_TRUE(layoutInside(button.bounds, menu->contentRect)) << key << " " << layoutRectText(button.bounds);
            // Remaining texts may stand in the content area or in one of the seven tab slots,
            // which are added as boxes of their own.
            std::vector<Kelvane::Rect> boxes{menu->contentRect};
            for (int tab = 0; tab < 7; ++tab)
                boxes.push_back(menu->tabSlot(tab));
            expectTextsInBoxes(other, boxes);
            // The title stands in the current tab's slot.
            bool titled = false;
            for (const ShownText& text : other)
                titled = titled || (text.text == "World Map" && layoutInside(text.glyphs, menu->tabSlot(0)));
            EXPECT_TRUE(titled);
            expectQuadsInWindow(measured, {static_cast<float>(size.x), static_cast<float>(size.y)});
            int dials = 0;
            for (const Kelvane::QueuedQuad& quad : measured.queuedQuads())
                if (quad.texture == hudImage(45) || quad.texture == hudSheet(17)) {
                    ++dials;
                    EXPECT_TRUE(layoutInside(quad.destination, menu->contentRect)) << layoutRectText(quad.destination);
                }
            EXPECT_EQ(dials, 2) << "the dial's frame and face";
        }
        // The founding window's texts inside it.
        screen().selectedRegion = 50;
        screen().settlementWindowOpen = true;
        measured.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)));
        measured.shown.clear();
        input.beginFrame();
        pointAt({1.0f, 1.0f});
        menu->input();
        menu->drawUI(measured);
        std::vector<ShownText> windowTexts;
        for (const ShownText& text : measured.shown)
            if (text.depth >= 200.0f)
                windowTexts.push_back(text);
        // Guards against a window that was not drawn, for which the box check would have nothing
        // to compare.
        EXPECT_GE(windowTexts.size(), 4u) << "title, name, cost and button";
        expectTextsInBoxes(windowTexts, {screen().settlementWindowRect});
        // Left open, the window would be drawn again at the next size and its texts would land
        // among the other texts there.
        screen().settlementWindowOpen = false;
    }
}

} // namespace
