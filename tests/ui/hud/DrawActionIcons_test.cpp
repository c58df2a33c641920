/*
 * Checks the row of icons above the action bar, with the sundial between them and the tutorial
 * icon that bounces while subjects wait. Tests set the player's health, fatigue and state and the
 * clock's phase, draw a frame, and work out from the queued quads which icons appeared. Clicks are
 * made on the squares the last draw laid out, so a frame is drawn before a square is read. The
 * clock, faction registry, regions and tutorial are shared, and tests that alter them have to put
 * them back.
 */
#include "ui/hud/DrawActionIcons.h"

#include "ActionBarTestSupport.h"
#include "core/Tutorial.h"
#include "ui/FreshTutorialProgress.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"

#include <optional>

namespace {

constexpr int kIconSheet = 3;
constexpr int kSundialSheet = 17;

// At interface scale 3 on a 1920-pixel window the bar is 800 pixels wide from x 560 and 94 high.
class DrawActionIconsTest : public ActionBarTest
{
  protected:
    void SetUp() override
    {
        ActionBarTest::SetUp();
        renderer.loadFont(1, dejaVuPath, 12);
        for (int image : {13, 46, 93})
            assets.uiImages[image] = namedTexture(hudImage(image), 32, 32);
        assets.tileSheets[kIconSheet] =
            Kelvane::TileSheet(namedTexture(hudSheet(kIconSheet), 320, 320), 10, 10);
        assets.tileSheets[kSundialSheet] =
            Kelvane::TileSheet(namedTexture(hudSheet(kSundialSheet), 128, 96), 4, 3);
        // Each description carries a placeholder for a key, which the hover test expects to find
        // replaced by the name of the bound key.
        messages.inputStates[5] = {"Map", "Open the map with ::map_key."};
        messages.inputStates[6] = {"Building", "Build with ::build_key."};
        savedPhase = clock.phase;
        clock.phase = 4;
        // The starting player is wounded and tired: 20 is below the full 40, and the fatigue is
        // above zero. With the daytime phase 4 this brings out the optional icons.
        manager.getComponent<Health>(player).current = 20.0f;
        manager.getComponent<Stamina>(player).fatigue = 10.0f;
    }

    void TearDown() override
    {
        clock.phase = savedPhase;
        messages.inputStates.erase(5);
        messages.inputStates.erase(6);
        for (int image : {13, 46, 93})
            assets.uiImages.erase(image);
        for (int sheet : {kIconSheet, kSundialSheet})
            assets.tileSheets.erase(sheet);
        ActionBarTest::TearDown();
    }

    // The cell of sheet "actions" each icon quad shows, left to right.
    std::vector<int> cellsShown() const
    {
        // Recovers the cell numbers by comparing each quad's texture rectangle with the sheet's
        // 100 cells. A quad that matches none adds nothing, so it shows up as a list that is too
        // short.
        std::vector<int> cells;
        const Kelvane::TileSheet& sheet = assets.tileSheets.at(kIconSheet);
        for (const Kelvane::QueuedQuad& quad : quadsOf(renderer, hudSheet(kIconSheet)))
            for (int cell = 0; cell < 100; ++cell)
                if (rectNear(quad.uv, sheet.tileUv(cell).x(), sheet.tileUv(cell).y(),
                             sheet.tileUv(cell).width, sheet.tileUv(cell).height)) {
                    cells.push_back(cell);
                    break;
                }
        return cells;
    }

    void drawFrame()
    {
        nextFrame();
        icons().drawUI(renderer);
    }
    // The same frame again: a click made since is still new.
    void drawAgain()
    {
        renderer.texts.clear();
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        icons().drawUI(renderer);
    }

    // Built once the window and scale are set, as the game builds it.
    DrawActionIcons& icons()
    {
        // Once built, the same object serves the whole test, so its bounce and squares carry over
        // from one frame to the next.
        if (!built)
            built.emplace(manager);
        return *built;
    }

