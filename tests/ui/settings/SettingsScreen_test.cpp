/*
 * Tests of the settings screen and its fonts panel against a settings file on disk. The fixture
 * points the shared settings at a file in its test folder, and the tests call the handlers that a
 * click or a menu pick would reach, then compare three places: the values in memory, the JSON
 * parsed back from the file, and the restart and font flags. The later tests draw the screen with
 * recording renderers and check where boxes and texts land. Settings, toasts and the manager
 * outlive a test, so SetUp must bring them to a known state and TearDown must put the settings
 * back.
 */
#include "ui/settings/SettingsScreen.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../frontend/FrontEndTestSupport.h"
#include "Kelvane/input/InputManager.h"
#include "Kelvane/io/Http.h"
#include "Kelvane/widgets/ToastList.h"
#include "core/Game.h"
#include "data/manager/Manager.h"

using nlohmann::json;

namespace {

// Reads in binary mode, so two results can be compared byte for byte with no newline translation
// between them. A file that can't be opened gives an empty string rather than an error.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The screen as the options screen makes it, over the settings of a fresh user file, in a 1366 x 768
// window with every picture it draws.
class SettingsScreenTest : public FrontEndTest
{
  protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        // The old path has to be read before useFile() replaces it; TearDown hands it back.
        savedPath = settings.settingsPath();
        settings.useFile((folder.root() / "user_settings.json").string());
        for (int image : {82, 83, 91, 92, 93, 94, 95, 100, 101, 102, 110, 142, 143, 155, 156, 157})
            assets.uiImages[image] = picture(static_cast<std::uint32_t>(3000 + image), 8, 8);
        for (int sheet : {2, 30, 31})
            assets.tileSheets[sheet] = Kelvane::TileSheet(picture(static_cast<std::uint32_t>(3500 + sheet), 64, 64), 4, 4);
        // Copied before the defaults overwrite the document, so that TearDown can restore it.
        savedDocument = settings.document;
        settings.resetToDefaults();
        // The tile size is set twice, in the document and in the typed field, because the tests
        // read it from both and the two must agree from the start. The tests then count on 32 as
        // the size before any change.
        settings.document["viewport"]["tile_dimensions"] = json::array({32, 32});
        settings.tileDimensions = {32, 32};
        settings.restartRequired = false;
        settings.fontsChanged = false;
        // The file must exist before a test runs: saved() parses it, and several tests take its
        // text as the state to compare with.
        ASSERT_TRUE(settings.save());
        // The toast list is one shared instance. Left-over toasts would upset the test that counts
        // them.
        Kelvane::ToastList::instance().clear();
        // The manager holds a plain pointer to the fixture's own input object, so TearDown has to
        // clear it before that object dies.
        manager.inputManager = &input;
        screen = std::make_unique<SettingsScreen>(manager, true);
    }

    void TearDown() override
    {
        // The screen goes first, while the manager still has its input object and the settings
        // still stand as the test left them.
        screen.reset();
        manager.inputManager = nullptr;
        settings.document = savedDocument;
        settings.load();
        settings.useFile(savedPath);
        settings.restartRequired = false;
        settings.fontsChanged = false;
        settings.requestedSize = {0, 0};
        // The sheets put in by SetUp are taken out again by the same three ids; a sheet added
        // there needs its id here too.
        for (int sheet : {2, 30, 31})
            assets.tileSheets.erase(sheet);
        FrontEndTest::TearDown();
    }

    std::string path() const { return settings.settingsPath(); }
    // Parses the file afresh on each call, so an expectation on the result is about what reached
    // the disk and not about the document in memory. An empty or broken file makes the parse
    // throw, which fails the test.
    json saved() const { return json::parse(fileText(path())); }

