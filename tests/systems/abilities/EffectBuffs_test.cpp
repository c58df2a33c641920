/*
 * Checks healing, light and timed modifiers: what they change on the target, whether the use
 * reports success and how many lines reach the log. The tests spawn beings, send a small ability
 * through use() and read the target's components and the log afterwards. The log and the clock are
 * singletons, so tables clear the lines before each case, and expected end times count from minute
 * 100 unless a test moves the clock. Each case in a table has its own tiles, which keeps beings of
 * earlier cases out of the way.
 */
#include "components/LightSource.h"
#include "components/Sight.h"
#include "systems/abilities/AbilityTestSupport.h"

namespace {

class EffectBuffsTest : public AbilityWorld
{
  protected:
    std::size_t lineCount() const { return MessageLog::instance().lines.size(); }
    // The log must hold a line, since back() on an empty one is undefined; check the count first.
    const std::string& lastLine() const { return MessageLog::instance().lines.back().text; }
    // A being without an Effects component counts as 0, so a test need not know whether one was
    // ever added.
    std::size_t effectCount(int entity)
    {
        return manager.has<Effects>(entity) ? manager.getComponent<Effects>(entity).activeEffects.size() : 0u;
    }
};

// The range 5 to 5 takes the roll out of it: 98 + 5 is cut to 100. At full health the use still
// succeeds but says nothing, hence 0 lines with a true result.
TEST_F(EffectBuffsTest, HealingClosesWoundsUpToTheMaximumOnly)
{
    struct Case
    {
        const char* name;
        float current;
        float expected;
        std::size_t lines;
    };
    int row = 1;
    for (const Case& c : {Case{"full health", 100.0f, 100.0f, 0}, Case{"two below", 98.0f, 100.0f, 1}}) {
        SCOPED_TRACE(c.name);
        ++row;
        MessageLog::instance().lines.clear();
        const int caster = spawnBeing({1, row, 0});
        const int target = spawnBeing({2, row, 0});
        setHealth(target, c.current);
        EXPECT_TRUE(use(caster, abilityWith({rangeModifier(EffectKind::Heal, 5, 5)}), target));
        EXPECT_FLOAT_EQ(healthOf(target), c.expected);
        EXPECT_EQ(lineCount(), c.lines);
    }
}

// Both tiles are struck and the stranger is even the named target, yet only the player goes from
// 50 to 55.
TEST_F(EffectBuffsTest, ThePlayerHealsOnlyItselfAndWhatItControls)
{
    const int player = makePlayer({2, 2, 0});
    setHealth(player, 50.0f);
    const int stranger = spawnBeing({3, 2, 0});
    setHealth(stranger, 50.0f);
    use(player, abilityWith({rangeModifier(EffectKind::Heal, 5, 5)}), stranger, {{2, 2, 0}, {3, 2, 0}});
    EXPECT_FLOAT_EQ(healthOf(player), 55.0f);
    EXPECT_FLOAT_EQ(healthOf(stranger), 50.0f);
}

TEST_F(EffectBuffsTest, LightGoesToTheTargetUnlessItShinesAlready)
{
    const int caster = spawnBeing({1, 1, 0});
    const int target = spawnBeing({4, 4, 0});
    const Ability light = abilityWith({modifier(EffectKind::LightSource, 3)}, 0, 10.0f);
    EXPECT_FALSE(use(caster, light, 0, {{20, 20, 0}})) << "no tile entity, no light";
    EXPECT_TRUE(use(caster, light, target));
    const LightSource& lamp = manager.getComponent<LightSource>(target);
    EXPECT_EQ(lamp.range, 3);
    // The light burns for the ability's duration: minute 100 plus 10.
    EXPECT_FLOAT_EQ(lamp.finish, 110.0f);
    MessageLog::instance().lines.clear();
    // A target already lit makes the use fail, but the player is told so in one line.
    EXPECT_FALSE(use(caster, light, target));
    EXPECT_EQ(lineCount(), 1u);
}

TEST_F(EffectBuffsTest, TimedModifiersReportWhetherTheyHelp)
{
    struct Case
    {
        const char* name;
        AbilityEffect effect;
        std::size_t lines;
        // Chooses which of the two outcome texts is expected. A value of 0 still counts as
        // success; only the negative ones here do not.
        bool success;
    };
    const Case cases[]{
        {"negative damage reduction", modifier(EffectKind::DamageReduce, -5), 1, false},
        {"no damage reduction", modifier(EffectKind::DamageReduce, 0), 1, true},
        {"magic deflection says nothing", modifier(EffectKind::MagicDeflection, 4), 0, true},
        {"sight lost", modifier(EffectKind::Sight, -3), 1, false},
    };
    int row = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++row;
        MessageLog::instance().lines.clear();
        const int caster = spawnBeing({1, row, 0});
        // Lines about others are for what the player sees.
        const int target = makePlayer({2, row, 0});
        // A waiting action, so the sight case can show that changed sight throws the queue away.
        manager.getComponent<Actor>(target).actionQueue.push_back(Action(7, "Move"));
        use(caster, abilityWith({c.effect}, 0, 5.0f), target);
        EXPECT_EQ(effectCount(target), 1u);
        ASSERT_EQ(lineCount(), c.lines);
        if (c.lines > 0) {
            // Only the last four characters are compared, so the rest of the logged line may
            // differ from the stored text. Both must be at least that long, or substr throws.
            const auto outcome =
                MessageDatabase::instance().getAbilityEffectOutcome(static_cast<int>(c.effect.kind), c.success).text;
            EXPECT_EQ(lastLine().substr(lastLine().size() - 4), outcome.substr(outcome.size() - 4)) << lastLine();
        }
        if (c.effect.kind == EffectKind::Sight) {
            EXPECT_TRUE(manager.getComponent<Actor>(target).actionQueue.empty());
        }
    }
}

