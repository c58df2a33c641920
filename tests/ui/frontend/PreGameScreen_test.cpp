#include "ui/frontend/PreGameScreen.h"

#include <algorithm>
#include <memory>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "FrontEndTestSupport.h"
#include "Kelvane/app/AppTestSupport.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "ui/frontend/MenuBackground.h"

namespace {

// The least screen on the base: a frame titled by message 5.
class FramedScreen : public PreGameScreen
{
  public:
    void destroy() override {}
    void drawContent() override { drawFrame(5); }
};

// In a 1366 x 768 window (interface scale 2), entered from a recording main menu.
class PreGame : public FrontEndTest
{
  protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        MenuBackground::instance().setMusicPlaying([] { return true; });
        for (int image : {142, 143, 155, 156, 157})
            assets.uiImages[image] = picture(static_cast<std::uint32_t>(1000 + image), 32, 32);
        assets.tileSheets[2] = Kelvane::TileSheet(picture(202, 64, 64), 4, 4);
        game.setLoadingScreen(std::make_unique<RecordingScreen>());
        game.setScreenFactory(ScreenId::MainMenu, [this](Game&) {
            auto made = std::make_unique<RecordingScreen>();
            menu = made.get();
            return made;
        });
        game.setScreenFactory(ScreenId::Credits, [this](Game&) {
            auto made = std::make_unique<FramedScreen>();
            screen = made.get();
            return made;
        });
        game.addLoadingScreen();
        game.addScreens();
        game.switchScreen(ScreenId::Credits);
    }

    void TearDown() override
    {
        for (int image : {142, 143, 155, 156, 157})
            assets.uiImages.erase(image);
        assets.tileSheets.erase(2);
        FrontEndTest::TearDown();
    }

    void frame(glm::vec2 point, std::uint32_t key = 0)
    {
        game.input.beginFrame();
        game.input.pointer = {point.x, 768.0f - point.y};
        if (key != 0)
            game.input.pressKey(key);
        screen->processInput();
    }

    Game game;
    FramedScreen* screen = nullptr;
    RecordingScreen* menu = nullptr;
};

TEST_F(PreGame, PanelAndColumnsFollowTheWindow)
{
    EXPECT_TRUE(rectNear(screen->panel, 227, 128, 2.0f * 1366 / 3, 512));
    EXPECT_TRUE(rectNear(screen->leftColumn, 254, 179, 273, 435));
    EXPECT_TRUE(rectNear(screen->rightColumn, 543, 179, 567, 435));
    EXPECT_TRUE(rectNear(screen->leftScroll.bounds, 250, 189, 10, 403));
}

TEST_F(PreGame, EscapeLeavesForTheMenuInTheSameFrame)
{
    frame({5, 5}, SDLK_ESCAPE);
    EXPECT_EQ(game.getCurrentScreen(), menu);
    EXPECT_FALSE(game.input.isKeyPressed(SDLK_ESCAPE));
}

TEST_F(PreGame, TheBackButtonLeavesAtTheEndOfTheFrameItWasClicked)
{
    // Side 32 at scale 2, its top-right corner 8 left of the panel's.
    const glm::vec2 onButton(227 + 2.0f * 1366 / 3 - 8 - 16, 640 - 16);
    frame(onButton, Kelvane::LEFT_MOUSE_BUTTON);
    EXPECT_EQ(game.getCurrentScreen(), screen) << "the input does not look at the button";
    screen->draw();
    EXPECT_EQ(game.getCurrentScreen(), menu);
    EXPECT_FALSE(game.input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) << "the click is consumed";
}

TEST_F(PreGame, EveryEntryShowsBothColumnsFromTheirStart)
{
    for (Kelvane::Scroll* scroll : {&screen->leftScroll, &screen->rightScroll}) {
        scroll->range = 300.0f;
        scroll->offset = 40.0f;
    }
    game.switchScreen(ScreenId::MainMenu);
    game.switchScreen(ScreenId::Credits);
    EXPECT_EQ(screen->leftScroll.getOffset(), 0.0f);
    EXPECT_EQ(screen->rightScroll.getOffset(), 0.0f);
}

TEST_F(PreGame, TheTitleLiesOverThePanelAndTheColumnsItStraddles)
{
    messages.messages[5] = Kelvane::TextLabel("Credits", Kelvane::Color(200, 200, 200, 255), 0);
    screen->renderer.begin(screen->camera.cameraMatrix, screen->camera.view);
    screen->drawContent();
    const std::vector<Kelvane::QueuedQuad> quads = screen->renderer.queuedQuads();
    screen->renderer.end();
    float frames = 0.0f;
    std::vector<Kelvane::QueuedQuad> glyphs;
    for (const Kelvane::QueuedQuad& quad : quads) {
        if (quad.texture == 1142u || quad.texture == 1143u)
            frames = std::max(frames, quad.depth);
        else if (quad.depth < 20.3f && quad.depth >= 20.1f)
            glyphs.push_back(quad);
    }
    ASSERT_GE(glyphs.size(), 7u) << "one glyph per letter";
    const float columnsTop = screen->leftColumn.y() + screen->leftColumn.height;
    for (const Kelvane::QueuedQuad& glyph : glyphs) {
        EXPECT_GT(glyph.depth, frames) << "drawn under the panel or the columns' frames, the title is hidden";
        EXPECT_LT(glyph.depth, 20.3f) << "the scroll bars stay on top";
    }
    EXPECT_TRUE(std::any_of(glyphs.begin(), glyphs.end(), [&](const Kelvane::QueuedQuad& glyph) {
        return glyph.destination.y() < columnsTop;
    })) << "the title reaches into the columns, as laid out";
}

TEST_F(PreGame, WithoutAStoreClientAnUpdateOnlyMovesTheBackdropClock)
{
    MenuBackground& backdrop = MenuBackground::instance();
    backdrop.clock = 479990.0f;
    screen->update(20.0f);
    EXPECT_FLOAT_EQ(backdrop.clock, 10.0f);
}

} // namespace
