/*
 * Checks the hover cards for the rows of the equipment screen's statistics: which rows have one,
 * what it says and where it stands. equipmentStatTooltips() lists entries of group, row, label
 * message and draw callback. rowCard() finds the callback of a row, shownCard() calls it with the
 * pointer inside the row and returns the text it drew. hold() changes what the fighter carries
 * between two cards.
 */
#include "ui/tooltips/EquipmentStatTooltips.h"

#include <set>

#include <gtest/gtest.h>

#include "CardTestSupport.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Weapon.h"
#include "ui/hud/HudTestSupport.h"

namespace {

// The equipment screen's statistics cards for a fighter of the HUD world, at interface scale 3 in the
// 1920 x 1080 window; the hand texts are given fields that show who filled them.
class EquipmentStatTooltipsTest : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        // The only field in these texts takes the first value filled in, which is the weapon's
        // name or M72 for bare hands. A card's text thereby shows which hands were described and
        // in what order.
        texts.db.messages[236] = Kelvane::TextLabel("damage {}", Kelvane::WHITE, 0);
        texts.db.messages[237] = Kelvane::TextLabel("hit {}", Kelvane::WHITE, 0);
        texts.db.messages[238] = Kelvane::TextLabel("pair", Kelvane::WHITE, 0);
        fighter = addCreature({12, 12, 0}, 10.0f, 10.0f);
        manager.addComponent(fighter, Equipment{});
    }

    // Makes a weapon with the given name and stores its entity id in the fighter's slot. The
    // fighter must already have an Equipment component, which SetUp gives it.
    int hold(EquipmentSlot slot, const char* name)
    {
        const int item = manager.createEntity();
        Weapon weapon;
        weapon.weaponType = 1;
        manager.addComponent(item, weapon);
        manager.addComponent(item, Name("stat_blade", name, "", "", ""));
        manager.addComponent(item, Item(1, 0));
        manager.getComponent<Equipment>(fighter).slot(slot) = static_cast<std::uint32_t>(item);
        return item;
    }

    // Returns a reference into the list, so the list has to outlive the call. For an unknown row
    // the test is marked as failed and an empty callback is returned, as the function must still
    // return a reference to something.
    const TooltipCallback& rowCard(int group, int row) const
    {
        for (const EquipmentStatTooltip& entry : equipmentStatTooltips())
            if (entry.group == group && entry.row == row)
                return entry.draw;
        static const TooltipCallback none;
        ADD_FAILURE() << "no card for row " << group << ", " << row;
        return none;
    }

    // The card's text as shown, drawn with the pointer inside the row in a pass of its own (one hover
    // card shows per pass).
    std::string shownCard(int group, int row)
    {
        renderer.texts.clear();
        // Closes the pass that is open and begins another. Within the same pass a second card
        // would not show, and tests that draw several cards in a row would fail from the second
        // one on.
        renderer.end();
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        rowCard(group, row)(renderer, manager, fighter, kRow, {kRow.x() + 5.0f, kRow.y() + 5.0f});
        EXPECT_EQ(renderer.texts.size(), 1u);
        return renderer.texts.empty() ? std::string() : shownText(renderer.texts.back().text);
    }

    const Kelvane::Rect kRow{400.0f, 500.0f, 200.0f, 30.0f};
    const CardMessages texts;
    int fighter = 0;
};

TEST_F(EquipmentStatTooltipsTest, TenRowsHaveACardAndTheOthersNone)
{
    // Sets make the comparison independent of the order of the list. Row 3 has no card in either
    // group, and ten different labels mean that no two rows share one.
    std::set<std::pair<int, int>> rows;
    std::set<int> labels;
    for (const EquipmentStatTooltip& entry : equipmentStatTooltips()) {
        rows.insert({entry.group, entry.row});
        labels.insert(entry.labelMessage);
    }
    EXPECT_EQ(rows, (std::set<std::pair<int, int>>{{1, 0}, {1, 1}, {1, 2}, {1, 4}, {1, 5}, {1, 6}, {2, 0}, {2, 4}, {2, 5},
                                                    {2, 6}}));
    EXPECT_EQ(labels, (std::set<int>{5, 9, 539, 6, 7, 19, 25, 387, 388, 503}));
}

