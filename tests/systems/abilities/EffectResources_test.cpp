/*
 * Checks the effects that work on stamina, caster healing, cooldowns and the sensing of creatures.
 * The fixture builds tired creatures and creatures with slotted abilities; each test applies an
 * effect and compares the changed component with a value worked out by hand. The world clock
 * stands at minute 100, which the cooldown figures depend on. Many checks also count log lines, so
 * the log is emptied or its length noted before the use in question.
 */
#include "components/Player.h"
#include "components/Stamina.h"
#include "components/Tags.h"
#include "systems/abilities/AbilityTestSupport.h"
#include "systems/abilities/EffectHandlers.h"

namespace {

class EffectResourcesTest : public AbilityWorld
{
  protected:
    // Stamina is stored as the amount used up: restoring lowers it and burning raises it. Fatigue
    // is the floor that a restore cannot go below.
    int spawnTired(Kelvane::GridPosition tile, float used, float fatigue)
    {
        const int being = spawnBeing(tile);
        Stamina& stamina = give<Stamina>(being);
        stamina.stamina = used;
        stamina.fatigue = fatigue;
        stamina.maxStamina = 100.0f;
        return being;
    }

    // Two slotted abilities; the first last used at `firstUse`.
    AbilityUser& giveAbilities(int entity, float firstUse)
    {
        AbilityUser& user = give<AbilityUser>(entity);
        for (const char* id : {"slash", "parry"}) {
            Ability ability = abilityWith({});
            // The slots hold indexes into the ability list, but the time of last use is kept by
            // id. One ability in two slots therefore shares a single cooldown mark.
            ability.id = id;
            ability.name = id;
            ability.cooldown = 20.0f;
            user.abilities.push_back(ability);
        }
        user.slots[0] = 0;
        user.slots[1] = 1;
        // Only the first ability gets a mark. The second has none and is not cooling, which leaves
        // the random reduction a single candidate.
        user.lastUse["slash"] = firstUse;
        return user;
    }

    // Needs at least one line in the log, since taking the last element of an empty list is
    // undefined. Callers assert the count first.
    const std::string& lastLine() const { return MessageLog::instance().lines.back().text; }
};

TEST_F(EffectResourcesTest, StaminaRestoresDownToTheFatigueAndBurningStopsAtTheMaximum)
{
    struct Case
    {
        const char* name;
        AbilityEffect effect;
        float used;
        float fatigue;
        float expected;
        const char* reported;
    };
    // Restoring 30 from 10 used stops at the fatigue of 5 and reports the 5 really gained.
    // Restoring -20 takes 90 to 110, past the maximum of 100. Burning 30 from 80 stops at 100 and
    // reports 20.
    const Case cases[]{
        {"restore past the fatigue", modifier(EffectKind::Stamina, 30), 10.0f, 5.0f, 5.0f, "5"},
        {"a negative restore has no ceiling", modifier(EffectKind::Stamina, -20), 90.0f, 0.0f, 110.0f, "-20"},
        {"burn up to the maximum", modifier(EffectKind::BurnStamina, 30), 80.0f, 0.0f, 100.0f, "20"},
    };
    int row = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++row;
        MessageLog::instance().lines.clear();
        const int caster = spawnBeing({1, row, 0});
        const int target = spawnTired({2, row, 0}, c.used, c.fatigue);
        EXPECT_TRUE(use(caster, abilityWith({c.effect}), target));
        EXPECT_FLOAT_EQ(manager.getComponent<Stamina>(target).stamina, c.expected);
        ASSERT_EQ(MessageLog::instance().lines.size(), 1u);
        EXPECT_NE(lastLine().find(c.reported), std::string::npos) << lastLine();
    }
}

TEST_F(EffectResourcesTest, CasterHealsPayForStaminaOrCasting)
{
    const int caster = spawnBeing({1, 1, 0});
    setHealth(caster, 50.0f);
    // The heal is the stamina cost times the value: 20 * 0.5 = 10, which takes the caster from 50
    // to 60.
    Ability paid = abilityWith({modifier(EffectKind::HealthForStamina, 0.5f)});
    paid.costStamina = 20;
    EXPECT_TRUE(use(caster, paid, 0, {{1, 1, 0}}));
    EXPECT_FLOAT_EQ(healthOf(caster), 60.0f);

    setHealth(caster, 100.0f);
    MessageLog::instance().lines.clear();
    // At 100 health the cast heal has nothing to give back, so it returns false and stays out of
    // the log.
    EXPECT_FALSE(AbilityProcessor::applyCastHeals(manager, caster, abilityWith({modifier(EffectKind::CastHeals, 5)})));
    EXPECT_TRUE(MessageLog::instance().lines.empty());

    EXPECT_FALSE(AbilityProcessor::applyHealthForStamina(manager, 0, paid)) << "no caster, no health to pay";
}

