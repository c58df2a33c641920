#include "ui/frontend/WorldGenerationScreen.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "FrontEndTestSupport.h"
#include "Kelvane/app/AppTestSupport.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/log/LogCapture.h"
#include "Kelvane/render/ClipQuad.h"
#include "SourceTree.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "core/WorldClock.h"
#include "core/WorldReset.h"
#include "core/WorldTaskGate.h"
#include "core/drawing/RevealAllTiles.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "core/save/SavedWorldList.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/CaravanRegistry.h"
#include "data/mods/ModLoader.h"
#include "data/mods/ModTraces.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/frontend/PageLayout.h"
#include "ui/hud/DrawGlyph.h"
#include "worldgen/WorldSeed.h"
#include "worldgen/WorldgenTestSupport.h"

namespace {

namespace fs = std::filesystem;

// The screen in a game whose main menu and player creation only record that they were reached, saves
// and backups in the test's folder, pictures for everything the list and the map draw.
class WorldScreen : public FrontEndTest
{
  protected:
    static constexpr std::uint32_t entrySheetTexture = 3131;
    static constexpr std::uint32_t groundSheetTexture = 2020;

    void SetUp() override
    {
        FrontEndTest::SetUp();
        MenuBackground::instance().setMusicPlaying([] { return true; });
        for (int image : {2, 102, 141, 142, 143, 155, 156, 157, 17})
            assets.uiImages[image] = picture(static_cast<std::uint32_t>(1000 + image), 32, 32);
        assets.tileSheets[31] = Kelvane::TileSheet(picture(entrySheetTexture, 64, 64), 4, 4);
        assets.tileSheets[2] = Kelvane::TileSheet(picture(202, 64, 64), 4, 4);
        assets.tileSheets[20] = Kelvane::TileSheet(picture(groundSheetTexture, 64, 64), 4, 4);
        io.savesFolder = (folder.root() / "saves").string();
        io.backupsFolder = (folder.root() / "backups").string();
        fs::create_directories(io.savesFolder);
        game.setLoadingScreen(std::make_unique<RecordingScreen>());
        for (int id : {ScreenId::MainMenu, ScreenId::PlayerCreation})
            game.setScreenFactory(id, [this, id](Game&) {
                auto made = std::make_unique<RecordingScreen>();
                recorded[id] = made.get();
                return made;
            });
        game.setScreenFactory(ScreenId::WorldGeneration, [this](Game&) {
            auto made = std::make_unique<WorldGenerationScreen>();
            screen = made.get();
            return made;
        });
        game.addLoadingScreen();
        game.addScreens();
    }

    void TearDown() override
    {
        resetWorldState();
        io.savesFolder.clear();
        io.backupsFolder.clear();
        for (int image : {2, 102, 141, 142, 143, 155, 156, 157, 17})
            assets.uiImages.erase(image);
        for (int sheet : {2, 20, 31})
            assets.tileSheets.erase(sheet);
        FrontEndTest::TearDown();
    }

    // The screen's renderer and layout as entering gives them, without entering.
    void prepareWithoutEntering()
    {
        screen->renderer.loadFont(0, dejaVuPath, 16);
        screen->renderer.loadFont(1, dejaVuPath, 18);
        screen->renderer.initSpriteBatch();
        screen->renderer.spriteBatch->begin();
        screen->layOut();
    }

    // The summary and, beside it, every other file a save writes (no summary: none of them).
    void writeWorld(const std::string& name, const std::string& general)
    {
        const fs::path world = fs::path(io.savesFolder) / name;
        fs::create_directories(world / "regions");
        if (general.empty())
            return;
        for (const std::string& file : requiredWorldFiles())
            Kelvane::writeFile(file == "general.json" ? general : "", (world / file).string());
    }

    // One frame at the interface point, with the key pressed this frame (0: none).
    void frame(glm::vec2 point, std::uint32_t key = 0)
    {
        if (held != 0)
            game.input.releaseKey(held);
        game.input.beginFrame();
        game.input.pointer = {point.x, 768.0f - point.y};
        if (key != 0)
            game.input.pressKey(key);
        held = key;
        screen->processInput();
    }

    std::vector<Kelvane::QueuedQuad> queuedAt(float depth) const
    {
        std::vector<Kelvane::QueuedQuad> found;
        for (const Kelvane::QueuedQuad& quad : screen->renderer.queuedQuads())
            if (quad.depth == depth)
                found.push_back(quad);
        return found;
    }

