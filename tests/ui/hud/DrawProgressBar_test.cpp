/*
 * Checks the bar that shows how far the player's current long action has come. Each draw reads the
 * first action in the player's queue, takes the matching figures from the component or clock that
 * tracks that action, and queues a frame, a fill, an icon and up to two texts. The tests therefore
 * set a component, put one action into the queue, draw, and read the result back from the
 * renderer. Message texts, production actions and the clock's phase are shared with other tests,
 * so the fixture saves them and puts them back.
 */
#include "ui/hud/DrawProgressBar.h"

#include <functional>

#include "components/ActionNames.h"
#include "components/Crafter.h"
#include "components/InProgress.h"
#include "components/Producer.h"
#include "data/character/CharacterDatabase.h"
#include "ui/hud/HudTestSupport.h"

namespace {

constexpr int kActionSheet = 3;

// At interface scale 3 in the fixture's 1920 x 1080 window the bar is 368 x 44 at (776, 324) and a full
// fill 294 x 14 at (834, 338).
class DrawProgressBarTest : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        for (int image : {64, 66})
            assets.uiImages[image] = namedTexture(hudImage(image), 32, 32);
        assets.tileSheets[kActionSheet] = Kelvane::TileSheet(namedTexture(hudSheet(kActionSheet), 64, 64), 8, 8);
        // The copy has to be taken before the two entries below are overwritten, or TearDown would
        // put the test's own words back.
        savedActionTypes = messages.actionTypes;
        messages.actionTypes[ActionType::Creating] = {"Crafting", ""};
        messages.actionTypes[ActionType::RestingUntilHealed] = {"Resting", ""};
        savedProductions = characters.productionActions;
        // The production's id is what an action names in productionAction; its name is the title
        // expected on the bar.
        ProductionAction tanning;
        tanning.id = "tan";
        tanning.name = "Tanning";
        tanning.image = 33;
        characters.productionActions = {tanning};
        manager.addComponent(player, Crafter{});
    }

    void TearDown() override
    {
        messages.actionTypes = savedActionTypes;
        clock.phase = savedPhase;
        characters.productionActions = savedProductions;
        for (int image : {64, 66})
            assets.uiImages.erase(image);
        assets.tileSheets.erase(kActionSheet);
        HudTest::TearDown();
    }

    // Assigning a list of one action drops whatever the previous row had queued.
    void queue(const Action& action) { manager.getComponent<Actor>(player).actionQueue = {action}; }

    void draw()
    {
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        // The recorded texts are emptied together with the quads, so that a loop drawing many
        // times sees the texts of its latest frame alone.
        renderer.texts.clear();
        // A new object for every frame carries nothing over, so what is drawn depends on the
        // components, the clock and the settings alone.
        DrawProgressBar(manager).drawUI(renderer);
    }

    // The width of the fill drawn, -1 when the bar has none.
    float fillWidth() const
    {
        const auto fills = quadsOf(renderer, hudImage(65));
        return fills.empty() ? -1.0f : fills.front().destination.width;
    }

    std::vector<std::string> textsDrawn() const
    {
        std::vector<std::string> found;
        for (const auto& text : renderer.texts)
            found.push_back(text.text);
        return found;
    }

    CharacterDatabase& characters = CharacterDatabase::instance();
    std::map<int, MessageDatabase::TextPair> savedActionTypes;
    std::vector<ProductionAction> savedProductions;
    // Taken while the fixture is being built, before any test body can change the phase.
    const int savedPhase = clock.phase;
};

TEST_F(DrawProgressBarTest, AHalfDoneCraftFillsHalfTheBar)
{
    manager.getComponent<Crafter>(player).progress = 50.0f;
    queue(Action(ActionType::Creating, "craft"));
    draw();

    const auto bars = quadsOf(renderer, hudImage(64));
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_TRUE(rectNear(bars[0].destination, 776.0f, 324.0f, 368.0f, 44.0f));
    const auto fills = quadsOf(renderer, hudImage(65));
    ASSERT_EQ(fills.size(), 1u);
    // Progress 50 of 100 gives half of the full 294, which is 147; the left edge stays at 834
    // because the fill grows to the right.
    EXPECT_TRUE(rectNear(fills[0].destination, 834.0f, 338.0f, 147.0f, 14.0f));
    const auto icons = quadsOf(renderer, hudSheet(kActionSheet));
    ASSERT_EQ(icons.size(), 1u);
    // The icon sits 4 pixels inside the frame: 776 + 4 = 780, 324 + 4 = 328, and 44 - 2 x 4 = 36
    // for its side.
    EXPECT_TRUE(rectNear(icons[0].destination, 780.0f, 328.0f, 36.0f, 36.0f));
    EXPECT_EQ(icons[0].mask, hudImage(66));
    EXPECT_EQ(textsDrawn(), (std::vector<std::string>{"Crafting", "50.00/100"}));
    // The map beneath takes no clicks.
    EXPECT_TRUE(input.isCovered({900.0f, 340.0f}));
}

