// The procedural map editor screen: what a change of the form regenerates and writes, the zoom, and
// where its texts stand at every resolution the settings offer.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "Kelvane/app/AppTestSupport.h"
#include "Kelvane/util/SafeFormat.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "core/maps/RegionMap.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/WorldDatabase.h"
#include "editors/EditorScreens.h"
#include "editors/map/LevelCells.h"
#include "editors/map/MapEditorFixture.h"
#include "editors/procedural/ProceduralMapMakerScreen.h"
#include "editors/procedural/ProceduralSettingsFile.h"
#include "ui/LayoutCheck.h"

namespace {

class ProceduralEditorScreen : public MapEditing
{
  protected:
    ProceduralEditorScreen()
    {
        settings.resolution = {1366, 768};
        game.setLoadingScreen(std::make_unique<RecordingScreen>());
        game.setScreenFactory(ScreenId::MainMenu, [](Game&) { return std::make_unique<RecordingScreen>(); });
        installEditorScreens(game);
        game.addLoadingScreen();
        game.addScreens();
        EXPECT_TRUE(openModForEditing(game, kScratchMod));
        game.switchScreen(ScreenId::ProceduralMapMaker);
        editor = dynamic_cast<ProceduralMapMakerScreen*>(game.getCurrentScreen());
    }

    ~ProceduralEditorScreen() override
    {
        ModLoader::instance().currentMod.clear();
        settings.resolution = savedResolution;
        settings.windowSize = savedWindowSize;
        settings.applyFontDefaults();
    }

    // The form read and one update step, as a frame does.
    void step()
    {
        editor->takeFormValues();
        editor->update(16.0f);
    }

    std::filesystem::path scratchSettings() const
    {
        return temp.root() / "data" / "mods" / kScratchMod / "procedural_maps";
    }

    GlobalSettings& settings = GlobalSettings::instance();
    const glm::ivec2 savedResolution = settings.resolution;
    const glm::ivec2 savedWindowSize = settings.windowSize;
    Game game;
    ProceduralMapMakerScreen* editor = nullptr;
};

TEST_F(ProceduralEditorScreen, ThePreviewFollowsTheMapsShapeWhileEveryChangeIsWritten)
{
    ASSERT_NE(editor, nullptr);
    editor->previewSeed = 7;
    editor->biomeBox.selectById(8);
    step();
    const unsigned empty = editor->previews;
    editor->tileBoxes[ProceduralEditState::Background].selectByKey("core_2_Grass");
    step();
    EXPECT_EQ(editor->previews, empty + 1);
    // Most of the surface is the chosen ground (the sea may take an edge).
    int grass = 0;
    int sampled = 0;
    for (int x = 8; x < 192; x += 16)
        for (int y = 8; y < 192; y += 16, ++sampled) {
            const MapTemplate::Cell ids = layerIds(RegionMap::instance().tileAt({x, y, 0}));
            grass += !ids.empty() && ids.front() == "core_2_Grass" ? 1 : 0;
        }
    EXPECT_GT(grass * 2, sampled);

    // Each letter of the name writes the record again under the growing name, and makes no new preview.
    for (const char letter : std::string("Fen")) {
        editor->nameBox.text += letter;
        step();
    }
    EXPECT_EQ(editor->previews, empty + 1);
    const int id = editor->state.editedIndex;
    ASSERT_GT(id, 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(scratchSettings() / (std::to_string(id) + "_Fen.json")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratchSettings()), {}), 1);

    // A reversed pair is marked and neither regenerates nor writes; putting it right does both.
    editor->pairBoxes[0][0].text = "20";
    editor->pairBoxes[0][1].text = "10";
    step();
    EXPECT_TRUE(editor->state.pairRefused[0]);
    EXPECT_EQ(editor->previews, empty + 1);
    editor->pairBoxes[0][1].text = "30";
    step();
    EXPECT_FALSE(editor->state.pairRefused[0]);
    EXPECT_EQ(editor->previews, empty + 2);
    EXPECT_EQ(WorldDatabase::instance().findMapSettings(id).hill_size, std::pair(20, 30));

