/*
 * Checks how running effects are lengthened, both through the manager call and through an ability
 * that scales what its target carries, and how effect messages are filled in. Each test puts
 * effects with known end times or damage pools on a creature, scales them by a factor and compares
 * the results. Timed effects grow by a share of the time left after minute 100, while damage pools
 * grow by a share of their amounts.
 */
#include "systems/abilities/AbilityTestSupport.h"
#include "systems/abilities/EffectHandlers.h"

namespace {

class EffectScalingTest : public AbilityWorld
{
  protected:
    // Wraps a one-effect ability with its end time. The id tells two carriers of the same kind
    // apart.
    ActiveEffect running(EffectKind kind, const std::string& id, float endTime)
    {
        Ability ability = abilityWith({modifier(kind, 1)});
        ability.id = id;
        return {ability, endTime};
    }
};

TEST_F(EffectScalingTest, TimedEffectsGrowByTheirRemainingTime)
{
    struct Case
    {
        const char* name;
        float offset;
        float end;
        float clock;
    };
    // In the first case 110 - 100 leaves 10 minutes, half of that is 5, and the end moves to 115.
    // In the second the offset brings the end to 98, which is 2 minutes past; half of -2 takes off
    // one more and gives 97. The clock shifts by the same 5 or -1.
    const Case cases[]{
        {"ten minutes left grow by half", 0.0f, 115.0f, 105.0f},
        {"an offset past the end shortens it", 12.0f, 97.0f, 99.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case because the call moves the clock when the player is the one
        // stunned.
        WorldClock::instance().minute = 100.0f;
        MessageLog::instance().lines.clear();
        const int player = makePlayer({2, 2, 0});
        effectsOf(player).activeEffects = {running(EffectKind::Stun, "stun", 110.0f)};
        manager.prolongEffects(player, static_cast<int>(EffectKind::Stun), 0.5f, c.offset);
        EXPECT_FLOAT_EQ(effectsOf(player).activeEffects[0].endTime, c.end);
        EXPECT_FLOAT_EQ(manager.getComponent<Actor>(player).time, c.end);
        EXPECT_FLOAT_EQ(WorldClock::instance().minute, c.clock) << "the player loses the added stun";
        EXPECT_EQ(MessageLog::instance().lines.size(), 1u);
    }
}

TEST_F(EffectScalingTest, OnlyTheFirstCarrierIsLengthened)
{
    const int being = spawnBeing({2, 2, 0});
    effectsOf(being).activeEffects = {running(EffectKind::Fear, "a", 110.0f), running(EffectKind::Fear, "b", 110.0f)};
    // A factor of 1 doubles the ten minutes left, from 110 to 120. Both effects match the kind,
    // but the search ends at the first.
    manager.prolongEffects(being, static_cast<int>(EffectKind::Fear), 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(effectsOf(being).activeEffects[0].endTime, 120.0f);
    EXPECT_FLOAT_EQ(effectsOf(being).activeEffects[1].endTime, 110.0f);
}

TEST_F(EffectScalingTest, DamageOverTimePoolsGrowByTruncatedShares)
{
    const int being = spawnBeing({2, 2, 0});
    DamageOverTime bleed;
    bleed.minAmount = 7;
    bleed.maxAmount = 11;
    effectsOf(being).damageOverTime[0] = bleed;
    // Half of 7 is 3.5 and half of 11 is 5.5. The fractions are cut off before adding, so the pool
    // becomes 10 to 16 where rounding up would give 11 to 17.
    manager.prolongEffects(being, static_cast<int>(EffectKind::Bleed), 0.5f, 0.0f);
    EXPECT_EQ(effectsOf(being).damageOverTime[0].minAmount, 10);
    EXPECT_EQ(effectsOf(being).damageOverTime[0].maxAmount, 16);
    ASSERT_EQ(MessageLog::instance().lines.size(), 1u);
    const std::string& line = MessageLog::instance().lines.back().text;
    EXPECT_NE(line.find("10"), std::string::npos) << line;
    EXPECT_NE(line.find("16"), std::string::npos) << line;

    manager.prolongEffects(being, static_cast<int>(EffectKind::Burn), 0.5f, 0.0f);
    EXPECT_EQ(MessageLog::instance().lines.size(), 1u) << "no burn, no line";
}

TEST_F(EffectScalingTest, IncreaseEffectScalesWhatTheTargetsCarry)
{
    const int caster = spawnBeing({1, 2, 0});
    const int target = spawnBeing({2, 2, 0});
    effectsOf(target).activeEffects = {running(EffectKind::Stun, "stun", 110.0f)};
    AbilityAmplifier longer;
    longer.id = "longer";
    // The ability's own value names the kind to scale, and the amplifier supplies the factor. The
    // ability refers to it by id, so it has to be registered before the use.
    longer.secondaryValues[EffectKind::IncreaseEffect] = EffectValue::ofFloat(1.0f);
    skills.setAmplifier(longer);
    Ability ability = abilityWith({{EffectKind::IncreaseEffect, EffectValue::ofKind(EffectKind::Stun)}});
    ability.amplifiers = {"longer"};
    EXPECT_TRUE(use(caster, ability, target));
    EXPECT_FLOAT_EQ(effectsOf(target).activeEffects[0].endTime, 120.0f);
    // A plain 0 in place of a kind is refused.
    EXPECT_FALSE(use(caster, abilityWith({{EffectKind::IncreaseEffect, EffectValue::ofInt(0)}}), target));
}

TEST(EffectText, FillsTheTemplateInOrder)
{
    EXPECT_EQ(formatEffectText("{} on {} for {}", "Stun", "Wolf", 2.5f), "Stun on Wolf for 2.5");
    // The lone opening brace makes the template malformed, so no argument is filled in, not even
    // for the valid pair before it.
    EXPECT_EQ(formatEffectText("{} {", "a", "b", 1.0f), "{} {") << "a broken template stays as written";
}

} // namespace