    SaveGameIO& io = SaveGameIO::instance();
    Game game;
    WorldGenerationScreen* screen = nullptr;
    std::map<int, RecordingScreen*> recorded;
    std::uint32_t held = 0;
    const glm::vec2 away{5.0f, 5.0f};
};

TEST_F(WorldScreen, PanelsAreLaidOutFromTheWindowAt1366By768)
{
    screen->layOut();
    EXPECT_TRUE(rectNear(screen->mainPanel, 8, 8, 1352, 752));
    EXPECT_TRUE(rectNear(screen->listPanel, 35, 459, 315, 263));
    EXPECT_TRUE(rectNear(screen->formPanel, 35, 30, 315, 428));
    EXPECT_TRUE(rectNear(screen->mapPanel, 369, 30, 955, 691));
    EXPECT_TRUE(rectNear(screen->mapViewport, 377, 42, 939, 655));
    screen->fullWindowMap = true;
    screen->layOut();
    EXPECT_TRUE(rectNear(screen->mapViewport, 0, 0, 1366, 768));
}

TEST_F(WorldScreen, TheListHoldsReadableObjectWorldsInFolderOrderAndMarksMissingMods)
{
    writeWorld("b_good",
               R"({"world_name": "B", "year": 3, "player_name": "Ann", "required_mods": ["core_2"]})");
    writeWorld("a_good", R"({"world_name": "A", "year": 1, "player_name": ""})");
    writeWorld("corrupt", "{\"world_name\": ");
    writeWorld("listed", "[1, 2]");
    writeWorld("no_file", "");
    writeWorld("modded", R"({"world_name": "M", "year": 9, "required_mods": ["core_2", "lost_mod", "123"]})");
    fs::create_directories("data/mods");
    fs::create_directory_symlink(sourceRoot() / "data/mods/core_2", "data/mods/core_2");
    LogCapture errors;

    screen->loadWorldList();

    std::vector<std::string> folders;
    for (const auto& [name, summary] : screen->world.worldSummaries)
        folders.push_back(name);
    EXPECT_EQ(folders, (std::vector<std::string>{"a_good", "b_good", "modded"}));
    EXPECT_EQ(screen->world.chosenWorld, "a_good");
    EXPECT_EQ(screen->world.worldSummaries["a_good"]["required_mods"], nlohmann::json::array({"core_2"}));
    EXPECT_TRUE(screen->missingModsOf("b_good").empty());
    EXPECT_EQ(screen->missingModsOf("modded"), (std::vector<std::string>{"lost_mod", "[W] 123"}));
    for (const char* left : {"corrupt", "listed", "no_file"})
        EXPECT_NE(errors.text().find(std::string("Unable to load save ") + left), std::string::npos) << left;

    // The world with missing mods draws with tile 6 and names them when hovered.
    prepareWithoutEntering();
    const Kelvane::TileSheet& entries = assets.getTileSheet(31);
    const auto entryTiles = [&] {
        std::vector<Kelvane::Rect> uvs;
        for (const Kelvane::QueuedQuad& quad : screen->renderer.queuedQuads())
            if (quad.texture == entrySheetTexture)
                uvs.push_back(quad.uv);
        return uvs;
    };
    const auto tileUv = [&](int tile) {
        screen->renderer.spriteBatch->begin();
        screen->renderer.drawTile(Kelvane::Rect(0, 0, 8, 8), entries, tile, 1.0f, 1.0f, Kelvane::WHITE);
        return screen->renderer.queuedQuads().front().uv;
    };
    const Kelvane::Rect chosenTile = tileUv(8), missingTile = tileUv(6);
    screen->renderer.spriteBatch->begin();
    frame(away);
    screen->drawWorldList();
    // The damaged worlds have their rows too: a_good, b_good, corrupt, listed, modded, and no_file below
    // the list's fold.
    std::vector<Kelvane::Rect> tiles = entryTiles();
    ASSERT_EQ(tiles.size(), 5u);
    EXPECT_TRUE(rectNear(tiles[0], chosenTile.x(), chosenTile.y(), chosenTile.width, chosenTile.height));
    for (int row : {2, 3})
        EXPECT_TRUE(rectNear(tiles[row], missingTile.x(), missingTile.y(), missingTile.width, missingTile.height))
            << "the damaged row " << row;
    // Cut by the list's bottom edge: the same face, less of it.
    EXPECT_FLOAT_EQ(tiles[4].x(), missingTile.x());
    EXPECT_FLOAT_EQ(tiles[4].width, missingTile.width);
    EXPECT_TRUE(quadsOf(screen->renderer, 1015).empty());

    screen->renderer.spriteBatch->begin();
    frame({screen->listPanel.x() + 40.0f, screen->listPanel.y() + screen->listPanel.height - 15.0f * 2 -
                                              4.5f * (screen->renderer.getFontHeight() * 2 + 8)});
    screen->drawWorldList();
    EXPECT_EQ(quadsOf(screen->renderer, 1015).size(), 1u) << "the missing mods' card";
}

// A damaged world keeps its row: named with what is wrong, never chosen, refusing its name to a new
// world, deleted by its icon (a link goes, not what it points to), and nothing of it written till then.
TEST_F(WorldScreen, ADamagedWorldIsShownAndDeletableButNeverChosenOrWritten)
{
    messages.messages.resize(773);
    messages.messages[422] = Kelvane::TextLabel("Taken", Kelvane::WHITE, 0);
    messages.messages[763] = Kelvane::TextLabel("Damaged", Kelvane::WHITE, 0);
    messages.messages[765] = Kelvane::TextLabel("folder is a link", Kelvane::WHITE, 0);
    messages.messages[767] = Kelvane::TextLabel("{} missing", Kelvane::WHITE, 0);
    messages.messages[768] = Kelvane::TextLabel("{} garbled", Kelvane::WHITE, 0);
    writeWorld("Brannock", R"({"world_name": "Brannock", "year": 12})");
    Kelvane::writeFile(R"({"world_name": "Bra)", io.savesFolder + "/Brannock/general.json");
    writeWorld("Holt", R"({"world_name": "Holt", "year": 3, "player_name": "Ysolde"})");
    fs::remove(io.savesFolder + "/Holt/world.sav");
    const fs::path outside = folder.root() / "elsewhere";
    writeWorld("../elsewhere", R"({"world_name": "Far", "year": 1})");
    fs::create_directory_symlink(outside, fs::path(io.savesFolder) / "Linked");
    writeWorld("good", R"({"world_name": "Good", "year": 2})");
    const auto tree = [&] {
        std::map<std::string, std::string> seen;
        for (const fs::path& root : {fs::path(io.savesFolder), outside})
            for (const auto& entry : fs::recursive_directory_iterator(root))
                seen[entry.path().string()] =
                    fs::is_regular_file(entry.symlink_status())
                        ? std::to_string(entry.file_size()) + " " +
                              std::to_string(entry.last_write_time().time_since_epoch().count())
                        : std::to_string(static_cast<int>(entry.symlink_status().type()));
        return seen;
    };
    const auto before = tree();
    const std::string placeBefore = RegionMap::instance().worldFolderName;

    screen->loadWorldList();
    EXPECT_EQ(screen->listedFolders, (std::vector<std::string>{"Brannock", "Holt", "Linked", "good"}));
    EXPECT_EQ(screen->world.chosenWorld, "good") << "the first playable world, not the first listed";
    std::map<std::string, std::string> reasons;
    for (const auto& [name, damaged] : screen->damagedWorlds)
        reasons[name] = damaged.reason;
    EXPECT_EQ(reasons, (std::map<std::string, std::string>{
                           {"Brannock", "general.json garbled"}, {"Holt", "world.sav missing"}, {"Linked", "folder is a link"}}));

    prepareWithoutEntering();
    const auto rowPoint = [&](float row) {
        return glm::vec2(screen->listPanel.x() + 40.0f, screen->listPanel.y() + screen->listPanel.height - 15.0f * 2 -
                                                            (row + 0.5f) * (screen->renderer.getFontHeight() * 2 + 8));
    };
    for (float row : {0.0f, 1.0f, 2.0f}) {
        SCOPED_TRACE(row);
        screen->renderer.spriteBatch->begin();
        frame(rowPoint(row));
        screen->drawWorldList();
        EXPECT_EQ(quadsOf(screen->renderer, 1015).size(), 1u) << "the card with what is wrong";
        screen->renderer.spriteBatch->begin();
        frame(rowPoint(row), Kelvane::LEFT_MOUSE_BUTTON);
        screen->drawWorldList();
        EXPECT_EQ(screen->world.chosenWorld, "good");
        EXPECT_EQ(RegionMap::instance().worldFolderName, placeBefore) << "no damaged world is opened";
    }
    screen->buildFormWidgets();
    for (const char* taken : {"Brannock", "Linked"}) {
        screen->errorLine = Kelvane::TextLabel();
        screen->worldNameBox.text = taken;
        screen->buttonCreate();
        EXPECT_EQ(screen->errorLine.text, "Taken") << taken;
    }
    EXPECT_EQ(tree(), before) << "nothing of a damaged world is written";

    screen->deleteWorld("Linked");
    EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(io.savesFolder) / "Linked")));
    EXPECT_TRUE(fs::exists(outside / "world.sav")) << "what the link points to stays";
    screen->deleteWorld("Brannock");
    EXPECT_FALSE(fs::exists(fs::path(io.savesFolder) / "Brannock"));
    EXPECT_EQ(screen->listedFolders, (std::vector<std::string>{"Holt", "good"}));
}