    // Texts that hold no number yet change nothing; a huge one is held to the pair's range.
    for (const char* typed : {"-", "", "99999999999"}) {
        editor->pairBoxes[1][1].text = typed;
        step();
    }
    EXPECT_EQ(editor->state.settings.hill_amount, std::pair(0, kAmountLimit));

    // Opening a stored record writes nothing until it is changed.
    const auto before = std::filesystem::last_write_time(scratchSettings() / (std::to_string(id) + "_Fen.json"));
    const int core = WorldDatabase::instance().getBiomeMapSettings(8).front().id;
    editor->openRecord(core);
    step();
    EXPECT_EQ(editor->state.editedIndex, core);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratchSettings()), {}), 1);
    EXPECT_EQ(std::filesystem::last_write_time(scratchSettings() / (std::to_string(id) + "_Fen.json")), before);
}

// The two ground choosers offer the tile definitions, no creature or item; a stored ground of another
// kind is kept under its own name.
TEST_F(ProceduralEditorScreen, TheGroundChoosersOfferTilesOnly)
{
    ASSERT_NE(editor, nullptr);
    const EntityDatabase& database = EntityDatabase::instance();
    for (const auto tile : {ProceduralEditState::Background, ProceduralEditState::UndergroundBackground}) {
        const Kelvane::SelectBox& box = editor->tileBoxes[tile];
        std::vector<std::string> keys;
        for (const auto& [id, key] : box.optionKeys)
            keys.push_back(key);
        EXPECT_NE(std::find(keys.begin(), keys.end(), "core_2_Grass"), keys.end()) << tile;
        EXPECT_EQ(std::find(keys.begin(), keys.end(), "core_2_Grey_Wolf"), keys.end()) << tile;
        for (const std::string& key : keys)
            EXPECT_TRUE(database.isLayerDefinition(key)) << key;
    }
    EXPECT_NE(editor->tileBoxes[ProceduralEditState::SlopeUp].optionKeys.size(),
              editor->tileBoxes[ProceduralEditState::Background].optionKeys.size())
        << "the slopes are map connectors, no tiles";

    ProceduralMapSettings odd = WorldDatabase::instance().getBiomeMapSettings(8).front();
    odd.id = 4000;
    odd.background = "core_2_Grey_Wolf";
    WorldDatabase::instance().mapSettings[odd.biome].push_back(odd);
    editor->openRecord(4000);
    EXPECT_EQ(editor->tileBoxes[ProceduralEditState::Background].selectedKey(), "core_2_Grey_Wolf");
    EXPECT_EQ(editor->tileBoxes[ProceduralEditState::Background].text,
              database.getDefinitionJson("core_2_Grey_Wolf")["name"].get<std::string>());
}

