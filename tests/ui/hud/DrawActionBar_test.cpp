/*
 * Exercises the action bar at the bottom of the screen: its layout, hotkeys, page switch, slot
 * clicks, drags and cooling veils. The tests change the player's components and a simulated input,
 * call one entry point, and read back the state, the recorded sounds and the queued quads. Hotkeys
 * and the hovered tile go through input, slot clicks and press drops through drawUI, and release
 * drops through handleActionBarDrop. Input is usually rebuilt between cases, because a press that
 * has been consumed no longer counts as new.
 */
#include "ui/hud/DrawActionBar.h"

#include <gtest/gtest.h>

#include "ActionBarTestSupport.h"
#include "components/Stackable.h"
#include "ui/hud/ActionBarSlots.h"

namespace {

// Centre of the outer square of a column of the bar a 1920-pixel window at UI scale 3 lays out.
glm::vec2 slotCentre(int column)
{
    // The bar starts at x 560 and the first outer square 56 further on; half its 50 pixels gives
    // 560 + 56 + 25 = 641. Columns are 58 apart, and the height is 28 + 25 = 53.
    return {641.0f + 58.0f * static_cast<float>(column), 53.0f};
}

class DrawActionBarTest : public ActionBarTest
{
  protected:
    void SetUp() override
    {
        ActionBarTest::SetUp();
        // Built after the base fixture is ready, because the constructor lays the bar out from the
        // current window settings. A test that changes the resolution has to build another bar.
        bar = std::make_unique<DrawActionBar>(manager);
        nextFrame();
    }
    void TearDown() override
    {
        bar.reset();
        settings.gameEnded = false;
        ActionBarTest::TearDown();
    }

    std::vector<Kelvane::QueuedQuad> barQuads() const
    {
        // Picks the bar's own quads by their depth, between 20 and 21, so that others, such as the
        // ability card at 199, do not count.
        std::vector<Kelvane::QueuedQuad> found;
        for (const Kelvane::QueuedQuad& quad : renderer.queuedQuads())
            if (quad.depth >= 20.0f && quad.depth <= 21.0f)
                found.push_back(quad);
        return found;
    }