TEST_F(WorldScreen, ARefusedNameShowsItsReasonUntilTheNameIsEdited)
{
    messages.messages.resize(744);
    messages.messages[422] = Kelvane::TextLabel("Taken", Kelvane::WHITE, 0);
    messages.messages[700] = Kelvane::TextLabel("No letters", Kelvane::WHITE, 0);
    messages.messages[743] = Kelvane::TextLabel("No name", Kelvane::WHITE, 0);
    screen->layOut();
    screen->buildFormWidgets();
    writeWorld("Ash", R"({"world_name": "Ash"})");
    struct Case
    {
        const char* typed;
        const char* error;
    };
    const Case cases[] = {{"", "No name"}, {"/.\\", "No letters"}, {"A.s/h", "Taken"}};
    for (const Case& c : cases) {
        screen->errorLine = Kelvane::TextLabel();
        screen->worldNameBox.text = c.typed;
        screen->buttonCreate();
        EXPECT_EQ(screen->errorLine.text, c.error) << c.typed;
        EXPECT_FALSE(screen->hasSelection()) << c.typed;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(io.savesFolder), fs::directory_iterator()), 1);

    screen->onWorldNameChanged("A.s/h");
    EXPECT_EQ(screen->errorLine.text, "Taken") << "the refused name is still there";
    screen->onWorldNameChanged("A.s/hx");
    EXPECT_EQ(screen->errorLine.text, "");
    screen->onWorldNameChanged("A.s/h");
    EXPECT_EQ(screen->errorLine.text, "") << "it does not come back";
}