// The choosers at the top right make the preview around a location of the biome, or around a
// settlement of a race when "no location" is chosen; they shape only the preview, never the file.
TEST_F(ProceduralEditorScreen, ThePreviewIsMadeAroundTheChosenLocationOrRaceWithoutWritingTheRecord)
{
    ASSERT_NE(editor, nullptr);
    editor->previewSeed = 7;
    editor->biomeBox.selectById(8);
    step();
    // A new biome offers its own locations, the last one kept, and no race.
    std::vector<std::string> keys;
    for (const auto& [id, key] : editor->locationChooser.optionKeys)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"-1", "0", "core_2_Hunting_Grounds", "core_2_Old_Shrine",
                                              "core_2_Wolf_Den"}))
        << "grasslands offer neither the Grask camp nor the harbours";
    // The two fixed options say what they do; the locations show their names.
    std::vector<std::string> labels;
    for (const auto& [id, label] : editor->locationChooser.options)
        labels.push_back(label);
    const MessageDatabase& messages = MessageDatabase::instance();
    EXPECT_EQ(labels, (std::vector<std::string>{
                          messages.getMessage(ProceduralMapMakerScreen::kKeepLocationText).text,
                          messages.getMessage(ProceduralMapMakerScreen::kNoLocationText).text, "Hunting Grounds",
                          "Old Shrine", "Wolf Den"}));
    EXPECT_NE(labels[0], "Unknown");
    EXPECT_NE(labels[1], "Name");
    EXPECT_EQ(editor->locationChooser.selectedKey(), "-1");
    EXPECT_EQ(editor->raceChooser.selectedKey(), "");
    EXPECT_FALSE(editor->raceChooserShown());

    editor->tileBoxes[ProceduralEditState::Background].selectByKey("core_2_Grass");
    editor->nameBox.text = "Fen";
    step();
    const int id = editor->state.editedIndex;
    ASSERT_GT(id, 0);
    const std::filesystem::path file = scratchSettings() / (std::to_string(id) + "_Fen.json");
    const std::string written = readWhole(file);
    const auto writtenAt = std::filesystem::last_write_time(file);
    const int plainEntities = editor->previewManager.entityCounter;

    struct Choice
    {
        const char* location;
        const char* race;
        const char* expectedLocation;
        bool raceShown;
        bool regenerated;
    };
    const Choice choices[] = {
        {"core_2_Wolf_Den", "", "core_2_Wolf_Den", false, true},
        // "Keep" leaves the den; the same preview is not made twice.
        {"-1", "", "core_2_Wolf_Den", false, false},
        {"0", "", "", true, true},
        {"0", "0", "", true, true},
        // A location clears the race.
        {"core_2_Old_Shrine", "", "core_2_Old_Shrine", false, true},
    };
    for (const Choice& choice : choices) {
        SCOPED_TRACE(std::string(choice.location) + " / " + choice.race);
        const unsigned before = editor->previews;
        editor->locationChooser.selectByKey(choice.location);
        step();
        if (*choice.race != '\0') {
            editor->raceChooser.selectByKey(choice.race);
            step();
        }
        EXPECT_EQ(editor->locationId, choice.expectedLocation);
        EXPECT_EQ(editor->raceChooserShown(), choice.raceShown);
        EXPECT_EQ(editor->raceChooser.selectedKey(), choice.race);
        EXPECT_EQ(editor->previews, before + (choice.regenerated ? 1u : 0u));
        // The den brings its creatures, the race's settlement its people and furniture.
        if (std::string(choice.location) == "core_2_Wolf_Den" || *choice.race != '\0')
            EXPECT_GT(editor->previewManager.entityCounter, plainEntities);
    }
    EXPECT_EQ(readWhole(file), written);
    EXPECT_EQ(std::filesystem::last_write_time(file), writtenAt);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratchSettings()), {}), 1);

    // Another biome keeps the location until one of its own is chosen, and forgets the race.
    editor->locationChooser.selectByKey("0");
    step();
    editor->raceChooser.selectByKey("1");
    step();
    editor->biomeBox.selectById(4);
    step();
    EXPECT_EQ(editor->locationChooser.selectedKey(), "-1");
    EXPECT_EQ(editor->raceChooser.selectedKey(), "");
    EXPECT_NE(editor->locationChooser.optionKeys.size(), keys.size());
}

// A click where the race chooser stands opens it only while it is shown: hidden, it would hold the
// keyboard with a list nobody sees.
TEST_F(ProceduralEditorScreen, TheHiddenRaceChooserTakesNoClick)
{
    ASSERT_NE(editor, nullptr);
    editor->biomeBox.selectById(8);
    step();
    MeasuringRenderer renderer;
    renderer.loadFont(0, AssetRegistry::instance().getFontPath(settings.mainFont), settings.mainFontSizeUiSmall);
    renderer.initSpriteBatch();
    const float height = static_cast<float>(settings.resolution.y);
    auto click = [&](glm::vec2 at) {
        renderer.spriteBatch->begin();
        editor->drawInterface(renderer);
        game.input.beginFrame();
        game.input.pointer = {at.x, height - at.y};
        game.input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
        editor->input();
        game.input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
    };
    const glm::vec2 race = editor->raceChooserArea().center();
    click(race);
    EXPECT_FALSE(editor->raceChooser.focused);
    editor->locationChooser.selectByKey("0");
    step();
    click(race);
    EXPECT_TRUE(editor->raceChooser.focused);
}

