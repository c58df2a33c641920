/*
 * Checks the whole item card that drawEntityTooltip draws: its title, its place beside the element
 * and its closing line of weight and value. knife() makes the item, cardOf() draws its card and
 * returns the card's rectangle, and drew() looks through the texts recorded by that drawing.
 * Positions are in window pixels with y growing upward.
 */
#include "ui/tooltips/EntityTooltip.h"

#include <gtest/gtest.h>

#include "CardTestSupport.h"
#include "components/Item.h"
#include "components/Stackable.h"
#include "components/Value.h"
#include "components/Weight.h"
#include "ui/hud/HudTestSupport.h"

namespace {

// Item cards in the HUD's 1920 x 1080 window at interface scale 3: 540 wide, placed 6 beyond the
// element's upper-right corner.
class EntityTooltipTest : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        // The weight icon's image is added after the base fixture is up and taken out again before
        // that is torn down.
        assets.uiImages[21] = namedTexture(hudImage(21), 32, 32);
    }
    void TearDown() override
    {
        assets.uiImages.erase(21);
        HudTest::TearDown();
    }

    int knife(int count)
    {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Item(1, 3));
        manager.addComponent(entity, Name("card_knife", "Knife", "", "", ""));
        Stackable stack;
        stack.count = count;
        manager.addComponent(entity, stack);
        return entity;
    }

    // Clears the recorded texts first, so that drew() speaks of the latest card only. Without
    // this, "Knife x3" from an earlier card would still be found after a card without a count.
    Kelvane::Rect cardOf(int entity, const Kelvane::Rect& anchor, bool showCount = true)
    {
        renderer.texts.clear();
        return drawEntityTooltip(manager, entity, anchor, renderer, "", false, showCount);
    }

    std::vector<std::string> drawnTexts() const
    {
        std::vector<std::string> drawn;
        for (const auto& text : renderer.texts)
            drawn.push_back(shownText(text.text));
        return drawn;
    }

    // Compares whole texts, not parts of them: "Knife" is not found in a card that shows "Knife
    // x3".
    bool drew(const std::string& text) const
    {
        const std::vector<std::string> drawn = drawnTexts();
        return std::find(drawn.begin(), drawn.end(), text) != drawn.end();
    }

    const CardMessages texts;
};

TEST_F(EntityTooltipTest, TheNameShowsTheStackCountWhenAsked)
{
    const int entity = knife(3);
    cardOf(entity, Kelvane::Rect(100, 500, 50, 50));
    EXPECT_TRUE(drew("Knife x3"));
    cardOf(entity, Kelvane::Rect(100, 500, 50, 50), false);
    EXPECT_TRUE(drew("Knife"));
    EXPECT_FALSE(drew("Knife x3"));
    // An entity without components gets no card, which the caller sees as a rectangle of width 0.
    const int nameless = manager.createEntity();
    EXPECT_EQ(cardOf(nameless, Kelvane::Rect(100, 500, 50, 50)).width, 0.0f);
}

TEST_F(EntityTooltipTest, CardsFlipAtTheRightEdgeAndRiseFromTheBottom)
{
    const int entity = knife(1);
    const Kelvane::Rect beside = cardOf(entity, Kelvane::Rect(100, 700, 50, 50));
    // 100 + 50 + 6 = 156. The card's upper edge stands at 700 + 50 + 6 = 756, and it hangs down
    // from there.
    EXPECT_EQ(beside.x(), 156.0f);
    EXPECT_EQ(beside.y() + beside.height, 756.0f);
    EXPECT_EQ(beside.width, 540.0f);
    // On the right the card would reach 1700 + 50 + 6 + 540 = 2296, beyond 1920, so it moves to
    // the left side: 1700 - 6 = 1694.
    const Kelvane::Rect flipped = cardOf(entity, Kelvane::Rect(1700, 700, 50, 50));
    EXPECT_EQ(flipped.x() + flipped.width, 1694.0f) << "its right edge 2u left of the element";
    // The upper edge would be at 20 + 50 + 6 = 76, too low for the card's height, so the card is
    // raised until its lower edge is at 10 x 3 = 30.
    const Kelvane::Rect lifted = cardOf(entity, Kelvane::Rect(100, 20, 50, 50));
    EXPECT_EQ(lifted.y(), 30.0f) << "its bottom at 10u";
}

TEST_F(EntityTooltipTest, WeightAndValueCloseTheCardForTheWholeStack)
{
    const int entity = knife(4);
    Weight weight;
    weight.weight = 1.5f;
    manager.addComponent(entity, weight);
    Value value;
    value.price = 250;
    manager.addComponent(entity, value);
    const float withLine = cardOf(entity, Kelvane::Rect(100, 700, 50, 50)).height;
    // The stack's total comes first and the single item's figure in brackets: 4 x 1.5 = 6.00. A
    // price of 250 is shown as 2.50, and four of them as 10.00.
    EXPECT_TRUE(drew("6.00 (1.50)"));
    EXPECT_TRUE(drew("10.00 (2.50)"));
    EXPECT_EQ(quadsIn(hudImage(21), 199.45f, 199.55f).size(), 1u) << "the weight icon";

    const int single = knife(1);
    manager.addComponent(single, value);
    cardOf(single, Kelvane::Rect(100, 700, 50, 50));
    // For a single item the total and the unit price are the same, so no brackets follow.
    EXPECT_TRUE(drew("2.50"));

    const int bare = knife(1);
    const float without = cardOf(bare, Kelvane::Rect(100, 700, 50, 50)).height;
    // The closing line takes the height of the text plus 9, but at least 39. The cards compared
    // also differ in count, so this relies on both titles taking the same height.
    EXPECT_EQ(withLine - without, std::max(static_cast<float>(renderer.getFontHeight()) + 9.0f, 39.0f))
        << "the closing line's room";
}

} // namespace