// A seed wider than its box wraps and the box grows down: the buttons under it keep below what it
// covers, short seed or long.
TEST_F(WorldScreen, TheButtonsUnderTheSeedStandBelowItsBoxHoweverLongTheSeed)
{
    prepareWithoutEntering();
    screen->buildFormWidgets();
    screen->buildButtons();
    for (const std::string seed : {"sOAV", "sOAVtolvren and a long tail after it, typed where the click fell"}) {
        SCOPED_TRACE(seed);
        screen->seedBox.text = seed;
        for (int frames = 0; frames < 2; ++frames)
            screen->drawForm();
        const Kelvane::Rect& box = screen->seedBox.bounds;
        if (seed.size() > 10)
            EXPECT_GT(box.height, 2.0f * screen->worldSizeBox.bounds.height) << "the seed wraps";
        for (const int button : {0, 1})
            EXPECT_LE(screen->buttons[button].bounds.y() + screen->buttons[button].bounds.height, box.y()) << button;
    }
}

// Each mode of the form draws its divider across the middle 80 % of the form, 8s under the buttons above
// it, and lays out what follows under the divider's bottom edge.
TEST_F(WorldScreen, TheFormsDividerHangsUnderItsButtonsAndAboveWhatFollows)
{
    const float s = settings.getUiScale();
    struct Case
    {
        const char* mode;
        std::string chosen;
        int above;
        std::function<Kelvane::Rect()> below;
    };
    const Case cases[] = {
        {"new world", "", 0, [this] { return screen->worldNameBox.bounds; }},
        {"saved world", "kept", 2, [this] { return screen->buttons[4].bounds; }},
    };
    writeWorld("kept", R"({"world_name": "K"})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        prepareWithoutEntering();
        screen->buildFormWidgets();
        screen->buildButtons();
        screen->world.chosenWorld = c.chosen;
        screen->drawForm();
        const Kelvane::Rect divider = coveredBy(screen->renderer, dividerTexture);
        const Kelvane::Rect& form = screen->formPanel;
        ASSERT_GT(divider.width, 0.0f) << "no divider drawn";
        EXPECT_FLOAT_EQ(divider.x(), std::floor(form.x() + 0.1f * form.width));
        EXPECT_FLOAT_EQ(divider.width, std::floor(0.8f * form.width));
        EXPECT_FLOAT_EQ(divider.height, std::floor(6.0f * s));
        EXPECT_FLOAT_EQ(divider.y() + divider.height, screen->buttons[c.above].bounds.y() - 8.0f * s);
        const Kelvane::Rect next = c.below();
        EXPECT_LT(next.y() + next.height, divider.y()) << "what follows lies on the divider";
        for (const Kelvane::QueuedQuad& quad : quadsOf(screen->renderer, dividerTexture))
            EXPECT_FLOAT_EQ(quad.depth, 20.4f);
    }
}

TEST_F(WorldScreen, DeletingRemovesOnlyAListedWorldsOwnFolders)
{
    writeWorld("keep", R"({"world_name": "K"})");
    writeWorld("gone", R"({"world_name": "G"})");
    Kelvane::writeFile("x", io.savesFolder + "/gone/regions/region_4.sav");
    fs::create_directories(io.backupsFolder + "/gone/old");
    fs::create_directories(io.backupsFolder + "/keep");
    fs::create_directories("logs/settlements/gone");
    screen->loadWorldList();
    ASSERT_EQ(screen->world.chosenWorld, "gone");
    screen->world.chosenWorld = "keep";

    for (const char* refused : {"", "..", "a/b", "../keep", "unlisted"}) {
        screen->deleteWorld(refused);
        EXPECT_TRUE(fs::exists(io.savesFolder + "/gone/regions/region_4.sav")) << refused;
        EXPECT_TRUE(fs::exists(io.savesFolder + "/keep/general.json")) << refused;
    }

    screen->deleteWorld("gone");
    EXPECT_FALSE(fs::exists(io.savesFolder + "/gone"));
    EXPECT_FALSE(fs::exists(io.backupsFolder + "/gone"));
    EXPECT_FALSE(fs::exists("logs/settlements/gone"));
    EXPECT_TRUE(fs::exists(io.savesFolder + "/keep/general.json"));
    EXPECT_TRUE(fs::exists(io.backupsFolder + "/keep"));
    EXPECT_EQ(screen->world.chosenWorld, "keep");
    EXPECT_EQ(screen->world.worldSummaries.size(), 1u);
}

TEST_F(WorldScreen, EnterPlaysOnlyAWorldWithItsModsAndEscapeLeavesForTheMenu)
{
    writeWorld("modded", R"({"world_name": "M", "required_mods": ["lost_mod"]})");
    screen->loadWorldList();
    prepareWithoutEntering();
    ASSERT_EQ(screen->world.chosenWorld, "modded");

    frame(away, SDLK_RETURN);
    EXPECT_TRUE(game.input.isKeyPressed(SDLK_RETURN)) << "nothing took it";
    EXPECT_TRUE(screen->buttons[4].disabled);

    frame(away, SDLK_ESCAPE);
    EXPECT_EQ(game.getCurrentScreen(), recorded[ScreenId::MainMenu]);
}

