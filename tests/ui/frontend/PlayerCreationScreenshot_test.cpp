// The player creation on the core mod, drawn by the real OpenGL backend into an offscreen framebuffer
// under Xvfb: each of its three pages in a generated world, then the tutorial window the new character
// starts with. Saved as screenshots/creation_page_0.png to _2.png and screenshots/tutorial.png in the
// build folder.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "FrontEndTestSupport.h"
#include "Kelvane/app/AppTestSupport.h"
#include "Kelvane/render/OffscreenGl.h"
#include "SourceTree.h"
#include "components/Player.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "core/ScreenSupport.h"
#include "core/Tutorial.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "core/WorldReset.h"
#include "core/save/SaveGameIO.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/manager/RegisteredComponents.h"
#include "data/mods/ModLoader.h"
#include "systems/input/KeyBindings.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/frontend/PlayerCreationScreen.h"
#include "ui/FreshTutorialProgress.h"
#include "ui/hud/TutorialScreen.h"
#include "worldgen/NewWorld.h"
#include "worldgen/WorldSaving.h"
#include "worldgen/WorldgenTestSupport.h"

namespace {

// Draws real frames, reads their pixels back and judges them in two ways: enough lit pixels show
// that something was drawn, and the texts reported by the renderer show that no title is
// overlapped. saveCreationShot writes a picture and returns its lit count, while ShotTexts
// collects texts for expectTitlesClear. The test generates and saves a world first, walks the
// creation pages in it, and then opens the tutorial for the character that the last Next made. It
// changes settings, mods and save folders shared by the process and restores or clears them at the
// end.
constexpr int creationShotWidth = 1366;
constexpr int creationShotHeight = 768;
// The tutorial window's title.
constexpr int kTutorialTitle = 219;

// Written top row first; returns how many pixels are lit.
int saveCreationShot(const std::filesystem::path& file, const std::vector<Kelvane::Color>& bottomUp)
{
    // A pixel is lit when its three channels add up to more than 30: (10, 10, 10) is still dark,
    // (11, 10, 10) counts. The loop reads 1366 x 768 = 1,049,088 pixels without asking the
    // vector's size, so callers must pass a whole frame.
    int lit = 0;
    const Kelvane::Color* const pixels = bottomUp.data();
    for (std::size_t i = 0; i < static_cast<std::size_t>(creationShotWidth) * creationShotHeight; ++i)
        lit += pixels[i].r + pixels[i].g + pixels[i].b > 30 ? 1 : 0;
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is printed.
    std::ofstream(file, std::ios::binary) << makePngOfFrame(creationShotWidth, creationShotHeight, bottomUp);
    std::cout << "screenshot: " << file.string() << "\n";
    return lit;
}

// The texts a frame drew, in drawing order, with the areas they cover.
struct ShotTexts
{
    // The observer keeps a pointer to this object, so the object must stay where it was built; a
    // copy would not receive any texts.
    ShotTexts()
    {
        Kelvane::Renderer::observeTexts(
            [this](const std::string& text, const Kelvane::Rect& area) { drawn.emplace_back(text, area); });
    }
    // Without this the renderer would go on adding texts to a vector that no longer exists.
    ~ShotTexts() { Kelvane::Renderer::observeTexts(nullptr); }
    std::vector<std::pair<std::string, Kelvane::Rect>> drawn;
};

// Each panel's title (the first text drawn with its words) keeps its line to itself: no other text that
// begins inside the panel, and none of the boxes, reaches into the band the title's line covers.
void expectTitlesClear(const ShotTexts& texts, const std::vector<std::pair<std::string, Kelvane::Rect>>& titles,
                       const std::vector<Kelvane::Rect>& boxes)
{
    for (const auto& [title, panel] : titles) {
        // The init-capture gives the lambda a variable of its own for `title`, since C++17 does
        // not let a structured binding be captured directly.
        const auto found = std::find_if(texts.drawn.begin(), texts.drawn.end(),
                                        [&, &title = title](const auto& drawn) { return drawn.first == title; });
        // A failed ASSERT leaves just this function: the remaining titles go unchecked, but the
        // calling test carries on.
        ASSERT_NE(found, texts.drawn.end()) << title << " was not drawn";
        const float low = found->second.y();
        const float high = low + found->second.height;
        // Touching edges do not count. For a title from 700 to 720, a box ending at 700 is clear
        // and one starting at 719 and rising from there is not.
        const auto inBand = [&](const Kelvane::Rect& r) { return r.y() < high && low < r.y() + r.height; };
        for (auto other = texts.drawn.begin(); other != texts.drawn.end(); ++other) {
            const Kelvane::Rect& r = other->second;
            // The title is skipped by position, not by its words, so the same words drawn a second
            // time on that line are reported.
            if (other != found && !other->first.empty() && r.x() >= panel.x() && r.x() < panel.x() + panel.width)
                EXPECT_FALSE(inBand(r)) << other->first << " shares the line of the title " << title;
        }
        // Boxes are matched by overlapping width rather than by their left edge, so a wide box is
        // held against each panel it crosses.
        for (const Kelvane::Rect& box : boxes)
            if (box.x() < panel.x() + panel.width && panel.x() < box.x() + box.width)
                EXPECT_FALSE(inBand(box)) << "the box at (" << box.x() << ", " << box.y() << ") " << box.width << " x "
                                          << box.height << " reaches into the title " << title;
    }
}

} // namespace

