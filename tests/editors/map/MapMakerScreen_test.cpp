// The map editor screen: its zoom, leaving it with edits that cannot be saved, and where its texts
// stand at every resolution the settings offer, the option boxes' labels whole.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "Kelvane/app/AppTestSupport.h"
#include "Kelvane/render/OffscreenGl.h"
#include "Kelvane/util/SafeFormat.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "core/drawing/HighlightMarker.h"
#include "editors/EditorScreens.h"
#include "editors/map/MapEditorFixture.h"
#include "data/texts/MessageDatabase.h"
#include "editors/map/MapMakerScreen.h"
#include "ui/LayoutCheck.h"

namespace {

// Each case puts the view's centre inside a known tile, zooms once and then asks which tile the
// centre falls in at the new tile size. The cases cover one step that lands on each bound (144 to
// 160, 32 to 16), one that has to stop at it, and one in mid range.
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
        // At 64 pixels a tile the centre is at x = 20.5 * 64 = 1312. After the step to 80 the
        // camera has to move to about 1640, since 1312 / 80 = 16.4 would put tile 16 in the middle
        // instead of 20.
        screen.zoom(c.steps);
        EXPECT_EQ(screen.tileWidth, c.to) << c.from;
        EXPECT_EQ(screen.tileHeight, c.to) << c.from;
        const Kelvane::Rect& view = screen.worldCamera.view;
        EXPECT_EQ(std::floor((view.x() + view.width / 2.0f) / c.to), 20.0f) << c.from;
        EXPECT_EQ(std::floor((view.y() + view.height / 2.0f) / c.to), 11.0f) << c.from;
    }
}

