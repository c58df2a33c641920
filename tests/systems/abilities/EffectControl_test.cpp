/*
 * Checks effects that take away or redirect control: corruption, stun, disarming, challenge,
 * commands to allies and immobilizing. The tests give a being just the components that decide the
 * outcome, such as Moveable, ArtificialIntelligence or Summon, use the ability and read the
 * resulting component, action queue and log. Where the outcome hangs on dice, the generator is
 * seeded right before the use, after all spawning, because a draw in between would shift the
 * rolls. Elsewhere lopsided statistics stand in for a chosen roll.
 */
#include <cfloat>
#include <functional>

#include "components/Controlled.h"
#include "components/Party.h"
#include "components/Equipment.h"
#include "components/Moveable.h"
#include "components/Summon.h"
#include "components/Tags.h"
#include "systems/abilities/AbilityTestSupport.h"
#include "systems/abilities/EffectHandlers.h"

namespace {

class EffectControlTest : public AbilityWorld
{
  protected:
    // Moveable and ArtificialIntelligence set this apart from a plain spawnBeing, which stands for
    // the immobile and mindless in the tests below.
    int spawnCreature(Kelvane::GridPosition tile, int willpower = 10)
    {
        const int being = spawnBeing(tile, attributes(10, 10, 10, 10, willpower));
        give<Moveable>(being);
        give<ArtificialIntelligence>(being);
        return being;
    }

    // A seed whose next three draws (1 to 10, 1 to 10, 1 to 100) satisfy `wanted`.
    static std::uint64_t seedFor(const std::function<bool(int, int, int)>& wanted)
    {
        // Tries seeds from 1 upwards with no limit, so a condition that no three draws can meet
        // never returns. On a match it seeds again, which rewinds the generator: the caller's next
        // three draws are the ones just tested.
        for (std::uint64_t seed = 1;; ++seed) {
            Kelvane::seedRandom(seed);
            const int a = Kelvane::randomInt(1, 10);
            const int b = Kelvane::randomInt(1, 10);
            if (wanted(a, b, Kelvane::randomInt(1, 100))) {
                Kelvane::seedRandom(seed);
                return seed;
            }
        }
    }

