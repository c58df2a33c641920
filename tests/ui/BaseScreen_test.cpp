// The overlays' shared close: it hands the input back to play and forgets the partner, the marked
// entity and the picked party member; its button answers a press once, on its edges too, and takes the press.

#include <cmath>
#include <vector>

#include <SDL2/SDL_keycode.h>

#include "ui/BaseScreen.h"
#include "ui/items/ItemScreenTestSupport.h"

namespace {

// An overlay that is only its close button, with its top-right corner at a fixed point, and a list
// drawn after it that reacts to any press left over.
class CloseOnlyOverlay : public BaseScreen
{
  public:
    explicit CloseOnlyOverlay(Manager& manager) : BaseScreen(manager) {}
    void drawUI(Kelvane::Renderer& renderer) override
    {
        drawCloseButton(renderer, corner, 30.0f);
        if (manager->inputManager->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
            ++pressesBelow;
    }
    void input() override {}
    void close() override
    {
        ++closes;
        BaseScreen::close();
    }

    glm::vec2 corner{1000.0f, 600.0f};
    int closes = 0;
    int pressesBelow = 0;
};

class OverlayBaseTest : public ItemScreenTest
{
  protected:
    Player& playerState() { return manager.getComponent<Player>(player); }
    float side() const { return std::floor(16.0f * std::ceil(settings.getUiScale() / 1.5f)); }

    CloseOnlyOverlay overlay{manager};
};

} // namespace

TEST_F(OverlayBaseTest, ClosingGivesPlayBackAndForgetsTheMarkedEntityAndThePickedMember)
{
    const int marked = addCreature({12, 10, 0}, 10.0f, 10.0f);
    const int companion = addCreature({13, 10, 0}, 10.0f, 10.0f);
    const int partner = addCreature({14, 10, 0}, 10.0f, 10.0f);
    manager.getComponent<Glyph>(marked).highlight = 3;
    manager.getComponent<Glyph>(partner).highlight = 2;
    playerState().state = PlayerState::Trading;
    playerState().highlightedEntity = marked;
    playerState().orderedEntity = companion;
    playerState().interactionTarget = partner;

    overlay.close();

    EXPECT_EQ(playerState().state, PlayerState::Normal);
    EXPECT_EQ(playerState().highlightedEntity, 0);
    EXPECT_EQ(playerState().orderedEntity, 0);
    EXPECT_EQ(manager.getComponent<Glyph>(marked).highlight, 0);
    // The dealing is over: a partner kept would hold the action ring shut in play. Its marker frame
    // is the marked entity's, not the partner's.
    EXPECT_EQ(playerState().interactionTarget, 0);
    EXPECT_EQ(manager.getComponent<Glyph>(partner).highlight, 2);

    // Nothing marked: no glyph is touched.
    playerState().state = PlayerState::Trading;
    manager.getComponent<Glyph>(partner).highlight = 4;
    overlay.close();
    EXPECT_EQ(manager.getComponent<Glyph>(partner).highlight, 4);
}

TEST_F(OverlayBaseTest, WithoutAPlayerClosingPressesEscapeForWhateverReadsTheKeysLater)
{
    ItemScreenInput driver(manager, renderer, {1920.0f, 1080.0f});
    const int marked = addCreature({12, 10, 0}, 10.0f, 10.0f);
    manager.getComponent<Glyph>(marked).highlight = 3;
    manager.removeComponent(player, Kelvane::componentTypeId<Player>);
    bool escapeSeen = false;
    driver.afterDraw = [&](Kelvane::Renderer&) {
        overlay.close();
        escapeSeen = driver.input().isKeyPressed(SDLK_ESCAPE);
    };
    driver.frame();
    EXPECT_TRUE(escapeSeen);
    EXPECT_EQ(manager.getComponent<Glyph>(marked).highlight, 3);
    EXPECT_FALSE(manager.has<Player>(player));
}

TEST_F(OverlayBaseTest, TheButtonClosesOnceOnAPressOverItEdgesIncludedAndTakesThePress)
{
    struct Case
    {
        const char* name;
        glm::vec2 offset; // from the button's top-right corner
        int closes;
    };
    const float a = side();
    const Case cases[] = {
        {"middle", {-a / 2.0f, -a / 2.0f}, 1},
        {"top-right corner", {0.0f, 0.0f}, 1},
        {"bottom-left corner", {-a, -a}, 1},
        {"a pixel right of it", {1.0f, -a / 2.0f}, 0},
        {"a pixel below it", {-a / 2.0f, -a - 1.0f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseOnlyOverlay button(manager);
        ItemScreenInput driver(manager, renderer, {1920.0f, 1080.0f});
        driver.afterDraw = [&](Kelvane::Renderer& r) { button.drawUI(r); };
        playerState().state = PlayerState::Trading;
        const glm::vec2 at = button.corner + c.offset;
        driver.moveTo(at);
        driver.press();
        driver.frame();
        // Held over the button for a second: the press counted only when it began.
        for (int i = 0; i < 60; ++i)
            driver.frame();
        driver.release();
        driver.frame();
        EXPECT_EQ(button.closes, c.closes);
        EXPECT_EQ(button.pressesBelow, 1 - c.closes) << "the list under the button saw the press";
        EXPECT_EQ(playerState().state, c.closes == 1 ? PlayerState::Normal : PlayerState::Trading);
    }
}

TEST_F(OverlayBaseTest, TheButtonGrowsWithTheScaleInSteps)
{
    const std::pair<glm::ivec2, float> sizes[] = {
        {{1366, 768}, 32.0f}, {{1920, 1080}, 32.0f}, {{2560, 1440}, 48.0f}};
    for (const auto& [resolution, expected] : sizes) {
        settings.resolution = resolution;
        SCOPED_TRACE(settings.getUiScale());
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        overlay.drawUI(renderer);
        const std::vector<Kelvane::QueuedQuad> quads = quadsIn(hudSheet(2), 29.0f, 31.0f);
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].destination.width, expected);
        EXPECT_EQ(quads[0].destination.height, expected);
        EXPECT_EQ(quads[0].destination.x() + expected, overlay.corner.x);
    }
}