// F4 is pressed up to three times per case: the first leave warns, an edit in between makes the
// second warn again, and the third, with nothing changed since, drops the edits. A map that can be
// saved is written and left on the first press.
TEST_F(MapEditorScreen, LeavingWithEditsThatCannotBeSavedStaysUntilAskedAgain)
{
    // The fixture gets this pointer from a dynamic_cast, which gives null when another screen is
    // showing, so the test stops here before using it.
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(menu, nullptr);
    const std::string tile = tileAndEntityIds().first;
    struct Case
    {
        const char* name;
        // Something that is not a file stands where the map would be written.
        bool blocked;
        // Whether the first F4 saves the map and leaves. When false, the case goes through the
        // whole warning sequence.
        bool leavesAtOnce;
    };
    const Case cases[] = {{"", false, false}, {"Granary", true, false}, {"Barn", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaving empties currentMod, as checked at the end of the loop, so each round names the
        // mod again before it reopens the editor.
        ModLoader::instance().currentMod = kScratchMod;
        game.switchScreen(ScreenId::MapMaker);
        ASSERT_TRUE(inEditor());
        // The name is set directly instead of typed, so the text box and the edited map are both
        // given it and agree.
        editor->nameBox.text = c.name;
        editor->state->rename(c.name);
        // Built after the rename, so it is the file name the save is expected to use. The same
        // path is blocked, checked and cleaned up below.
        const std::string stem = mapIdFromName(c.name) + "_" + editor->state->map.third;
        if (c.blocked)
            std::filesystem::create_directories(scratchMaps() / (stem + ".smap"));
        ASSERT_TRUE(editor->state->paint({{4, 4}}, tile));

        press(SDLK_F4);
        if (c.leavesAtOnce) {
            EXPECT_FALSE(inEditor());
            EXPECT_TRUE(std::filesystem::is_regular_file(scratchMaps() / (stem + ".smap")));
            continue;
        }
        ASSERT_TRUE(inEditor()) << "the edits are kept on the first leave";
        // A refused leave must change nothing: the map still counts as edited and the mod is still
        // the one being edited.
        EXPECT_TRUE(editor->state->changed);
        EXPECT_EQ(ModLoader::instance().currentMod, kScratchMod);
        EXPECT_NE(editor->notice.find("Leave again"), std::string::npos) << editor->notice;

        // An edit after the warning asks again before it is dropped.
        ASSERT_TRUE(editor->state->paint({{5, 4}}, tile));
        press(SDLK_F4);
        ASSERT_TRUE(inEditor()) << "an edit since the warning is warned about again";

        press(SDLK_F4);
        EXPECT_FALSE(inEditor()) << "leaving again without a change drops the edits";
        EXPECT_TRUE(ModLoader::instance().currentMod.empty());
        // In the blocked case a directory stands at this path, so a plain existence check would
        // succeed. Only a regular file would mean that the map was written.
        EXPECT_FALSE(std::filesystem::is_regular_file(scratchMaps() / (stem + ".smap")));
        // Removes the blocking directory, and does nothing without an error when the path is not
        // there.
        std::filesystem::remove_all(scratchMaps() / (stem + ".smap"));
    }
}

TEST_F(MapEditorScreen, EveryTextStandsInItsBoxAtEachResolution)
{
    ASSERT_NE(editor, nullptr);
    // The fullest core map, with its most layered tile selected, the longest name the file takes, the
    // whole palette and a failure notice naming a long path.
    std::string fullest;
    // The length of the serialized map measures how full it is. The comparison is strict, so the
    // first of equally long maps is kept, and no map of the right size leaves the id empty.
    std::size_t most = 0;
    for (const auto& [id, map] : BuildingRegistry::instance().buildingMaps)
        if (map.width == kEditorMapSide && map.height == kEditorMapSide && map.serialize().size() > most) {
            most = map.serialize().size();
            fullest = id;
        }
    ASSERT_FALSE(fullest.empty());
    editor->openBuildingMap(fullest);
    glm::ivec2 layered{0, 0};
    std::size_t layers = 0;
    for (int x = 0; x < kEditorMapSide; ++x)
        for (int y = 0; y < kEditorMapSide; ++y) {
            // Only level 0 is searched. The strict comparison below keeps the first tile found,
            // going column by column, when several have equally many layers.
            const std::size_t here = editor->state->levelMap.stackAt(Kelvane::GridPosition(x, y, 0)).size();
            if (here > layers) {
                layers = here;
                layered = {x, y};
            }
        }
    ASSERT_GT(layers, 1u);
    // Round brackets matter here: braces would make a string of two characters instead of
    // kMapNameLimit letters. W is among the widest letters, so the name takes about as much room
    // as it can.
    const std::string name(kMapNameLimit, 'W');
    editor->state->rename(name);
    editor->nameBox.text = name;
    editor->searchBox.text.clear();

    for (const auto& [index, size] : settings.resolutions) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        settings.resolution = size;
        // The font sizes a window of that size starts with.
        settings.windowSize = size;
        // The font defaults follow the window size set just above, and both come before onEntry
        // and the font loading below so that the screen and the measurements use the same sizes.
        settings.applyFontDefaults();
        editor->onEntry();
        editor->state->selection = {layered};
        editor->notice = Kelvane::safeFormat(MessageDatabase::instance().getMessage(MapEditorText::WriteFailed).text,
                                             "data/mods/scratch/building_maps/" + name + "_house.smap is not a file");
        // A new renderer for each resolution keeps texts recorded at the previous size out of the
        // checks.
        MeasuringRenderer renderer;
        renderer.loadFont(0, AssetRegistry::instance().getFontPath(settings.mainFont), settings.mainFontSizeUiSmall);
        renderer.initSpriteBatch();
        renderer.spriteBatch->begin();
        editor->drawInterface(renderer);

        ASSERT_GT(editor->costPanelArea().width, 0.0f) << "the map costs something";
        // Texts may stand in any of these boxes. The last one is the right half of the window from
        // the bottom edge up to the cost panel, so at 1366 wide it starts at x = 683 and is 683
        // wide.
        std::vector<Kelvane::Rect> boxes{editor->leftPanelArea(), editor->costPanelArea(), editor->layerListArea(),
                                         editor->noticeArea(),
                                         // The selected tile's place, under the cost.
                                         Kelvane::Rect(static_cast<float>(size.x) / 2.0f, 0.0f,
                                                       static_cast<float>(size.x) / 2.0f, editor->costPanelArea().y())};
        for (std::size_t i = 0; i < std::size(kMapToolbar); ++i) {
            boxes.push_back(editor->toolbarButton(i));
            if (i > 0) {
                // The button just added is the last box and the one before it is second to last.
                // The first button is skipped because the box before it is no toolbar button.
                const Kelvane::Rect& before = boxes[boxes.size() - 2];
                EXPECT_GT(boxes.back().x(), before.x() + before.width) << "toolbar button " << i << " overlaps";
            }
        }
        // Without this, a screen that drew no text would pass the box check below.
        EXPECT_GT(renderer.shown.size(), 20u);
        expectTextsInBoxes(renderer.shown, boxes);
        expectQuadsInWindow(renderer, glm::vec2(size));
        // The option boxes' labels are drawn whole: none is cut at the window's edge.
        for (const int option : {MapEditorText::OutsideArea, MapEditorText::AtMapEdge}) {
            // The search is for the exact text, so a shortened or broken label is not found. The
            // area check after it is stricter than the one above, accepting the cost panel alone.
            const std::string label = MessageDatabase::instance().getMessage(option).text;
            const auto shown = std::find_if(renderer.shown.begin(), renderer.shown.end(),
                                            [&](const ShownText& text) { return text.text == label; });
            ASSERT_NE(shown, renderer.shown.end()) << "\"" << label << "\" is not shown";
            EXPECT_TRUE(layoutInside(shown->area, editor->costPanelArea()))
                << "\"" << label << "\" at " << layoutRectText(shown->area) << " leaves "
                << layoutRectText(editor->costPanelArea());
        }
    }
}