// One click moves the keyboard from the box being edited to the box clicked, and the list of a box
// takes its option with one click too.
TEST_F(WorldScreen, OneClickMovesBetweenTheFormsBoxesAndChoosesFromItsLists)
{
    prepareWithoutEntering();
    const std::map<int, std::string> savedSizes = messages.worldSizes;
    messages.worldSizes = {{5, "Tiny"}, {6, "Small"}, {7, "Medium"}};
    screen->buildFormWidgets();
    screen->drawForm();
    frame(screen->worldNameBox.bounds.center(), Kelvane::LEFT_MOUSE_BUTTON);
    ASSERT_TRUE(screen->worldNameBox.focused);
    frame(screen->seedBox.bounds.center(), Kelvane::LEFT_MOUSE_BUTTON);
    EXPECT_FALSE(screen->worldNameBox.focused);
    EXPECT_TRUE(screen->seedBox.focused);

    frame(screen->worldSizeBox.bounds.center(), Kelvane::LEFT_MOUSE_BUTTON);
    ASSERT_TRUE(screen->worldSizeBox.focused) << "the list opened";
    EXPECT_FALSE(screen->seedBox.focused);
    screen->drawForm();
    const Kelvane::SelectBox& sizes = screen->worldSizeBox;
    const glm::vec2 firstRow{sizes.bounds.center().x, sizes.bounds.y() - sizes.rowPitch / 2.0f};
    frame(firstRow, Kelvane::LEFT_MOUSE_BUTTON);
    EXPECT_EQ(sizes.selectedId, 5);
    EXPECT_EQ(sizes.text, "Tiny");
    EXPECT_FALSE(sizes.focused);
    messages.worldSizes = savedSizes;
}

TEST_F(WorldScreen, ZoomClimbsItsLadderOnlyWithThePointerOverTheMap)
{
    screen->layOut();
    const glm::vec2 overMap = screen->mapPanel.center();
    struct Case
    {
        float from;
        std::uint32_t key;
        glm::vec2 pointer;
        float to;
    };
    const Case cases[] = {
        {1.0f, Kelvane::WHEEL_DOWN, overMap, 0.8f}, {0.8f, Kelvane::WHEEL_DOWN, overMap, 0.6f},
        {0.6f, SDLK_MINUS, overMap, 0.4f},          {0.4f, Kelvane::WHEEL_DOWN, overMap, 0.4f},
        {0.8f, Kelvane::WHEEL_UP, overMap, 1.0f},   {1.0f, SDLK_KP_PLUS, overMap, 2.0f},
        {13.0f, Kelvane::WHEEL_UP, overMap, 13.0f}, {1.0f, Kelvane::WHEEL_UP, away, 1.0f},
    };
    for (const Case& c : cases) {
        screen->zoom = c.from;
        game.input.beginFrame();
        game.input.pointer = {c.pointer.x, 768.0f - c.pointer.y};
        game.input.pressKey(c.key);
        screen->handleZoom();
        EXPECT_FLOAT_EQ(screen->zoom, c.to) << c.from << " with " << c.key;
        if (c.key == Kelvane::WHEEL_UP || c.key == Kelvane::WHEEL_DOWN) {
            EXPECT_EQ(game.input.isKeyPressed(c.key), c.pointer != overMap) << "the wheel is kept for others";
        }
        game.input.releaseKey(c.key);
    }
}

// A hand-made world of side `side` on the region map, every region drawn with ground tile 1.
class WorldPreview : public WorldScreen
{
  protected:
    void installWorld(int side)
    {
        WorldRegions& regions = RegionMap::instance().worldRegions;
        regions.size = side;
        WorldRegion ground;
        ground.tileVariant = 1;
        regions.regions.assign(static_cast<std::size_t>(side * side), ground);
    }

    std::vector<Kelvane::QueuedQuad> groundQuads()
    {
        screen->renderer.spriteBatch->begin();
        screen->drawWorldPreview();
        return queuedAt(31.0f);
    }
};

TEST_F(WorldPreview, ASmallWorldIsCentredAndCannotBePanned)
{
    prepareWithoutEntering();
    installWorld(4);
    screen->panX = 100.0f;
    screen->panY = -50.0f;
    const std::vector<Kelvane::QueuedQuad> ground = groundQuads();
    ASSERT_EQ(ground.size(), 16u);
    EXPECT_EQ(screen->panX, 0.0f);
    EXPECT_EQ(screen->panY, 0.0f);
    // Viewport 939 wide at (377, 42), its height what the status line's strip leaves; the map is 64 a side.
    const Kelvane::Rect& view = screen->mapViewport;
    ASSERT_TRUE(rectNear(view, 377, 42, 939, view.height));
    const float y = 42.0f + std::floor((view.height - 64.0f) / 2.0f);
    EXPECT_TRUE(rectNear(ground[0].destination, 377 + 437, y, 16, 16));
    EXPECT_TRUE(rectNear(ground[15].destination, 377 + 437 + 48, y + 48, 16, 16));
}

TEST_F(WorldPreview, OnlyTheSquaresOverlappingTheViewportAreVisitedAndEveryOneOfThemIs)
{
    prepareWithoutEntering();
    installWorld(65);
    struct Case
    {
        float zoom, panX, panY;
    };
    const Case cases[] = {{13.0f, 5000.0f, 3000.0f}, {13.0f, 0.0f, 0.0f}, {13.0f, 99999.0f, 99999.0f},
                          {2.0f, 700.0f, 123.0f},    {0.4f, 0.0f, 0.0f},  {3.0f, 17.0f, 5.0f}};
    for (const Case& c : cases) {
        screen->zoom = c.zoom;
        screen->panX = c.panX;
        screen->panY = c.panY;
        const std::size_t drawn = groundQuads().size();
        // Every square that shows, by the whole-world walk.
        const float side = std::floor(c.zoom * 16.0f);
        const Kelvane::Rect& view = screen->mapViewport;
        const float ox = std::floor(std::max(0.0f, (view.width - 65.0f * side) / 2.0f));
        const float oy = std::floor(std::max(0.0f, (view.height - 65.0f * side) / 2.0f));
        std::size_t expected = 0;
        for (int i = 0; i < 65 * 65; ++i) {
            const float x0 = std::floor(static_cast<float>(i % 65) * side + view.x() - screen->panX + ox);
            const float y0 = std::floor(oy + static_cast<float>(i / 65) * side + view.y() - screen->panY);
            const bool outside = y0 > view.y() + view.height || y0 + side < view.y() ||
                                 x0 > view.x() + view.width || x0 + side < view.x();
            Kelvane::Rect square(x0, y0, side, side), uv(0, 0, 1, 1);
            Kelvane::clipQuad(square, uv, view);
            if (!outside && square.width > 0.0f && square.height > 0.0f)
                ++expected;
        }
        EXPECT_EQ(drawn, expected) << "zoom " << c.zoom << " pan " << c.panX << ", " << c.panY;
        EXPECT_GT(drawn, 0u);
    }
}