    // The file read by a settings object of its own gives the same values as the one in memory.
    void expectFileMatchesMemory()
    {
        // A second settings object on the same path, with a fixed 1366 x 768 answer in place of a
        // real display query. It shares nothing with the object under test but the file, so a
        // value that was changed in memory and not written shows up as a difference below.
        GlobalSettings reread(path(), [] { return std::optional<glm::ivec2>(glm::ivec2{1366, 768}); });
        reread.load();
        EXPECT_EQ(reread.document, settings.document);
        EXPECT_EQ(reread.tileDimensions, settings.tileDimensions);
        EXPECT_EQ(reread.animationSpeed, settings.animationSpeed);
        EXPECT_EQ(reread.moveFade, settings.moveFade);
        EXPECT_EQ(reread.windDisabled, settings.windDisabled);
        EXPECT_EQ(reread.graphics3d, settings.graphics3d);
        EXPECT_EQ(reread.display, settings.display);
        EXPECT_EQ(reread.mainFontSizeUi, settings.mainFontSizeUi);
        EXPECT_EQ(reread.mainFont, settings.mainFont);
        // The text is taken before the extra save, so the last check catches a save that reorders
        // keys or changes how a number is written, even where the parsed values are equal.
        const std::string before = fileText(path());
        ASSERT_TRUE(settings.save());
        EXPECT_EQ(fileText(path()), before) << "a second save of the same settings writes the same file";
    }

    Manager& manager = Manager::instance();
    Kelvane::InputManager input;
    json savedDocument;
    std::string savedPath;
    std::unique_ptr<SettingsScreen> screen;
};

// Two thirds of 1366 is about 911, below the minimum, so the width becomes 1200 and the panel is
// centred: (1366 - 1200) / 2 = 83. The height has no such minimum in play: 768 * 2 / 3 = 512, with
// (768 - 512) / 2 = 128 below it. At 1920 x 1080 both sides follow the two thirds, 1280 x 720,
// leaving margins of 320 and 180.
TEST(SettingsScreenLayout, ThePanelIsTwoThirdsOfTheWindowAndNeverNarrowerThan1200)
{
    const Kelvane::Rect small = SettingsScreen::panelFor({1366.0f, 768.0f});
    EXPECT_EQ(small.x(), 83.0f);
    EXPECT_EQ(small.y(), 128.0f);
    EXPECT_EQ(small.width, 1200.0f);
    EXPECT_EQ(small.height, 512.0f);
    const Kelvane::Rect large = SettingsScreen::panelFor({1920.0f, 1080.0f});
    EXPECT_EQ(large.x(), 320.0f);
    EXPECT_EQ(large.y(), 180.0f);
    EXPECT_EQ(large.width, 1280.0f);
    EXPECT_EQ(large.height, 720.0f);
}

