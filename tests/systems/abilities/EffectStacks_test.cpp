/*
 * Checks the effects that build up on a creature and those that use up what has built up: stacks,
 * their conversion into a stun or bleed, cashing in a poison, and neutralizing. The stacks, active
 * effects and damage pools all live in the target's effects component, which the tests fill
 * directly when only the second half matters. Uses then go through the shared helper, and the
 * tests look at the component, health, actor time and log. The stacker must be registered before
 * an ability can name it.
 */
#include "components/Moveable.h"
#include "components/Summon.h"
#include "data/abilities/AbilityDatabase.h"
#include "systems/abilities/AbilityTestSupport.h"

namespace {

// These keys index the damage pools of a creature, and the pool helper stores the same number as
// the damage type.
constexpr int kStackedPoisonKey = 5;
constexpr int kStackedBleedKey = 0;

class EffectStacksTest : public AbilityWorld
{
  protected:
    // The base fixture is set up first and the stacker is added to the finished world. Its limit
    // of 3 and duration of 10 minutes are what the stack figures below rest on.
    void SetUp() override
    {
        AbilityWorld::SetUp();
        AbilityStacker rage;
        rage.id = "rage";
        rage.name = "Rage";
        rage.duration = 10.0f;
        rage.maxStacks = 3;
        AbilityDatabase::instance().setStacker(rage);
    }

    // An amplifier whose second and third values for `kind` are given, attached to the ability.
    void amplify(Ability& ability, EffectKind kind, EffectValue second, EffectValue third = {})
    {
        AbilityAmplifier amplifier;
        // The id is made from the kind, so amplifiers for different kinds stay apart, while a
        // second one for the same kind would get the same id.
        amplifier.id = "amp_" + std::to_string(static_cast<int>(kind));
        amplifier.secondaryValues[kind] = second;
        amplifier.stackValues[kind] = third;
        skills.setAmplifier(amplifier);
        ability.amplifiers.push_back(amplifier.id);
    }

    int spawnVictim(Kelvane::GridPosition tile)
    {
        const int being = spawnBeing(tile);
        give<Moveable>(being);
        setHealth(being, 100.0f);
        return being;
    }

