/*
 * Checks the texts that describe what each hand does in a fight: describeHandDamage for the
 * damage, describeHandWeaponLine for the chance to hit, and describeWeaponPairLine for what two
 * hands do together. The hit line also hands its total back through a reference, and the pair line
 * takes such totals for the right and left hand. The fixture's messages part their fields with
 * bars, so each number can be checked by its place. An entity id of 0 stands for an empty hand.
 */
#include "ui/tooltips/HandWeaponTexts.h"

#include <gtest/gtest.h>

#include "CardTestSupport.h"
#include "components/Effects.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Weapon.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"

namespace {

constexpr Kelvane::Color kCommonColour{90, 91, 92, 255};
constexpr Kelvane::Color kRareColour{30, 60, 250, 255};

// Messages 236 to 238 show their fields apart; rarity 0 and 2 have colours of their own.
class HandWeaponTextsTest : public testing::Test
{
  protected:
    HandWeaponTextsTest()
    {
        manager.registerComponents();
        texts.db.messages[236] = Kelvane::TextLabel("{} | {} | {} | {}", Kelvane::WHITE, 0);
        texts.db.messages[237] = Kelvane::TextLabel("{} | {} | {} | {} | {}", Kelvane::WHITE, 0);
        texts.db.messages[238] = Kelvane::TextLabel("{} | {}", Kelvane::WHITE, 0);
        // The index is the rarity: 0 gives the common colour and 2 the rare one. The registry is
        // shared by the whole process, so the destructor puts the former colours back.
        assets.rarityColors = {kCommonColour, Kelvane::WHITE, kRareColour};
        fighter = manager.createEntity();
    }
    ~HandWeaponTextsTest() override { assets.rarityColors = savedRarities; }

    // Makes a weapon with a single damage range of type 0. Its rarity is 2, so its name must
    // appear in the rare colour, while bare hands use the common one.
    int weapon(int type, int hands, int low = 2, int high = 4, float speed = 1.0f, int hitBonus = 0)
    {
        const int item = manager.createEntity();
        Weapon record;
        record.weaponType = type;
        record.hands = hands;
        record.attackSpeed = speed;
        record.hitBonus = hitBonus;
        record.damage = {{low, high, 0}};
        manager.addComponent(item, record);
        manager.addComponent(item, Name("hands_blade", "Blade", "", "", ""));
        Item look(1, 0);
        look.rarity = 2;
        manager.addComponent(item, look);
        return item;
    }

    // The text is returned with its markup, since some tests look for the colour of a part.
    // Strength and dexterity are 0 unless given, which leaves the weapon's own damage unaltered.
    std::string damage(int hand, int other, int strength = 0, int dexterity = 0)
    {
        return describeHandDamage(manager, fighter, hand, other, effects, strength, dexterity);
    }

