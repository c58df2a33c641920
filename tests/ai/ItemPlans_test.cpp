// Picking up, equipping and taking off items: which item is chosen, at what cost, what is never taken,
// and how the fighting plans now reach their weapon and distance goals through them.

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "ai/AIGoalActionPlanner.h"
#include "ai/AITestSupport.h"
#include "ai/ItemPlans.h"
#include "components/ActionNames.h"
#include "components/Durability.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/Member.h"
#include "components/Ownership.h"
#include "components/Value.h"
#include "components/Weapon.h"

namespace {

// These are weapon types, a separate numbering from item types. A sword here has item type 13 and
// weapon type 1, and a goal has a field for each, so the two must not be swapped.
constexpr int kSwordType = 1;
constexpr int kBowType = 5;

// Sets up the pick-up, wield and unwield plans with holders and items to try them on. Items reach
// a holder in two ways: carried() puts them into the backpack, where wielding looks, and
// seenItem() lays them on the ground and into the holder's awareness, where picking up looks. A
// goal then describes the wanted item, and the returned action carries the chosen one as its
// target, or type 0 when the plan refuses.
class ItemPlanTest : public AIWorld
{
  protected:
    APickUp pickUp{manager, "Pickup", 13, {AIGoal::HasItem}, 0.3f};
    AWield wield{manager, "Wield", 11, {AIGoal::ItemWielded}, 0.5f};
    AUnwield unwield{manager, "Unwield", 12, {AIGoal::ItemUnequipped}, 0.7f};

    // Family 0 means no Member component at all. Wolves are named as enemies for the sake of the
    // last test, where the plans are chained into a fight.
    int equipped(const Kelvane::GridPosition& at, int family = 0)
    {
        const int entity = creature(at, {"human"}, {"wolf"});
        manager.addComponent(entity, Equipment{});
        if (family != 0) {
            Member member;
            member.family = family;
            manager.addComponent(entity, member);
        }
        return entity;
    }

    // An item in the holder's backpack; a weapon when weaponType is given.
    int carried(int holder, int itemType, int value, int weaponType = -1, int range = 1)
    {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Name("item", "item", "", "", ""));
        manager.addComponent(entity, Item(itemType, 0));
        Value price;
        price.price = value;
        manager.addComponent(entity, price);
        if (weaponType >= 0) {
            Weapon weapon;
            weapon.weaponType = weaponType;
            weapon.range = range;
            manager.addComponent(entity, weapon);
        }
        // Takes the first slot that holds 0, so items lie in the backpack in the order they were
        // added, which the tests on equal values depend on. There has to be a free slot, as the
        // result of the search is dereferenced directly.
        auto& backpack = manager.getComponent<Equipment>(holder).backpack;
        *std::find(backpack.begin(), backpack.end(), 0u) = static_cast<std::uint32_t>(entity);
        return entity;
    }

    // Being on the map is not enough for the pick-up plan. The awareness entry is what separates
    // this from a plain item(), which it refuses.
    int seenItem(int viewer, const Kelvane::GridPosition& at, int itemType = 13)
    {
        const int entity = item(at, itemType);
        aiOf(viewer).awareness[static_cast<std::uint32_t>(entity)] = 0.0f;
        return entity;
    }

    // Item type 0 and weapon type 9 both mean that nothing is specified, so the default asks by
    // item type alone and passing 0 with the default asks for nothing.
    static PlanGoal wantsType(int goal, int itemType, int weaponType = 9)
    {
        PlanGoal wanted(goal);
        wanted.itemType = itemType;
        wanted.weaponType = weaponType;
        return wanted;
    }

    // The effect lasts until minute 50. It is active at the clock's start, and a test ends it by
    // moving the clock past that point.
    void disarm(int entity)
    {
        Effects effects;
        ActiveEffect disarmed;
        disarmed.ability.effects.push_back(AbilityEffect{EffectKind::Disarm, EffectValue::ofInt(1)});
        disarmed.endTime = 50.0f;
        effects.activeEffects.push_back(disarmed);
        manager.addComponent(entity, effects);
    }
};