    std::unique_ptr<DrawActionBar> bar;
};

TEST_F(DrawActionBarTest, TheBarSitsInTheCornerOfNarrowWindowsAndMidwayOnWideOnes)
{
    // In the corner x is the window's width less the bar's: 1799 - 800 = 999 and 1366 - 800 = 566.
    // Midway it is half of that: (1920 - 800) / 2 = 560.
    const struct
    {
        glm::ivec2 window;
        float x;
        float width;
        float height;
    } cases[] = {
        {{1799, 1000}, 999.0f, 800.0f, 94.0f},
        {{1920, 1080}, 560.0f, 800.0f, 94.0f},
        // Windows up to 1440 pixels wide always use scale 2.
        {{1366, 768}, 566.0f, 800.0f, 94.0f},
    };
    for (const auto& c : cases) {
        settings.resolution = c.window;
        const DrawActionBar laidOut(manager);
        EXPECT_EQ(laidOut.bar.x(), c.x) << c.window.x;
        EXPECT_EQ(laidOut.bar.y(), 0.0f);
        EXPECT_EQ(laidOut.bar.width, c.width);
        EXPECT_EQ(laidOut.bar.height, c.height);
    }
}

TEST_F(DrawActionBarTest, SlotSquaresFollowTheScaleWithAWiderGapForFractionalScales)
{
    const struct
    {
        float s;
        int column;
        Kelvane::Rect outer;
        Kelvane::Rect inner;
    } cases[] = {
        {2.0f, 0, {56.0f, 28.0f, 50.0f, 50.0f}, {58.0f, 30.0f, 46.0f, 46.0f}},
        {2.0f, 1, {114.0f, 28.0f, 50.0f, 50.0f}, {116.0f, 30.0f, 46.0f, 46.0f}},
        {4.0f / 1.5f, 1, {153.0f, 36.0f, 66.0f, 66.0f}, {155.0f, 38.0f, 61.0f, 61.0f}},
    };
    // With the bar at the origin the wanted squares are plain offsets within it. The fractional
    // scale still has to give whole pixels: the outer side is 66 and the inner 61.
    const Kelvane::Rect atOrigin(0.0f, 0.0f, 800.0f, 94.0f);
    for (const auto& c : cases) {
        const ActionBarSlotSquares squares = actionBarSlotSquares(atOrigin, c.s, c.column);
        for (const auto& [got, want] : {std::pair{squares.outer, c.outer}, std::pair{squares.inner, c.inner}}) {
            EXPECT_EQ(got.x(), want.x()) << c.s << " column " << c.column;
            EXPECT_EQ(got.y(), want.y()) << c.s << " column " << c.column;
            EXPECT_EQ(got.width, want.width) << c.s;
            EXPECT_EQ(got.height, want.height) << c.s;
        }
    }
}

TEST_F(DrawActionBarTest, HotkeysChooseTheSlotOfTheShownPage)
{
    // A page holds twelve slots, so key 3 on the second page means 12 + 2 = slot 14. Choosing a
    // slot moves the player to state 2, and choosing the same one again returns to 0. A key for an
    // empty slot is consumed without a sound, and the next key is still tried. When dead the key
    // is consumed too but chooses nothing, while in a conversation or the settings it is left for
    // others.
    const struct
    {
        const char* name;
        int page;
        int state;
        int selected;
        int alsoFilled;
        bool altHeld;
        std::vector<std::uint32_t> keys;
        int selectedAfter;
        int stateAfter;
        std::vector<std::uint32_t> consumed;
        int clicks;
    } cases[] = {
        {"first page", 0, 0, -1, -1, false, {'1'}, 0, 2, {'1'}, 1},
        {"second page", 1, 0, -1, -1, false, {'3'}, 14, 2, {'3'}, 1},
        {"again unchooses", 1, 2, 14, -1, false, {'3'}, -1, 0, {'3'}, 1},
        {"empty slot passed over", 0, 0, -1, 3, false, {'3', '4'}, 3, 2, {'3', '4'}, 1},
        {"left alt", 0, 0, -1, -1, true, {'1'}, -1, 0, {}, 0},
        {"conversation", 0, 32, -1, -1, false, {'1'}, -1, 32, {}, 0},
        {"settings", 0, 17, -1, -1, false, {'1'}, -1, 17, {}, 0},
        {"dead", 0, 10, -1, -1, false, {'1'}, -1, 10, {'1'}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        input = Kelvane::InputManager{};
        sounds.clear();
        user().activeBar = c.page;
        user().selectedSlot = c.selected;
        // Slot 3 is rewritten for each case, since an ability put there by one row would otherwise
        // remain for the next.
        user().slots[3] = c.alsoFilled == 3 ? 2 : -1;
        playerState().state = c.state;
        // Set beforehand so that a change shows: a successful choice clears it, and a key that
        // does nothing leaves it true.
        revealAllTiles = true;
        if (c.altHeld)
            input.pressKey(SDLK_LALT);
        for (std::uint32_t key : c.keys)
            input.pressKey(key);
        bar->input();
        EXPECT_EQ(user().selectedSlot, c.selectedAfter);
        EXPECT_EQ(playerState().state, c.stateAfter);
        for (std::uint32_t key : c.keys) {
            const bool consumed = std::find(c.consumed.begin(), c.consumed.end(), key) != c.consumed.end();
            EXPECT_EQ(keyStillNew(key), !consumed) << static_cast<char>(key);
        }
        EXPECT_EQ(clicksHeard(), c.clicks);
        EXPECT_EQ(revealAllTiles, c.clicks == 0);
    }
}

TEST_F(DrawActionBarTest, TheSwitchTurnsThePageUnlessAScreenOwnsTheKeys)
{
    // States are not treated as they are for the digit keys: a conversation, 32, and the open
    // menu, 31, still let the page turn. Where the page does not turn, the press must stay new.
    const struct
    {
        int state;
        bool turns;
    } cases[] = {{0, true}, {32, true}, {31, true}, {2, true}, {17, false}, {18, false}, {10, false}, {37, false}};
    for (const auto& c : cases) {
        input = Kelvane::InputManager{};
        playerState().state = c.state;
        user().activeBar = 0;
        input.pressKey(SDLK_LCTRL);
        bar->input();
        EXPECT_EQ(user().activeBar, c.turns ? 1 : 0) << c.state;
        // The menu's open tab may take the same press after the bar.
        EXPECT_EQ(keyStillNew(SDLK_LCTRL), !c.turns || c.state == 31) << c.state;
    }
    // New input is needed here, since the loop's last press would otherwise still be held and
    // pressing again might not count as new.
    input = Kelvane::InputManager{};
    playerState().state = 0;
    user().activeBar = 1;
    input.pressKey(SDLK_LCTRL);
    bar->input();
    EXPECT_EQ(user().activeBar, 0) << "a press on the second page turns back to the first";
}

TEST_F(DrawActionBarTest, ThePointerOverTheBarHidesTheHoveredTileUnlessTheMenuIsOpen)
{
    // The bar's edge belongs to it: (560, 94) is its upper left corner and counts, while 559 is
    // one pixel outside. The last point lies well within the bar, but the open menu, state 31,
    // leaves the hovered tile alone.
    const struct
    {
        int state;
        glm::vec2 at;
        bool overBar;
    } cases[] = {{0, {560.0f, 94.0f}, true}, {0, {559.0f, 50.0f}, false}, {31, {900.0f, 50.0f}, false}};
    for (const auto& c : cases) {
        // Starts from a real tile, so that a reset to noPosition can be told from a tile that was
        // never set.
        map.mouseTile = {3, 4, 0};
        map.mouseOverInterface = false;
        playerState().state = c.state;
        pointAt(c.at);
        bar->input();
        EXPECT_EQ(map.mouseOverInterface, c.overBar) << c.at.x;
        EXPECT_EQ(map.mouseTile == Kelvane::noPosition, c.overBar) << c.at.x;
    }
}

TEST_F(DrawActionBarTest, ClicksOnSlotsChooseAndEmptyThem)
{
    // A ready ability that is already chosen leaves the click new and the slot chosen. If it is
    // cooling, the click unchooses it and returns the player to state 0. When dead, neither button
    // changes a slot or is consumed.
    const struct
    {
        const char* name;
        int state;
        int selected;
        bool cooling;
        std::uint32_t button;
        bool shift;
        int selectedAfter;
        int stateAfter;
        int slotAfter;
        bool consumed;
        bool card;
    } cases[] = {
        {"left chooses", 0, -1, false, Kelvane::LEFT_MOUSE_BUTTON, false, 0, 2, 0, true, true},
        {"shift left", 0, -1, false, Kelvane::LEFT_MOUSE_BUTTON, true, -1, 0, 0, false, true},
        {"right empties", 0, -1, false, kRightButton, false, -1, 0, -1, true, false},
        {"dead left", 10, -1, false, Kelvane::LEFT_MOUSE_BUTTON, false, -1, 10, 0, false, true},
        {"dead right", 10, -1, false, kRightButton, false, -1, 10, 0, false, true},
        {"chosen and ready", 2, 0, false, Kelvane::LEFT_MOUSE_BUTTON, false, 0, 2, 0, false, false},
        {"chosen and cooling", 2, 0, true, Kelvane::LEFT_MOUSE_BUTTON, false, -1, 0, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        input = Kelvane::InputManager{};
        nextFrame();
        sounds.clear();
        user().slots[0] = 0;
        user().selectedSlot = c.selected;
        user().abilities[0].cooldown = c.cooling ? 5.0f : 0.0f;
        // The last use is set to the present minute, so a cooldown of 5 leaves the ability
        // cooling, while 0 makes it ready at once.
        user().lastUse["burning"] = clock.minute;
        playerState().state = c.state;
        if (c.shift)
            input.pressKey(SDLK_LSHIFT);
        click(c.button, slotCentre(0));
        bar->drawUI(renderer);
        EXPECT_EQ(user().selectedSlot, c.selectedAfter);
        EXPECT_EQ(playerState().state, c.stateAfter);
        EXPECT_EQ(user().slots[0], c.slotAfter);
        // Shift with the left button uses up the press as well, although it neither chooses the
        // slot nor makes the click sound, so it is counted apart from the consumed rows.
        EXPECT_EQ(keyStillNew(c.button), !c.consumed && !c.shift);
        EXPECT_EQ(clicksHeard(), c.consumed ? 1 : 0);
        EXPECT_EQ(quadsIn(hudImage(14), 199.0f, 199.0f).size(), c.card ? 1u : 0u);
    }
}

TEST_F(DrawActionBarTest, ADropByPressMovesTheAbilityAndOneByReleaseCopiesIt)
{
    // Both halves begin alike: ability 2 lies in slot 3, slot 7 is empty, and the drag is long
    // enough to count. Only the held flag differs, and it decides whether a press or a release
    // ends the drag.
    const auto startDrag = [this](bool held) {
        input = Kelvane::InputManager{};
        nextFrame();
        sounds.clear();
        user().slots[3] = 2;
        user().slots[7] = -1;
        user().draggedAbility = 2;
        user().dragHeld = held;
        user().dragTime = 200.0f;
    };

    startDrag(false);
    click(Kelvane::LEFT_MOUSE_BUTTON, slotCentre(7));
    bar->drawUI(renderer);
    EXPECT_EQ(user().slots[7], 2);
    EXPECT_EQ(user().slots[3], -1) << "a press drop empties the old slot";
    EXPECT_EQ(user().draggedAbility, -1);
    EXPECT_EQ(clicksHeard(), 1);
    EXPECT_EQ(user().selectedSlot, -1) << "the press went to the drop, not to choosing";

    startDrag(true);
    click(Kelvane::LEFT_MOUSE_BUTTON, slotCentre(7));
    // The new frame separates the press from the release, so that the release is what the drop
    // sees. The bar is not drawn in between, as drawUI could act on the press first.
    input.beginFrame();
    input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
    handleActionBarDrop(manager, bar->bar);
    EXPECT_EQ(user().slots[7], 2);
    EXPECT_EQ(user().slots[3], 2) << "a release drop leaves the old slot";
    EXPECT_EQ(user().draggedAbility, -1);
    EXPECT_FALSE(user().dragHeld);
    EXPECT_EQ(clicksHeard(), 1);
}

TEST_F(DrawActionBarTest, AReleaseAwayFromTheSlotsEndsOnlyADragHeldLongEnough)
{
    // After 200 milliseconds the release ends the drag with a click sound. After 50 it only clears
    // the held flag, and the ability stays on the pointer. The short case must come last, because
    // the check after the loop carries on with its drag.
    const struct
    {
        float dragTime;
        int draggedAfter;
        int clicks;
    } cases[] = {{200.0f, -1, 1}, {50.0f, 2, 0}};
    for (const auto& c : cases) {
        input = Kelvane::InputManager{};
        sounds.clear();
        user().draggedAbility = 2;
        user().dragHeld = true;
        user().dragTime = c.dragTime;
        pointAt({100.0f, 500.0f});
        input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
        input.beginFrame();
        input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
        handleActionBarDrop(manager, bar->bar);
        EXPECT_EQ(user().draggedAbility, c.draggedAfter) << c.dragTime;
        EXPECT_FALSE(user().dragHeld);
        EXPECT_EQ(clicksHeard(), c.clicks) << c.dragTime;
        // The release was at y 500, far above the bar's 94 pixels, so the ability must not have
        // landed in a slot.
        EXPECT_EQ(std::count(user().slots.begin(), user().slots.end(), 2), 0);
    }
    // The quick click's drag goes quietly once its clock passes the mark.
    bar->update(120.0f);
    handleActionBarDrop(manager, bar->bar);
    EXPECT_EQ(user().draggedAbility, -1);
    EXPECT_EQ(clicksHeard(), 0);
}

TEST_F(DrawActionBarTest, ACoolingAbilityIsVeiledWithTheMinutesLeft)
{
    // What is left is shown to one decimal, so 2.36 becomes 2.4. A remainder of 0.07 is written as
    // "<0.1", and 0.04 is small enough to show neither veil nor text.
    const struct
    {
        float cooldown;
        const char* shown;
    } cases[] = {{0.04f, nullptr}, {0.07f, "<0.1"}, {2.36f, "2.4"}};
    for (const auto& c : cases) {
        nextFrame();
        user().abilities[0].cooldown = c.cooldown;
        // Used in this very minute, so the time left equals the whole cooldown.
        user().lastUse["burning"] = clock.minute;
        bar->drawUI(renderer);
        const auto veils = quadsIn(hudImage(1), 20.4f, 20.4f);
        const std::vector<std::string> texts = textsAtDepth(20.5f);
        if (c.shown == nullptr) {
            EXPECT_TRUE(veils.empty()) << c.cooldown;
            EXPECT_TRUE(texts.empty()) << c.cooldown;
            continue;
        }
        ASSERT_EQ(veils.size(), 1u) << c.cooldown;
        EXPECT_EQ(veils[0].destination.x(), 618.0f);
        EXPECT_EQ(veils[0].color, Kelvane::Color(20, 20, 20, 150));
        EXPECT_EQ(texts, std::vector<std::string>{c.shown});
    }
}

TEST_F(DrawActionBarTest, TheRevengeCounterAndTheUsesLeftAreWrittenOnTheIcon)
{
    // Two counters on one ability must give one figure, not two: the only yellow text expected is
    // "12".
    user().abilities[0].effects = {AbilityEffect{EffectKind::RevengeCounter, EffectValue::ofInt(2)},
                                   AbilityEffect{EffectKind::RevengeCounter, EffectValue::ofInt(5)}};
    user().revengeValues = {5, 0, 7, 3, 9};
    const int item = manager.createEntity();
    Stackable stack;
    stack.count = 3;
    manager.addComponent(item, stack);
    user().abilities[1].itemEntity = item;
    user().slots[1] = 1;
    bar->drawUI(renderer);
    std::vector<std::pair<std::string, Kelvane::Color>> figures;
    // The key labels share depth 20.4 with the figures but are white, so the colour tells them
    // apart. The figures come in slot order, the counter in slot 0 before the uses in slot 1.
    for (const auto& text : renderer.texts)
        if (text.depth == 20.4f && text.color != Kelvane::WHITE)
            figures.emplace_back(text.text, text.color);
    EXPECT_EQ(figures, (std::vector<std::pair<std::string, Kelvane::Color>>{
                           {"12", Kelvane::Color(255, 255, 60, 255)}, {"3", Kelvane::Color(59, 247, 219, 255)}}));

    nextFrame();
    // With no uses left and no counter effect, neither figure may be written, so the texts that
    // remain must be white.
    manager.getComponent<Stackable>(item).count = 0;
    user().abilities[0].effects.clear();
    bar->drawUI(renderer);
    for (const auto& text : renderer.texts)
        EXPECT_EQ(text.color, Kelvane::WHITE) << text.text;
}

TEST_F(DrawActionBarTest, ThePageShownDecidesTheSlotsAndTheFlames)
{
    user().activeBar = 1;
    user().barAnimationTime = 170.0f;
    bar->drawUI(renderer);
    // Slot 14 is column 2 of the second page; slot 0 is not shown.
    const auto icons = quadsIn(kIconTexture, 20.2f, 20.2f);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].destination.x(), 618.0f + 2.0f * 58.0f);
    // One of the twelve columns holds an ability, which leaves eleven to show the empty-slot
    // image.
    EXPECT_EQ(quadsIn(hudImage(11), 20.2f, 20.2f).size(), 11u);
    const auto flames = quadsIn(hudSheet(44), 20.1f, 20.1f);
    ASSERT_EQ(flames.size(), 2u);
    EXPECT_EQ(flames[0].destination.x(), 560.0f);
    // The right flame starts 52 pixels inside the bar's right edge: 560 + 800 - 52 = 1308.
    EXPECT_EQ(flames[1].destination.x(), 560.0f + 800.0f - 52.0f);
    std::vector<std::string> labels = textsAtDepth(20.4f);
    EXPECT_EQ(labels.front(), "1");
    EXPECT_EQ(labels.back(), "=");
}

TEST_F(DrawActionBarTest, NothingIsDrawnWhileTheMenuIsOpenOrTheGameHasEnded)
{
    playerState().state = 31;
    bar->drawUI(renderer);
    EXPECT_TRUE(barQuads().empty());
    playerState().state = 0;
    settings.gameEnded = true;
    bar->drawUI(renderer);
    EXPECT_TRUE(barQuads().empty());
    settings.gameEnded = false;
    // Drawing again with both conditions lifted proves that the earlier draws were empty because
    // of them, and not because the bar never draws here.
    bar->drawUI(renderer);
    EXPECT_FALSE(barQuads().empty());
}

// After a death the player entity may lose its parts, or be gone: the bar must not read what is absent.
TEST_F(DrawActionBarTest, APlayerWithoutItsPartsDrawsAndTakesNothing)
{
    const struct
    {
        const char* name;
        bool dropUser;
        bool dropPlayer;
        bool noEntity;
    } cases[] = {{"no ability user", true, false, false},
                 {"no player state", false, true, false},
                 {"no player entity", false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        input = Kelvane::InputManager{};
        nextFrame();
        // A copy, not a reference, because removing the component would leave a reference
        // dangling. It is added back at the end of the case.
        const AbilityUser keptUser = user();
        if (c.dropUser)
            manager.removeComponent(player, Kelvane::componentTypeId<AbilityUser>);
        if (c.dropPlayer)
            manager.removeComponent(player, Kelvane::componentTypeId<Player>);
        if (c.noEntity)
            playerEntityId = 0;
        // A digit, the page switch and a click on a slot are all pressed, so each way of taking
        // input is tried. Each press must still be new afterwards.
        input.pressKey('1');
        input.pressKey(SDLK_LCTRL);
        click(Kelvane::LEFT_MOUSE_BUTTON, slotCentre(0));
        bar->update(16.0f);
        bar->input();
        bar->drawUI(renderer);
        drawActionBarFrame(renderer, bar->bar, manager, 2.0f);
        handleActionBarDrop(manager, bar->bar);
        EXPECT_TRUE(barQuads().empty());
        EXPECT_TRUE(keyStillNew('1'));
        EXPECT_TRUE(keyStillNew(SDLK_LCTRL));
        EXPECT_TRUE(keyStillNew(Kelvane::LEFT_MOUSE_BUTTON));
        EXPECT_FALSE(map.mouseOverInterface);
        // The entity id comes back before the next case, which reaches the player's components
        // through the fixture again.
        playerEntityId = player;
        if (c.dropUser)
            manager.addComponent(player, keptUser);
        if (c.dropPlayer)
            manager.addComponent(player, Player{});
    }
}

} // namespace