TEST_F(EquipmentStatTooltipsTest, TheWeaponCardsTellEachHandInTurn)
{
    // Checked before the first card, so that the component found afterwards must have been added
    // by drawing it.
    EXPECT_FALSE(manager.has<Effects>(fighter));
    EXPECT_EQ(shownCard(1, 0), "damage M72") << "both hands empty: the bare hands once";
    EXPECT_TRUE(manager.has<Effects>(fighter)) << "the damage card gives the fighter its effects";
    EXPECT_EQ(shownCard(1, 4), "M490\n\nhit M72\n\npair");
    // Only the left hand is filled. The empty right hand is now skipped, although with both hands
    // empty the bare hands are described.
    hold(EquipmentSlot::LeftHand, "Dirk");
    EXPECT_EQ(shownCard(1, 0), "damage Dirk") << "the left hand alone, no blank line before it";
    EXPECT_EQ(shownCard(1, 4), "M490\n\nhit Dirk\n\npair");
    hold(EquipmentSlot::RightHand, "Sabre");
    // The right hand comes first, even though the left one was filled earlier.
    EXPECT_EQ(shownCard(1, 0), "damage Sabre\n\ndamage Dirk");
    EXPECT_EQ(shownCard(1, 4), "M490\n\nhit Sabre\n\nhit Dirk\n\npair");
    // Changing the message between two cards has an effect at once, as the text is read when the
    // card is drawn.
    texts.db.messages[238].text = "";
    EXPECT_EQ(shownCard(1, 4), "M490\n\nhit Sabre\n\nhit Dirk") << "no closing line, no blank lines after";
}

TEST_F(EquipmentStatTooltipsTest, CompactCardsTouchTheRowsCornerAndMessageCardsStandOff)
{
    const struct
    {
        int group;
        int row;
        const char* text;
        float left;
        float top;
    } cases[] = {
        {1, 1, "M74", 600.0f, 530.0f},      {1, 5, "M491", 600.0f, 530.0f},
        {1, 2, "M540", 606.0f, 551.0f},     {1, 6, "M356", 606.0f, 551.0f},
        {2, 0, "M610", 606.0f, 551.0f},     {2, 6, "M504", 606.0f, 551.0f},
    };
    // The row's upper right corner is at 400 + 200 = 600 and 500 + 30 = 530. Compact cards have
    // their lower left corner right there; message cards stand 6 to the right and 21 above it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shownCard(c.group, c.row), c.text);
        const std::vector<Kelvane::QueuedQuad> cards = quadsIn(hudImage(15), 198.95f, 199.05f);
        // One card quad is expected for each case although the cases share a renderer, because
        // shownCard() opens a new pass each time.
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_EQ(cards[0].destination.x(), c.left);
        EXPECT_EQ(cards[0].destination.y() + cards[0].destination.height, c.top);
    }
}

TEST_F(EquipmentStatTooltipsTest, CardsShowOnlyWhileThePointerRestsOnTheRow)
{
    for (const EquipmentStatTooltip& entry : equipmentStatTooltips()) {
        renderer.texts.clear();
        // One pixel left of the row, at a height that belongs to it, so only the horizontal
        // position keeps the card away.
        entry.draw(renderer, manager, fighter, kRow, {kRow.x() - 1.0f, kRow.y()});
        EXPECT_TRUE(renderer.texts.empty()) << entry.group << ", " << entry.row;
    }
    // A card that is not shown must leave the fighter unchanged as well: the damage card adds
    // Effects only when it is drawn.
    EXPECT_FALSE(manager.has<Effects>(fighter));
}

} // namespace
