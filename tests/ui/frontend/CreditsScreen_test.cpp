#include "ui/frontend/CreditsScreen.h"

#include <memory>

#include <gtest/gtest.h>

#include "FrontEndTestSupport.h"
#include "Kelvane/app/AppTestSupport.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "ui/frontend/MenuBackground.h"

namespace {

// The credits in a 1366 x 768 window (interface scale 2), entered from a recording main menu.
class CreditsScreenTest : public FrontEndTest
{
  protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        MenuBackground::instance().setMusicPlaying([] { return true; });
        for (int image : {129, 142, 143, 155, 156, 157})
            assets.uiImages[image] = picture(static_cast<std::uint32_t>(4000 + image), 8, 8);
        for (int sheet : {2, 30, 31})
            assets.tileSheets[sheet] =
                Kelvane::TileSheet(picture(static_cast<std::uint32_t>(4500 + sheet), 64, 64), 4, 4);
        game.setLoadingScreen(std::make_unique<RecordingScreen>());
        game.setScreenFactory(ScreenId::MainMenu, [](Game&) { return std::make_unique<RecordingScreen>(); });
        game.setScreenFactory(ScreenId::Credits, [this](Game&) {
            auto made = std::make_unique<CreditsScreen>();
            screen = made.get();
            return made;
        });
        game.addLoadingScreen();
        game.addScreens();
    }

    void TearDown() override
    {
        for (int image : {129, 142, 143, 155, 156, 157})
            assets.uiImages.erase(image);
        for (int sheet : {2, 30, 31})
            assets.tileSheets.erase(sheet);
        FrontEndTest::TearDown();
    }

    Game game;
    CreditsScreen* screen = nullptr;
};

// The team's tab heads its column: its foot 36s under the column's top, the tab inside the column and
// beside the page's first heading. It once stood a whole tab lower, leaving the column's head empty.
TEST_F(CreditsScreenTest, TheTeamsTabHeadsItsColumnBesideTheFirstHeading)
{
    game.switchScreen(ScreenId::Credits);
    ASSERT_EQ(game.getCurrentScreen(), screen);
    screen->draw();
    const float s = 2.0f;
    const float columnTop = screen->leftColumn.y() + screen->leftColumn.height;
    ASSERT_GT(screen->tab.height, 0.0f);
    EXPECT_EQ(screen->tab.y(), std::floor(columnTop - 36.0f * s));
    EXPECT_LE(screen->tab.y() + screen->tab.height, columnTop) << "inside the column";
    const float pageTop = screen->content.y() + screen->content.height;
    EXPECT_GT(screen->tab.y() + screen->tab.height, pageTop - 36.0f * s) << "level with the first heading";
}

} // namespace