TEST_F(WorldPreview, ACaravanIsDrawnFromTheWorldMapSheetHalfwayAlongItsRoad)
{
    prepareWithoutEntering();
    installWorld(4);
    // A named sheet of faces, which is what a lookup by an unknown name falls back to.
    assets.portraitPartTileSheets["a_face"] = Kelvane::TileSheet(picture(3939, 64, 64), 4, 4);
    // Along regions 5, 6, 7, 8 (travelled from the back), halfway from 6 to 7.
    CaravanRegistry::instance().caravanMarkers[1] = CaravanMarker{1, 2, {8, 7, 6, 5}, 3, 1.5f};
    groundQuads();
    std::vector<Kelvane::QueuedQuad> caravans;
    for (const Kelvane::QueuedQuad& quad : queuedAt(40.0f))
        if (quad.texture != 1141) // the frame
            caravans.push_back(quad);
    assets.portraitPartTileSheets.erase("a_face");
    ASSERT_EQ(caravans.size(), 1u);
    EXPECT_EQ(caravans[0].texture, groundSheetTexture);
    const Kelvane::Rect cell = assets.tileSheets[20].tileUv(3);
    EXPECT_TRUE(rectNear(caravans[0].uv, cell.x(), cell.y(), cell.width, cell.height));
    const Kelvane::Rect& view = screen->mapViewport;
    const float y = 42.0f + std::floor((view.height - 64.0f) / 2.0f);
    EXPECT_TRUE(rectNear(caravans[0].destination, 377 + 437 + 32 + 8, y + 16, 16, 16));
}

// The core mod, loaded as a player's first start would load it.
class WorldScreenOnCoreMod : public WorldScreen
{
  protected:
    void SetUp() override
    {
        WorldScreen::SetUp();
        fs::create_directories("data/mods");
        fs::create_directory_symlink(sourceRoot() / "data/mods/core_2", "data/mods/core_2");
        fs::create_directory_symlink(sourceRoot() / "data/Assets", "Assets");
        assets.setCursorLoader(
            [](AssetRegistry::CursorTable&, std::int32_t, const std::string&, int, int) {});
        savedMods = GlobalSettings::instance().mods;
        GlobalSettings::instance().mods = {"core_2"};
        // As the loading screen leaves them.
        ModLoader::instance().loadMods({"core_2"});
    }