TEST_F(ItemPlanTest, PickUpCostsTheDistanceAndWalksOnlyToFarItems)
{
    struct Case
    {
        Kelvane::GridPosition at;
        float cost;
        bool walks;
    };
    // The cost is the plan's base of 0.3 plus the steps: 0.3 on the same tile, 1.3 for the
    // diagonal neighbour and 3.3 for three steps. A path is asked for only in the last case, since
    // a neighbouring item is within reach.
    const Case cases[] = {{{5, 5, 0}, 0.3f, false}, {{6, 6, 0}, 1.3f, false}, {{8, 5, 0}, 3.3f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cost);
        makeLevel(16, {});
        const int finder = equipped({5, 5, 0});
        const int found = seenItem(finder, c.at);
        const Action take = pickUp.evaluate(finder, wantsType(AIGoal::HasItem, 13));
        EXPECT_EQ(take.type, ActionType::PickingUp);
        EXPECT_EQ(take.name, "Pickup");
        EXPECT_EQ(take.target, found);
        // The action names the item by target and leaves its position unset. Where to walk is told
        // by the path precondition instead.
        EXPECT_EQ(take.position, Kelvane::noPosition);
        EXPECT_FLOAT_EQ(take.cost, c.cost);
        // Fatal on purpose, because the checks below index the first precondition.
        ASSERT_EQ(take.preconditions.size(), c.walks ? 1u : 0u);
        if (c.walks) {
            EXPECT_EQ(take.preconditions[0].goal, AIGoal::PathAvailable);
            EXPECT_EQ(take.preconditions[0].target, found);
            EXPECT_EQ(take.preconditions[0].position, c.at);
        }
    }
}

