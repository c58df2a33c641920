/*
 * Checks what damaging abilities do to creatures and things: health lost, life drawn, who is
 * spared, and what is reported. A test places its targets, has an ability applied to one entity or
 * a list of tiles, then reads the health components, the message log, the damage numbers and the
 * death candidates. Most go through the fixture's use(); the revenge test calls AbilityProcessor
 * directly because it has to inspect the queue it passes in. Log lines add up within a test, so
 * one that counts them after a second use clears the log first.
 */
#include "components/Equipment.h"
#include "components/Party.h"
#include "data/abilities/AbilityTarget.h"
#include "systems/abilities/AbilityTestSupport.h"

namespace {

constexpr int kFire = 1;

class AbilityDamageTest : public AbilityWorld
{
  protected:
    // A thing with health that does not act: a crate on its tile.
    int spawnObject(Kelvane::GridPosition tile)
    {
        // Health keeps its default values, and the first test relies on that when it expects an
        // unhurt crate to have 10.
        const int object = spawn();
        give<Health>(object);
        give(object, Position2D(tile, 0));
        give(object, Name("t_crate", "Crate", "", "", ""));
        RegionMap::instance().pushLayer(makeTileEntry(manager, object), tile);
        return object;
    }

    // Needs at least one line in the log, since back() on an empty list is undefined.
    const std::string& lastLine() const { return MessageLog::instance().lines.back().text; }
};

TEST_F(AbilityDamageTest, HitsOnActorsAndOnThingsThatDoNotAct)
{
    const int caster = spawnBeing({1, 1, 0});
    const int wolf = spawnBeing({2, 2, 0});
    const int crate = spawnObject({3, 3, 0});
    const Ability weak = abilityWith({rangeModifier(EffectKind::Damage, 1, 1)});
    // One use covers both tiles with a fixed roll of 1, so only the kind of target can explain the
    // different outcomes.
    use(caster, weak, 0, {{2, 2, 0}, {3, 3, 0}});
    EXPECT_FLOAT_EQ(healthOf(wolf), 9.0f) << "a creature loses at least 1";
    EXPECT_FLOAT_EQ(healthOf(crate), 10.0f) << "a thing needs 2 points to be hurt";
    ASSERT_EQ(EntityTemplates::instance().damageNumbers.size(), 1u);
    ASSERT_EQ(MessageLog::instance().lines.size(), 1u) << "only the creature's hit is told";
    EXPECT_NE(lastLine().find("deals 1"), std::string::npos) << lastLine();

    const Ability breaker = abilityWith({rangeModifier(EffectKind::Damage, 1, 1)}, static_cast<int>(AbilityTarget::NonActor));
    // Without this the line from the first use would be counted again below.
    MessageLog::instance().lines.clear();
    use(caster, breaker, 0, {{2, 2, 0}, {3, 3, 0}});
    EXPECT_FLOAT_EQ(healthOf(wolf), 9.0f) << "non_actor leaves creatures alone";
    EXPECT_EQ(MessageLog::instance().lines.size(), 1u) << "and still tells of the hit on the thing";
}

TEST_F(AbilityDamageTest, AKillingHitReportsWhatWasLeftAndEntersTheDying)
{
    const int caster = spawnBeing({1, 1, 0});
    const int target = spawnBeing({2, 2, 0});
    // The damage taken is remembered in the target's AbilityUser, so the target needs one for
    // revengeValues to be checked.
    give<AbilityUser>(target);
    // With 3 health left, a hit of 10 counts as 3 in the revenge queue, the damage number and the
    // message alike.
    setHealth(target, 3.0f, 10.0f);
    const Ability fire = abilityWith({rangeModifier(EffectKind::Damage, 10, 10), modifier(EffectKind::DamageType, kFire)});
    use(caster, fire, target);
    EXPECT_TRUE(manager.deathCandidates.contains(target));
    EXPECT_EQ(manager.getComponent<Health>(target).killer, caster);
    EXPECT_EQ(manager.getComponent<Health>(target).killingDamageType, kFire);
    EXPECT_EQ(manager.getComponent<AbilityUser>(target).revengeValues, (std::deque<int>{3}));
    ASSERT_EQ(EntityTemplates::instance().damageNumbers.size(), 1u);
    EXPECT_EQ(EntityTemplates::instance().damageNumbers[0].amount, 3);
    EXPECT_NE(lastLine().find("deals 3"), std::string::npos) << lastLine();
}

TEST_F(AbilityDamageTest, RevengeAddsTheNewestDamageTakenAndEmptiesTheQueue)
{
    const int caster = spawnBeing({1, 1, 0});
    const int target = spawnBeing({2, 2, 0});
    setHealth(target, 100.0f);
    // The newest value is at the back. A counter of 2 takes 9 + 6 = 15, so the target falls from
    // 100 to 85; taking the two oldest would leave 90. The unused 4 is dropped as well, since the
    // whole queue is emptied.
    std::deque<int> revenge{4, 6, 9};
    std::vector<Kelvane::GridPosition> tiles{{2, 2, 0}};
    const Ability ability = abilityWith({rangeModifier(EffectKind::Damage, 0, 0), modifier(EffectKind::RevengeCounter, 2)});
    AbilityProcessor::applyEffects(manager, caster, ability, target, tiles, revenge, {});
    EXPECT_FLOAT_EQ(healthOf(target), 85.0f);
    EXPECT_TRUE(revenge.empty());
}

TEST_F(AbilityDamageTest, LifeDrawnIsCappedAtTheCastersMaximum)
{
    const int caster = spawnBeing({1, 1, 0});
    setHealth(caster, 99.0f);
    const int target = spawnBeing({2, 2, 0});
    setHealth(target, 100.0f);
    // All 10 points of damage would return as life, but from 99 there is room for only 1 below the
    // maximum of 100, and the message tells the amount really gained.
    use(caster, abilityWith({rangeModifier(EffectKind::Damage, 10, 10), modifier(EffectKind::DamageAsLife, 1.0f)}), target);
    EXPECT_FLOAT_EQ(healthOf(caster), 100.0f);
    EXPECT_NE(lastLine().find("draws 1 life"), std::string::npos) << lastLine();
}

TEST_F(AbilityDamageTest, WhoIsSpared)
{
    const int caster = makePlayer({1, 1, 0});
    const int ally = spawnBeing({2, 1, 0});
    give<Party>(ally);
    const int foe = spawnBeing({3, 1, 0});
    const std::vector<Kelvane::GridPosition> area{{1, 1, 0}, {2, 1, 0}, {3, 1, 0}};
    struct Case
    {
        const char* what;
        Ability ability;
        bool casterHit;
        bool allyHit;
    };
    // The caster here is the player, so the second case shows that ignore_party covers the player
    // as well as a creature with a Party component. The third spares the caster alone and still
    // hits the ally.
    const std::vector<Case> cases{
        {"a plain blast hits everyone", abilityWith({rangeModifier(EffectKind::Damage, 2, 2)}), true, true},
        {"ignore_party spares the party and the player",
         abilityWith({rangeModifier(EffectKind::Damage, 2, 2), modifier(EffectKind::IgnoreParty, 1)}), false, false},
        {"a blast around the caster spares the caster",
         abilityWith({rangeModifier(EffectKind::Damage, 2, 2)}, static_cast<int>(AbilityTarget::AoeSelf)), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Damage from the previous case would otherwise make a spared creature look hit.
        for (int being : {caster, ally, foe})
            setHealth(being, 50.0f);
        use(caster, c.ability, 0, area);
        EXPECT_EQ(healthOf(caster) < 50.0f, c.casterHit);
        EXPECT_EQ(healthOf(ally) < 50.0f, c.allyHit);
        // The foe is hit in every case, so an ability that did nothing at all could not pass as
        // sparing the others.
        EXPECT_LT(healthOf(foe), 50.0f);
    }
}

TEST_F(AbilityDamageTest, WeatherDamageAndNamesThatLookLikeLinks)
{
    const int target = spawnBeing({2, 2, 0});
    // The name holds link markup, which must not turn the told line into a link.
    manager.getComponent<Name>(target).name = "[link=webLink@http://x]";
    // Caster 0 stands for no creature, and the weather's name is passed in its place. The line
    // then says what the target takes, not what someone deals.
    use(0, abilityWith({rangeModifier(EffectKind::Damage, 2, 2)}), 0, {{2, 2, 0}}, "Hailstorm");
    EXPECT_FLOAT_EQ(healthOf(target), 8.0f);
    ASSERT_EQ(MessageLog::instance().lines.size(), 1u);
    EXPECT_NE(lastLine().find("takes 2"), std::string::npos) << "the caster-less line: " << lastLine();
    EXPECT_FALSE(opensLink(lastLine())) << lastLine();
}

TEST_F(AbilityDamageTest, AThrowingAbilityWithNoTileToLandOnThrowsNothing)
{
    const int caster = spawnBeing({1, 1, 0});
    give<Equipment>(caster);
    const int spear = makeWeapon(Combat::kSpear, {{3, 3, 0}}, 1, 4);
    equipmentOf(caster).slots[8] = static_cast<std::uint32_t>(spear);
    // The spear has to be both in slot 8 and set as the user's weapon, so that there is something
    // the ability could throw.
    give<AbilityUser>(caster).weapon = spear;
    Ability toss = abilityWith({rangeModifier(EffectKind::Damage, 1, 1), modifier(EffectKind::DamageWeapon, 1.0f)});
    toss.range = -1;
    // With no target entity and no tiles the use still reports success, and the spear must remain
    // in its slot.
    EXPECT_TRUE(use(caster, toss, 0, {}));
    EXPECT_EQ(equipmentOf(caster).slots[8], static_cast<std::uint32_t>(spear));
}

TEST_F(AbilityDamageTest, DamageStaysForLaterTargetsOfTheSameUse)
{
    const int caster = spawnBeing({1, 1, 0});
    const int first = spawnBeing({3, 1, 0});
    const int second = spawnBeing({5, 1, 0});
    for (int being : {first, second})
        setHealth(being, 100.0f);
    // Each tile between target and caster adds 1 to the low end and the amplifier's 1 to the high.
    AbilityAmplifier reaching;
    reaching.id = "reaching";
    reaching.secondaryValues[EffectKind::DistanceDamage] = EffectValue::ofInt(1);
    // The ability refers to the amplifier by id only, so it has to be registered before the use.
    skills.setAmplifier(reaching);
    Ability ability = abilityWith({rangeModifier(EffectKind::Damage, 0, 0), modifier(EffectKind::DistanceDamage, 1)});
    ability.amplifiers = {"reaching"};
    // Both ends of the range rise equally, so the roll is fixed. The first target is 2 steps away:
    // 0 + 2 = 2, leaving 98. The raised range is carried on to the second, 4 steps away: 2 + 4 =
    // 6, leaving 94. These numbers depend on the nearer tile being handled first.
    use(caster, ability, 0, {{3, 1, 0}, {5, 1, 0}});
    EXPECT_FLOAT_EQ(healthOf(first), 98.0f);
    EXPECT_FLOAT_EQ(healthOf(second), 94.0f) << "2 from the first target plus 4 of its own";
}

} // namespace
