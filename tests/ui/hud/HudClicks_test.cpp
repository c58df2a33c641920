// A click on a panel of the HUD belongs to the panel: it does not walk the player to the tile beneath,
// and no path is laid under the pointer there. The systems run in the game screen's order: the tile
// under the pointer is picked, the input systems act, the world and the panels are drawn.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "components/AbilityUser.h"
#include "components/Moveable.h"
#include "components/Sight.h"
#include "ui/hud/DrawActionBar.h"
#include "ui/hud/DrawMessageLog.h"
#include "ui/hud/DrawResourceBars.h"
#include "ui/hud/DrawTargeting.h"
#include "ui/hud/HudTestSupport.h"

namespace {

class HudClickTest : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        manager.addComponent(player, Moveable{});
        manager.addComponent(player, Sight{});
        manager.addComponent(player, AbilityUser{});
        for (int sheet : {10, 52})
            assets.tileSheets[sheet] = Kelvane::TileSheet(namedTexture(hudSheet(sheet), 64, 64), 4, 4);
    }
    void TearDown() override
    {
        for (int sheet : {10, 52})
            assets.tileSheets.erase(sheet);
        HudTest::TearDown();
    }

    // One frame with the pointer at the interface point; a quick click goes down and up inside it.
    void frame(glm::vec2 at, bool click)
    {
        input.beginFrame();
        input.pointer = {at.x, 1080.0f - at.y};
        if (click) {
            input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
            input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
        }
        // The window maps to the map one tile per 32 pixels here.
        const Kelvane::GridPosition under{static_cast<int>(std::floor(at.x / 32.0f)),
                                          static_cast<int>(std::floor(at.y / 32.0f)), 0};
        map.pointAt(under, input.isCovered(at));
        bar.input();
        log.input();
        targeting.input();
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        targeting.drawWorld(renderer, camera);
        bars.drawUI(renderer);
        bar.drawUI(renderer);
        log.drawUI(renderer);
    }

    std::deque<Action>& queue() { return manager.getComponent<Actor>(player).actionQueue; }

    DrawResourceBars bars{manager};
    DrawActionBar bar{manager};
    DrawMessageLog log{manager};
    DrawTargeting targeting{manager};
};

} // namespace

TEST_F(HudClickTest, AClickOnEveryPanelStaysOnThePanel)
{
    frame({1900.0f, 600.0f}, false);
    const auto firstQuad = [this](int image) {
        const std::vector<Kelvane::QueuedQuad> quads = quadsIn(hudImage(image), 0.0f, 100.0f);
        return quads.empty() ? glm::vec2(-1.0f) : quads.front().destination.center();
    };
    struct Panel
    {
        const char* name;
        glm::vec2 point;
    };
    const Panel panels[] = {
        {"the health bar", firstQuad(67)},
        {"the portrait", firstQuad(60)},
        {"the action bar", bar.bar.center()},
        {"the message log", log.panel.center()},
        {"the log's second tab", firstQuad(78)},
    };
    for (const Panel& panel : panels) {
        SCOPED_TRACE(panel.name);
        ASSERT_GE(panel.point.x, 0.0f) << "drawn";
        queue().clear();
        frame(panel.point, false);
        EXPECT_EQ(map.mouseTile, Kelvane::noPosition);
        EXPECT_TRUE(targeting.path.empty()) << "no path under the panel";
        frame(panel.point, true);
        frame(panel.point, false);
        EXPECT_TRUE(queue().empty()) << "the click walked the player";
    }

    // The same click on the open map walks there.
    frame({600.0f, 500.0f}, false);
    EXPECT_FALSE(targeting.path.empty());
    frame({600.0f, 500.0f}, true);
    EXPECT_FALSE(queue().empty());
}