    void TearDown() override
    {
        // The screen's history reads the mod's definitions on the pool: it ends before they go.
        if (screen) {
            screen->world.historyRunner.stopped = true;
            while (!screen->world.historyRunner.finished())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        resetWorldState();
        unloadModsForTests();
        GlobalSettings::instance().mods = savedMods;
        WorldScreen::TearDown();
    }

    // Frames of 60 ms until `done` holds; false when it never did.
    bool runFrames(const std::function<bool()>& done, int limit = 2000)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            screen->update(60.0f);
            frame(away);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    QuietWorldLog quiet;
    std::vector<std::string> savedMods;
};

// With no world left to choose, entered so or once the chosen and only world is deleted, the screen makes
// a new world from the mods of the settings, loading them once.
TEST_F(WorldScreenOnCoreMod, WithNoWorldToChooseItLoadsTheModsOnceForItsNewWorld)
{
    const auto loadsWhile = [](const std::function<void()>& act) {
        LogCapture log;
        act();
        const std::string text = log.text();
        int loads = 0;
        for (std::size_t at = text.find("Initializing mods loading"); at != std::string::npos;
             at = text.find("Initializing mods loading", at + 1))
            ++loads;
        return loads;
    };
    EXPECT_EQ(loadsWhile([&] { game.switchScreen(ScreenId::WorldGeneration); }), 1) << "entered";
    ASSERT_EQ(game.getCurrentScreen(), screen);
    ASSERT_FALSE(screen->hasSelection());

    writeWorld("only", R"({"world_name": "O"})");
    screen->loadWorldList();
    ASSERT_EQ(screen->world.chosenWorld, "only");
    RegionMap::instance().worldRegions.size = 0;
    EXPECT_EQ(loadsWhile([&] { screen->deleteWorld("only"); }), 1) << "the only world deleted";
    EXPECT_FALSE(screen->hasSelection());
    EXPECT_GT(RegionMap::instance().worldRegions.size, 0) << "no new world after the last was deleted";
}

TEST_F(WorldScreenOnCoreMod, ANewWorldIsSavedOnceAfterItsRunsLastTaskAndThenPlayed)
{
    // Left by the debug camera of a game played before.
    DrawGlyph::cameraTarget() = 77;
    revealAllTiles = true;
    game.switchScreen(ScreenId::WorldGeneration);
    ASSERT_EQ(game.getCurrentScreen(), screen);
    EXPECT_EQ(DrawGlyph::cameraTarget(), 0);
    EXPECT_FALSE(revealAllTiles);
    EXPECT_GT(RegionMap::instance().worldRegions.size, 0);
    EXPECT_TRUE(screen->world.worldSummaries.empty());
    EXPECT_FALSE(screen->hasSelection());
    EXPECT_FALSE(screen->seedBox.text.empty());
    ASSERT_TRUE(screen->runGoing()) << "the first days of history run at once";
    {
        LogCapture errors;
        ASSERT_TRUE(runFrames([&] { return !screen->runGoing(); }));
        EXPECT_EQ(errors.text(), "") << "a world nobody asked to save is not tried";
    }
    EXPECT_FALSE(fs::exists(io.savesFolder + "/ab")) << "a world without a name is not saved";

    screen->worldNameBox.text = "a|b";
    screen->buttonCreate();
    const std::string general = io.savesFolder + "/ab/general.json";
    ASSERT_TRUE(fs::exists(general));
    EXPECT_EQ(screen->world.chosenWorld, "ab");
    ASSERT_FALSE(screen->world.historyRunner.stopped);
    EXPECT_EQ(screen->world.historyRunner.targetYear, 100);
    EXPECT_EQ(screen->world.historyRunner.targetDay,
              historyTargetDay(RegionMap::instance().worldSeed, WorldClock::instance().daysPerYear))
        << "the day the history runs to is the world's own";
    fs::remove(general);
    {
        // Held, the gate keeps every history task of the run waiting.
        WorldWriteLock latch(WorldTaskGate::instance().lock);
        screen->update(60.0f);
        frame(away, SDLK_ESCAPE);
        EXPECT_TRUE(screen->world.historyRunner.stopped);
        EXPECT_TRUE(screen->runGoing());
        for (int i = 0; i < 5; ++i) {
            screen->update(60.0f);
            frame(away, i == 2 ? SDLK_ESCAPE : 0);
        }
        EXPECT_EQ(game.getCurrentScreen(), screen) << "Escape waits while the world is unsaved";
        EXPECT_FALSE(fs::exists(general));
    }
    ASSERT_TRUE(runFrames([&] { return fs::exists(general); }));
    EXPECT_FALSE(screen->runGoing());
    const auto savedAt = fs::last_write_time(general);
    runFrames([] { return false; }, 10);
    EXPECT_EQ(fs::last_write_time(general), savedAt) << "saved once";
    ASSERT_TRUE(screen->world.worldSummaries.contains("ab"));

    // A copy under another folder keeps the world's name: deleting the chosen one loads the copy.
    fs::copy(io.savesFolder + "/ab", io.savesFolder + "/ac", fs::copy_options::recursive);
    screen->loadWorldList();
    screen->deleteWorld("ab");
    EXPECT_FALSE(fs::exists(io.savesFolder + "/ab"));
    EXPECT_TRUE(fs::exists(io.savesFolder + "/ac/world.sav"));
    EXPECT_EQ(screen->world.chosenWorld, "ac");
    EXPECT_EQ(RegionMap::instance().worldFolderName, "ac");
    EXPECT_EQ(RegionMap::instance().worldRegions.name, "a|b");

    frame(away, SDLK_RETURN);
    EXPECT_EQ(game.getCurrentScreen(), recorded[ScreenId::PlayerCreation]);
}

// The fixture set up, its world's history started and the fixture taken down, inside another test.
class CoreModWorldScreenRun : public WorldScreenOnCoreMod
{
  public:
    void TestBody() override {}
    void startHistoryAndTakeDown()
    {
        SetUp();
        game.switchScreen(ScreenId::WorldGeneration);
        EXPECT_TRUE(screen->runGoing()) << "the first days of history run at once";
        TearDown();
    }
};

// A later suite of the same process starts without the core mod: its fonts named files of the gone work
// folder (a later screen ended "No font can be opened"), and its history, still running, read the
// definitions the tear-down freed.
TEST(WorldScreenOnCoreModLeavings, TheSuitesAfterItFindNoModLoaded)
{
    {
        CoreModWorldScreenRun run;
        run.startHistoryAndTakeDown();
    }
    for (const auto& [name, path] : AssetRegistry::instance().fontPaths())
        ADD_FAILURE() << "font " << name << " stays behind, at " << path;
    EXPECT_TRUE(MessageDatabase::instance().damageTypes.empty()) << "the core's texts stay behind";
    EXPECT_TRUE(EntityDatabase::instance().definitions().empty()) << "the core's definitions stay behind";
}

// A name typed before asking for another world stays in its box and names the world saved next.
TEST_F(WorldScreenOnCoreMod, ATypedNameOutlivesANewWorld)
{
    game.switchScreen(ScreenId::WorldGeneration);
    ASSERT_TRUE(runFrames([&] { return !screen->runGoing(); }));
    screen->worldNameBox.text = "Fen";
    screen->buttonGenerate();
    EXPECT_EQ(screen->worldNameBox.text, "Fen");
    screen->buttonNewSeed();
    EXPECT_EQ(screen->worldNameBox.text, "Fen");
    ASSERT_TRUE(runFrames([&] { return !screen->runGoing(); }));
    screen->buttonCreate();
    EXPECT_TRUE(fs::exists(io.savesFolder + "/Fen/general.json"));
    screen->world.historyRunner.stopped = true;
    EXPECT_TRUE(runFrames([&] { return !screen->runGoing(); }));
}

// A world is made again from its seed: its "general.json" records the seed it was made from, the one
// drawn for an empty box too, whatever the box holds by the time the world is saved.
TEST_F(WorldScreenOnCoreMod, AWorldsGeneralJsonRecordsTheSeedItWasMadeFrom)
{
    game.switchScreen(ScreenId::WorldGeneration);
    ASSERT_TRUE(runFrames([&] { return !screen->runGoing(); }));
    for (const std::string boxWhenSaved : {"", "typedlater"}) {
        SCOPED_TRACE(boxWhenSaved);
        screen->seedBox.text.clear();
        screen->buttonGenerate();
        const std::string drawn = screen->seedBox.text;
        EXPECT_FALSE(drawn.empty()) << "the box shows the seed drawn for it";
        const std::string made = RegionMap::instance().worldRegions.serialize();
        ASSERT_TRUE(runFrames([&] { return !screen->runGoing(); }));

        const std::string name = "Fen" + std::to_string(boxWhenSaved.size());
        screen->seedBox.text = boxWhenSaved;
        screen->worldNameBox.text = name;
        screen->buttonCreate();
        screen->world.historyRunner.stopped = true;
        ASSERT_TRUE(runFrames([&] { return !screen->runGoing(); }));
        std::string text;
        ASSERT_TRUE(Kelvane::readFile(io.savesFolder + "/" + name + "/general.json", text));
        const nlohmann::json general = nlohmann::json::parse(text);
        ASSERT_TRUE(general.contains("seed"));
        EXPECT_EQ(general["seed"], drawn);

        screen->seedBox.text = general["seed"].get<std::string>();
        screen->buttonGenerate();
        EXPECT_TRUE(RegionMap::instance().worldRegions.serialize() == made) << "the recorded seed makes another world";
        ASSERT_TRUE(runFrames([&] { return !screen->runGoing(); }));
    }
}

} // namespace

