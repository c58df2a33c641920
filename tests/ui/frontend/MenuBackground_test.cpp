/*
 * Checks the menu's moving backdrop and its footer through a recording renderer, which keeps the
 * quads and texts of a frame, and through two callbacks that replace opening a link and asking
 * whether music plays. Tests that aim at an icon draw a frame first and then take the icon's
 * rectangle as the pointer's target. handleFooterInput turns the pointer, the click and the music
 * state into hovering, opened addresses and started music, and a further drawn frame shows the
 * hovering.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FrontEndTestSupport.h"
#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Camera2D.h"
#include "ui/frontend/MenuBackground.h"

namespace {

class Backdrop : public FrontEndTest
{
  protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        // The line ends in a newline that must not reach the screen: the footer test expects its
        // text to stop after "1.4".
        writeTestFile("version.txt", "1.4\n");
        background = std::make_unique<MenuBackground>("version.txt");
        background->setLinkOpener([this](const std::string& address) { opened.push_back(address); });
        // The callback reads the field whenever it is called, so a test can change musicPlaying
        // later without setting the callback again.
        background->setMusicPlaying([this] { return musicPlaying; });
        renderer.loadFont(0, dejaVuPath, 16);
        renderer.initSpriteBatch();
        renderer.spriteBatch->begin();
        camera.init(Kelvane::Rect(0, 0, 1366, 768));
    }

    void drawFrame(bool suppressTooltips = false)
    {
        // A new batch and an empty text list leave just this frame's output, which lets the tests
        // count quads and texts exactly.
        renderer.spriteBatch->begin();
        renderer.texts.clear();
        background->draw(renderer, camera, input, suppressTooltips);
    }

    // A new frame with the pointer at interface point (x, y).
    void pointAt(glm::vec2 point, bool click = false)
    {
        input.beginFrame();
        // The pointer counts y up from the bottom of the 768 high window, the interface counts it
        // down from the top: (700, 400) becomes (700, 368).
        input.pointer = {point.x, 768.0f - point.y};
        if (click)
            input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
    }

    std::unique_ptr<MenuBackground> background;
    TextRecordingRenderer renderer;
    Kelvane::Camera2D camera;
    Kelvane::InputManager input;
    std::vector<std::string> opened;
    bool musicPlaying = true;
};

TEST_F(Backdrop, CyclesFourFramesOf250MillisecondsAndWrapsItsClock)
{
    const Kelvane::Texture sheetTexture = assets.tileSheets[7].texture;
    struct Frame
    {
        float clock;
        float u, v, size;
    };
    // The sheet has 2 x 2 frames, so each is 0.5 wide and high in texture coordinates. At 999 the
    // index is floor(999 / 250) = 3, column 1 of row 1; at 1000 it would be 4 and wraps to frame
    // 0.
    const Frame frames[] = {{0, 0, 0, 0.5f},      {249, 0, 0, 0.5f},       {250, 0.5f, 0, 0.5f},
                            {500, 0, 0.5f, 0.5f}, {999, 0.5f, 0.5f, 0.5f}, {1000, 0, 0, 0.5f}};
    for (const Frame& frame : frames) {
        background->clock = frame.clock;
        drawFrame();
        std::vector<Kelvane::QueuedQuad> quads = quadsOf(renderer, sheetTexture.id);
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_TRUE(rectNear(quads[0].destination, 0, 0, 1366, 768));
        EXPECT_FLOAT_EQ(quads[0].depth, 0.03f);
        EXPECT_TRUE(rectNear(quads[0].uv, frame.u, frame.v, frame.size, frame.size))
            << "clock " << frame.clock;
    }

    // The single picture the game shows before the mod's assets are read has one frame only.
    assets.tileSheets[7] = Kelvane::TileSheet(sheetTexture, 1, 1);
    // In a 2 x 2 sheet 750 would choose the last frame; with one frame the whole picture must
    // stay.
    background->clock = 750;
    drawFrame();
    EXPECT_TRUE(rectNear(quadsOf(renderer, sheetTexture.id)[0].uv, 0, 0, 1, 1));

    // 479990 + 20 = 480010 becomes 10. The limit of 480000 is 480 whole cycles of 1000, so the
    // picture does not jump at the wrap.
    background->clock = 479990;
    background->advanceClock(20);
    EXPECT_FLOAT_EQ(background->clock, 10.0f);
}

TEST_F(Backdrop, FooterPlacesLogoTextAndLinkIcons)
{
    drawFrame();
    const float L = static_cast<float>(renderer.getFontHeight());
    std::vector<Kelvane::QueuedQuad> logo = quadsOf(renderer, 1033);
    ASSERT_EQ(logo.size(), 1u);
    // The logo is centred across the window: 510 + 346 + 510 = 1366.
    EXPECT_TRUE(rectNear(logo[0].destination, 510, 534, 346, 174));

    const float textY = std::floor(3 * L + 10);
    const float iconY = L + textY + 12;
    EXPECT_TRUE(rectNear(background->icons[0].rect, 58, iconY, 32, 32));
    EXPECT_TRUE(rectNear(background->icons[1].rect, 100, iconY, 32, 32));
    // This icon is 23 high instead of 32; 4.5 is half the difference and centres it beside the
    // other two before rounding down.
    EXPECT_TRUE(rectNear(background->icons[2].rect, 142, std::floor(4.5f + iconY), 34, 23));
    EXPECT_EQ(quadsOf(renderer, 1134)[0].color.a, 220) << "not hovered";

    // Without the chat icon's picture no icon is drawn, and none can be clicked.
    assets.uiImages.erase(135);
    drawFrame();
    EXPECT_TRUE(quadsOf(renderer, 1134).empty());
    EXPECT_TRUE(quadsOf(renderer, 1169).empty());
    // The point is inside the place of the first icon, which spans x from 58 to 90, so only the
    // absent picture can stop the click.
    pointAt({70, iconY + 10}, true);
    background->handleFooterInput(input);
    EXPECT_TRUE(opened.empty());
}

TEST_F(Backdrop, FooterTextNamesTheMakerAndTheVersion)
{
    drawFrame();
    ASSERT_EQ(renderer.texts.size(), 1u);
    EXPECT_EQ(renderer.texts[0].text, "Created by\nFenwright\nVersion: 1.4");
    const float L = static_cast<float>(renderer.getFontHeight());
    EXPECT_EQ(renderer.texts[0].position, glm::vec2(58, std::floor(3 * L + 10)));
    EXPECT_FLOAT_EQ(renderer.texts[0].depth, 0.05f);
}

TEST_F(Backdrop, ClickOnAnIconOpensItsPageOnceAndConsumesTheClick)
{
    drawFrame();
    const glm::vec2 chat = background->icons[1].rect.center();

    pointAt(chat, true);
    background->handleFooterInput(input);
    EXPECT_EQ(opened, std::vector<std::string>{background->icons[1].address});
    EXPECT_FALSE(input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON));
    EXPECT_TRUE(background->icons[1].hovered);
    EXPECT_FALSE(background->icons[0].hovered);

    // A click beside the icons stays pressed, so other controls can still take it.
    pointAt({700, 400}, true);
    background->handleFooterInput(input);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON));
    EXPECT_FALSE(background->icons[1].hovered);
    for (const MenuBackground::LinkIcon& icon : background->icons)
        EXPECT_EQ(std::string(icon.address).rfind("https://", 0), 0u) << icon.address;
}

TEST_F(Backdrop, HoveredIconShowsItsTooltipUnlessTheScreenSuppressesIt)
{
    drawFrame();
    pointAt(background->icons[0].rect.center());
    background->handleFooterInput(input);

    drawFrame();
    EXPECT_EQ(quadsOf(renderer, 1015).size(), 1u);
    EXPECT_EQ(quadsOf(renderer, 1134)[0].color.a, 255);
    drawFrame(true);
    EXPECT_TRUE(quadsOf(renderer, 1015).empty());
}

TEST_F(Backdrop, ThemeMusicStartsLoopingWhenNothingPlays)
{
    background->handleFooterInput(input);
    EXPECT_TRUE(musicOutput().started.empty());

    // The same call that handles the icons also asks about the music, and starts the theme once
    // the callback reports silence.
    musicPlaying = false;
    background->handleFooterInput(input);
    EXPECT_EQ(musicOutput().started, std::vector<int>{-1});
    EXPECT_EQ(assets.musicState().musicTrack, 4);
}

} // namespace
