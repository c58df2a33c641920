/*
 * Runs the game screen against a small two-level world and checks what it picks, draws and saves.
 * The fixture fills the shared map, entity manager and settings, then enters the screen through
 * the game with recording screens around it. The tests change the pointer, a key, the player's
 * state or the SDL queue, call one of the screen's methods directly, and look at the world, the
 * queued quads, the current screen or the save folder. As that world lives in singletons, setup
 * and teardown both reset it.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "Kelvane/app/AppTestSupport.h"
#include "Kelvane/widgets/ToastList.h"
#include "components/ComponentType.h"
#include "components/Glyph.h"
#include "components/MouseOvered.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/Game.h"
#include "core/GameScreen.h"
#include "core/ScreenId.h"
#include "core/WorldReset.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "ui/frontend/FrontEndTestSupport.h"

namespace {

// Used both for the settings and for the pointer arithmetic. The two must agree, or pointAt would
// aim at another tile.
constexpr int kScreenTilePixels = 24;

// A game in a 1366 x 768 window with 24-pixel tiles, on the game screen: the player at (10, 10) of
// level 0 of region 57, a level -1 beneath, the world saved under "Vale" in a folder of the test's.
class GameScreenTest : public FrontEndTest
{
  protected:
    // The order matters: the world, the map and the player must exist before the switch at the
    // end, since entering the screen centres the camera on the player's tile.
    void SetUp() override
    {
        FrontEndTest::SetUp();
        resetWorldState();
        assets.addFont("Lato", dejaVuPath);
        settings.windowSize = settings.resolution;
        // Type ids start at 1, hence the inclusive bound. Each type gets a distinct name, such as
        // c1, and teardown puts the former names back.
        for (int type = 1; type <= kComponentTypeCount; ++type)
            messages.componentTypeNames[type] = "c" + std::to_string(type);
        settings.tileDimensions = {kScreenTilePixels, kScreenTilePixels};
        io.savesFolder = (folder.root() / "saves").string();
        // The regions folder is made beforehand, because leaving the game is expected to write
        // regions/region_57.sav into it.
        std::filesystem::create_directories(folder.root() / "saves" / "Vale" / "regions");
        map.worldFolderName = "Vale";
        map.worldRegions.size = 30;
        // 900 regions fill a world of 30 by 30, so region index 57 is a valid one.
        map.worldRegions.regions.assign(900, WorldRegion{});
        map.regionIndex = 57;
        map.currentLevel = {0, 0, 0};
        LocalMap surface;
        LocalMap below;
        TileLayer floor;
        floor.name = "floor";
        floor.visible = true;
        for (int x = 0; x < surface.width(); ++x)
            for (int y = 0; y < surface.height(); ++y) {
                below.pushLayer(floor, {x, y, -1});
                // Column 30 gets no floor on the surface but has one on level -1, which gives the
                // pointer test a tile where the level beneath shows through.
                if (x != 30)
                    surface.pushLayer(floor, {x, y, 0});
            }
        map.setLevelMap(surface, {0, 0, 0});
        map.setLevelMap(below, {0, 0, -1});

        player = manager().createEntity();
        manager().addComponent(player, Name("hero", "Hero", "", "", ""));
        manager().addComponent(player, Position2D({10, 10, 0}, 57));
        manager().addComponent(player, Player{});
        playerEntityId = player;

        game.setLoadingScreen(std::make_unique<RecordingScreen>());
        // The game takes ownership of what a factory returns. The raw pointer is kept only so that
        // the tests can reach the screen, and it is null until addScreens has run the factory.
        game.setScreenFactory(ScreenId::Game, [this](Game&) {
            auto made = std::make_unique<GameScreen>();
            screen = made.get();
            return made;
        });
        game.setScreenFactory(ScreenId::MainMenu, [this](Game&) {
            auto made = std::make_unique<RecordingScreen>();
            mainMenu = made.get();
            return made;
        });
        game.addLoadingScreen();
        game.addScreens();
        game.switchScreen(ScreenId::Game);
    }

    // Undoes the changes to the shared settings, toasts and world, so that the next test does not
    // inherit them. The base class is torn down last.
    void TearDown() override
    {
        settings.tileDimensions = savedTiles;
        settings.debugEnabled = false;
        settings.videoMode = false;
        Kelvane::ToastList::instance().clear();
        playerEntityId = 0;
        resetWorldState();
        messages.componentTypeNames = savedTypeNames;
        FrontEndTest::TearDown();
    }

    static Manager& manager() { return Manager::instance(); }

    // The window point over the middle of tile (x, y) of the camera the entry centred on (10, 10).
    void pointAt(int x, int y)
    {
        // The tile's middle in world pixels, less the view's corner, gives the window position.
        // The pointer's y runs the other way, hence the subtraction from 768. With a view 1366
        // wide centred on 252, the left edge is -431, so tile 12 lies at 300 + 431 = 731.
        const Kelvane::Rect& view = screen->worldCamera.view;
        game.input.pointer = {kScreenTilePixels * (x + 0.5f) - view.x(), 768.0f - (kScreenTilePixels * (y + 0.5f) - view.y())};
    }

    // A creature's layer on top of the tile, its glyph's one frame of the given alpha.
    int creatureAt(const Kelvane::GridPosition& at, bool visible, int alpha)
    {
        const int creature = manager().createEntity();
        manager().addComponent(creature, Glyph({GlyphFrame{3, Kelvane::Color(200, 10, 10, alpha), 0}}, false));
        TileLayer layer;
        layer.entityId = creature;
        layer.name = "wolf";
        map.pushLayer(layer, at);
        // Laid on a tile in view it is seen; one out of sight is not yet shown there.
        map.findLayer(creature, at)->visible = visible;
        return creature;
    }

    // Quads are told apart by their depth alone. The exact comparison works because the depths
    // asked for, 100 and 400, are whole numbers that a float holds exactly.
    std::vector<Kelvane::QueuedQuad> interfaceQuadsAt(float depth) const
    {
        std::vector<Kelvane::QueuedQuad> found;
        for (const Kelvane::QueuedQuad& quad : screen->uiRenderer.queuedQuads())
            if (quad.depth == depth)
                found.push_back(quad);
        return found;
    }

    // Initialised when the fixture is constructed, before SetUp overwrites the settings, so these
    // are the values to restore.
    const glm::ivec2 savedTiles = settings.tileDimensions;
    const std::map<int, std::string> savedTypeNames = messages.componentTypeNames;
    SaveGameIO& io = SaveGameIO::instance();
    RegionMap& map = RegionMap::instance();
    Game game;
    GameScreen* screen = nullptr;
    RecordingScreen* mainMenu = nullptr;
    int player = 0;
};

TEST_F(GameScreenTest, EntryCentresTheWorldCameraOnThePlayersTile)
{
    const Kelvane::Rect& view = screen->worldCamera.view;
    // The middle of tile 10 is 10 * 24 + 12 = 252 on both axes.
    EXPECT_FLOAT_EQ(view.x() + view.width / 2.0f, 10 * kScreenTilePixels + kScreenTilePixels / 2);
    EXPECT_FLOAT_EQ(view.y() + view.height / 2.0f, 10 * kScreenTilePixels + kScreenTilePixels / 2);
    EXPECT_EQ(manager().inputManager, &game.input);
    EXPECT_EQ(screen->playerEntity, player);
}

TEST_F(GameScreenTest, ThePointerPicksTheTileAndWhatIsDrawnThere)
{
    struct Case
    {
        const char* what;
        Kelvane::GridPosition tile;
        bool visible;
        int alpha; // -1: nothing put on the tile
        int viewedOffset;
        bool overInterface;
        Kelvane::GridPosition picked;
        bool marked;
    };
    // The rows share one map, so each creature is put on a tile of its own. A creature is marked
    // only if it is visible, has an opaque glyph and lies on the viewed level. The last row
    // expects no tile to be picked, yet the creature under the pointer is still marked.
    const Case cases[] = {
        {"a creature in sight", {12, 10, 0}, true, 255, 0, false, {12, 10, 0}, true},
        {"a creature out of sight", {13, 10, 0}, false, 255, 0, false, {13, 10, 0}, false},
        {"an invisible glyph", {14, 10, 0}, true, 0, 0, false, {14, 10, 0}, false},
        {"an empty tile shows the level below", {30, 10, 0}, true, -1, 0, false, {30, 10, -1}, false},
        {"off the map", {-3, 10, 0}, true, 255, 0, false, {-3, 10, -1}, false},
        {"the viewed level moved up", {12, 11, 0}, true, 255, 1, false, {12, 11, 1}, false},
        {"the pointer on the interface", {15, 10, 0}, true, 255, 0, true, Kelvane::noPosition, true},
    };
    for (const Case& c : cases) {
        // The id stays 0 for the row off the map and for the one with alpha -1. Nothing is placed
        // there, and the check of the mark is skipped.
        const int creature = map.isInBounds(c.tile) && c.alpha >= 0 ? creatureAt(c.tile, c.visible, c.alpha) : 0;
        manager().getComponent<Player>(player).viewedLevelOffset = c.viewedOffset;
        map.mouseOverInterface = c.overInterface;
        pointAt(c.tile.x, c.tile.y);
        screen->pickMouseOver();
        EXPECT_EQ(map.mouseTile, c.picked) << c.what;
        // The flag holds for one pick only: pickMouseOver clears it, so whoever covers the map
        // must set it again.
        EXPECT_FALSE(map.mouseOverInterface) << c.what;
        if (creature != 0) {
            EXPECT_EQ(manager().has<MouseOvered>(creature), c.marked) << c.what;
        }
        // Creatures from earlier rows are still on the map, so this shows that a new pick removes
        // the mark left by the one before.
        EXPECT_LE(manager().getEntities(Kelvane::componentTypeId<MouseOvered>).size(), 1u) << c.what;
    }
}

// The pointer over a panel of the interface is the panel's: the map beneath has no tile under it, so
// nothing there is hovered, walked to or clicked.
TEST_F(GameScreenTest, APanelDrawnOverTheWorldKeepsThePointerOffTheMap)
{
    pointAt(12, 10);
    // Covered areas count y from the opposite edge to the pointer, so y is flipped back before the
    // 10 by 10 panel is laid around it.
    const glm::vec2 onPanel{game.input.pointer.x, 768.0f - game.input.pointer.y};
    game.input.coverArea(Kelvane::Rect(onPanel.x - 5.0f, onPanel.y - 5.0f, 10.0f, 10.0f));
    game.input.beginFrame(); // the panel was drawn in the frame before
    screen->pickMouseOver();
    EXPECT_EQ(map.mouseTile, Kelvane::noPosition);

    game.input.beginFrame();
    game.input.beginFrame(); // no longer drawn
    screen->pickMouseOver();
    EXPECT_EQ(map.mouseTile, (Kelvane::GridPosition{12, 10, 0}));
}

TEST_F(GameScreenTest, TheFrameRateShowsOnlyInDebugAndF11HidesIt)
{
    screen->drawInterface();
    EXPECT_TRUE(interfaceQuadsAt(100.0f).empty()) << "not in debug";

    settings.debugEnabled = true;
    screen->drawInterface();
    EXPECT_FALSE(interfaceQuadsAt(100.0f).empty());

    // The first press hides the display and the second brings it back. Debug stays on throughout,
    // so F11 alone makes the difference.
    for (bool shown : {false, true}) {
        game.input.beginFrame();
        game.input.pressKey(SDLK_F11);
        screen->input();
        // Released within the round, so that the next round's key down counts as a new press.
        game.input.releaseKey(SDLK_F11);
        screen->drawInterface();
        EXPECT_EQ(!interfaceQuadsAt(100.0f).empty(), shown);
    }
}

TEST_F(GameScreenTest, ToastsAreDrawnAboveTheInterface)
{
    Kelvane::ToastList::instance().add("Saved");
    screen->drawInterface();
    // Toasts have a depth of their own, 400, against 100 for the frame rate.
    EXPECT_FALSE(interfaceQuadsAt(400.0f).empty());
}

TEST_F(GameScreenTest, ThePlayersStateOrItsAbsenceLeadsBackToTheMainMenuWithTheWorldSaved)
{
    // State 9 asks for the main menu. The screen acts on it in input(), not at the moment the
    // state is set.
    manager().getComponent<Player>(player).state = 9;
    screen->input();
    ASSERT_NE(mainMenu, nullptr);
    EXPECT_EQ(game.getCurrentScreen(), mainMenu);
    for (const char* file : {"player.sav", "world.sav", "actors.sav", "regions/region_57.sav"})
        EXPECT_TRUE(std::filesystem::exists(folder.root() / "saves" / "Vale" / file)) << file;
    // The save files must exist although the world is now empty, so saving has to come before the
    // reset.
    EXPECT_EQ(playerEntityId, 0) << "the world is emptied";
    EXPECT_EQ(map.levelAt(0), nullptr);
}

TEST_F(GameScreenTest, APlayerWithoutPlayerStateGoesToTheMainMenu)
{
    // The entity itself remains. Without the component there is no state to read, so input() has
    // to check for it first.
    manager().removeComponent(player, Kelvane::componentTypeId<Player>);
    screen->input();
    EXPECT_EQ(game.getCurrentScreen(), mainMenu);
}

TEST_F(GameScreenTest, TheQuitStateEndsTheGameWithTheWorldSaved)
{
    // State 8 ends the game instead of going to the menu: the world is saved and the screen list
    // is emptied.
    manager().getComponent<Player>(player).state = 8;
    screen->input();
    EXPECT_TRUE(std::filesystem::exists(folder.root() / "saves" / "Vale" / "player.sav"));
    EXPECT_EQ(game.getScreenList().size(), 0);
}

TEST_F(GameScreenTest, AQuitEventFromSdlEndsTheGame)
{
    HeadlessSdl sdl;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // value on failure.
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    screen->input();
    EXPECT_EQ(game.getScreenList().size(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.root() / "saves" / "Vale" / "actors.sav"));
}

} // namespace