    // Equal lower and upper amounts make the damage exact. The end at 200 lies far enough ahead
    // that a pool missing afterwards was removed and did not run out.
    static DamageOverTime pool(int amount, int key)
    {
        DamageOverTime entry;
        entry.minAmount = amount;
        entry.maxAmount = amount;
        entry.damageType = key;
        entry.endTime = 200.0f;
        return entry;
    }
};

TEST_F(EffectStacksTest, StacksCapAndStartAgainAfterTheyLapse)
{
    const int caster = spawnBeing({1, 1, 0});
    const int target = spawnVictim({2, 1, 0});
    Ability stacking = abilityWith({modifier(EffectKind::StackerCount, 2)});
    stacking.namedEffects.push_back({EffectKind::Stacker, "rage"});
    EXPECT_FALSE(use(caster, abilityWith({modifier(EffectKind::StackerCount, 2)}), target)) << "no stacker named";
    // Drops whatever the refused use wrote, as the two following uses are counted by their lines.
    MessageLog::instance().lines.clear();
    use(caster, stacking, target);
    use(caster, stacking, target);
    // Two uses of 2 make 4, cut to the limit of 3.
    EXPECT_EQ(effectsOf(target).stacks.at("rage"), 3);
    // Nothing else shows the stacks: each use says where they stand.
    ASSERT_EQ(logLines().size(), 2u);
    EXPECT_NE(logLines()[1].find("Rage (3 of 3)"), std::string::npos) << logLines()[1];
    // The stacks gained at minute 100 end at 110. One minute later they have lapsed, so the next
    // use starts from nothing and gives 2, where adding to the old 3 would stay at the limit. The
    // new end is 111 + 10 = 121.
    WorldClock::instance().minute = 111.0f;
    use(caster, stacking, target);
    EXPECT_EQ(effectsOf(target).stacks.at("rage"), 2);
    EXPECT_NE(logLines().back().find("Rage (2 of 3)"), std::string::npos) << logLines().back();
    EXPECT_FLOAT_EQ(effectsOf(target).stackEndTimes.at("rage"), 121.0f);
}

TEST_F(EffectStacksTest, StacksTurnIntoAStunOrABleedAndAreUsedUp)
{
    struct Case
    {
        const char* name;
        EffectKind into;
        float timeLost;
    };
    int row = 1;
    for (const Case& c : {Case{"stun", EffectKind::Stun, 6.0f}, Case{"bleed", EffectKind::Bleed, 0.0f}}) {
        SCOPED_TRACE(c.name);
        row += 2;
        MessageLog::instance().lines.clear();
        const int caster = spawnBeing({1, row, 0});
        const int stacked = spawnVictim({2, row, 0});
        const int spared = spawnVictim({3, row, 0});
        // Written straight into the map, four stacks exceed the limit of 3. The conversion counts
        // all of them: 4 * 1.5 = 6 minutes, hence the end at 106.
        effectsOf(stacked).stacks["rage"] = 4;
        effectsOf(stacked).damageOverTime[kStackedBleedKey] = pool(3, kStackedBleedKey);
        // A fixed starting time makes the loss readable: a stun moves the actor on by its 6
        // minutes, a bleed by none.
        manager.getComponent<Actor>(stacked).time = 100.0f;
        Ability convert = abilityWith({});
        convert.namedEffects.push_back({EffectKind::EffectPerStack, "rage"});
        amplify(convert, EffectKind::EffectPerStack, EffectValue::ofKind(c.into), EffectValue::ofFloat(1.5f));
        EXPECT_TRUE(use(caster, convert, stacked, {{2, row, 0}, {3, row, 0}}));
        EXPECT_FLOAT_EQ(manager.getComponent<Actor>(stacked).time, 100.0f + c.timeLost);
        EXPECT_FALSE(effectsOf(stacked).stacks.contains("rage"));
        ASSERT_EQ(effectsOf(stacked).activeEffects.size(), 1u);
        EXPECT_FLOAT_EQ(effectsOf(stacked).activeEffects[0].endTime, 106.0f);
        EXPECT_EQ(effectsOf(stacked).damageOverTime.at(kStackedBleedKey).maxAmount, 3) << "a running bleed stays as it was";
        // This creature stood on a hit tile but had no stacks, so there was nothing to convert.
        EXPECT_TRUE(effectsOf(spared).activeEffects.empty());
        EXPECT_EQ(MessageLog::instance().lines.size(), 2u) << "the effect's line and the used-up stacks' line";
    }
}

TEST_F(EffectStacksTest, ConsumingAPoisonDealsItAllOrHealsTheCaster)
{
    const int caster = spawnBeing({1, 1, 0});
    const int victim = spawnVictim({2, 1, 0});
    // The pool of 30 is more than the 12 health left, so taking all of it at once kills.
    setHealth(victim, 12.0f);
    effectsOf(victim).damageOverTime[kStackedPoisonKey] = pool(30, kStackedPoisonKey);
    Ability cashIn = abilityWith({{EffectKind::ConsumeTickDamage, EffectValue::ofKind(EffectKind::PoisonEffect)},
                                  modifier(EffectKind::DamageType, 9)});
    EXPECT_TRUE(use(caster, cashIn, victim));
    EXPECT_LE(healthOf(victim), 0.0f);
    EXPECT_TRUE(manager.deathCandidates.contains(victim));
    EXPECT_EQ(manager.getComponent<Health>(victim).killer, caster);
    // The death is booked under the damage type the ability names, not under the key of the poison
    // that was consumed.
    EXPECT_EQ(manager.getComponent<Health>(victim).killingDamageType, 9);
    EXPECT_FALSE(effectsOf(victim).damageOverTime.contains(kStackedPoisonKey));

    const int sick = spawnVictim({3, 1, 0});
    effectsOf(sick).damageOverTime[kStackedPoisonKey] = pool(20, kStackedPoisonKey);
    setHealth(caster, 50.0f);
    Ability drain = abilityWith({{EffectKind::ConsumeTickDamage, EffectValue::ofKind(EffectKind::PoisonEffect)}});
    // With the amplifier the poison is turned into healing for the caster: 20 * 0.5 = 10, from 50
    // to 60.
    amplify(drain, EffectKind::ConsumeTickDamage, EffectValue::ofInt(4), EffectValue::ofFloat(0.5f));
    use(caster, drain, sick);
    EXPECT_FLOAT_EQ(healthOf(caster), 60.0f);
    EXPECT_FLOAT_EQ(healthOf(sick), 100.0f) << "the caster drinks it, not the target";
    EXPECT_FALSE(effectsOf(sick).damageOverTime.contains(kStackedPoisonKey));
}

TEST_F(EffectStacksTest, NeutralizeRemovesEveryCarrierAndDestroysSummonsLast)
{
    const int caster = spawnBeing({1, 1, 0});
    const int target = spawnVictim({2, 1, 0});
    Ability venom = abilityWith({modifier(EffectKind::PoisonEffect, 2)});
    venom.id = "venom";
    Ability salve = abilityWith({modifier(EffectKind::Strength, 2)});
    salve.id = "salve";
    // Both effects end at the same time, so the one that is gone was picked out by its kind. The
    // poison is present twice, as an active effect and as a damage pool, and both have to go.
    effectsOf(target).activeEffects = {{venom, 200.0f}, {salve, 200.0f}};
    effectsOf(target).damageOverTime[kStackedPoisonKey] = pool(5, kStackedPoisonKey);
    const int summoned = spawnVictim({3, 1, 0});
    give<Summon>(summoned);
    effectsOf(summoned);

    const Ability purge = abilityWith({{EffectKind::Neutralize, EffectValue::ofKind(EffectKind::PoisonEffect)},
                                       {EffectKind::Neutralize, EffectValue::ofKind(EffectKind::Summon)}});
    EXPECT_TRUE(use(caster, purge, target, {{2, 1, 0}, {3, 1, 0}}));
    ASSERT_EQ(effectsOf(target).activeEffects.size(), 1u);
    EXPECT_EQ(effectsOf(target).activeEffects[0].ability.id, "salve");
    EXPECT_FALSE(effectsOf(target).damageOverTime.contains(kStackedPoisonKey));
    // A summoned creature is taken out of the world altogether, so both the entity list and the
    // map tile are checked. Entity 0 on top means that no entity is left there.
    EXPECT_FALSE(manager.entities.contains(summoned));
    EXPECT_EQ(RegionMap::instance().topLayerAt({3, 1, 0}).entityId, 0);
    EXPECT_EQ(MessageLog::instance().lines.size(), 3u) << "the effect, the poison and the summon";
}

} // namespace