TEST_F(ItemPlanTest, PickUpTakesOnlyWhatItHasSeenAndNobodyElseOrItsFamilyOwns)
{
    struct Case
    {
        const char* what;
        int owner; // -1: the finder itself
        int ownerFamily;
        int finderFamily;
        bool allowed;
    };
    // An item is refused when the family on it equals the finder's, even if both are 0, which is
    // why an unowned item goes to a finder with a family but not to one without. The row for its
    // own item has differing families, 0 and 5.
    const Case cases[] = {
        {"its own family's", 0, 5, 5, false},
        {"another family's", 0, 7, 5, false},
        {"someone else's", 99, 0, 5, false},
        {"its own", -1, 0, 5, true},
        {"nobody's, finder without family", 0, 0, 0, false},
        {"nobody's, finder with family", 0, 0, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int finder = equipped({5, 5, 0}, c.finderFamily);
        const int found = seenItem(finder, {6, 5, 0});
        Ownership owned;
        // The finder's id is known only at run time, so the table uses -1 in its place.
        owned.owner = c.owner == -1 ? finder : c.owner;
        owned.family = c.ownerFamily;
        manager.addComponent(found, owned);
        EXPECT_EQ(pickUp.mayPickUp(finder, found), c.allowed);
        manager.destroyEntity(found);
    }

    makeLevel(16, {});
    const int finder = equipped({5, 5, 0}, 5);
    const int unseen = item({5, 6, 0}, 13);
    // This item and the unseen one are both 1 step away and both barred, one by its family and the
    // other by missing awareness. The third lies 4 steps off and must win over them, so barred
    // items have to be skipped and not end the search.
    const int familyOwned = seenItem(finder, {6, 5, 0});
    Ownership owned;
    owned.family = 5;
    manager.addComponent(familyOwned, owned);
    const int far = seenItem(finder, {9, 5, 0});
    EXPECT_FALSE(pickUp.mayPickUp(finder, unseen));
    EXPECT_EQ(pickUp.evaluate(finder, wantsType(AIGoal::HasItem, 13)).target, far);
}

TEST_F(ItemPlanTest, PickUpSearchesWeaponsOnlyWhenNoItemTypeIsGiven)
{
    const int finder = equipped({5, 5, 0});
    const int sword = seenItem(finder, {6, 5, 0});
    Weapon blade;
    blade.weaponType = kSwordType;
    manager.addComponent(sword, blade);
    const int shield = seenItem(finder, {7, 5, 0}, 14);

    EXPECT_EQ(pickUp.evaluate(finder, wantsType(AIGoal::HasItem, 0, kSwordType)).target, sword);
    // The goal names both kinds, and the shield wins although the sword is nearer and matches the
    // weapon type. An item type therefore takes precedence.
    EXPECT_EQ(pickUp.evaluate(finder, wantsType(AIGoal::HasItem, 14, kSwordType)).target, shield);
    EXPECT_EQ(pickUp.evaluate(finder, wantsType(AIGoal::HasItem, 0, kBowType)).type, 0);
    EXPECT_EQ(pickUp.evaluate(finder, wantsType(AIGoal::HasItem, 0)).type, 0) << "nothing asked for";
}

TEST_F(ItemPlanTest, WieldWearsTheMostValuableUsableItemOfTheType)
{
    struct Carried
    {
        int value;
        int durability; // -1: none
        bool othersOwn;
    };
    struct Case
    {
        const char* what;
        std::vector<Carried> items;
        int chosen; // index into items; -1 refused
    };
    // The highest value wins, the first of two equals is kept, and a value of 0 is not enough to
    // be chosen at all. In the last two rows the dearer sword is ruled out by durability 0 or a
    // foreign owner, so the one of 40 is taken.
    const Case cases[] = {
        {"swords of 40 and 55", {{40, -1, false}, {55, -1, false}}, 1},
        {"equal values: the first", {{40, -1, false}, {40, -1, false}}, 0},
        {"only worthless ones", {{0, -1, false}, {0, -1, false}}, -1},
        {"the dearer one is broken", {{40, 5, false}, {55, 0, false}}, 0},
        {"the dearer one is someone else's", {{40, -1, false}, {55, -1, true}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int fighter = equipped({5, 5, 0});
        std::vector<int> ids;
        for (const Carried& spec : c.items) {
            const int sword = carried(fighter, 13, spec.value, kSwordType);
            // Without a Durability component an item counts as usable, so -1 has to leave it out
            // instead of storing a number.
            if (spec.durability >= 0) {
                Durability durability;
                durability.current = spec.durability;
                manager.addComponent(sword, durability);
            }
            if (spec.othersOwn) {
                Ownership owned;
                owned.owner = 99;
                manager.addComponent(sword, owned);
            }
            // Ids are kept in the order of the table's items, so the index in the chosen column
            // leads to the right entity.
            ids.push_back(sword);
        }
        const Action arm = wield.evaluate(fighter, wantsType(AIGoal::ItemWielded, 13));
        // Leaves before the index is used, as -1 cast to an unsigned size would point far outside
        // the list.
        if (c.chosen < 0) {
            EXPECT_EQ(arm.type, 0);
            continue;
        }
        EXPECT_EQ(arm.type, ActionType::Equipping);
        EXPECT_EQ(arm.name, "Wield");
        EXPECT_EQ(arm.target, ids[static_cast<std::size_t>(c.chosen)]);
        EXPECT_FLOAT_EQ(arm.cost, 0.5f);
    }
}

TEST_F(ItemPlanTest, WieldByWeaponTypeSkipsBowsForMeleeAndStillAnswersWithNone)
{
    const int fighter = equipped({5, 5, 0});
    const int bow = carried(fighter, 13, 80, kBowType, 6);
    PlanGoal melee = wantsType(AIGoal::ItemWielded, 0, kBowType);
    melee.meleeOnly = true;
    const Action none = wield.evaluate(fighter, melee);
    EXPECT_EQ(none.type, ActionType::Equipping);
    // A search by weapon type that finds nothing still returns an Equipping action with target 0.
    // A search by item type that finds nothing returns type 0 instead, so a caller has to look at
    // the target as well as the type.
    EXPECT_EQ(none.target, 0);
    melee.meleeOnly = false;
    EXPECT_EQ(wield.evaluate(fighter, melee).target, bow);
    EXPECT_EQ(wield.evaluate(fighter, PlanGoal(AIGoal::ItemWielded)).type, 0) << "nothing asked for";
}

TEST_F(ItemPlanTest, WieldUnderDisarmRefusesEvenAGivenItem)
{
    const int fighter = equipped({5, 5, 0});
    const int sword = carried(fighter, 13, 40, kSwordType);
    // A goal can name the item itself, without item or weapon type. The disarm check has to cover
    // this route too, not just the search.
    PlanGoal given(AIGoal::ItemWielded);
    given.target = sword;
    EXPECT_EQ(wield.evaluate(fighter, given).target, sword);
    disarm(fighter);
    EXPECT_EQ(wield.evaluate(fighter, given).type, 0);
    EXPECT_EQ(wield.evaluate(fighter, wantsType(AIGoal::ItemWielded, 13)).type, 0);
    WorldClock::instance().minute = 51.0f;
    EXPECT_EQ(wield.evaluate(fighter, given).target, sword) << "the disarm has worn off";
}

TEST_F(ItemPlanTest, AnItemTypeWithoutANameIsReportedAndTheItemStillWorn)
{
    const int fighter = equipped({5, 5, 0});
    // One item has the unnamed number as its item type, the other as its weapon type, so each of
    // the two searches reaches its own message.
    const int charm = carried(fighter, 77, 10);
    carried(fighter, 13, 10, 77);
    // Has to exist before the plan is asked, because the messages are read from it afterwards.
    LogCapture errors;
    // Declared outside the macro so that the assignment inside it can still be examined on the
    // next line.
    Action worn = wield.makeAction();
    EXPECT_NO_THROW(worn = wield.evaluate(fighter, wantsType(AIGoal::ItemWielded, 77)));
    EXPECT_EQ(worn.target, charm);
    EXPECT_NO_THROW(wield.evaluate(fighter, wantsType(AIGoal::ItemWielded, 0, 77)));
    EXPECT_NE(errors.text().find("Unable to determine item type 77."), std::string::npos);
    EXPECT_NE(errors.text().find("Unable to determine weapon type 77."), std::string::npos);
}

TEST_F(ItemPlanTest, UnwieldTakesOffOnlyWhatIsWorn)
{
    const int fighter = equipped({5, 5, 0});
    const int sword = carried(fighter, 13, 40, kSwordType);
    PlanGoal off(AIGoal::ItemUnequipped);
    off.target = sword;
    EXPECT_EQ(unwield.evaluate(fighter, off).type, 0) << "only in the backpack";
    // The sword also stays listed in the backpack. Filling the hand slot is the one change, so the
    // slot is what makes it count as worn.
    manager.getComponent<Equipment>(fighter).slot(EquipmentSlot::RightHand) =
        static_cast<std::uint32_t>(sword);
    const Action takeOff = unwield.evaluate(fighter, off);
    EXPECT_EQ(takeOff.type, ActionType::Unequipping);
    EXPECT_EQ(takeOff.target, sword);
    // The plan was built with a cost of 0.7, but the action comes back with 0.
    EXPECT_FLOAT_EQ(takeOff.cost, 0.0f);
    EXPECT_EQ(unwield.evaluate(fighter, PlanGoal(AIGoal::ItemUnequipped)).type, 0);
}

TEST_F(ItemPlanTest, FightingPlansReachTheirWeaponAndDistanceGoals)
{
    // The planner gets the manager alone and none of the fixture's plans, so this checks the chain
    // it builds with its own.
    AIGoalActionPlanner planner(manager);
    // Reduces a chain to pairs of type and target in the order of execution, with preparing steps
    // ahead of the attack.
    const auto chainOf = [&](int entity) {
        std::vector<std::pair<int, int>> steps;
        for (const Action& step : planner.searchChain(entity, PlanGoal(AIGoal::Attack)))
            steps.emplace_back(step.type, step.target);
        return steps;
    };
    const int wolf = creature({6, 5, 0}, {"wolf"}, {});
    const auto know = [&](int viewer) {
        aiOf(viewer).visibleEnemies.insert(static_cast<std::uint32_t>(wolf));
        aiOf(viewer).awareness[static_cast<std::uint32_t>(wolf)] = 0.0f;
    };

    const int swordsman = equipped({5, 5, 0});
    know(swordsman);
    carried(swordsman, 13, 40, kSwordType);
    const int best = carried(swordsman, 13, 55, kSwordType);
    using Steps = std::vector<std::pair<int, int>>;
    // Melee asks for a wielded weapon, the wield plan answers with the sword of value 55, and the
    // attack follows.
    EXPECT_EQ(chainOf(swordsman), (Steps{{ActionType::Equipping, best}, {ActionType::MeleeAttacking, wolf}}));

    disarm(swordsman);
    // With wielding refused, the melee plan's weapon goal cannot be met, and the chain falls back
    // to an attack that needs no preparation.
    EXPECT_EQ(chainOf(swordsman), (Steps{{ActionType::MeleeAttacking, wolf}})) << "bare-handed";

    // Frees the tile next to the wolf, where the archer is about to stand.
    moveTo(swordsman, {5, 9, 0});
    const int archer = equipped({5, 5, 0});
    know(archer);
    const int bow = carried(archer, 13, 60, 11, 6);
    Equipment& gear = manager.getComponent<Equipment>(archer);
    // The bow was the first item carried, so it lies in slot 0. Clearing that and filling the hand
    // slot moves it from the backpack into the right hand, and no wielding step is needed.
    gear.backpack[0] = 0;
    gear.slot(EquipmentSlot::RightHand) = static_cast<std::uint32_t>(bow);
    const Steps shot = chainOf(archer);
    // The wolf is 1 step away, too near for a shot, so the distance goal adds a move ahead of the
    // shooting. That move aims at a tile and not at a creature, hence target 0.
    ASSERT_EQ(shot.size(), 2u);
    EXPECT_EQ(shot[0], (std::pair<int, int>{ActionType::Moving, 0})) << "a step away first";
    EXPECT_EQ(shot[1], (std::pair<int, int>{ActionType::Shooting, wolf}));
}

} // namespace