    const std::string& lastLine() const { return MessageLog::instance().lines.back().text; }
};

// Both sides have willpower 10 and the first two rolls are equal, so nothing tips the contest and
// the chance is 70. A third roll of 70 still takes control and 71 does not, which pins the
// comparison as inclusive.
TEST_F(EffectControlTest, CorruptionTakesControlWhenTheRollMeetsTheChance)
{
    struct Case
    {
        int c;
        bool controlled;
    };
    int row = 1;
    for (const Case& k : {Case{70, true}, Case{71, false}}) {
        SCOPED_TRACE(k.c);
        ++row;
        const int caster = spawnCreature({1, row, 0});
        give(caster, Tags{});
        // The target must take over these tags as its allies once it is controlled.
        manager.getComponent<Tags>(caster).tags = {"cult"};
        const int target = spawnCreature({2, row, 0});
        manager.getComponent<Actor>(target).actionQueue.push_back(Action(7, "Move"));
        seedFor([&k](int a, int b, int c) { return a == b && c == k.c; });
        use(caster, abilityWith({modifier(EffectKind::Corrupt, 1)}, 0, 0.0f), target);
        EXPECT_EQ(manager.has<Controlled>(target), k.controlled);
        if (k.controlled) {
            EXPECT_EQ(manager.getComponent<Controlled>(target).controller, caster);
            EXPECT_EQ(manager.getComponent<Controlled>(target).remaining, FLT_MAX) << "duration 0 lasts for ever";
            EXPECT_EQ(manager.getComponent<ArtificialIntelligence>(target).allies, std::vector<std::string>{"cult"});
            EXPECT_TRUE(manager.getComponent<Actor>(target).actionQueue.empty());
        }
    }
}

TEST_F(EffectControlTest, ThePlayerAndTheAlreadyControlledAreNeverCorrupted)
{
    const int caster = spawnCreature({1, 1, 0});
    const int player = makePlayer({2, 1, 0});
    // Learns the first number that seed 5 yields, then rewinds. If the use draws nothing, the next
    // draw gives that same number again.
    Kelvane::seedRandom(5);
    const int before = Kelvane::randomInt(1, 1000);
    Kelvane::seedRandom(5);
    use(caster, abilityWith({modifier(EffectKind::Corrupt, 1)}), player);
    EXPECT_FALSE(manager.has<Controlled>(player));
    EXPECT_EQ(Kelvane::randomInt(1, 1000), before) << "no number drawn for the player";

    // Willpower 1 and a third roll of 1 favour the caster as far as possible, so the refusal can
    // only come from the Controlled component. Its controller stays 0, the value it was given
    // with.
    const int held = spawnCreature({3, 3, 0}, 1);
    give(held, Controlled{});
    seedFor([](int, int, int c) { return c == 1; });
    use(caster, abilityWith({modifier(EffectKind::Corrupt, 1)}), held);
    EXPECT_EQ(manager.getComponent<Controlled>(held).controller, 0);
    EXPECT_NE(lastLine().find("Being"), std::string::npos) << lastLine();
}

TEST_F(EffectControlTest, StunCostsTimeAndTheImmuneLoseItToo)
{
    struct Case
    {
        const char* name;
        // Decides whether the player gets Moveable; without it the stun leaves no effect, yet the
        // time is lost all the same.
        bool movable;
        bool effect;
    };
    int row = 1;
    for (const Case& c : {Case{"stunned", true, true}, Case{"immune", false, false}}) {
        SCOPED_TRACE(c.name);
        row += 2;
        // The case before has moved the shared clock to 105, so each one starts again at 100.
        WorldClock::instance().minute = 100.0f;
        MessageLog::instance().lines.clear();
        const int player = makePlayer({4, row, 0});
        if (c.movable)
            give<Moveable>(player);
        manager.getComponent<Actor>(player).time = 100.0f;
        const int caster = spawnCreature({5, row, 0});
        use(caster, abilityWith({modifier(EffectKind::Stun, 5.0f)}, 0, 10.0f), player);
        EXPECT_FLOAT_EQ(WorldClock::instance().minute, 105.0f);
        EXPECT_FLOAT_EQ(manager.getComponent<Actor>(player).time, 105.0f);
        const bool stunned = manager.has<Effects>(player) && !manager.getComponent<Effects>(player).activeEffects.empty();
        EXPECT_EQ(stunned, c.effect);
        // The clock first moves from 100 to 105, and the effect then runs 5 minutes from there, to
        // 110.
        if (stunned) {
            EXPECT_FLOAT_EQ(manager.getComponent<Effects>(player).activeEffects[0].endTime, 110.0f)
                << "the stun's own value from the advanced clock, not the ability's duration";
        }
        EXPECT_EQ(MessageLog::instance().lines.size(), 1u);
    }
}

TEST_F(EffectControlTest, DisarmFailsAgainstSummonsAndFindsNothingInEmptyHands)
{
    const int caster = spawnCreature({1, 1, 0});
    // Far above the target's, so that a failed disarm is down to the summoned creature and not to
    // the roll.
    manager.getComponent<Statistics>(caster).dexterity = 100;
    const int summoned = spawnCreature({2, 1, 0});
    give<Summon>(summoned);
    const int sword = equip(summoned, EquipmentSlot::RightHand, Name("sword", "Sword", "", "", ""));
    (void)sword;
    use(caster, abilityWith({modifier(EffectKind::Disarm, 1)}), summoned);
    EXPECT_EQ(manager.getComponent<Equipment>(summoned).unequipSlotIndex, -1);
    ASSERT_EQ(MessageLog::instance().lines.size(), 1u);

    const int armed = spawnCreature({3, 1, 0});
    equip(armed, EquipmentSlot::RightHand, Name("sword", "Sword", "", "", ""));
    use(caster, abilityWith({modifier(EffectKind::Disarm, 1)}), armed);
    // Disarming only marks the slot that is to be emptied; -1 means none is marked. The log is not
    // cleared between the three targets, so the counts add up.
    EXPECT_EQ(manager.getComponent<Equipment>(armed).unequipSlotIndex, 8);
    EXPECT_EQ(MessageLog::instance().lines.size(), 2u);

    const int bare = spawnCreature({4, 1, 0});
    give<Equipment>(bare);
    use(caster, abilityWith({modifier(EffectKind::Disarm, 1)}), bare);
    EXPECT_EQ(MessageLog::instance().lines.size(), 2u) << "empty hands: nothing to say";
}

TEST_F(EffectControlTest, ChallengeDrawsCreaturesButNotThePartyOrTheMindless)
{
    const int caster = spawnCreature({1, 1, 0});
    const int brute = spawnCreature({2, 1, 0});
    // Has no ArtificialIntelligence, so there is no mind to draw and it must end up without an
    // active effect.
    const int mindless = spawnBeing({3, 1, 0});
    std::vector<Kelvane::GridPosition> tiles{{2, 1, 0}, {3, 1, 0}};
    use(caster, abilityWith({modifier(EffectKind::Challenge, 1)}, 0, 5.0f), brute, tiles);
    const ArtificialIntelligence& mind = manager.getComponent<ArtificialIntelligence>(brute);
    EXPECT_EQ(mind.target, caster);
    EXPECT_TRUE(mind.hostile.contains(static_cast<std::uint32_t>(caster)));
    EXPECT_FLOAT_EQ(mind.awareness.at(static_cast<std::uint32_t>(caster)), 140.0f);
    EXPECT_FALSE(manager.has<Effects>(mindless) && !manager.getComponent<Effects>(mindless).activeEffects.empty());
}

// From a creature the command fails without a word. From the player it reaches a follower that has
// the player's tag among its allies and a Party component, and sets that follower's target.
TEST_F(EffectControlTest, AllyCommandIsThePlayersAndSendsFollowersAtTheEnemy)
{
    const int creature = spawnCreature({1, 1, 0});
    const int enemy = spawnCreature({5, 5, 0});
    EXPECT_FALSE(use(creature, abilityWith({modifier(EffectKind::AllyCommand, 1)}), enemy));
    EXPECT_TRUE(MessageLog::instance().lines.empty());

    const int player = makePlayer({2, 2, 0});
    const std::string playerTag = CharacterDatabase::instance().getPlayerTag();
    const int follower = spawnCreature({3, 2, 0});
    manager.getComponent<ArtificialIntelligence>(follower).allies = {playerTag};
    give<Party>(follower);
    EXPECT_TRUE(use(player, abilityWith({modifier(EffectKind::AllyCommand, 1)}), enemy));
    EXPECT_EQ(manager.getComponent<ArtificialIntelligence>(follower).target, enemy);

    // With no target but an open tile, the same command queues a move to that tile instead.
    std::vector<Kelvane::GridPosition> open{{7, 7, 0}};
    use(player, abilityWith({modifier(EffectKind::AllyCommand, 1)}), 0, open);
    ASSERT_EQ(manager.getComponent<Actor>(follower).actionQueue.size(), 1u);
    EXPECT_EQ(manager.getComponent<Actor>(follower).actionQueue.front().position, (Kelvane::GridPosition{7, 7, 0}));
    EXPECT_EQ(manager.getComponent<Actor>(follower).actionQueue.front().type, 7);
}

TEST_F(EffectControlTest, ImmobilizePinsTheWeakButNeverTheCaster)
{
    const int player = makePlayer({1, 1, 0});
    give<Moveable>(player);
    // Willpower 100 against strength 0 makes the contest so one-sided that no seed is needed.
    manager.getComponent<Statistics>(player).willpower = 100;
    const int weak = spawnCreature({2, 1, 0});
    manager.getComponent<Statistics>(weak).strength = 0;
    const Ability pin = abilityWith({modifier(EffectKind::Immobilize, 1)}, 0, 5.0f);
    use(player, pin, weak);
    EXPECT_EQ(effectsOf(weak).activeEffects.size(), 1u);
    ASSERT_EQ(MessageLog::instance().lines.size(), 1u);
    EXPECT_NE(lastLine().find("Being"), std::string::npos) << lastLine();

    MessageLog::instance().lines.clear();
    // The player is named as the target of its own ability, and still nothing is applied or
    // logged.
    use(player, pin, player);
    EXPECT_FALSE(manager.has<Effects>(player) && !manager.getComponent<Effects>(player).activeEffects.empty());
    EXPECT_TRUE(MessageLog::instance().lines.empty());
}

} // namespace