TEST_F(MapEditorScreen, TheWheelScrollsTheListUnderThePointerAndTheMarkerFollowsIt)
{
    ASSERT_NE(editor, nullptr);
    Kelvane::Renderer renderer;
    renderer.loadFont(0, AssetRegistry::instance().getFontPath(settings.mainFont), settings.mainFontSizeUiSmall);
    renderer.initSpriteBatch();
    // Runs one frame with the pointer at a place counted from the bottom left, and a key or wheel
    // step held during input, where 0 means none. Drawing follows input, so the next frame works
    // with the list as last laid out.
    auto frame = [&](glm::vec2 at, std::uint32_t key) {
        game.input.beginFrame();
        // The pointer's y is counted from the top, so a height of 400 in the 768 high window
        // becomes 368.
        game.input.pointer = {at.x, 768.0f - at.y};
        if (key != 0)
            game.input.pressKey(key);
        editor->input();
        if (key != 0)
            game.input.releaseKey(key);
        renderer.spriteBatch->begin();
        editor->drawInterface(renderer);
    };
    const glm::vec2 away{900.0f, 400.0f};
    // A first frame without a key comes before the list's range and wheel area are read.
    frame(away, 0);
    ASSERT_GT(editor->paletteScroll.range, 0.0f) << "the core mod fills more than the palette shows";
    const glm::vec2 palette = editor->paletteScroll.wheelArea.center();
    const float tile = editor->tileWidth;

    frame(palette, Kelvane::WHEEL_DOWN);
    frame(palette, Kelvane::WHEEL_DOWN);
    EXPECT_GT(editor->paletteScroll.getOffset(), 0.0f);
    EXPECT_EQ(editor->tileWidth, tile) << "the wheel over the list does not zoom";
    editor->searchBox.text = "a";
    // No wheel step is sent in this frame, so only the changed search text can bring the offset
    // back to zero.
    frame(away, 0);
    EXPECT_EQ(editor->paletteScroll.getOffset(), 0.0f) << "a new search starts at its first row";
    frame(away, Kelvane::WHEEL_UP);
    EXPECT_EQ(editor->tileWidth, tile + MapMakerScreen::kZoomStep);

    // The marker holds the tile under the pointer, and nothing off the level.
    editor->update(16.0f);
    const glm::ivec2 under = editor->tileUnderPointer();
    ASSERT_NE(under, glm::ivec2(-1, -1));
    EXPECT_EQ(HighlightMarker::instance().position, Kelvane::GridPosition(under.x, under.y, 0));
    // The pointer stays where it is and the camera moves far off the level instead, so the same
    // window position no longer has a tile under it.
    editor->worldCamera.centerOn({-50000.0f, -50000.0f});
    editor->update(16.0f);
    EXPECT_EQ(HighlightMarker::instance().position, Kelvane::noPosition);
}

// The window of the real backend, made before the editor's content loads its pictures into it.
struct MapShotWindow
{
    static constexpr int kWidth = 1366;
    static constexpr int kHeight = 768;
    const std::filesystem::path screenshot = std::filesystem::current_path() / "screenshots/map_editor.png";
    OffscreenGl gl{kWidth, kHeight};
};

// Bases are built in the order listed, so the window exists before the editor's constructor reads
// gl.error and loads pictures. They are destroyed in reverse, so the texture cache is cleared
// while the window is still there. Swapping the bases would break both.
class MapEditorShot : protected MapShotWindow, public MapEditorScreen
{
  protected:
    // Without a display the content loads into the recording backend and the test skips.
    MapEditorShot() : MapEditorScreen(!gl.error.empty()) {}
};

TEST_F(MapEditorShot, TheEditorOnACoreMapThroughTheRealBackend)
{
    REQUIRE_DISPLAY_OR_SKIP();
    ASSERT_EQ(gl.error, "");
    ASSERT_NE(editor, nullptr);
    // The window's size constants and the fixture's resolution are set separately and have to
    // match for the picture to fill the window.
    ASSERT_EQ(settings.resolution, glm::ivec2(kWidth, kHeight));
    // A core map with its most layered tile selected, a brush chosen and the pointer over the level.
    const std::string mapKey = someCoreMap();
    ASSERT_FALSE(mapKey.empty());
    editor->openBuildingMap(mapKey);
    // Selects the single tile one step in from the x and y at which the map's used area starts.
    editor->state->selection = {{editor->state->map.used.x() + 1, editor->state->map.used.y() + 1}};
    editor->brush = 2;
    game.input.beginFrame();
    game.input.pointer = {900.0f, 400.0f};
    editor->update(16.0f);
    editor->draw();
    // Waits until the drawing is done before the picture is saved and a pixel is read back.
    glFinish();
    gl.savePng(screenshot);

    // The left panel's picture and the marker over the tile under the pointer are drawn.
    const glm::ivec2 marked = editor->tileUnderPointer();
    EXPECT_NE(marked, glm::ivec2(-1, -1));
    // The point lies within the left panel, and opaque black there counts as the panel not being
    // drawn.
    EXPECT_NE(gl.pixel(20, 300), Kelvane::Color(0, 0, 0, 255)) << "the left panel";
    EXPECT_TRUE(std::filesystem::is_regular_file(screenshot));
    std::cout << "screenshot: " << screenshot.string() << "\n";
}

} // namespace