// The open hint of a saved record is a card under the pointer, not loose text over the preview.
TEST_F(ProceduralEditorScreen, TheSavedRecordsOpenHintIsDrawnOnACard)
{
    ASSERT_NE(editor, nullptr);
    editor->biomeBox.selectById(8);
    step();
    ASSERT_FALSE(WorldDatabase::instance().getBiomeMapSettings(8).empty());
    MeasuringRenderer renderer;
    renderer.loadFont(0, AssetRegistry::instance().getFontPath(settings.mainFont), settings.mainFontSizeUiSmall);
    renderer.initSpriteBatch();
    // The first frames lay the form and the list out; the last is drawn with the pointer on its first row.
    for (int frame = 0; frame < 2; ++frame) {
        renderer.spriteBatch->begin();
        editor->drawInterface(renderer);
    }
    const glm::vec2 row = editor->savedRow(0).center();
    game.input.beginFrame();
    game.input.pointer = {row.x, static_cast<float>(settings.resolution.y) - row.y};
    renderer.shown.clear();
    renderer.spriteBatch->begin();
    editor->drawInterface(renderer);
    const std::string hint = MessageDatabase::instance().getMessage(259).text;
    const auto shown = std::find_if(renderer.shown.begin(), renderer.shown.end(), [&](const ShownText& text) {
        return !hint.empty() && text.text == hint && text.glyphs.width > 0.0f;
    });
    ASSERT_NE(shown, renderer.shown.end()) << "the hint is shown";
    expectTextOnCard(renderer, *shown, AssetRegistry::instance().getUiImage(15));
}

TEST(ProceduralMapMakerZoom, StepsStayWithinTheirBoundsAndKeepTheCentreTile)
{
    struct Case
    {
        float from;
        int steps;
        float to;
    };
    const Case cases[] = {{16.0f, 1, 32.0f}, {32.0f, -1, 16.0f}, {16.0f, -1, 4.0f}, {4.0f, -1, 4.0f},
                          {4.0f, 1, 8.0f},   {160.0f, 1, 160.0f}, {12.0f, -1, 4.0f}};
    for (const Case& c : cases) {
        ProceduralMapMakerScreen screen;
        screen.previewCamera.init(Kelvane::Rect(0.0f, 0.0f, 1366.0f, 768.0f));
        screen.tileSize = c.from;
        screen.previewCamera.centerOn({20.5f * c.from, 11.5f * c.from});
        screen.zoom(c.steps);
        EXPECT_EQ(screen.tileSize, c.to) << c.from << " by " << c.steps;
        const Kelvane::Rect& view = screen.previewCamera.view;
        EXPECT_EQ(std::floor((view.x() + view.width / 2.0f) / c.to), 20.0f) << c.from;
        EXPECT_EQ(std::floor((view.y() + view.height / 2.0f) / c.to), 11.0f) << c.from;
    }
}