TEST_F(SettingsScreenTest, EachControlSavesItsKeyAndRaisesItsFlags)
{
    // One row for each control: the handler to call, the JSON pointer of the key it must write,
    // the value expected there, and whether the restart and font flags must be up afterwards. A
    // new control is covered by adding a row.
    const struct
    {
        const char* name;
        std::function<void(SettingsScreen&)> change;
        const char* pointer;
        json value;
        bool restart;
        bool fonts;
    } cases[] = {
        {"fullscreen", [](SettingsScreen& s) { s.toggleSwitch(1, 1); }, "/viewport/fullscreen", true, true, false},
        {"borderless", [](SettingsScreen& s) { s.toggleSwitch(1, 2); }, "/viewport/borderless", true, true, false},
        {"smooth movement", [](SettingsScreen& s) { s.toggleSwitch(3, 1); }, "/graphics/move_fade", false, false,
         false},
        {"camera shake", [](SettingsScreen& s) { s.toggleSwitch(3, 2); }, "/gameplay/camera_shake", false, false,
         false},
        {"wind", [](SettingsScreen& s) { s.toggleSwitch(5, 1); }, "/graphics/wind", false, false, false},
        {"3d", [](SettingsScreen& s) { s.toggleSwitch(5, 2); }, "/graphics/3d", false, false, false},
        {"resolution", [](SettingsScreen& s) { s.onResolutionSelected(4); }, "/viewport/resolution",
         json{{"w", 1920}, {"h", 1080}}, true, false},
        {"display from the menu", [](SettingsScreen& s) { s.onDisplaySelected(0); }, "/viewport/display", 0, true,
         false},
        {"tile size", [](SettingsScreen& s) { s.onTileSizeSelected(48); }, "/viewport/tile_dimensions",
         json::array({48, 48}), false, false},
        {"animation speed", [](SettingsScreen& s) { s.onAnimationSpeedSelected(150); }, "/gameplay/animation_speed",
         1.5, false, false},
        {"menu text size", [](SettingsScreen& s) { s.fontsPanel.choose(2, 20); }, "/fonts/main_font_size_ui", 20,
         false, true},
        {"main font", [](SettingsScreen& s) { s.fontsPanel.choose(0, 0); }, "/fonts/main", "Romulus", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from defaults with both flags down and the file rewritten. Otherwise a
        // flag raised by one row, such as fullscreen's restart, would still be up for the next and
        // hide a control that fails to raise its own or wrongly raises one.
        settings.resetToDefaults();
        settings.load();
        settings.restartRequired = false;
        settings.fontsChanged = false;
        ASSERT_TRUE(settings.save());
        c.change(*screen);
        EXPECT_EQ(saved().at(json::json_pointer(c.pointer)), c.value);
        EXPECT_EQ(settings.restartRequired, c.restart);
        EXPECT_EQ(settings.fontsChanged, c.fonts);
        expectFileMatchesMemory();
    }
    // The animation speed row picked 150 and stored 1.5; the rows after it reset to defaults, so
    // the speed is back at 1.0 here.
    EXPECT_EQ(settings.animationSpeed, 1.0f);
    // The type is checked apart from the value because the JSON library counts 1 and 1.0 as equal.
    // A whole speed has to be written as a float all the same.
    EXPECT_TRUE(saved().at("/gameplay/animation_speed"_json_pointer).is_number_float());
}

TEST_F(SettingsScreenTest, DisplayNeedsARestartNoticeOnlyWhenOpenedFromTheMenu)
{
    // The second constructor argument tells whether the screen was opened from the menu. The same
    // pick on the fixture's screen, made with true, raises the flag in the table test above; with
    // false the key is still saved but the flag stays down.
    SettingsScreen inPlay(manager, false);
    inPlay.onDisplaySelected(0);
    EXPECT_FALSE(settings.restartRequired);
    EXPECT_EQ(saved().at("/viewport/display"_json_pointer), 0);
}

TEST_F(SettingsScreenTest, AClearedBoxChangesNothing)
{
    // A box with nothing selected reports -1. Taken as a real id, it could end up as a size or a
    // speed, so each handler has to ignore it. The whole file text is compared, which also covers
    // keys the test doesn't name.
    const std::string before = fileText(path());
    screen->onResolutionSelected(-1);
    screen->onTileSizeSelected(-1);
    screen->onAnimationSpeedSelected(-1);
    screen->onDisplaySelected(-1);
    for (int row = 0; row < FontsPanel::rowCount; ++row)
        screen->fontsPanel.choose(row, -1);
    EXPECT_EQ(fileText(path()), before);
    EXPECT_FALSE(settings.restartRequired);
    EXPECT_FALSE(settings.fontsChanged);
    EXPECT_EQ(settings.tileDimensions, glm::ivec2(32, 32));
}

// The window keeps its size until the next start; what the player picked decides the fonts and tiles
// that start reads, written when the game ends.
TEST_F(SettingsScreenTest, APickedResolutionGivesTheNextStartTheFontsAndTilesOfItsTier)
{
    // The id to pick, or -1 to leave the resolution alone, with the font size and tile size the
    // file must hold after exit. The 3840 x 2160 row runs before the smaller 1920 x 1080 one, so a
    // size left over from it would show as 42 where 29 is expected.
    const struct
    {
        const char* name;
        int pick;
        int uiFont;
        int tile;
    } cases[] = {
        {"no pick", -1, 26, 32},
        {"the window's own size", 0, 26, 32},
        {"3840 x 2160", 10, 42, 80},
        {"1920 x 1080", 4, 29, 48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.resetToDefaults();
        // Window and layout size are set to the same value before the font defaults are worked
        // out, since those depend on the resolution. The requested size is cleared as well, so
        // that the previous row's pick can't reach this row's exit.
        settings.resolution = settings.windowSize = {1366, 768};
        settings.applyFontDefaults();
        settings.requestedSize = {0, 0};
        ASSERT_TRUE(settings.save());
        SettingsScreen fresh(manager, true);
        if (c.pick >= 0)
            fresh.onResolutionSelected(c.pick);
        EXPECT_EQ(settings.resolution, glm::ivec2(1366, 768)) << "the layout keeps the window's size";
        Game game;
        // The sizes for the next start are written on exit, so the file is read after this call
        // and not straight after the pick.
        game.exitGame();
        Kelvane::allowHttpTransfers();
        EXPECT_EQ(saved().at("/fonts/main_font_size_ui"_json_pointer), c.uiFont);
        EXPECT_EQ(saved().at("/viewport/tile_dimensions"_json_pointer), json::array({c.tile, c.tile}));
    }
}

TEST_F(SettingsScreenTest, ClosingKeepsACustomTileSizeAndStoresAChosenOne)
{
    // A size that the box has no entry for. The box then shows no selection, and close() must take
    // that as "keep what is set" and not as a size to store.
    ASSERT_TRUE(settings.setTileDimensions({40, 40}));
    SettingsScreen custom(manager, true);
    EXPECT_EQ(custom.tileSizeBox.selectedId, -1) << "40 is not among the options";
    custom.close();
    EXPECT_EQ(settings.tileDimensions, glm::ivec2(40, 40));
    EXPECT_EQ(saved().at("/viewport/tile_dimensions"_json_pointer), json::array({40, 40}));
    EXPECT_TRUE(input.isKeyDown(SDLK_ESCAPE)) << "without a player, closing presses Escape";

    // Now the box holds a real id, so the second close() on the same screen stores it: 64 becomes
    // the pair 64, 64.
    custom.tileSizeBox.selectById(64);
    custom.close();
    EXPECT_EQ(saved().at("/viewport/tile_dimensions"_json_pointer), json::array({64, 64}));
}

TEST_F(SettingsScreenTest, AVolumeDragWritesTheFileOnceWhenLetGo)
{
    screen->currentTab = SettingsScreen::Sound;
    // The drag is set by hand, without a mouse press. While it is up, onVolumeChanged() updates
    // the document and leaves the file alone, which avoids a write for each step of the knob.
    screen->masterSlider.dragging = true;
    const std::string before = fileText(path());
    for (int value : {10, 20, 35}) {
        screen->onVolumeChanged("master", value);
        EXPECT_EQ(fileText(path()), before) << "not while the knob is held";
    }
    EXPECT_EQ(settings.document.at("/sound/master"_json_pointer), 35);
    // A frame with the button up ends the drag.
    input.beginFrame();
    // The fresh frame has no button held, so input() drops the drag and does the write that was
    // put off. The file gets the last value, 35, and not the ones passed on the way.
    screen->input();
    EXPECT_FALSE(screen->masterSlider.dragging);
    EXPECT_EQ(saved().at("/sound/master"_json_pointer), 35);
}

TEST_F(SettingsScreenTest, AFailedWriteIsToldOnceAndTheChangeIsKept)
{
    // A folder where the file should be: no write can replace it.
    std::filesystem::remove(path());
    std::filesystem::create_directory(path());
    // Two changes in a row, both with a save that can't succeed, yet one toast is expected: the
    // first failure is told and the second stays quiet. The values still change in memory, so the
    // speed reads 2.0 after the pick of 200.
    screen->toggleSwitch(3, 2);
    screen->onAnimationSpeedSelected(200);
    EXPECT_EQ(Kelvane::ToastList::instance().texts.size(), 1u);
    EXPECT_EQ(settings.animationSpeed, 2.0f);
    // With the empty folder gone the path can be written again, and the next change lands in the
    // file.
    std::filesystem::remove(path());
    screen->onAnimationSpeedSelected(300);
    EXPECT_EQ(saved().at("/gameplay/animation_speed"_json_pointer), 3.0);
    screen->onAnimationSpeedSelected(400);
    EXPECT_EQ(Kelvane::ToastList::instance().texts.size(), 1u) << "saves that succeed say nothing";
}

TEST_F(SettingsScreenTest, TheFontResetSavesAndTheTileSizeBoxFollows)
{
    // Row 2 is the menu text size. It and the tile size are moved off their defaults first, so
    // that the reset has something to undo.
    screen->fontsPanel.choose(2, 40);
    ASSERT_TRUE(settings.setTileDimensions({96, 96}));
    screen->tileSizeBox.selectById(96);
    screen->fontsPanel.resetToDefaults();
    EXPECT_TRUE(settings.fontsChanged);
    // This check is needed beside the next one: a reset that did nothing would leave 40 in both
    // the file and memory, and the two would still match.
    EXPECT_NE(saved().at("/fonts/main_font_size_ui"_json_pointer), 40) << "the reset reaches the file";
    EXPECT_EQ(saved().at("/fonts/main_font_size_ui"_json_pointer), settings.mainFontSizeUi);
    EXPECT_EQ(screen->tileSizeBox.selectedId, settings.tileDimensions.x);
    EXPECT_EQ(screen->fontsPanel.boxes[2].selectedId, settings.mainFontSizeUi);
    // close() stores the size selected in the tile box. A box left at 96 after the reset would
    // write 96 over the default, which is why the box has to follow.
    screen->close();
    EXPECT_EQ(saved().at("/viewport/tile_dimensions"_json_pointer),
              json::array({settings.tileDimensions.x, settings.tileDimensions.y}))
        << "closing does not bring the old tile size back";
}

TEST_F(SettingsScreenTest, TheFontRowsFollowTheLineHeight)
{
    TextRecordingRenderer renderer;
    renderer.loadFont(0, dejaVuPath, 16);
    renderer.initSpriteBatch();
    renderer.spriteBatch->begin();
    // The boxes are measured after draw(), with the line height of the loaded font. y grows
    // upwards, so an earlier row has the larger y and the differences below are positive.
    screen->fontsPanel.draw(renderer, screen->contentArea, 20.3f);
    const float line = static_cast<float>(renderer.getFontHeight());
    const auto& boxes = screen->fontsPanel.boxes;
    EXPECT_EQ(boxes[0].bounds.y() - boxes[1].bounds.y(), line + 20.0f);
    EXPECT_EQ(boxes[1].bounds.y() - boxes[2].bounds.y(), line + 20.0f);
    // The first three rows stand a line height plus 20 apart, the later ones plus 24. With a line
    // height of 19 that would be steps of 39 and then 43.
    for (std::size_t row = 3; row < boxes.size(); ++row)
        EXPECT_EQ(boxes[row - 1].bounds.y() - boxes[row].bounds.y(), line + 24.0f) << row;
}

} // namespace

#include "../LayoutCheck.h"
#include "SourceTree.h"

namespace {

// The part of a column above its first row: where its title stands.
Kelvane::Rect titleBand(const Kelvane::Rect& column, float firstRowTop)
{
    // y grows upwards, so the band starts at the top edge of the first row and reaches to the top
    // of the column. A column from 128 to 640 with its first row ending at 600 gives a band 40
    // high.
    return Kelvane::Rect(column.x(), firstRowTop, column.width, column.y() + column.height - firstRowTop);
}

TEST_F(SettingsScreenTest, EveryTextStandsInItsFrameAtEachResolution)
{
    // The texts below are stored by message id, so the list must be longer than the highest of
    // them, 613.
    messages.messages.resize(720);
    const std::pair<int, const char*> texts[] = {
        {189, "Settings"},   {196, "General"},           {197, "Sound"},          {198, "Controls"},
        {199, "Fonts"},      {200, "Fullscreen"},        {201, "Borderless window"}, {204, "Resolution"},
        {205, "Tile size"},  {206, "Camera shake"},      {207, "Music"},          {208, "Master volume"},
        {296, "Smooth movement"}, {313, "Display"},      {319, "Animation speed"}, {612, "Wind"},
        {613, "Depth shading"}, {320, "Main font"},      {321, "Second font"},    {322, "Menu text size"},
        {323, "Small menu text size"}, {324, "Small game text size"}, {325, "Game text size"},
        {326, "Large game text size"}, {327, "Second font size bonus"}, {229, "Restore defaults"}};
    for (const auto& [id, text] : texts)
        messages.messages[static_cast<std::size_t>(id)] = Kelvane::TextLabel(text, Kelvane::Color(), 0);
    for (const auto& [id, size] : settings.resolutions) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        settings.resolution = size;
        settings.applyFontDefaults();
        // A new screen for each size, made once the resolution and the fonts are set, so that
        // nothing laid out for the previous size is carried over.
        SettingsScreen shown(manager, true);
        for (int tab : {SettingsScreen::General, SettingsScreen::Sound, SettingsScreen::Fonts}) {
            SCOPED_TRACE(tab);
            MeasuringRenderer renderer;
            // The game's own font: the frames are made for its widths.
            const std::string romulus = (sourceRoot() / "data/mods/core_2/assets/fonts/romulus.ttf").string();
            renderer.loadFont(2, romulus, settings.mainFontSizeGameBig);
            renderer.loadFont(3, romulus, settings.mainFontSizeUiSmall);
            renderer.setCurrentFont(3);
            renderer.initSpriteBatch();
            renderer.spriteBatch->begin();
            shown.currentTab = tab;
            shown.drawUI(renderer);
            // The frames come from the screen's own layout functions after the draw, so they match
            // what was just drawn at this scale.
            const auto buttons = shown.tabButtons(static_cast<float>(renderer.getFontHeight()));
            std::vector<Kelvane::Rect> frames(buttons.begin(), buttons.end());
            frames.push_back(titleBand(shown.tabColumn, buttons[0].y() + buttons[0].height));
            if (tab == SettingsScreen::General) {
                const auto groups = shown.groupFrames();
                frames.insert(frames.end(), groups.begin(), groups.end());
                frames.push_back(titleBand(shown.contentArea, groups[0].y() + groups[0].height));
            } else if (tab == SettingsScreen::Sound) {
                // The sound rows have no layout function to ask, so their label frames are worked
                // out here. At a scale of 1 the rows start 17 below the top of the content area
                // and are 46 high, which puts their lower edges 46, 92 and 138 below that start. A
                // change to the row layout in the screen has to be repeated here.
                const float top = shown.contentArea.y() + shown.contentArea.height - std::floor(17.0f * settings.getUiScale());
                const float rowHeight = std::floor(46.0f * settings.getUiScale());
                for (int row = 1; row <= 3; ++row)
                    frames.push_back(Kelvane::Rect(shown.contentArea.x() + 6.0f * settings.getUiScale(),
                                                   top - static_cast<float>(row) * rowHeight,
                                                   std::floor(83.0f * settings.getUiScale()), rowHeight));
                frames.push_back(titleBand(shown.contentArea, top));
            } else {
                frames.push_back(shown.contentArea);
                frames.push_back(shown.fontsPanel.resetButton.bounds);
            }
            // The two titles stand at the top of their columns.
            std::vector<ShownText> titles;
            std::vector<ShownText> others;
            for (const ShownText& text : renderer.shown) {
                // A text taller than one line of the current font counts as a title and is checked
                // against the whole columns; the rest must fit the narrower frames.
                const bool title = text.area.height > static_cast<float>(renderer.getFontHeight());
                (title ? titles : others).push_back(text);
            }
            EXPECT_GE(titles.size(), 2u) << "the font samples are drawn larger too";
            expectTextsInBoxes(titles, {shown.tabColumn, shown.contentArea});
            expectTextsInBoxes(others, frames);
        }
    }
}

} // namespace