    const CardMessages texts;
    AssetRegistry& assets = AssetRegistry::instance();
    // Members are initialised in the order they are declared, before the constructor's body runs.
    // The copy is therefore taken after the registry is bound and before the colours are replaced.
    const std::vector<Kelvane::Color> savedRarities = assets.rarityColors;
    Manager manager;
    Effects effects;
    int fighter = 0;
};

TEST_F(HandWeaponTextsTest, AHandIsUnarmedBesideATwoHandedWeaponOrHoldingNoWeapon)
{
    const int greatsword = weapon(1, 2);
    const int cup = manager.createEntity();
    // The cup has a name but no Weapon component, which is what makes the hand count as unarmed.
    manager.addComponent(cup, Name("hands_cup", "Cup", "", "", ""));
    const struct
    {
        const char* name;
        int hand;
        int other;
    } cases[] = {{"an empty hand beside a two-handed weapon", 0, greatsword}, {"a cup in hand", cup, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(damage(c.hand, c.other), "M71");
        // 99 is a value the function would not produce here, so finding it again proves that the
        // reference was not written.
        int hit = 99;
        EXPECT_EQ(describeHandWeaponLine(manager, fighter, c.hand, c.other, 10, 10, hit), "M71");
        EXPECT_EQ(hit, 99) << "an unarmed hand hands back nothing";
    }
    // The counter-check: with a one-handed weapon in the other hand, the empty hand is not
    // unarmed.
    EXPECT_NE(damage(0, weapon(1, 1)), "M71") << "an empty hand beside a one-handed weapon fights bare-handed";
}

TEST_F(HandWeaponTextsTest, BareHandsFightWithStrengthAndDexterityAlone)
{
    const std::string text = damage(0, 0, 10, 4);
    // Half of strength 10 is 5 for both ends of the range, and their average is 5 too. Dexterity
    // plays no part in the damage.
    EXPECT_EQ(shownText(text), "M72 | 5 - 5 | 5 | 100% M117") << "half the strength on top of nothing";
    EXPECT_EQ(colourOfText(text, "M72"), kCommonColour);
    int hit = 0;
    EXPECT_EQ(shownText(describeHandWeaponLine(manager, fighter, 0, 0, 10, 4, hit)), "M72 | Weapon6 | 10 | 4 | 0");
    // The total is the sum of the three shown shares: 10 from strength, 4 from dexterity and a
    // bonus of 0.
    EXPECT_EQ(hit, 14);
}

TEST_F(HandWeaponTextsTest, AWeaponsDamageItsSpeedAndTheAttributeItTakes)
{
    // The average of 2 - 4 is 3 at speed 1. The expected figures equal 3 x (2 - speed) with the
    // fraction dropped: speed 1.5 gives 1.5, shown as 1, and speed 0.5 gives 4.5, shown as 4. The
    // last field names the attribute, M117 for the sword and the axe, M119 for the dagger and the
    // bow.
    const struct
    {
        const char* name;
        int type;
        float speed;
        const char* shown;
    } cases[] = {
        {"a sword at speed 1 averages its damage", 1, 1.0f, "Blade | 2 - 4 | 3 | 100% M117"},
        {"a slow axe averages less", 0, 1.5f, "Blade | 2 - 4 | 1 | 100% M117"},
        {"a dagger takes dexterity", 3, 1.0f, "Blade | 2 - 4 | 3 | 100% M119"},
        {"a bow takes dexterity", 5, 0.5f, "Blade | 2 - 4 | 4 | 100% M119"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = damage(weapon(c.type, 1, 2, 4, c.speed), 0);
        EXPECT_EQ(shownText(text), c.shown);
        EXPECT_EQ(colourOfText(text, "Blade"), kRareColour);
    }
}

TEST_F(HandWeaponTextsTest, AWeaponsHitTakesItsSharesOfStrengthAndDexterityAndItsBonus)
{
    int hit = 0;
    // An axe takes 1.3 of strength and 0.7 of dexterity: 13 and 7; a bonus of 5 adds half of 20.
    EXPECT_EQ(shownText(describeHandWeaponLine(manager, fighter, weapon(0, 1, 2, 4, 1.0f, 5), 0, 10, 10, hit)),
              "Blade | Weapon0 | 13 | 7 | 10");
    // 13 + 7 + 10: the bonus is part of the total handed back and not just of the text.
    EXPECT_EQ(hit, 30);
}

TEST_F(HandWeaponTextsTest, ThePairLineLendsEachHandAFifthAndNamesTheStrengthOfTwoHands)
{
    // The pair line has two fields: the strength gained by holding a weapon with two hands, and
    // what the hands lend each other. A dash fills a field that does not apply.
    const int sword = weapon(1, 1);
    const int dagger = weapon(3, 1);
    const int greatsword = weapon(1, 2);
    const int longbow = weapon(5, 2);
    const struct
    {
        const char* name;
        int right;
        int left;
        int rightHit;
        int leftHit;
        const char* shown;
    } cases[] = {
        {"a plus only before a positive number", sword, dagger, 12, -7, "- | +2 / -1"},
        {"nothing is lent with a bare hand", sword, 0, 12, 9, "- | -"},
        {"a two-handed sword brings strength", greatsword, 0, 20, 0, "11 | -"},
        {"a two-handed bow never does", longbow, 0, 20, 0, "- | -"},
    };
    // A fifth of 12 is 2.4 and a fifth of -7 is -1.4; both lose their fraction toward zero and
    // read +2 and -1. The minus belongs to the number, only the plus is added. The strength passed
    // in is 11 in each case, so its absence from a line comes from the weapons alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describeWeaponPairLine(manager, c.right, c.left, c.rightHit, c.leftHit, 11), c.shown);
    }
}

} // namespace