    FreshTutorialProgress freshTutorial;
    Tutorial& tutorial = Tutorial::instance();
    int savedPhase = 0;
    std::optional<DrawActionIcons> built;
};

TEST_F(DrawActionIconsTest, AtScaleThreeTheRowStandsOnTheBarWithTheSundialBetween)
{
    drawFrame();
    const Kelvane::Rect& first = icons().iconSquares[0];
    EXPECT_TRUE(rectNear(first, 560.0f + 48.0f, 94.0f + 9.0f, 40.0f, 40.0f));
    // 6-pixel gaps between the icons().
    EXPECT_FLOAT_EQ(icons().iconSquares[1].x(), first.x() + 46.0f);
    // Six icons stand to the left of the panel, so it starts one step of 40 + 6 pixels after the
    // sixth.
    EXPECT_TRUE(rectNear(icons().sundialPanel, icons().iconSquares[5].x() + 46.0f, 94.0f, 166.0f, 78.0f));
    const auto dial = quadsOf(renderer, hudSheet(kSundialSheet));
    ASSERT_EQ(dial.size(), 1u);
    // The dial is centred in its panel: (166 - 70) / 2 = 48.
    EXPECT_TRUE(rectNear(dial[0].destination, icons().sundialPanel.x() + 48.0f, 96.0f, 70.0f, 70.0f));
    EXPECT_FLOAT_EQ(icons().iconSquares[6].x(), icons().sundialPanel.x() + 166.0f + 6.0f);
}

TEST_F(DrawActionIconsTest, TheRestingIconsFollowHealthFatigueAndTheTimeOfDay)
{
    struct RowCase
    {
        const char* why;
        float health;
        float fatigue;
        int phase;
        std::vector<int> cells;
    };
    // The first six icons do not depend on the player or the clock. After them, 15 needs a wound,
    // 26 needs fatigue, and the last is 49 by day or 48 at night. An unknown phase gives neither,
    // and a missing icon leaves no gap: at full health 26 follows 18 directly.
    const std::vector<int> leading = {27, 21, 36, 25, 20, 19};
    for (const RowCase& row : std::vector<RowCase>{
             {"wounded and tired by day", 20.0f, 10.0f, 4, {18, 15, 26, 49}},
             {"at full health sleep moves up", 40.0f, 10.0f, 4, {18, 26, 49}},
             {"rested at night", 20.0f, 0.0f, 9, {18, 15, 48}},
             {"in the small hours", 40.0f, 0.0f, 2, {18, 48}},
             {"in a phase the clock never shows", 40.0f, 0.0f, 12, {18}},
         }) {
        manager.getComponent<Health>(player).current = row.health;
        manager.getComponent<Stamina>(player).fatigue = row.fatigue;
        clock.phase = row.phase;
        drawFrame();
        std::vector<int> expected = leading;
        expected.insert(expected.end(), row.cells.begin(), row.cells.end());
        EXPECT_EQ(cellsShown(), expected) << row.why;
    }
    // The sleep-until icon has no key of its own.
    clock.phase = 9;
    drawFrame();
    const Kelvane::Rect& last = icons().iconSquares[8];
    for (const auto& text : renderer.texts)
        EXPECT_FALSE(text.position.x > last.x() && text.position.x <= last.x() + last.width + 4.0f &&
                     text.depth == 5.3f)
            << text.text;
}

TEST_F(DrawActionIconsTest, APlaceholderIsFilledOnceAndAnUnboundKeyLeavesItEmpty)
{
    const std::string map = boundKeyName(11);
    const std::string rest = boundKeyName(18);
    ASSERT_FALSE(map.empty());
    struct FillCase
    {
        std::string text;
        std::string filled;
    };
    // Only one placeholder is replaced in a text, and the kind counts before the position: with
    // both present the map key is filled, although the rest key comes first. A known placeholder
    // without a key becomes empty text.
    for (const FillCase& fill : std::vector<FillCase>{
             {"::map_key and ::map_key", map + " and ::map_key"},
             {"::rest_key then ::map_key", "::rest_key then " + map},
             {"::rest_key alone", rest + " alone"},
             {"Shoot with ::shoot_key.", "Shoot with ."},
             {"No key here", "No key here"},
             {"", ""},
         })
        EXPECT_EQ(fillKeyPlaceholder(fill.text), fill.filled) << fill.text;
    // The same for a key the user unbound whose default is gone as well.
    const auto savedDefaults = keys.defaultBindings;
    keys.bindings.erase(11);
    // The default has to go as well, since a missing binding would otherwise fall back to it and
    // still give a name.
    keys.defaultBindings.erase(11);
    EXPECT_EQ(fillKeyPlaceholder("::map_key"), "");
    keys.defaultBindings = savedDefaults;
}

TEST_F(DrawActionIconsTest, AClickOpensTheIconsStateWithItsSoundAndASecondClosesIt)
{
    // The square is copied out after a first draw, so the click lands where the icon stands.
    const Kelvane::Rect map = [&] {
        drawFrame();
        return icons().iconSquares[1];
    }();
    click(Kelvane::LEFT_MOUSE_BUTTON, {map.x() + 3.0f, map.y() + 3.0f});
    drawAgain();
    EXPECT_EQ(playerState().state, PlayerState::WorldMapView);
    EXPECT_EQ(playerState().worldMapMode, 0);
    EXPECT_EQ(sounds, (std::vector<std::pair<int, int>>{{14, settings.getEffectsVolume()},
                                                        {33, settings.getEffectsVolume()}}));
    EXPECT_TRUE(input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) << "the click is left to others";

    // In the building menu its icon closes it, without an opening sound.
    playerState().state = PlayerState::BuildingMenu;
    sounds.clear();
    // The button is still held from the first click. Releasing it lets the next press count as
    // new.
    input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
    const Kelvane::Rect building = icons().iconSquares[4];
    nextFrame();
    click(Kelvane::LEFT_MOUSE_BUTTON, {building.x() + 3.0f, building.y() + 3.0f});
    drawAgain();
    EXPECT_EQ(playerState().state, PlayerState::Normal);
    EXPECT_EQ(playerState().worldMapMode, -1);
    EXPECT_EQ(clicksHeard(), 1);
    // Closing makes only the click sound, where opening the map made a second one, 33, after it.
    EXPECT_EQ(sounds.size(), 1u);
    EXPECT_TRUE(RegionMap::instance().mouseOverInterface);
    EXPECT_EQ(RegionMap::instance().mouseTile, Kelvane::noPosition);
}

TEST_F(DrawActionIconsTest, TheHoveredIconExplainsItselfWithItsKey)
{
    drawFrame();
    const Kelvane::Rect building = icons().iconSquares[4];
    pointAt({building.x() + 5.0f, building.y() + 5.0f});
    // The first frame only locates the icon. The pointer is then put on it, and this second frame
    // draws the explanation.
    drawFrame();
    bool titled = false;
    bool described = false;
    for (const auto& text : renderer.texts) {
        titled = titled || text.text.find("Building") != std::string::npos;
        described = described || text.text.find("Build with " + boundKeyName(14) + ".") != std::string::npos;
    }
    EXPECT_TRUE(titled);
    EXPECT_TRUE(described);
    EXPECT_EQ(quadsOf(renderer, hudImage(13)).size(), 1u) << "the hover frame";
}

TEST_F(DrawActionIconsTest, TheMenuDeathAndTheOwnSettlementHideTheRow)
{
    FactionRegistry& factions = FactionRegistry::instance();
    std::vector<WorldRegion>& regions = RegionMap::instance().worldRegions.regions;
    const std::vector<WorldRegion> savedRegions = regions;
    regions.assign(2, WorldRegion{});
    {
        WorldWriteLock guard(factions.lock);
        Faction& home = factions.createSettlement("Home", 1, 0, factions.playerFactionName);
        home.level = 2;
        regions[1].settlementId = home.id;
    }
    manager.getComponent<Position2D>(player).region = 1;
    // A waiting subject would normally start the bounce, so a bounce direction of zero afterwards
    // really comes from the hidden row.
    tutorial.activateSubject(1, true);
    for (int state : {PlayerState::WorldMapView, PlayerState::DeathMessage, PlayerState::BuildingMenu}) {
        playerState().state = state;
        drawFrame();
        EXPECT_TRUE(quadsOf(renderer, hudSheet(kIconSheet)).empty()) << state;
        EXPECT_TRUE(quadsOf(renderer, hudSheet(kSundialSheet)).empty()) << state;
        if (state != PlayerState::BuildingMenu)
            EXPECT_EQ(icons().update(20000.0f), 0) << state;
    }
    EXPECT_EQ(icons().bounceDirection, 0.0f) << "no bounce while hidden";
    // Away from home the building menu keeps the row.
    manager.getComponent<Position2D>(player).region = 0;
    drawFrame();
    EXPECT_FALSE(quadsOf(renderer, hudSheet(kIconSheet)).empty());
    regions = savedRegions;
    WorldWriteLock guard(factions.lock);
    factions.reset();
}

TEST_F(DrawActionIconsTest, TheTutorialIconBouncesOnlyWhileSubjectsWaitAndCountsThem)
{
    // A thousand steps of 16 milliseconds make 16 seconds, well past the ten after which a bounce
    // would start.
    for (int step = 0; step < 1000; ++step)
        EXPECT_EQ(icons().update(16.0f), 1);
    EXPECT_EQ(icons().bounceDirection, 0.0f) << "nothing waits";
    tutorial.activateSubject(1, true);
    tutorial.activateSubject(2, true);
    // Ten seconds on, it rises to 20, 15, 10 and 5 pixels, then rests.
    std::vector<float> peaks;
    bool started = false;
    // The step limit, 32 seconds in all, ends the loop if the bounce never starts or never rests.
    // The started flag keeps the rest before the first bounce from being taken for the one after
    // the last.
    for (int step = 0; step < 2000 && !(started && icons().bounceDirection == 0.0f); ++step) {
        const float before = icons().bounceDirection;
        icons().update(16.0f);
        started = started || icons().bounceDirection != 0.0f;
        // The direction turning from up to down marks a peak, so the offset is read at that step.
        if (before == 1.0f && icons().bounceDirection == -1.0f)
            peaks.push_back(icons().bounceOffset);
    }
    EXPECT_EQ(peaks, (std::vector<float>{20.0f, 15.0f, 10.0f, 5.0f}));
    EXPECT_EQ(icons().bounceOffset, 0.0f);

    drawFrame();
    const auto badge = quadsOf(renderer, hudImage(93));
    ASSERT_EQ(badge.size(), 1u);
    EXPECT_TRUE(rectNear(badge[0].destination, icons().iconSquares[5].x() + 16.0f,
                         icons().iconSquares[5].y() + 40.0f, 21.0f, 21.0f));
    // The wanted number is read from the tutorial itself, so the badge is compared with the
    // subjects that really wait.
    const std::string waiting = std::to_string(tutorial.activeSubjects().size());
    bool counted = false;
    for (const auto& text : renderer.texts)
        counted = counted || (text.text == waiting && text.depth == 10.0f);
    EXPECT_TRUE(counted) << waiting;
}

} // namespace
