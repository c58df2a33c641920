/*
 * Checks sight, movement speed, maximum health and stamina, and regeneration, each built from its
 * own mix of components, race, worn items, effects, stacks and passives. The getters answer a
 * number, while updateMaxHealth and updateMaxStamina write into the entity's component and do so
 * for the player alone. Time is not treated alike: movement also counts effects that have ended,
 * whereas sight and health regeneration leave them out. Items in the second weapon set are worn in
 * several tests to show that they add nothing.
 */
#include <gtest/gtest.h>

#include "StatsTestSupport.h"
#include "components/Health.h"
#include "components/Moveable.h"
#include "components/Party.h"
#include "components/Sight.h"
#include "components/Stamina.h"

namespace {

using PK = PassivePropertyKind;

// Used both for an entity's base speed and for the speed an item adds to its wearer.
Moveable moving(float speed)
{
    Moveable m;
    m.speed = speed;
    return m;
}

// The tick is a share to cut off when an entity or an item holds it, but a whole interval when a
// race does.
Statistics regenerating(float healthRegen, float healthRegenTick)
{
    Statistics s;
    s.healthRegen = healthRegen;
    s.healthRegenTick = healthRegenTick;
    return s;
}

Health health(float current, float maximum)
{
    Health h;
    h.current = current;
    h.maximum = maximum;
    return h;
}

class DerivedStatistics : public StatsWorld
{
  protected:
    // The base range comes from the Sight passed in, so the entity needs no Sight component of its
    // own.
    int sightOf(int entity, int baseRange, float time)
    {
        Sight sight;
        sight.range = baseRange;
        return getSightRange(manager, entity, sight, time);
    }
};

TEST_F(DerivedStatistics, SightRange)
{
    addStacker("eagle", {modifier(EffectKind::Sight, 1)});
    addAmplifier("far", {modifier(EffectKind::Sight, 7)});
    const int bare = spawn();
    // The result is held between 1 and 30, so a base of 40 is cut and bases of 0 and -5 are
    // raised.
    EXPECT_EQ(sightOf(bare, 40, 0.0f), 30);
    EXPECT_EQ(sightOf(bare, 0, 0.0f), 1);
    EXPECT_EQ(sightOf(bare, -5, 0.0f), 1);

    struct Case
    {
        // 25 gives 15 / 10 = 1 more, 5 gives -5 / 10 = 0, and -15 gives -25 / 10 = -2.
        int intelligence;
        int expected;
    };
    // (intelligence - 10) / 10 truncates toward zero; the entity's own value counts, not the derived one.
    for (const Case& c : {Case{10, 10}, Case{5, 10}, Case{25, 11}, Case{-15, 8}, Case{39, 12}}) {
        const int entity = spawn();
        give(entity, attributes(10, 10, 10, c.intelligence, 10));
        EXPECT_EQ(sightOf(entity, 10, 0.0f), c.expected) << c.intelligence;
    }

    const int scout = spawn();
    Sight lens;
    lens.range = 3;
    equip(scout, EquipmentSlot::HeadArmor, lens);
    equip(scout, EquipmentSlot::AltLeftHand, lens);
    Effects& effects = give<Effects>(scout);
    // Ended at 99, before the time asked for, so its 5 is left out. The next effect ends at
    // exactly 100 and still counts.
    effects.activeEffects.push_back(activeEffect({modifier(EffectKind::Sight, 5)}, 99.0f));
    effects.activeEffects.push_back(activeEffect({modifier(EffectKind::Sight, 2)}, 100.0f));
    // Amplifiers do not extend sight, even while they are running.
    effects.activeAmplifiers.push_back({"far", 500.0f});
    effects.stacks["eagle"] = 2;
    now = 0.0f; // the time given counts, not the clock
    EXPECT_EQ(sightOf(scout, 10, 100.0f), 10 + 3 + 2 + 2);
}

TEST_F(DerivedStatistics, MovementSpeed)
{
    addAmplifier("heavy", {modifier(EffectKind::MovementSpeed, -0.25f)});
    addStacker("haste", {modifier(EffectKind::MovementSpeed, 0.125f)});
    addPassive("runner", {passiveProperty(PK::MoveSpeed, EffectValue::ofFloat(0.5f)),
                          passiveProperty(PK::MoveSpeed, EffectValue::ofFloat(0.25f))});
    const int runner = spawn();
    give(runner, moving(1.0f));
    equip(runner, EquipmentSlot::Boots, moving(0.25f));
    equip(runner, EquipmentSlot::AltExtraWeapon2, moving(9.0f));
    Effects& effects = give<Effects>(runner);
    // Ended before the clock's 0, yet its 0.5 is part of the sum.
    effects.activeEffects.push_back(activeEffect({modifier(EffectKind::MovementSpeed, 0.5f)}, -1.0f));
    effects.activeAmplifiers.push_back({"heavy", 0.0f});
    effects.stacks["haste"] = 2;
    grantPassives(runner, {"runner"});
    // In order: own speed, boots, effect, amplifier, two stacks of 0.125 and the two properties of
    // the passive, 2.5 in all.
    EXPECT_FLOAT_EQ(getMovementSpeed(manager, runner), 1.0f + 0.25f + 0.5f - 0.25f + 0.25f + 0.5f + 0.25f);

    const int slowed = spawn();
    give(slowed, moving(1.0f));
    // 1 - 5 would be -4 and move the entity backwards; the speed stops at 0.1 instead.
    give<Effects>(slowed).activeEffects.push_back(activeEffect({modifier(EffectKind::MovementSpeed, -5.0f)}, 0.0f));
    EXPECT_FLOAT_EQ(getMovementSpeed(manager, slowed), 0.1f);
}

TEST_F(DerivedStatistics, PartyMembersMoveAtThePlayersSpeedWhenThePlayerLeadsThem)
{
    addPassive("pathfinder", {passiveProperty(PK::PartyMoveSpeed, EffectValue::ofInt(1))});
    player = spawn();
    give(player, moving(2.0f));
    give<Party>(player);
    const int member = spawn();
    give(member, moving(1.0f));
    give<Party>(member);
    const int loner = spawn();
    give(loner, moving(1.0f));

    EXPECT_FLOAT_EQ(getMovementSpeed(manager, member), 1.0f);
    // The passive works from the player, not from the member: granting it lifts the member from 1
    // to 2 without touching the member's own components.
    grantPassives(player, {"pathfinder"});
    EXPECT_FLOAT_EQ(getMovementSpeed(manager, member), 2.0f);
    EXPECT_FLOAT_EQ(getMovementSpeed(manager, player), 2.0f);
    EXPECT_FLOAT_EQ(getMovementSpeed(manager, loner), 1.0f);
}

TEST_F(DerivedStatistics, MaxHealthOfThePlayer)
{
    // Each property takes a tenth of the maximum reached so far and drops the fraction: 11 of 110,
    // then 12 of 121, which gives 133 and not 133.1.
    addPassive("hardy", {passiveProperty(PK::HealthBonusPercent, EffectValue::ofFloat(0.1f)),
                         passiveProperty(PK::HealthBonusPercent, EffectValue::ofFloat(0.1f))});
    struct Case
    {
        const char* name;
        // Whether health was full is judged against the old maximum, so 50 of 50 rises to 110
        // while 30 of 50 stays at 30.
        Health before;
        bool hardy;
        Health after;
    };
    // Endurance 12: 50 + 5 * 12 = 110.
    const Case cases[] = {
        {"full stays full", health(50, 50), false, health(110, 110)},
        {"below full keeps its health", health(30, 50), false, health(30, 110)},
        {"above the new limit is cut to it", health(200, 300), false, health(110, 110)},
        {"each bonus floors its share", health(50, 50), true, health(133, 133)}, // 110 + 11, then 121 + 12
    };
    for (const Case& c : cases) {
        // A new player for each case. The service reads this member at each call, so
        // updateMaxHealth sees the entity just spawned.
        player = spawn();
        give(player, attributes(10, 12, 10, 10, 10));
        // Without an Equipment component the maximum is not recalculated, as the last check shows,
        // so even a player who wears nothing needs one.
        give<Equipment>(player);
        give(player, c.before);
        if (c.hardy)
            grantPassives(player, {"hardy"});
        updateMaxHealth(manager, player);
        const Health& after = manager.getComponent<Health>(player);
        EXPECT_FLOAT_EQ(after.current, c.after.current) << c.name;
        EXPECT_FLOAT_EQ(after.maximum, c.after.maximum) << c.name;
    }

    const int other = spawn();
    give(other, attributes(10, 12, 10, 10, 10));
    give<Equipment>(other);
    give(other, health(50, 50));
    updateMaxHealth(manager, other);
    EXPECT_FLOAT_EQ(manager.getComponent<Health>(other).maximum, 50.0f) << "not the player";

    player = spawn();
    give(player, health(50, 50));
    updateMaxHealth(manager, player);
    EXPECT_FLOAT_EQ(manager.getComponent<Health>(player).maximum, 50.0f) << "a player without equipment";
}

TEST_F(DerivedStatistics, MaxStaminaOfThePlayer)
{
    addPassive("tireless", {passiveProperty(PK::MaxStamina, EffectValue::ofInt(20)),
                            passiveProperty(PK::MaxStamina, EffectValue::ofInt(5))});
    player = spawn();
    // give returns the stored component, so the 40 lands in the registry and the player starts
    // below its maximum.
    give(player, Stamina(50.0f, 50.0f, 0.0f)).stamina = 40.0f;
    equip(player, EquipmentSlot::Belt, Stamina(15.0f, 0.0f, 0.0f));
    equip(player, EquipmentSlot::AltRightHand, Stamina(99.0f, 0.0f, 0.0f));
    grantPassives(player, {"tireless"});
    const int other = spawn();
    give(other, Stamina(50.0f, 50.0f, 0.0f));
    give<Equipment>(other);

    updateMaxStamina(manager, player);
    updateMaxStamina(manager, other);
    const Stamina& stamina = manager.getComponent<Stamina>(player);
    // 100 plus 15 from the belt and 20 + 5 from the passive. The stored maximum of 50 does not
    // enter the sum.
    EXPECT_FLOAT_EQ(stamina.maxStamina, 140.0f);
    EXPECT_FLOAT_EQ(stamina.maxFatigue, 140.0f);
    // A higher maximum does not refill stamina; the 40 stays as it was.
    EXPECT_FLOAT_EQ(stamina.stamina, 40.0f);
    EXPECT_FLOAT_EQ(manager.getComponent<Stamina>(other).maxStamina, 50.0f);
}

TEST_F(DerivedStatistics, HealthRegenIntervalShrinksByEachShareButNeverBelowOne)
{
    Statistics quickRace;
    // Replaces the default interval of 10. A race that leaves the tick unset keeps that default.
    quickRace.healthRegenTick = 8.0f;
    addRace("test_quick", quickRace);
    addRace("test_tickless");
    addPassive("mending", {passiveProperty(PK::HealthTick, EffectValue::ofFloat(0.5f))});
    struct Case
    {
        const char* name;
        const char* race;
        // Own, item and passive shares are cut one after another from what is left: 8 * (1 - 0.25)
        // = 6, then 6 * (1 - 0.5) = 3 in the passive row.
        float ownTick;
        float itemTick;
        bool mending;
        float expected;
    };
    // In the last row 10 * 0.1 * 0.1 * 0.5 leaves 0.05, which is raised to 1.
    const Case cases[] = {
        {"default", nullptr, 0, 0, false, 10},
        {"race interval", "test_quick", 0, 0, false, 8},
        {"race without one", "test_tickless", 0, 0, false, 10},
        {"own share", nullptr, 0.5f, 0, false, 5},
        {"item share of what is left", nullptr, 0.5f, 0.5f, false, 2.5f},
        {"passive share", "test_quick", 0.25f, 0, true, 3},
        {"never below 1", nullptr, 0.9f, 0.9f, true, 1},
    };
    for (const Case& c : cases) {
        const int entity = spawn();
        give(entity, regenerating(0, c.ownTick));
        // The item is worn only when it has a share, so the other rows also cover entities without
        // an Equipment component.
        if (c.itemTick != 0)
            equip(entity, EquipmentSlot::Amulet, regenerating(0, c.itemTick));
        if (c.race)
            makeMember(entity, c.race);
        if (c.mending)
            grantPassives(entity, {"mending"});
        EXPECT_FLOAT_EQ(getHealthRegenInterval(manager, entity), c.expected) << c.name;
    }
    EXPECT_FLOAT_EQ(getHealthRegenInterval(manager, spawn()), 10.0f);
}

TEST_F(DerivedStatistics, HealthRegeneration)
{
    Statistics healingRace;
    healingRace.healthRegen = 0.5f;
    addRace("test_healing", healingRace);
    Statistics witheringRace;
    // The negative bonus is ignored, so a member keeps the 1.0 that comes from the default
    // willpower of 10.
    witheringRace.healthRegen = -1.0f;
    addRace("test_withering", witheringRace);
    addStacker("renew", {modifier(EffectKind::Regeneration, 0.5f)});
    addPassive("troll_blood", {passiveProperty(PK::Regeneration, EffectValue::ofFloat(0.75f))});

    EXPECT_FLOAT_EQ(getHealthRegeneration(manager, spawn()), 1.0f);
    const int withered = spawn();
    makeMember(withered, "test_withering");
    EXPECT_FLOAT_EQ(getHealthRegeneration(manager, withered), 1.0f) << "a race only ever adds";

    // The effect ending at 49 has run out at this time, while the one ending at 50 still counts.
    now = 50.0f;
    const int entity = spawn();
    Statistics own = regenerating(0.25f, 0);
    // A tenth of willpower is the base, so 15 gives 1.5.
    own.willpower = 15;
    give(entity, own);
    makeMember(entity, "test_healing");
    equip(entity, EquipmentSlot::Cape, regenerating(0.5f, 0));
    Effects& effects = give<Effects>(entity);
    effects.activeEffects.push_back(activeEffect({modifier(EffectKind::Regeneration, 2.0f)}, 49.0f));
    effects.activeEffects.push_back(activeEffect({modifier(EffectKind::Regeneration, 0.25f)}, 50.0f));
    effects.stacks["renew"] = 2;
    grantPassives(entity, {"troll_blood"});
    // In order: willpower, race, own statistics, two stacks, the running effect, the cape and the
    // passive, 4.75 in all.
    EXPECT_FLOAT_EQ(getHealthRegeneration(manager, entity),
                    1.5f + 0.5f + 0.25f + 1.0f + 0.25f + 0.5f + 0.75f);
}

TEST_F(DerivedStatistics, StaminaRegenerationOfTheEntityAndItsWornItems)
{
    EXPECT_FLOAT_EQ(getStaminaRegeneration(manager, spawn()), 0.0f);
    const int entity = spawn();
    give(entity, Stamina(100.0f, 100.0f, 1.5f));
    equip(entity, EquipmentSlot::Gloves, Stamina(0.0f, 0.0f, 0.5f));
    // Worn but without a Stamina component, so it is passed over.
    equip(entity, EquipmentSlot::LegsCloth, moving(1.0f));
    equip(entity, EquipmentSlot::AltLeftHand, Stamina(0.0f, 0.0f, 4.0f));
    EXPECT_FLOAT_EQ(getStaminaRegeneration(manager, entity), 2.0f);
    // Has no Stamina of its own; the regeneration of the worn item counts all the same.
    const int carrier = spawn();
    equip(carrier, EquipmentSlot::Gloves, Stamina(0.0f, 0.0f, 0.5f));
    EXPECT_FLOAT_EQ(getStaminaRegeneration(manager, carrier), 0.5f);
}

} // namespace