namespace {

// Every text the screen draws, with where it lands.
struct WorldScreenText
{
    std::string text;
    Kelvane::Rect area;
};

} // namespace

// In the core mod's font at the window sizes players use: the list's and the form's titles stay clear of
// their panels' frames, and the status line lies in the strip between the map and the map panel's frame.
TEST_F(WorldScreen, TitlesAndTheStatusLineClearTheFrames)
{
    messages.messages[338] = Kelvane::TextLabel("Year {}, day {}", Kelvane::WHITE, 0);
    messages.messages[423] = Kelvane::TextLabel("Worlds", Kelvane::WHITE, 0);
    messages.messages[424] = Kelvane::TextLabel("New world", Kelvane::WHITE, 0);
    const std::string font = (sourceRoot() / "data/mods/core_2/assets/fonts/romulus.ttf").string();
    std::vector<WorldScreenText> drawn;
    Kelvane::Renderer::observeTexts(
        [&](const std::string& text, const Kelvane::Rect& area) { drawn.push_back({text, area}); });
    for (const glm::ivec2 window : {glm::ivec2(1366, 768), glm::ivec2(1600, 900), glm::ivec2(1920, 1080)}) {
        SCOPED_TRACE(testing::Message() << window.x << " x " << window.y);
        settings.resolution = window;
        screen->renderer.loadFont(0, font, settings.mainFontSizeUi);
        screen->renderer.loadFont(1, font, settings.mainFontSizeUi + 2);
        screen->renderer.initSpriteBatch();
        screen->renderer.spriteBatch->begin();
        screen->layOut();
        drawn.clear();
        screen->drawStatusLine();
        screen->drawWorldListHeader();
        screen->drawFormHeader();
        const auto find = [&](const std::string& text) {
            const auto found = std::find_if(drawn.begin(), drawn.end(),
                                            [&](const WorldScreenText& t) { return t.text == text; });
            return found == drawn.end() ? Kelvane::Rect() : found->area;
        };
        const float inset = panelFrameInset;
        const auto below = [&](const Kelvane::Rect& text, const Kelvane::Rect& panel) {
            return text.height > 0.0f && text.y() + text.height <= panel.y() + panel.height - inset &&
                   text.y() >= panel.y() + inset;
        };
        // With no world listed, the list and the form both carry the new world's title.
        for (const Kelvane::Rect* panel : {&screen->listPanel, &screen->formPanel})
            EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const WorldScreenText& t) {
                return t.text == "New world" && below(t.area, *panel);
            })) << (panel == &screen->listPanel ? "the list's title" : "the form's title");
        const Kelvane::Rect status = find("Year 0, day 0");
        const float viewportTop = screen->mapViewport.y() + screen->mapViewport.height;
        EXPECT_GE(status.y(), viewportTop) << "above the map";
        EXPECT_LE(status.y() + status.height, screen->mapPanel.y() + screen->mapPanel.height - inset)
            << "below the frame";
        EXPECT_GT(status.height, 0.0f);
    }
    Kelvane::Renderer::observeTexts({});
}