TEST_F(DrawProgressBarTest, EachLongActionShowsItsFiguresAndShare)
{
    struct Case
    {
        const char* what;
        Action action;
        std::function<void()> arrange;
        std::string value;
        float fill;
    };
    // The building and production rows share this entity and give it or take from it the component
    // that holds the figures.
    const int shed = manager.createEntity();
    // The rows run in order and build on each other: the second health row keeps the maximum of
    // 120 from the first, and the row without work removes what the row before it added. Sleeping
    // until dusk or dawn counts phases of the clock out of six, so 3/6 fills 294 x 3 / 6 = 147 and
    // 4/6 fills 196.
    const Case cases[] = {
        {"resting until healed rounds the health up", Action(ActionType::RestingUntilHealed, "rest"),
         [&] {
             Health& health = manager.getComponent<Health>(player);
             // The share is 47.2 / 120, and 294 times that is 115.64; the fill is cut to the whole
             // pixel 115 while the text rounds 47.2 up to 48.
             health.current = 47.2f;
             health.maximum = 120.0f;
         },
         "48/120", 115.0f},
        {"health above its maximum fills the bar only once", Action(ActionType::RestingUntilHealed, "rest"),
         [&] { manager.getComponent<Health>(player).current = 130.0f; }, "130/120", 294.0f},
        {"sleeping counts the fatigue slept off", Action(ActionType::Sleeping, "sleep"),
         [&] { manager.getComponent<Stamina>(player).fatigue = 75.0f; }, "25.00/100", 73.0f},
        {"sleeping through the day in its fifth phase", Action(ActionType::SleepingUntilDusk, "sleep"),
         [&] { clock.phase = 5; }, "3/6", 147.0f},
        {"sleeping through the night in its first phase after midnight",
         Action(ActionType::SleepingUntilDawn, "sleep"), [&] { clock.phase = 0; }, "4/6", 196.0f},
        {"sleeping through the night while it is day", Action(ActionType::SleepingUntilDawn, "sleep"),
         [&] { clock.phase = 5; }, "0/6", 0.0f},
        {"a building under way", Action(ActionType::Building, "build", shed),
         [&] {
             InProgress work;
             // The text rounds 2.5 up to 3, but the fill uses the exact share: 294 x 0.25 = 73.5,
             // cut to 73.
             work.progress = 2.5f;
             work.required = 10.0f;
             manager.addComponent(shed, work);
         },
         "3/10", 73.0f},
        {"a building whose work is gone", Action(ActionType::Building, "build", shed),
         [&] { manager.removeComponent(shed, Kelvane::componentTypeId<InProgress>); }, "", 0.0f},
        {"a production of the target", Action(ActionType::Production, "tan", shed),
         [&] {
             Producer producer;
             producer.time = 8.0f;
             // Progress is kept per production id, so the key must equal the action's
             // productionAction. 2 of 8 is again a quarter and gives 73.
             producer.progress["tan"] = 2.0f;
             manager.addComponent(shed, producer);
         },
         "2.00/8", 73.0f},
        {"a production on a target that produces nothing", Action(ActionType::Production, "tan", manager.createEntity()),
         [] {}, "", 0.0f},
    };
    for (const Case& c : cases) {
        c.arrange();
        // The table is constant, so the production id is set on a copy, and only for production
        // actions.
        Action action = c.action;
        action.productionAction = action.type == ActionType::Production ? "tan" : "";
        queue(action);
        draw();
        ASSERT_EQ(quadsOf(renderer, hudImage(64)).size(), 1u) << c.what;
        // An expected fill of 0 means that no fill quad is drawn at all, which fillWidth() reports
        // as -1.
        EXPECT_EQ(fillWidth(), c.fill > 0.0f ? c.fill : -1.0f) << c.what;
        const std::vector<std::string> texts = textsDrawn();
        ASSERT_FALSE(texts.empty()) << c.what;
        // The title comes first and the figures second; when there are no figures the title stands
        // alone and the expected value is empty.
        EXPECT_EQ(texts.size() == 2 ? texts[1] : "", c.value) << c.what;
    }
    // The last row drew a production whose target has no Producer, and the title still appears
    // because it comes from the production's own entry.
    EXPECT_EQ(textsDrawn().front(), "Tanning");
}

TEST_F(DrawProgressBarTest, NothingShowsForShortActionsOrOverOtherScreens)
{
    struct Case
    {
        const char* what;
        int actionType;
        int state;
        bool gameEnded;
    };
    // The first two rows leave the state at 0, so the action's type alone hides the bar. The
    // others use crafting, which does show a bar, so there the state or the ended game must be
    // what hides it.
    const Case cases[] = {
        {"walking", ActionType::Moving, 0, false},
        {"fighting", ActionType::MeleeAttacking, 0, false},
        {"the death message", ActionType::Creating, 10, false},
        {"the world map", ActionType::Creating, 31, false},
        {"a game that has ended", ActionType::Creating, 0, true},
    };
    for (const Case& c : cases) {
        queue(Action(c.actionType, "deed"));
        manager.getComponent<Player>(player).state = c.state;
        settings.gameEnded = c.gameEnded;
        draw();
        // Cleared right after the draw, so the ended game touches neither the next row nor the
        // draw at the end.
        settings.gameEnded = false;
        EXPECT_TRUE(renderer.queuedQuads().empty()) << c.what;
        EXPECT_TRUE(renderer.texts.empty()) << c.what;
    }
    manager.getComponent<Player>(player).state = 0;
    // An empty queue has no front action to read, and drawing must cope with that in a state where
    // the bar could otherwise appear.
    manager.getComponent<Actor>(player).actionQueue.clear();
    draw();
    EXPECT_TRUE(renderer.queuedQuads().empty());
}

TEST_F(DrawProgressBarTest, ALongTitleIsCutAtTheBar)
{
    // Two hundred wide letters are far longer than the 368 pixels of the bar.
    messages.actionTypes[ActionType::Creating] = {std::string(200, 'W'), ""};
    queue(Action(ActionType::Creating, "craft"));
    draw();

    const Kelvane::Rect bar = quadsOf(renderer, hudImage(64)).front().destination;
    // Every queued quad is measured, whatever it belongs to: none may reach past 776 + 368 = 1144,
    // with a small allowance for float rounding.
    for (const Kelvane::QueuedQuad& quad : renderer.queuedQuads())
        EXPECT_LE(quad.destination.x() + quad.destination.width, bar.x() + bar.width + 1e-3f);
}

} // namespace