// Two attributes of one ability give two lines, in the order of the list, but a single active
// effect. The second use comes at minute 102, while the first runs until 105; renewing it would
// have moved the end to 107.
TEST_F(EffectBuffsTest, AttributesAreReportedOnceWhileTheEffectRuns)
{
    const int caster = spawnBeing({1, 1, 0});
    const int target = spawnBeing({2, 1, 0});
    const Ability blessing =
        abilityWith({modifier(EffectKind::Strength, 2), modifier(EffectKind::Dexterity, 3)}, 0, 5.0f);
    use(caster, blessing, target);
    ASSERT_EQ(lineCount(), 2u);
    EXPECT_NE(MessageLog::instance().lines[0].text.find('2'), std::string::npos);
    EXPECT_NE(MessageLog::instance().lines[1].text.find('3'), std::string::npos);
    EXPECT_EQ(effectCount(target), 1u);
    WorldClock::instance().minute = 102.0f;
    use(caster, blessing, target);
    EXPECT_EQ(lineCount(), 2u);
    EXPECT_FLOAT_EQ(manager.getComponent<Effects>(target).activeEffects[0].endTime, 105.0f) << "not prolonged";
}

TEST_F(EffectBuffsTest, VulnerabilityOfZeroIsNothingAndItLastsItsOwnMinutes)
{
    const int caster = spawnBeing({1, 1, 0});
    const int target = spawnBeing({2, 1, 0});
    EXPECT_FALSE(use(caster, abilityWith({modifier(EffectKind::Vulnerable, 0)}, 0, 30.0f), target));
    EXPECT_EQ(effectCount(target), 0u);
    EXPECT_TRUE(use(caster, abilityWith({modifier(EffectKind::Vulnerable, 4)}, 0, 30.0f), target));
    // The value itself is the time in minutes: 100 + 4, not 100 + 30 from the ability's duration.
    EXPECT_FLOAT_EQ(manager.getComponent<Effects>(target).activeEffects[0].endTime, 104.0f);
}

TEST_F(EffectBuffsTest, HidingEndsWithTheAbilityAndItsCastTime)
{
    const int caster = spawnBeing({1, 1, 0});
    Ability hide = abilityWith({modifier(EffectKind::Hide, 1)}, static_cast<int>(AbilityTarget::Self), 10.0f);
    hide.castTime = 2.0f;
    give<AbilityUser>(caster);
    EXPECT_TRUE(use(caster, hide, caster));
    // Hiding counts the cast time as well, 100 + 10 + 2, while the active effect of this caster,
    // who is not the player, ends at 100 + 10.
    EXPECT_FLOAT_EQ(manager.getComponent<Effects>(caster).hideEndTime, 112.0f);
    EXPECT_FLOAT_EQ(manager.getComponent<Effects>(caster).activeEffects[0].endTime, 110.0f)
        << "only the player's effect waits for its cast";
}

TEST_F(EffectBuffsTest, EachTimedBuffIsRecordedAndNamesItsTarget)
{
    const AbilityEffect buffs[]{
        modifier(EffectKind::MovementSpeed, 1.5f), modifier(EffectKind::AttackSpeed, 1.2f),
        modifier(EffectKind::DamageBonus, 4),      modifier(EffectKind::FullVision, 1),
        modifier(EffectKind::Resistance, 3),       modifier(EffectKind::Regeneration, 0.5f),
        modifier(EffectKind::PowerUp, 2),          modifier(EffectKind::Deflection, 0.2f),
        modifier(EffectKind::HitChance, 5),        modifier(EffectKind::ParryChance, 5),
        modifier(EffectKind::Silence, 1),          modifier(EffectKind::Thorns, 2),
        modifier(EffectKind::ResistancePercent, 0.1f), modifier(EffectKind::AbilityDamageMultiplier, 0.2f),
        modifier(EffectKind::DamageReducePercent, 0.1f), modifier(EffectKind::DamageBonusPercent, 0.1f),
    };
    int row = 0;
    for (const AbilityEffect& buff : buffs) {
        SCOPED_TRACE(static_cast<int>(buff.kind));
        ++row;
        MessageLog::instance().lines.clear();
        // Gives each of the 16 buffs its own pair of tiles: rows 1 to 12 use x = 1, and row 13
        // starts again at y = 2 with x = 6.
        const int x = row > 12 ? 6 : 1;
        const int caster = spawnBeing({x, row % 12 + 1, 0});
        const int target = makePlayer({x + 1, row % 12 + 1, 0});
        manager.getComponent<Name>(target).name = "Target" + std::to_string(row);
        // Cleared first, so that finding it set after FullVision proves the effect asked for a new
        // field of view.
        give<Sight>(target).fovDirty = false;
        EXPECT_TRUE(use(caster, abilityWith({buff}, 0, 5.0f), target));
        EXPECT_EQ(effectCount(target), 1u);
        ASSERT_EQ(lineCount(), 1u);
        EXPECT_NE(lastLine().find("Target" + std::to_string(row)), std::string::npos) << lastLine();
        if (buff.kind == EffectKind::FullVision) {
            EXPECT_TRUE(manager.getComponent<Sight>(target).fovDirty);
        }
    }
}

} // namespace
