/*
 * Draws the ability card into the test renderer and checks the quads and texts it leaves there.
 * The parts are told apart by texture and depth: the box lies at 199.0, the rule at 199.1, the
 * icon at 199.2, its frame at 199.3 and the title at 199.4. y grows upwards, so a card's top is
 * its y plus its height. The cases cover the layout at one interface scale, the window's edges,
 * the uses-left suffix and a missing ability.
 */
#include "ui/tooltips/AbilityTooltip.h"

#include <gtest/gtest.h>

#include "components/Stackable.h"
#include "ui/hud/ActionBarTestSupport.h"

namespace {

// The card in a 1366 x 768 window, where the interface scale is 2: its layout uses 3 for the box and 2
// for the icon.
class AbilityTooltipTest : public ActionBarTest
{
  protected:
    void SetUp() override
    {
        ActionBarTest::SetUp();
        settings.resolution = {1366, 768};
        // Both texts start with a space because they follow the ability's name directly in the
        // title.
        messages.messages[275] = Kelvane::TextLabel(" ({} use left)", Kelvane::WHITE, 0);
        messages.messages[276] = Kelvane::TextLabel(" ({} uses left)", Kelvane::WHITE, 0);
        nextFrame();
    }

    // A reference into the user's own list, so a test that sets itemEntity on abilities[0] changes
    // what is drawn.
    const Ability& burning() { return user().abilities[0]; }
    Kelvane::QueuedQuad onlyQuad(std::uint32_t texture, float depth) const
    {
        const auto found = quadsIn(texture, depth, depth);
        EXPECT_EQ(found.size(), 1u) << texture;
        // An empty quad lets the test run on after the failed count instead of indexing an empty
        // list.
        return found.empty() ? Kelvane::QueuedQuad{} : found[0];
    }
    std::string title() const
    {
        for (const auto& text : renderer.texts)
            if (text.depth == 199.4f && text.text.rfind("The burning", 0) == 0)
                return text.text;
        return "";
    }
};

TEST_F(AbilityTooltipTest, AtScaleTwoTheCardIsLaidOutAsForThreeWithATwoScaledIcon)
{
    drawAbilityTooltip(manager, player, renderer, &burning(), Kelvane::Rect(100.0f, 28.0f, 50.0f, 50.0f));
    const Kelvane::QueuedQuad box = onlyQuad(hudImage(14), 199.0f);
    // 6 pixels right of the anchor's right edge: 100 + 50 + 6. The 6, and the 21 and 12 below, are
    // multiples of the layout's 3; the frame's 50 and the icon's 46 are multiples of the icon's 2.
    EXPECT_EQ(box.destination.x(), 156.0f);
    EXPECT_EQ(box.destination.y(), 99.0f);
    EXPECT_EQ(box.destination.width, 468.0f);
    const Kelvane::QueuedQuad frame = onlyQuad(hudImage(4), 199.3f);
    EXPECT_EQ(frame.destination.width, 50.0f);
    const Kelvane::QueuedQuad icon = onlyQuad(kIconTexture, 199.2f);
    EXPECT_EQ(icon.destination.width, 46.0f);
    EXPECT_EQ(icon.destination.x(), frame.destination.x() + 2.0f);
    const Kelvane::QueuedQuad rule = onlyQuad(hudImage(17), 199.1f);
    EXPECT_EQ(rule.destination.x(), 156.0f + 21.0f);
    EXPECT_EQ(rule.destination.width, 468.0f - 42.0f);
    // The icon frame stands a padding above the rule and a padding below the card's top.
    EXPECT_EQ(frame.destination.y(), rule.destination.y() + rule.destination.height + 12.0f);
    EXPECT_EQ(box.destination.y() + box.destination.height, frame.destination.y() + 50.0f + 12.0f);
    EXPECT_EQ(title(), "The burning");
}

TEST_F(AbilityTooltipTest, NearTheWindowsEdgesTheCardMovesInside)
{
    const struct
    {
        Kelvane::Rect anchor;
        float x;
        // A negative top is not checked.
        float top;
    } cases[] = {
        // Flipped to the anchor's left: 1356 - 468 - 50 - 12.
        {{1300.0f, 28.0f, 50.0f, 50.0f}, 826.0f, -1.0f},
        // Lowered until its top is 30 pixels under the window's.
        {{100.0f, 700.0f, 50.0f, 50.0f}, 156.0f, 738.0f},
    };
    for (const auto& c : cases) {
        // onlyQuad accepts a single box, so each case needs a frame of its own.
        nextFrame();
        drawAbilityTooltip(manager, player, renderer, &burning(), c.anchor);
        const Kelvane::QueuedQuad box = onlyQuad(hudImage(14), 199.0f);
        EXPECT_EQ(box.destination.x(), c.x);
        if (c.top >= 0.0f) {
            EXPECT_EQ(box.destination.y() + box.destination.height, c.top);
        }
    }
}

TEST_F(AbilityTooltipTest, AnAbilityFromAnItemNamesTheUsesLeft)
{
    const int item = manager.createEntity();
    manager.addComponent(item, Stackable{});
    user().abilities[0].itemEntity = item;
    const struct
    {
        int count;
        const char* title;
    } cases[] = {{1, "The burning (1 use left)"}, {4, "The burning (4 uses left)"}, {0, "The burning"}};
    for (const auto& c : cases) {
        nextFrame();
        // A count of 1 picks message 275, 4 picks 276, and 0 leaves the bare name.
        manager.getComponent<Stackable>(item).count = c.count;
        drawAbilityTooltip(manager, player, renderer, &burning(), Kelvane::Rect(100.0f, 28.0f, 50.0f, 50.0f));
        EXPECT_EQ(title(), c.title);
    }
}

TEST_F(AbilityTooltipTest, NoAbilityDrawsNothing)
{
    drawAbilityTooltip(manager, player, renderer, nullptr, Kelvane::Rect(100.0f, 28.0f, 50.0f, 50.0f));
    EXPECT_TRUE(renderer.queuedQuads().empty());
    EXPECT_TRUE(renderer.texts.empty());
}

} // namespace
