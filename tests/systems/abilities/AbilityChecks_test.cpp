// What a creature may use just now: the candidate filter's costs, cooldown, ammunition and hand
// requirements, the slot table behind it, and silence and fear.

#include <gtest/gtest.h>

#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Stackable.h"
#include "components/Stamina.h"
#include "systems/abilities/AbilityChecks.h"
#include "systems/abilities/AbilityTestSupport.h"

namespace {

// Sets up creatures with chosen abilities and runs the candidate filter on them. Tests change the
// creature's components between caster() and filter(), since the filter reads costs, last uses and
// equipment from the manager at the moment it is called.
class AbilityChecksTest : public AbilityWorld
{
  protected:
    // A creature holding the abilities on slots 0, 1, ...
    int caster(const std::vector<Ability>& abilities)
    {
        // Slot i points at list index i, so a candidate number in these tests names both the slot
        // and the ability's place in the list.
        const int entity = spawnBeing({5, 5, 0});
        AbilityUser user;
        for (std::size_t i = 0; i < abilities.size(); ++i) {
            user.abilities.push_back(abilities[i]);
            user.slots[i] = static_cast<int>(i);
        }
        give(entity, user);
        return entity;
    }

    // Id and name get the same text, so an entry such as lastUse["costly"] fits whichever of the
    // two serves as the key.
    static Ability named(const std::string& id)
    {
        Ability ability;
        ability.id = id;
        ability.name = id;
        return ability;
    }

    // Takes the candidates by value and returns what the filter left of them, while the creature's
    // AbilityUser is passed as the stored component, so changes such as selectedSlot can be read
    // afterwards. Item costs are skipped unless a test asks for them with false.
    std::vector<int> filter(int entity, std::vector<int> candidates, bool skipItemCost = true)
    {
        filterCastableAbilities(manager, entity, manager.getComponent<AbilityUser>(entity), candidates,
                                WorldClock::instance().minute, "Test", skipItemCost);
        return candidates;
    }

