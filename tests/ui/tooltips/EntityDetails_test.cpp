/*
 * Checks the two text columns that buildEntityDetails appends to an item's card. The fixture owns
 * a Manager, item() makes a bare named item in it, and a test adds the components it is about.
 * details() hands two started labels to buildEntityDetails, checks that both hold the same number
 * of line breaks, and returns them as shown lines; body() drops the lines common to items, so that
 * a case lists just what its components add. Expected texts such as M50 stand for message numbers,
 * so the tests pin which message is used and not its wording.
 */
#include "ui/tooltips/EntityDetails.h"

#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "CardTestSupport.h"
#include "Kelvane/log/LogCapture.h"
#include "components/Armor.h"
#include "components/Container.h"
#include "components/Craftable.h"
#include "components/Durability.h"
#include "components/Food.h"
#include "components/Item.h"
#include "components/LightSource.h"
#include "components/LiquidSource.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Openable.h"
#include "components/Ownership.h"
#include "components/Producer.h"
#include "components/Resource.h"
#include "components/RestingPlace.h"
#include "components/Sight.h"
#include "components/Stamina.h"
#include "components/Statistics.h"
#include "components/Tool.h"
#include "components/Usable.h"
#include "components/Value.h"
#include "components/Weapon.h"
#include "components/Weight.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"

namespace {

// The two columns of one card, line by line with the markup removed. A line of the left column
// belongs beside the line with the same index in the right one.
struct DetailLines
{
    std::vector<std::string> left;
    std::vector<std::string> right;
};

// GoogleTest builds a new fixture for each test, so entities and components do not carry over from
// one test to the next.
class EntityDetailsTest : public testing::Test
{
  protected:
    EntityDetailsTest()
    {
        manager.registerComponents();
        // The wear message needs a {} of its own: a text without a field would have no place for
        // the number, and the durability case could not tell a right amount from a wrong one.
        texts.db.messages[345] = Kelvane::TextLabel("wear {}", Kelvane::WHITE, 0);
    }

    // Gives the entity just an Item and a Name, so further lines in a card come from components
    // the test adds. The type decides the header line: type 5 yields Item5.
    int item(int type)
    {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Item(type, 0));
        manager.addComponent(entity, Name("details_thing", "Thing", "", "", ""));
        return entity;
    }

    // Builds both columns for an entity and returns what a player would read. The level check sits
    // here, so each test that goes through details() or body() repeats it without asking.
    DetailLines details(int entity, bool corpseFood = false)
    {
        Kelvane::TextLabel left("Desc", Kelvane::WHITE, 0);
        // The right label repeats the description in a fully transparent colour, which makes it
        // take up the same lines without being seen. shownLines gives an empty string for it,
        // hence the leading "" in the right column.
        Kelvane::TextLabel right("[color=0,0,0,0]Desc[/color]", Kelvane::WHITE, 2);
        buildEntityDetails(manager, entity, left, right, corpseFood, "details_folk");
        EXPECT_EQ(lineBreaks(left), lineBreaks(right)) << left.text << "\n--\n" << right.text;
        return {shownLines(left), shownLines(right)};
    }

    // The lines after the description and the item type header.
    DetailLines body(int entity, bool corpseFood = false)
    {
        DetailLines all = details(entity, corpseFood);
        // EXPECT lets the test run on after a failure, so the erases below take at most as many
        // lines as there are; a shorter card then fails the comparison and does not run past the
        // end of the vector.
        EXPECT_GE(all.left.size(), 3u);
        all.left.erase(all.left.begin(), all.left.begin() + std::min<std::size_t>(3, all.left.size()));
        all.right.erase(all.right.begin(), all.right.begin() + std::min<std::size_t>(3, all.right.size()));
        return all;
    }

    const CardMessages texts;
    Manager manager;
};

TEST_F(EntityDetailsTest, OnlyItemsAreDescribed)
{
    // An entity without an Item component keeps its description and gains nothing, not even the
    // blank line that precedes an item's header.
    const int stone = manager.createEntity();
    EXPECT_EQ(details(stone).left, (std::vector<std::string>{"Desc"}));
    EXPECT_EQ(details(item(5)).left, (std::vector<std::string>{"Desc", "", "Item5"}));
    EXPECT_EQ(details(item(5)).right, (std::vector<std::string>{"", "", "M50"}));
}