TEST_F(ProceduralEditorScreen, EveryTextStandsInItsBoxAtEachResolution)
{
    ASSERT_NE(editor, nullptr);
    const int core = WorldDatabase::instance().getBiomeMapSettings(8).front().id;
    for (const auto& [index, size] : settings.resolutions) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        settings.resolution = size;
        settings.windowSize = size;
        settings.applyFontDefaults();
        editor->onEntry();
        // A stored record with its spawns, the longest name, a refused pair and a failure notice.
        editor->openRecord(core);
        // Both choosers shown, each with a choice.
        editor->locationChooser.selectByKey("0");
        editor->takeFormValues();
        editor->raceChooser.selectByKey("0");
        editor->nameBox.text = std::string(kSettingsNameLimit, 'W');
        editor->state.pairRefused = {true, true, true};
        // The longest notice, naming the longest file: every line of it stays in the window.
        editor->notice = Kelvane::safeFormat(
            MessageDatabase::instance().getMessage(ProceduralEditorText::ChangedOutside).text,
            "data/mods/scratch/procedural_maps/" + std::string(kSettingsNameLimit, 'W') + ".json");
        MeasuringRenderer renderer;
        renderer.loadFont(0, AssetRegistry::instance().getFontPath(settings.mainFont), settings.mainFontSizeUiSmall);
        renderer.initSpriteBatch();
        renderer.spriteBatch->begin();
        editor->drawInterface(renderer);

        const Kelvane::Rect panel = editor->leftPanelArea();
        std::vector<Kelvane::Rect> boxes{panel,
                                         // The readouts and the refusals, along the bottom of the preview.
                                         Kelvane::Rect(panel.width, 0.0f, static_cast<float>(size.x) - panel.width,
                                                       static_cast<float>(size.y) / 3.0f)};
        for (std::size_t i = 0; i < 4; ++i) {
            boxes.push_back(editor->menuTab(i));
            EXPECT_LE(boxes.back().x() + boxes.back().width, static_cast<float>(size.x)) << "tab " << i;
            if (i > 0) {
                const Kelvane::Rect& before = boxes[boxes.size() - 2];
                EXPECT_GT(boxes.back().x(), before.x() + before.width) << "tab " << i << " overlaps";
            }
        }
        // The choosers stand at the top right, the race's under the location's, clear of the tabs.
        const Kelvane::Rect location = editor->locationChooserArea();
        const Kelvane::Rect race = editor->raceChooserArea();
        EXPECT_LE(location.x() + location.width, static_cast<float>(size.x));
        EXPECT_LE(location.y() + location.height, static_cast<float>(size.y));
        EXPECT_LT(race.y() + race.height, location.y());
        EXPECT_GE(race.x(), panel.width);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_FALSE(Kelvane::Rect::overlaps(editor->menuTab(i), location) || Kelvane::Rect::overlaps(editor->menuTab(i), race)) << "tab " << i;
        boxes.push_back(location);
        boxes.push_back(race);
        // The spawn rows stay below the last row of the first column, and show at least one row.
        const Kelvane::Rect& spawns = editor->entityList->listArea;
        EXPECT_LT(spawns.y() + spawns.height, editor->tileBoxes[ProceduralEditState::Bridge].bounds.y())
            << "the spawn list runs into the form";
        EXPECT_GE(spawns.y(), 0.0f);
        EXPECT_GE(spawns.height, std::floor(26.0f * settings.getUiScale()));
        // Each form column's boxes stand one under another, and end inside the panel's frame.
        const float s = settings.getUiScale();
        const auto& tiles = editor->tileBoxes;
        std::vector<const Kelvane::InputBox*> first{&editor->nameBox, &editor->biomeBox};
        std::vector<const Kelvane::InputBox*> second;
        for (int tile = 0; tile < ProceduralEditState::TileCount; ++tile)
            (tile < ProceduralEditState::HillWall ? first : second).push_back(&tiles[static_cast<std::size_t>(tile)]);
        for (const auto& pair : editor->pairBoxes)
            second.push_back(&pair[0]);
        for (const auto* column : {&first, &second})
            for (const Kelvane::InputBox* box : *column)
                EXPECT_EQ(box->bounds.x(), column->front()->bounds.x()) << "a box out of its column's line";
        for (const Kelvane::InputBox* box : second)
            EXPECT_LE(box->bounds.x() + box->bounds.width, panel.width - std::floor(4.0f * s)) << "a box on the frame";
        for (const auto& pair : editor->pairBoxes)
            EXPECT_LE(pair[1].bounds.x() + pair[1].bounds.width, panel.width - std::floor(4.0f * s)) << "a box on the frame";
        EXPECT_GT(renderer.shown.size(), 20u);
        const auto notice = std::find_if(renderer.shown.begin(), renderer.shown.end(),
                                         [&](const ShownText& text) { return text.text == editor->notice; });
        ASSERT_NE(notice, renderer.shown.end());
        EXPECT_TRUE(layoutInside(notice->area, boxes[1])) << layoutRectText(notice->area);
        expectTextsInBoxes(renderer.shown, boxes);
        expectQuadsInWindow(renderer, glm::vec2(size));
    }
}

} // namespace