TEST(PlayerCreationScreenshot, EachPageAndTheTutorialWindowOfTheNewCharacter)
{
    // Stands before anything shared is changed, so a skipped run has nothing to restore.
    REQUIRE_DISPLAY_OR_SKIP();
    // Read before the temporary work folder is set up, so the pictures outlast it.
    const std::filesystem::path shots = std::filesystem::current_path() / "screenshots";
    TempWorkFolder folder;
    // Moves the user folder into the temporary one, so that tutorial progress saved by a real
    // player has no say in the result.
    ScopedEnv userFolder{"XDG_DATA_HOME", (folder.root() / "user").string().c_str()};
    const FreshTutorialProgress tutorialProgress;
    std::filesystem::create_directory_symlink(sourceRoot() / "data", "data");
    std::filesystem::create_directory_symlink(sourceRoot() / "data/Assets", "Assets");
    OffscreenGl gl(creationShotWidth, creationShotHeight);
    ASSERT_EQ(gl.error, "");
    QuietWorldLog quiet;
    GlobalSettings& settings = GlobalSettings::instance();
    const glm::ivec2 savedResolution = settings.resolution;
    const std::vector<std::string> savedMods = settings.mods;
    settings.resolution = {creationShotWidth, creationShotHeight};
    settings.mods = {"core_2"};
    AssetRegistry& assets = AssetRegistry::instance();
    assets.setCursorLoader([](AssetRegistry::CursorTable&, std::int32_t, const std::string&, int, int) {});
    // Static so that it outlives the test body: the registry is not given another output at the
    // end.
    static RecordingMusicOutput music;
    assets.setMusicOutput(music);
    MenuBackground::instance().setMusicPlaying([] { return true; });
    SaveGameIO& io = SaveGameIO::instance();
    io.savesFolder = (folder.root() / "saves").string();
    io.backupsFolder = (folder.root() / "backups").string();

    ModLoader::instance().loadMods({"core_2"});
    // The game's start-up loads the tutorial; a fresh user folder has read nothing yet.
    Tutorial::instance().load();
    NewWorld world;
    // A fixed seed with fixed settings keeps the pictures comparable from run to run.
    world.seedText = "abcdefghi";
    world.worldPower = 5;
    world.settlementAmount = 1;
    world.worldNameText = "shots";
    generateWorld(world);
    ASSERT_TRUE(saveNewWorld(world));
    {
        // This block destroys the game and its screens while the OpenGL context is still there,
        // and before the world they refer to is reset.
        Game game;
        PlayerCreationScreen* screen = nullptr;
        game.setLoadingScreen(std::make_unique<RecordingScreen>());
        game.setScreenFactory(ScreenId::PlayerCreation, [&screen](Game&) {
            auto made = std::make_unique<PlayerCreationScreen>();
            screen = made.get();
            return made;
        });
        game.addLoadingScreen();
        game.addScreens();
        game.switchScreen(ScreenId::PlayerCreation);
        ASSERT_NE(screen, nullptr);
        const auto frame = [&](glm::vec2 pointer) {
            game.input.beginFrame();
            game.input.pointer = {pointer.x, creationShotHeight - pointer.y};
            screen->processInput();
            screen->draw();
            // Waits until the driver has carried out the drawing, so that the pixels are read from
            // a finished frame.
            glFinish();
        };
        frame({0.0f, 0.0f});
        // A quarter of the frame is 262,272 pixels; a blank or nearly black page stays below that.
        EXPECT_GT(saveCreationShot(shots / "creation_page_0.png", gl.pixels()), creationShotWidth * creationShotHeight / 4);

        screen->onNext();
        ASSERT_EQ(screen->page, 1);
        // Takes the first three skills that are not disabled, and stops there because a fourth
        // click would be refused with a notice.
        for (const auto& [id, skill] : SkillDatabase::instance().skills()) {
            if (screen->characterPage.chosenSkills.size() == 3)
                break;
            if (!skill.disabled)
                screen->characterPage.clickSkill(id);
        }
        screen->characterPage.nameBox.text = "Ysolde";
        frame({0.0f, 0.0f});
        frame({0.0f, 0.0f});
        EXPECT_FALSE(screen->nextButton.disabled);
        EXPECT_GT(saveCreationShot(shots / "creation_page_1.png", gl.pixels()), creationShotWidth * creationShotHeight / 4);

        screen->onNext();
        ASSERT_EQ(screen->page, 2);
        frame({0.0f, 0.0f});
        {
            // Listens to a single frame, so the list holds one drawing of the page; the block's
            // end removes the observer.
            const ShotTexts texts;
            frame({0.0f, 0.0f});
            const MessageDatabase& messages = MessageDatabase::instance();
            const StartingLocationScreen& page = screen->locationPage;
            // Pairs each title with the panel it heads. The map view is passed as a box because it
            // is no text, and the observer would not report it if it grew into a title.
            expectTitlesClear(texts,
                              {{messages.getMessage(429).text, page.settlementListRect},
                               {messages.getMessage(430).text, page.mapRect},
                               {messages.getMessage(431).text, page.familyListRect}},
                              {page.mapViewRect});
        }
        EXPECT_GT(screen->locationPage.chosenSettlement, 0);
        EXPECT_GT(saveCreationShot(shots / "creation_page_2.png", gl.pixels()), creationShotWidth * creationShotHeight / 4);

        // Next on the last page creates the character, which is what sets playerEntityId.
        screen->onNext();
        Manager& manager = Manager::instance();
        const int player = playerEntityId;
        ASSERT_NE(player, 0);
        EXPECT_EQ(manager.getComponent<Player>(player).state, 18) << "a first character opens the tutorial";
        manager.inputManager = &game.input;
        TutorialScreen tutorial(manager);
        // The tutorial is drawn here without the creation screen's own draw(), so the last page
        // has to be wiped first or it would show up in the picture.
        clearFrame();
        {
            const ShotTexts texts;
            // Borrows the creation screen's renderer and camera, which is why `screen` must still
            // be alive here.
            screen->renderer.begin(screen->camera.cameraMatrix, screen->camera.view);
            tutorial.drawUI(screen->renderer);
            screen->renderer.end();
            expectTitlesClear(texts, {{MessageDatabase::instance().getMessage(kTutorialTitle).text, tutorial.listPanel}},
                              {});
        }
        glFinish();
        // The bar is an eighth of the frame, 131,136 pixels, half of what the creation pages must
        // reach.
        EXPECT_GT(saveCreationShot(shots / "tutorial.png", gl.pixels()), creationShotWidth * creationShotHeight / 8);
        // No subject was clicked: opening the window is enough to select the first one and mark it
        // as read.
        EXPECT_EQ(tutorial.currentSubject, 1);
        EXPECT_TRUE(Tutorial::instance().isRead(1));

        // Escape ("Exit Window") closes it.
        game.input.beginFrame();
        game.input.pressKey(SDLK_ESCAPE);
        tutorial.input();
        EXPECT_EQ(manager.getComponent<Player>(player).state, 0);
        // The input belongs to `game`, which ends with this block, while the manager lives on and
        // would keep a dangling pointer.
        manager.inputManager = nullptr;
    }
    // Comes after the block, when no screen is left that could still look at the world or the
    // mods.
    resetWorldState();
    unloadModsForTests();
    io.savesFolder.clear();
    io.backupsFolder.clear();
    settings.resolution = savedResolution;
    settings.mods = savedMods;
}