TEST_F(EntityDetailsTest, EachPartOfAnItemHasItsLines)
{
    // Each case adds components through give and states both columns in full. Empty strings count:
    // they are the blank lines that part the sections or hold one column level with the other.
    const struct
    {
        const char* name;
        int type;
        std::function<void(int)> give;
        std::vector<std::string> left;
        std::vector<std::string> right;
    } cases[] = {
        {"a two-handed weapon", 1,
         [&](int e) {
             // Ranges of the same damage type are added up: 2 - 4 and 1 - 1 of type 0 become 3 -
             // 5, while 3 - 3 of type 1 keeps its own line. The right column holds M49 for two
             // hands and the speed, then two blanks beside the damage lines.
             Weapon weapon;
             weapon.weaponType = 4;
             weapon.hands = 2;
             weapon.attackSpeed = 1.0f;
             weapon.damage = {{2, 4, 0}, {1, 1, 0}, {3, 3, 1}};
             manager.addComponent(e, weapon);
         },
         {"Weapon4", "", "M5: 3 - 5 (Dmg0)", "M5: 3 - 3 (Dmg1)"}, {"M49", "M9: 1.00", "", ""}},
        {"a one-handed weapon", 1,
         [&](int e) {
             // Fields left alone show their defaults: weapon type 9, one hand (M48) and speed
             // 0.00. The damage list is emptied so that no damage line can follow.
             Weapon weapon;
             weapon.damage.clear();
             manager.addComponent(e, weapon);
         },
         {"Weapon9", ""}, {"M48", "M9: 0.00"}},
        {"a material that is also a weapon has no weapon type line", 16,
         [&](int e) {
             // With a Resource the type line reads Res0 and no Weapon9 appears. The weapon's
             // figures are printed even at zero and behind the caption Item13, whereas the same
             // default weapon in the case before prints none of them.
             manager.addComponent(e, Resource{});
             Weapon weapon;
             weapon.damage.clear();
             manager.addComponent(e, weapon);
         },
         {"Res0", "", "M484", "Item13: M6 0%", "Item13: M7 0%", "Item13: 0 M12"}, {"", "", "", "", "", ""}},
        {"armour: the parry value stands beside the fire line", 5,
         [&](int e) { manager.addComponent(e, Armor(0, 0, 0, 5, 0, 0, 2, 0, 0, 0)); },
         {"M52 Dmg1 +5"}, {"M7: +20%"}},
        {"armour with parry only keeps the columns level", 5,
         [&](int e) { manager.addComponent(e, Armor(0, 0, 0, 0, 0, 0, 2, 0, 0, 0)); }, {""}, {"M7: +20%"}},
        {"a material's armour: each line after its caption", 16,
         [&](int e) {
             // The same armour values as in the plain armour case, but for a material the parry
             // value moves to the left column behind its own caption, and the right column holds
             // only blanks.
             manager.addComponent(e, Resource{});
             manager.addComponent(e, Armor(0, 0, 0, 5, 0, 0, 2, 0, 0, 0));
         },
         {"Res0", "", "M484", "Armor: M52 Dmg1 +5", "Armor: M7: +20%"}, {"", "", "", "", ""}},
        {"attributes: a negative one with a blank and its sign", 8,
         [&](int e) {
             // Whole attributes and the fractional one take different forms: 3 is shown as +3 and
             // 0.5 as +0.5. The attributes that stay at zero get no line.
             Statistics statistics;
             statistics.strength = -2;
             statistics.sneaking = 3;
             statistics.frostbite = 1;
             statistics.healthRegen = 0.5f;
             manager.addComponent(e, statistics);
         },
         {"M117 -2", "M387 +3", "Effect101 +1", "M385 +0.5"}, {"", "", "", ""}},
        {"stamina: the fraction shows two decimals", 8,
         [&](int e) { manager.addComponent(e, Stamina(0.0f, 0.0f, -0.5f)); }, {"M474 -0.50"}, {""}},
        {"an endless liquid source", 20, [&](int e) { manager.addComponent(e, LiquidSource(2, -1)); },
         {"", "Liquid Source: infinite Liquid2"}, {"", ""}},
        {"any other negative amount shows its number", 20, [&](int e) { manager.addComponent(e, LiquidSource(2, -3)); },
         {"", "Liquid Source: -3 Liquid2"}, {"", ""}},
        {"a backpack's slots", 11,
         [&](int e) {
             // The capacity of this kind of container reads as a bonus, +6, with a sign in front.
             Container bag;
             bag.kind = 2;
             bag.capacity = 6;
             manager.addComponent(e, bag);
         },
         {"", "M558 +6"}, {"", ""}},
        {"light, rest and open state share one blank line", 20,
         [&](int e) {
             // Three components, yet a single blank line opens the section; a blank line for each
             // of them would make this case fail. The unlit source is marked with (X).
             LightSource light(3, -1.0f, {}, -1);
             light.lit = false;
             manager.addComponent(e, light);
             manager.addComponent(e, RestingPlace{});
             manager.addComponent(e, Openable{});
         },
         {"", "Light Source: 3 (X)", "Resting Place: 100%", "M183"}, {"", "", "", ""}},
        // The wear line tells the damage the wear adds as the attack counts it: whole points.
        {"durability with its wear line in whole points of damage", 1,
         [&](int e) {
             // 7 of 10 points are left, so some are lost and the wear line has something to tell.
             // The figure must come out as a whole number, here 7, with no decimals.
             Durability durability;
             durability.current = 7;
             durability.maximum = 10;
             durability.damagePerLostDurability = 4;
             durability.unchangeableMaximum = true;
             manager.addComponent(e, durability);
         },
         {"", "", "M344", "wear 7"}, {"", "M10: 7/10", "", ""}},
        {"a maximum durability of 0 shows no wear line", 1,
         [&](int e) {
             // With a maximum of 0 there is no share of durability to reckon with, so the wear
             // line stays away although damagePerLostDurability is set. The count itself is still
             // shown as 0/0.
             Durability durability;
             durability.current = 0;
             durability.maximum = 0;
             durability.damagePerLostDurability = 2;
             manager.addComponent(e, durability);
         },
         {"", ""}, {"", "M10: 0/0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int entity = item(c.type);
        c.give(entity);
        const DetailLines lines = body(entity);
        EXPECT_EQ(lines.left, c.left);
        EXPECT_EQ(lines.right, c.right);
    }
}

TEST_F(EntityDetailsTest, TheFoodLineFollowsWhatTheViewerEats)
{
    const int bread = item(8);
    manager.addComponent(bread, Food(20, ""));
    // The carcass has no Food component. Its food line appears only because the viewer eats
    // corpses, while the bread's line disappears for the same viewer.
    const int carcass = item(16);
    manager.addComponent(carcass, Value{});
    EXPECT_EQ(body(bread).left, (std::vector<std::string>{"", "Food: 20"}));
    EXPECT_TRUE(body(bread, true).left.empty()) << "a corpse eater sees no food in bread";
    const std::vector<std::string> corpse = body(carcass, true).left;
    // ASSERT, not EXPECT, because the next line reads corpse[1].
    ASSERT_EQ(corpse.size(), 2u);
    // rfind with position 0 can match only at the start, so this asks whether the line begins with
    // "Food: ". The amount after it is left open.
    EXPECT_EQ(corpse[1].rfind("Food: ", 0), 0u);
}

TEST_F(EntityDetailsTest, IngredientsAreListedWithoutATrailingSeparator)
{
    // Listed in the order of their ids.
    EntityDatabase::instance().putDefinition({{"id", "details_a_plank"}, {"name", "plank"}});
    EntityDatabase::instance().putDefinition({{"id", "details_b_nails"}, {"name", "nails"}});
    // This definition has an id but no name, so the ingredient cannot be listed. Being the last of
    // the three, it would leave a separator behind if the ", " were written before the name is
    // looked up.
    EntityDatabase::instance().putDefinition({{"id", "details_mystery"}});
    const int chair = item(20);
    Craftable craftable;
    craftable.ingredients = {{"details_a_plank", 1}, {"details_b_nails", 3}, {"details_mystery", 2}};
    manager.addComponent(chair, craftable);
    // The capture has to exist before the first card is built, since the message is expected only
    // once.
    const LogCapture errors;
    // A card is rebuilt for each frame it is shown. Three rounds prove that the text stays the
    // same and that the missing name does not fill the log. A single plank shows no count, three
    // nails show 3x.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(body(chair).left, (std::vector<std::string>{"M473: plank, 3x nails"}));
    const std::string log = errors.text();
    EXPECT_NE(log.find("Unable to find resource name for id details_mystery"), std::string::npos) << log;
    // First and last occurrence coincide when the id stands in the log once. They would also be
    // equal if it were missing altogether, which is why the check above comes first.
    EXPECT_EQ(log.find("details_mystery"), log.rfind("details_mystery")) << "logged once: " << log;
}

// Whatever an item carries, the right column ends with as many lines as the left.
TEST_F(EntityDetailsTest, RandomItemsEndTheirColumnsLevel)
{
    // The fixed seed makes mt19937_64 yield the same numbers on each run, so a failing round can
    // be repeated.
    std::mt19937_64 random(81);
    const auto chance = [&] { return random() % 2 == 0; };
    // Values from -2 to 4, so that negative, zero and positive amounts all occur. The cast comes
    // before the subtraction because the generator's numbers are unsigned and would wrap below
    // zero.
    const auto small = [&] { return static_cast<int>(random() % 7) - 2; };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const int e = item(static_cast<int>(random() % 20));
        if (chance())
            manager.addComponent(e, Resource{});
        if (chance()) {
            Weapon weapon;
            weapon.hitBonus = small();
            weapon.parryBonus = small();
            weapon.range = small();
            weapon.criticalHit = static_cast<float>(small()) / 10.0f;
            weapon.hands = 1 + static_cast<int>(random() % 2);
            weapon.damage = {{small(), small(), static_cast<int>(random() % 8)}};
            manager.addComponent(e, weapon);
        }
        if (chance())
            manager.addComponent(e, Armor(small(), small(), small(), small(), small(), small(), small(), small(),
                                          small(), small()));
        if (chance()) {
            Statistics statistics;
            statistics.strength = small();
            statistics.bleed = small();
            statistics.healthRegenTick = static_cast<float>(small()) / 10.0f;
            manager.addComponent(e, statistics);
        }
        if (chance())
            manager.addComponent(e, Stamina(static_cast<float>(small()), 0.0f, static_cast<float>(small()) / 4.0f));
        if (chance()) {
            Sight sight(small(), chance());
            sight.threesixty = chance();
            manager.addComponent(e, sight);
        }
        if (chance()) {
            Moveable legs;
            legs.speed = static_cast<float>(small()) / 2.0f;
            manager.addComponent(e, legs);
        }
        if (chance()) {
            Container container;
            container.kind = static_cast<int>(random() % 4);
            container.capacity = small();
            manager.addComponent(e, container);
        }
        if (chance())
            manager.addComponent(e, LiquidSource(1, small()));
        if (chance())
            manager.addComponent(e, LightSource(small(), -1.0f, {}, -1));
        if (chance())
            manager.addComponent(e, Food(small(), chance() ? "core_2_poison" : ""));
        if (chance()) {
            Weight weight;
            weight.extraWeight = static_cast<float>(small());
            manager.addComponent(e, weight);
        }
        if (chance()) {
            Tool tool;
            tool.qualities = {{1, small()}, {2, small()}};
            manager.addComponent(e, tool);
        }
        if (chance())
            manager.addComponent(e, Usable(chance() ? "details_skill_ability" : "", chance() ? "details_a_plank" : "",
                                           chance() ? "details_skill" : ""));
        if (chance()) {
            Durability durability;
            // Both lie between 0 and 6 and are drawn apart, so a maximum of 0 and a current value
            // above the maximum are covered too.
            durability.current = small() + 2;
            durability.maximum = small() + 2;
            durability.unchangeableMaximum = chance();
            durability.damagePerLostDurability = small();
            manager.addComponent(e, durability);
        }
        if (chance()) {
            Craftable craftable;
            craftable.ingredients = {{"details_a_plank", 2}};
            manager.addComponent(e, craftable);
        }
        if (chance()) {
            Ownership owner;
            // The item is its own owner, which gives the component an entity that exists and has a
            // name.
            owner.owner = e;
            manager.addComponent(e, owner);
        }
        // The returned lines are not needed: the check is the comparison of line breaks inside
        // details().
        details(e, chance());
    }
}

} // namespace