TEST_F(EffectResourcesTest, CooldownsGrowShrinkAndClear)
{
    const int caster = spawnBeing({1, 1, 0});
    const int target = spawnBeing({2, 1, 0});
    giveAbilities(target, 95.0f).abilities.pop_back();
    giveAbilities(caster, 90.0f);
    AbilityUser& theirs = manager.getComponent<AbilityUser>(target);
    AbilityUser& mine = manager.getComponent<AbilityUser>(caster);

    // The mark at 95 lies before minute 100, so it is counted from now: 100 + 10 = 110. The second
    // use finds 110 still ahead and adds to it, giving 120.
    use(caster, abilityWith({modifier(EffectKind::IncreaseTargetCooldown, 10)}), target);
    EXPECT_FLOAT_EQ(theirs.lastUse.at("slash"), 110.0f) << "a mark already passed starts again from now";
    use(caster, abilityWith({modifier(EffectKind::IncreaseTargetCooldown, 10)}), target);
    EXPECT_FLOAT_EQ(theirs.lastUse.at("slash"), 120.0f) << "a mark still ahead grows";

    Ability reduce = abilityWith({modifier(EffectKind::ReduceRandomCooldown, 4)});
    // Used at 90 with a cooldown of 20, the ability is busy until 110. Taking 4 off the mark gives
    // 86, so it is ready at 106.
    EXPECT_TRUE(AbilityProcessor::applyReduceRandomCooldown(manager, caster, reduce));
    EXPECT_FLOAT_EQ(mine.lastUse.at("slash"), 86.0f);
    // A use at 0 plus 20 minutes is long over, so nothing is cooling. The call still succeeds but
    // must not add a line.
    mine.lastUse["slash"] = 0.0f;
    const std::size_t lines = MessageLog::instance().lines.size();
    EXPECT_TRUE(AbilityProcessor::applyReduceRandomCooldown(manager, caster, reduce)) << "nothing cooling still holds";
    EXPECT_EQ(MessageLog::instance().lines.size(), lines);

    mine.lastUse["slash"] = 95.0f;
    // A second slot now points at the same ability, so going through the slots meets it twice. The
    // single line shows that it was handled once.
    mine.slots[2] = 0;
    std::vector<Kelvane::GridPosition> self{{1, 1, 0}};
    MessageLog::instance().lines.clear();
    EXPECT_TRUE(use(caster, abilityWith({modifier(EffectKind::ClearCooldowns, 1)}), caster, self));
    EXPECT_FLOAT_EQ(mine.lastUse.at("slash"), 0.0f);
    EXPECT_EQ(MessageLog::instance().lines.size(), 1u) << "cleared once though slotted twice";
    EXPECT_FALSE(use(caster, abilityWith({modifier(EffectKind::ClearCooldowns, 0)}), caster, self));
}

TEST_F(EffectResourcesTest, AKillingBlowQueuesTheCooldownResetOnlyForValueOne)
{
    for (const int value : {1, 2}) {
        SCOPED_TRACE(value);
        const int caster = spawnBeing({1, value, 0});
        give<AbilityUser>(caster);
        const int victim = spawnBeing({2, value, 0});
        // With 3 health against a fixed 50 damage the blow is sure to kill.
        setHealth(victim, 3.0f);
        Ability blow = abilityWith({rangeModifier(EffectKind::Damage, 50, 50), modifier(EffectKind::DamageType, 9),
                                    modifier(EffectKind::ResetCooldownOnKill, value)});
        use(caster, blow, victim);
        // Stops here if the victim lived, because an empty reset list would then say nothing about
        // the value.
        ASSERT_LE(healthOf(victim), 0.0f);
        const auto& reset = manager.getComponent<AbilityUser>(caster).cooldownsToReset;
        EXPECT_EQ(reset.size(), value == 1 ? 1u : 0u);
    }
}

TEST_F(EffectResourcesTest, SenseFindsTaggedCreaturesWithinTheDisc)
{
    const int player = makePlayer({5, 5, 0});
    give<Player>(player);
    const int near = spawnBeing({6, 6, 0});
    give(near, Tags{}).tags = {"beast"};
    // Both creatures carry the tag, so distance alone decides: this one is four tiles off with a
    // range of 3, the other one diagonal step away.
    const int far = spawnBeing({9, 5, 0});
    give(far, Tags{}).tags = {"beast"};
    Ability sense = abilityWith({});
    sense.range = 3;
    EXPECT_FALSE(AbilityProcessor::applySense(manager, player, sense)) << "no tag to sense";
    sense.namedEffects.push_back({EffectKind::Sense, "beast"});
    EXPECT_TRUE(AbilityProcessor::applySense(manager, player, sense));
    // Compares the whole list, which also rules out the far creature and the player.
    EXPECT_EQ(manager.getComponent<Player>(player).sensedEntities, std::vector<int>{near});
}

} // namespace
