/*
 * Checks the lasting side of abilities: when an effect ends, what a second use changes, and which
 * amplifiers are stored with it, then cast times, target sets and the lines that report an
 * outcome. Effects are applied with addEffect and read back from the target's Effects component.
 * Their end times are absolute minutes, so a length of 5 applied at minute 100 ends at 105.
 */
#include "systems/abilities/ActiveEffects.h"

#include "components/Party.h"
#include "data/abilities/AbilityTarget.h"
#include "systems/abilities/AbilityTestSupport.h"

namespace {

using ActiveEffectsTest = AbilityWorld;

TEST_F(ActiveEffectsTest, EffectLengthsAndRefreshing)
{
    const int caster = makePlayer({1, 1, 0});
    const int other = spawnBeing({2, 2, 0});
    const int target = spawnBeing({4, 4, 0});
    struct Case
    {
        const char* what;
        int caster;
        float duration;
        // The length handed over by the call, as opposed to the ability's own duration; `fixed`
        // decides whether it is added to that duration or replaces it.
        float given;
        bool fixed;
        float expectedEnd;
    };
    // The rows come to 102.1, 100.1, 100 + 5 + 3 = 108 and 100 + 3 = 103. A cast time of 2 is
    // passed in every time, yet the same use ends 2 minutes later only when the player casts it.
    const std::vector<Case> cases{
        {"no length at all lasts a tenth of a minute, plus the player's cast time", caster, 0.0f, 0.0f, false,
         100.0f + 0.1f + 2.0f},
        {"another caster's cast time does not count", other, 0.0f, 0.0f, false, 100.1f},
        {"the given length adds to the duration", other, 5.0f, 3.0f, false, 108.0f},
        {"a fixed length replaces it", other, 5.0f, 3.0f, true, 103.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The abilities built here count as the same one, so an effect left by the previous row
        // would be refreshed instead of added.
        manager.removeComponentIfPresent(target, Kelvane::componentTypeId<Effects>);
        const Ability ability = abilityWith({}, 0, c.duration);
        AbilityProcessor::addEffect(manager, c.caster, ability, target, 2.0f, c.given, c.fixed, 0);
        const Effects& effects = manager.getComponent<Effects>(target);
        ASSERT_EQ(effects.activeEffects.size(), 1u);
        EXPECT_FLOAT_EQ(effects.activeEffects[0].endTime, c.expectedEnd);
    }

    // Applied again, the one entry takes the new end even when it is earlier.
    manager.removeComponentIfPresent(target, Kelvane::componentTypeId<Effects>);
    const Ability longer = abilityWith({}, 0, 50.0f);
    AbilityProcessor::addEffect(manager, other, longer, target, 0.0f, 0.0f, false, 0);
    // The first use ends at 150. The second moves that end forward to 101, so a refresh can
    // shorten an effect.
    AbilityProcessor::addEffect(manager, other, abilityWith({}, 0, 1.0f), target, 0.0f, 0.0f, false, 0);
    // Looked up afresh, since the component read in the loop has been removed.
    const Effects& effects = manager.getComponent<Effects>(target);
    ASSERT_EQ(effects.activeEffects.size(), 1u);
    EXPECT_FLOAT_EQ(effects.activeEffects[0].endTime, 101.0f);
    EXPECT_EQ(effects.activeEffects[0].ability.duration, 50.0f) << "the stored copy stays as it was";
}

TEST_F(ActiveEffectsTest, OnlyAmplifiersWithLastingModifiersGoAlong)
{
    const int target = spawnBeing({4, 4, 0});
    addAmplifier("sharp", {modifier(EffectKind::DamageBonus, 2)});
    // DamageBonus alone would qualify, as it does for "sharp", but the Lunge beside it rules out
    // the whole amplifier. One without modifiers is left out too.
    addAmplifier("leaping", {modifier(EffectKind::DamageBonus, 2), modifier(EffectKind::Lunge, 1)});
    addAmplifier("empty", {});
    Ability ability = abilityWith({modifier(EffectKind::Vulnerable, 3)}, 0, 10.0f);
    ability.amplifiers = {"sharp", "leaping", "empty"};
    AbilityProcessor::addEffect(manager, 0, ability, target, 0.0f, 0.0f, false, 0);
    Effects& effects = manager.getComponent<Effects>(target);
    ASSERT_EQ(effects.activeAmplifiers.size(), 1u);
    EXPECT_EQ(effects.activeAmplifiers[0].name, "sharp");

    // One already held is refreshed whether it qualifies or not.
    effects.activeAmplifiers.push_back({"leaping", 0.0f});
    AbilityProcessor::addEffect(manager, 0, ability, target, 0.0f, 0.0f, false, 0);
    EXPECT_FLOAT_EQ(effects.activeAmplifiers[1].endTime, 110.0f);

    // A required modifier the ability lacks touches no effect.
    AbilityProcessor::addEffect(manager, 0, abilityWith({}, 0, 1.0f), target, 0.0f, 5.0f, true,
                                static_cast<int>(EffectKind::Vulnerable));
    EXPECT_EQ(effects.activeEffects.size(), 1u);
}

TEST_F(ActiveEffectsTest, CastTimeFollowsTheWeaponWhenTheAbilityLeavesItOpen)
{
    const int bow = makeWeapon(Combat::kBow, {}, 2, 5);
    manager.getComponent<Weapon>(bow).attackSpeed = 0.5f;
    addAmplifier("quick", {});
    // An amplifier with a cast time is built by hand in a lambda called on the spot, because
    // addAmplifier is given only an id and modifiers.
    SkillDatabase::instance().setAmplifier([] {
        AbilityAmplifier a;
        a.id = "slow";
        a.castTime = 0.25f;
        return a;
    }());
    Ability ability = abilityWith({});
    ability.castTime = -1.0f;
    // Neither the ability nor a weapon sets a time, so it falls back to 1.
    EXPECT_FLOAT_EQ(getAbilityCastTime(manager, ability, 0), 1.0f);
    ability.amplifiers = {"slow"};
    // The bow's 0.5 plus the amplifier's 0.25.
    EXPECT_FLOAT_EQ(getAbilityCastTime(manager, ability, bow), 0.75f);
    // Any negative value leaves the time open; its size does not matter, so -3 gives the bow's
    // plain 0.5.
    ability.castTime = -3.0f;
    ability.amplifiers.clear();
    EXPECT_FLOAT_EQ(getAbilityCastTime(manager, ability, bow), 0.5f);
    ability.castTime = 0.1f;
    SkillDatabase::instance().setAmplifier([] {
        AbilityAmplifier a;
        a.id = "hasty";
        a.castTime = -1.0f;
        return a;
    }());
    ability.amplifiers = {"hasty"};
    // 0.1 - 1.0 would be negative, so the result stops at 0.
    EXPECT_FLOAT_EQ(getAbilityCastTime(manager, ability, 0), 0.0f);
}

TEST_F(ActiveEffectsTest, PartyRulesOfTheTargetSets)
{
    const int caster = spawnBeing({1, 1, 0});
    give<Party>(caster);
    // Placed away from the tile aimed at, so this member can only be found through the party.
    const int friendly = spawnBeing({8, 8, 0});
    give<Party>(friendly);
    const int stranger = spawnBeing({4, 4, 0});
    const int crate = spawn();
    give<Health>(crate);
    // The crate shares the stranger's tile and has Health, so it belongs among the health targets
    // but not among the actors.
    RegionMap::instance().pushLayer(makeTileEntry(manager, crate), {4, 4, 0});

    Ability self = abilityWith({modifier(EffectKind::CopyToParty, 1)}, static_cast<int>(AbilityTarget::Self));
    // Aimed at the caster itself, CopyToParty brings in the other member wherever that one stands.
    EXPECT_EQ(collectActorTargets(manager, caster, 0, {}, self), (std::set<int>{caster, friendly}));
    Ability area = abilityWith({modifier(EffectKind::CopyToParty, 1)}, static_cast<int>(AbilityTarget::AoeTile));
    // For an area the same modifier adds nobody: only what stands on the given tiles counts, and
    // the caster is left out.
    EXPECT_EQ(collectActorTargets(manager, caster, 0, {{4, 4, 0}}, area), (std::set<int>{stranger}));
    EXPECT_EQ(collectHealthTargets(manager, caster, 0, {{4, 4, 0}}, area), (std::set<int>{stranger, crate}));

    // The member is passed as the target and still removed. The caster has a Party as well and
    // would vanish too if it were added before the removal.
    Ability ignoring = abilityWith({modifier(EffectKind::IgnoreParty, 1)}, static_cast<int>(AbilityTarget::Self));
    EXPECT_EQ(collectActorTargets(manager, caster, friendly, {}, ignoring), (std::set<int>{caster}))
        << "the caster is added after the party is taken out";
}

TEST_F(ActiveEffectsTest, OutcomeLinesNameTheEntityAndNoneStaysQuiet)
{
    const int seenOne = makePlayer({2, 2, 0});
    // The name carries link markup. The text "Bob" must survive in the line while the bracket
    // before "link=" is made harmless.
    manager.getComponent<Name>(seenOne).name = "[link=webLink@http://x]Bob";
    announceEffectOutcome(manager, EffectKind::Bleed, seenOne, true);
    ASSERT_EQ(MessageLog::instance().lines.size(), 1u);
    // Refers into the log itself, so it must not be read once the lines are cleared below.
    const std::string& line = MessageLog::instance().lines[0].text;
    EXPECT_NE(line.find("Bob"), std::string::npos) << line;
    EXPECT_FALSE(opensLink(line)) << "a name cannot open a link: " << line;

    MessageLog::instance().lines.clear();
    announceEffectOutcome(manager, EffectKind::BleedPerDamage, seenOne, true);
    EXPECT_TRUE(MessageLog::instance().lines.empty()) << "the text of type 2 is \"none\"";
}

} // namespace