    int weaponOfType(int type)
    {
        const int weapon = makeWeapon(type, {});
        give(weapon, Name("t_weapon", "Weapon", "", "", ""));
        return weapon;
    }
};

TEST_F(AbilityChecksTest, SlotsResolveToTheListOrTheDefaultAbility)
{
    AbilityUser user;
    user.abilities = {named("first")};
    user.defaultAbility = named("fallback");
    // The list holds one ability, so index 0 in slot 2 resolves, while index 5 in slot 3 is past
    // the end and must fall back instead of being read.
    user.slots[2] = 0;
    user.slots[3] = 5;
    EXPECT_EQ(user.abilityInSlot(2).id, "first");
    EXPECT_EQ(user.abilityInSlot(3).id, "fallback") << "an index past the list";
    EXPECT_EQ(user.abilityInSlot(4).id, "fallback") << "an empty slot";
    EXPECT_EQ(user.abilityInSlot(-1).id, "fallback");
    // A negative slot falls back to the default ability, but one beyond the slot table is an
    // error: 24 throws.
    EXPECT_THROW(user.abilityInSlot(24), std::out_of_range);
}

TEST_F(AbilityChecksTest, CostsAtTheLimitPassAndOneMoreFails)
{
    // Each pair of rows tests one limit alone, with the other costs at zero and the last use long
    // ago.
    struct Case
    {
        int stamina;
        int health;
        float lastUse;
        bool kept;
    };
    // 30 of 100 stamina spent, 40 health, now is minute 100, cooldown 10.
    for (const Case& c : std::vector<Case>{{70, 0, 0.0f, true},
                                           {71, 0, 0.0f, false},
                                           {0, 40, 0.0f, true},
                                           {0, 41, 0.0f, false},
                                           {0, 0, 90.0f, true},
                                           {0, 0, 90.5f, false}}) {
        Ability ability = named("costly");
        ability.costStamina = c.stamina;
        ability.costHealth = c.health;
        ability.cooldown = 10.0f;
        const int entity = caster({ability});
        Stamina stamina;
        // Stamina is stored as the amount spent, so 30 leaves 100 - 30 = 70: a cost of 70 passes
        // and 71 fails. Health may likewise be spent down to the last point, 40 of 40.
        stamina.stamina = 30.0f;
        give(entity, stamina);
        setHealth(entity, 40.0f);
        // The cooldown is over once last use plus cooldown reaches the present minute: 90 + 10 =
        // 100 passes, 90.5 + 10 = 100.5 does not.
        manager.getComponent<AbilityUser>(entity).lastUse["costly"] = c.lastUse;
        EXPECT_EQ(filter(entity, {0}).size(), c.kept ? 1u : 0u)
            << "stamina " << c.stamina << " health " << c.health << " last use " << c.lastUse;
    }
}

TEST_F(AbilityChecksTest, FailingCandidatesInARowAreAllRemovedAndTheNextIsStillExamined)
{
    Ability dear = named("dear");
    dear.costStamina = 500;
    Ability cheap = named("cheap");
    // Two failing abilities stand side by side at the front, so a loop that erases a candidate and
    // then steps on would miss the second of them.
    const int entity = caster({dear, dear, cheap, dear});
    EXPECT_EQ(filter(entity, {0, 1, 2, 3}), std::vector<int>{2});
    // The filter moves selectedSlot as it goes and does not restore it, so it ends on 3 although
    // that candidate was removed.
    EXPECT_EQ(manager.getComponent<AbilityUser>(entity).selectedSlot, 3) << "the last slot examined";
}

TEST_F(AbilityChecksTest, AmmunitionMustCoverTheCost)
{
    struct Case
    {
        int cost;
        bool stackable;
        int count;
        bool payable;
    };
    // A stack must hold at least the cost: 2 arrows do not pay for 3, but 3 do. Ammunition without
    // a Stackable component pays whatever the cost.
    for (const Case& c : std::vector<Case>{{3, true, 2, false}, {3, true, 3, true}, {3, false, 0, true}}) {
        Ability shot = named("shot");
        shot.costAmmo = c.cost;
        const int entity = caster({shot});
        give<Equipment>(entity);
        const int arrows = makeItem(15);
        if (c.stackable) {
            Stackable stack;
            stack.count = c.count;
            give(arrows, stack);
        }
        equipmentOf(entity).slots[4] = static_cast<std::uint32_t>(arrows);
        EXPECT_EQ(manager.canPayItemCost(entity, shot, "Test"), c.payable) << c.cost << " from " << c.count;
        // Passing false makes the filter look at item costs, and its verdict must agree with
        // canPayItemCost.
        EXPECT_EQ(filter(entity, {0}, false).size(), c.payable ? 1u : 0u);
    }
}

TEST_F(AbilityChecksTest, ItemCostsAreFoundWornCarriedOrNotAtAll)
{
    Ability ritual = named("ritual");
    ritual.costItem = "t_candle";
    // Both costs must be met at once, one by definition id and one by item type. The candle is
    // made with type 1 so that it cannot also stand in for type 18.
    ritual.costItemType = 18;
    const int entity = caster({ritual});
    give<Equipment>(entity);
    EXPECT_FALSE(manager.canPayItemCost(entity, ritual, "Test"));

    const int candle = makeItem(1);
    manager.getComponent<Name>(candle).definitionId = "t_candle";
    equipmentOf(entity).backpack[3] = static_cast<std::uint32_t>(candle);
    EXPECT_FALSE(manager.canPayItemCost(entity, ritual, "Test")) << "the corpse is still missing";
    equipmentOf(entity).slots[7] = static_cast<std::uint32_t>(makeItem(18));
    EXPECT_TRUE(manager.canPayItemCost(entity, ritual, "Test"));
}

// Each entry in the always list has to be matched by a held thing of its own, so {6, 6} needs two
// launchers and a single bow fails. From the one-of list a single match is enough: the spear meets
// {2, 5} but not {2}.
TEST_F(AbilityChecksTest, AlwaysRequirementsCountEachHeldThing)
{
    struct Case
    {
        std::vector<int> always;
        std::vector<int> oneOf;
        std::vector<int> held;
        bool kept;
    };
    // Bows and crossbows both count as requirement 6.
    for (const Case& c : std::vector<Case>{{{6, 6}, {}, {Combat::kBow, Combat::kCrossbow}, true},
                                           {{6, 6}, {}, {Combat::kBow}, false},
                                           {{6}, {}, {Combat::kBow}, true},
                                           {{}, {2, 5}, {Combat::kSpear}, true},
                                           {{}, {2}, {Combat::kSpear}, false},
                                           {{4}, {}, {}, false}}) {
        Ability ability = named("armed");
        ability.requireAlways = c.always;
        ability.requireOneOf = c.oneOf;
        const int entity = caster({ability});
        give<Equipment>(entity);
        // The first held thing goes into slot 8 and the second into slot 7. A case may hold two
        // things at most, because a third would read past this array.
        const std::array<int, 2> hands{8, 7};
        for (std::size_t i = 0; i < c.held.size(); ++i)
            equipmentOf(entity).slots[static_cast<std::size_t>(hands[i])] =
                static_cast<std::uint32_t>(weaponOfType(c.held[i]));
        EXPECT_EQ(filter(entity, {0}).size(), c.kept ? 1u : 0u) << "holding " << c.held.size();
    }
}

TEST_F(AbilityChecksTest, SilenceClearsTheUseAndTellsOnlyThePlayer)
{
    Ability hush = named("hush");
    hush.effects = {{EffectKind::Silence, EffectValue::ofInt(1)}};
    for (const bool isPlayer : {false, true}) {
        // The log is shared by both passes, so it is emptied to make the count below belong to
        // this creature alone.
        MessageLog::instance().lines.clear();
        const int entity = caster({named("spell")});
        if (isPlayer)
            playerEntityId = entity;
        // The second value is the minute at which the effect ends, so at minute 100 the silence is
        // still in force.
        effectsOf(entity).activeEffects.push_back({hush, 200.0f});
        AbilityUser& user = manager.getComponent<AbilityUser>(entity);
        user.usedSlot = 0;
        user.targetEntity = 3;
        EXPECT_TRUE(manager.isSilenced(entity, user, 100.0f));
        EXPECT_EQ(user.usedSlot, -1);
        EXPECT_EQ(user.targetEntity, 0);
        EXPECT_EQ(logLines().size(), isPlayer ? 1u : 0u);
        // Puts the player id back so that no later creature is mistaken for the player.
        playerEntityId = 0;
    }
}

TEST_F(AbilityChecksTest, FearAllowsCalmingOneself)
{
    Ability dread = named("dread");
    dread.effects = {{EffectKind::Fear, EffectValue::ofInt(1)}};
    Ability calm = named("calm");
    // The effect's value is itself an effect kind, naming what the ability neutralizes. Used on
    // oneself against Fear, it is the use that fear lets through.
    calm.effects = {{EffectKind::Neutralize, EffectValue::ofKind(EffectKind::Fear)}};
    const int entity = caster({calm, named("bolt")});
    effectsOf(entity).activeEffects.push_back({dread, 200.0f});
    AbilityUser& user = manager.getComponent<AbilityUser>(entity);
    user.usedSlot = 0;
    user.targetEntity = entity;
    EXPECT_FALSE(manager.isFrightened(entity, user, 100.0f));
    user.usedSlot = 1;
    EXPECT_TRUE(manager.isFrightened(entity, user, 100.0f));
    EXPECT_EQ(user.usedSlot, -1);
    // Ended fear no longer counts.
    user.usedSlot = 1;
    // The dread ended at minute 200. The slot is set again first because the refusal above had
    // cleared it to -1.
    EXPECT_FALSE(manager.isFrightened(entity, user, 300.0f));
}

} // namespace
