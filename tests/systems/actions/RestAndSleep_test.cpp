/*
 * Checks resting and sleeping as queued actions: their effect on stamina and fatigue, when they
 * end, what the log says then, and how keys and player states queue them. The stamina field counts
 * what is spent, so a rest lowers it, though no further than fatigue. The tests fill an entity's
 * components and queue, call update or a single step such as restStep, and read the components
 * back. The player's actions drive the shared world clock, which starts at minute 100, while other
 * entities spend their own Actor time.
 */
#include "systems/actions/RestAndSleep.h"

#include <cfloat>

#include <gtest/gtest.h>

#include "components/Member.h"
#include "components/Ownership.h"
#include "components/Party.h"
#include "components/Skills.h"
#include "systems/actions/EverydayTestSupport.h"

namespace {

// Adds the two things the sleeping tests vary: a sleep's time limit and a bed's value. The player
// stands at {5, 5, 0}, and the enemy distances below count from that tile.
class RestAndSleep : public EverydayWorld
{
  protected:
    // The limit is a minute on the world clock, not a length: 105 means five minutes after the
    // start at 100. The default is a minute the clock will not reach, so such a sleep has to end
    // for another reason.
    Action sleepAction(int type, float limit = FLT_MAX)
    {
        Action sleep(type, "Sleep");
        sleep.timeLimit = limit;
        return sleep;
    }

    // Returns the bed's entity. A value of 100 gives a resting factor of 1, and a value of 0 gives
    // no rest at all.
    int bed(Kelvane::GridPosition tile, int value)
    {
        RestingPlace place;
        place.value = value;
        // The local variable hides the inherited function of the same name, hence this->.
        return this->place(tile, place, "bed");
    }
};

// Calls restStep directly, so neither the queue nor the rester's time decides whether a step
// happens. In the second row the scale applies to the product but not to the 0.1: 0.8 x 3 x 0.4 +
// 0.1 = 1.06. Regaining 10 would leave 10 spent, below the new fatigue of 11.06, so spent is
// lifted to it. In the third, endurance 95 alone would give a factor of 0.05; held at 0.1 it gives
// 0.1 x 3 + 0.1 = 0.4.
TEST_F(RestAndSleep, ARestStepRegainsStaminaAndGainsFatigueByWillpowerAndEndurance)
{
    struct Case
    {
        int willpower;
        int endurance;
        float spent;
        float fatigue;
        float spentAfter;
        float fatigueAfter;
    };
    const Case cases[] = {
        // 25 regained, 0.8 x 3 + 0.1 gained.
        {10, 20, 60.0f, 10.0f, 35.0f, 12.5f},
        // Only 10 of the 25 could be regained: the gain is scaled by 0.4, and spent follows fatigue.
        {10, 20, 20.0f, 10.0f, 11.06f, 11.06f},
        // The endurance factor never falls below 0.1.
        {10, 95, 60.0f, 10.0f, 35.0f, 10.4f},
        // Nothing left to regain: nothing changes.
        {10, 20, 10.0f, 10.0f, 10.0f, 10.0f},
    };
    Rest rest(manager);
    for (const Case& c : cases) {
        const int rester = spawnRester({2, 2, 0}, c.willpower, c.endurance, c.spent, c.fatigue);
        rest.restStep(rester, staminaOf(rester), manager.getComponent<Actor>(rester));
        EXPECT_NEAR(staminaOf(rester).stamina, c.spentAfter, 1e-4) << c.spent << " " << c.endurance;
        EXPECT_NEAR(staminaOf(rester).fatigue, c.fatigueAfter, 1e-4) << c.spent << " " << c.endurance;
    }
}

// A rest that wins nothing back tells the player why, so it is not taken for one that worked; a rest
// that works says nothing of the kind.
TEST_F(RestAndSleep, APlayersRestThatCanRegainNothingSaysWhy)
{
    struct Case
    {
        const char* name;
        float spent;
        float fatigue;
        int message;
    };
    const Case cases[] = {
        {"fully rested", 0.0f, 0.0f, 782},
        {"all that is spent is fatigue", 30.0f, 30.0f, 783},
        {"stamina to regain", 60.0f, 10.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared by the cases: a line left by the first two would spoil the last one's
        // check that nothing was written.
        MessageLog::instance().lines.clear();
        staminaOf(player).stamina = c.spent;
        staminaOf(player).fatigue = c.fatigue;
        Rest(manager).restStep(player, staminaOf(player), manager.getComponent<Actor>(player));
        if (c.message != 0) {
            EXPECT_EQ(lastMessage(), messageText(c.message));
            EXPECT_FLOAT_EQ(staminaOf(player).stamina, c.spent);
        } else {
            EXPECT_TRUE(MessageLog::instance().lines.empty());
            EXPECT_LT(staminaOf(player).stamina, c.spent);
        }
    }
}

// Endurance 0 gives the full factor of 1, so one step adds 1 x 3 + 0.1 = 3.1 fatigue: 48 would
// become 51.1, is held at the maximum of 50, and the rester collapses. The sleep is put in front
// of the rest instead of replacing it, so the rest is still queued when the sleep ends.
TEST_F(RestAndSleep, ARestUntilHealedCollapsesIntoASleepAheadOfItAndGoesOnAfterIt)
{
    Rest rest(manager);
    const int rester = spawnRester({2, 2, 0}, 10, 0, 80.0f, 48.0f);
    staminaOf(rester).maxFatigue = 50.0f;
    manager.getComponent<Health>(rester).current = 1.0f;
    queueOf(rester).emplace_back(ActionType::RestingUntilHealed, "Rest");
    // Ten minutes behind the clock, so a rest step is due.
    manager.getComponent<Actor>(rester).time = 90.0f;
    rest.update(16.0f);
    ASSERT_EQ(queueOf(rester).size(), 2u);
    EXPECT_EQ(queueOf(rester).front().type, ActionType::Sleeping);
    // Two hours counted from the world clock's 100, not from the rester's own 90.
    EXPECT_FLOAT_EQ(queueOf(rester).front().timeLimit, 100.0f + 120.0f);
    EXPECT_EQ(queueOf(rester)[1].type, ActionType::RestingUntilHealed);
    EXPECT_FLOAT_EQ(staminaOf(rester).fatigue, 50.0f);
    EXPECT_FLOAT_EQ(manager.getComponent<Actor>(rester).time, 91.0f) << "a rest step costs the rester a minute";

    // The collapse sleep ends at its limit at the latest, and the rest goes on after it.
    Sleeping sleeping(manager);
    // The clock stands exactly on the limit: reaching it ends the sleep, it need not be passed.
    WorldClock::instance().minute = 220.0f;
    manager.getComponent<Actor>(rester).time = 200.0f;
    sleeping.update(16.0f);
    ASSERT_EQ(queueOf(rester).size(), 1u);
    EXPECT_EQ(queueOf(rester).front().type, ActionType::RestingUntilHealed);
}

// A creature is heard resting only where the player sees it: its ground seen now (its own layer may
// still carry the seen flag from before it walked out of view), on the level the player looks at.
TEST_F(RestAndSleep, ACreatureRestingOutOfSightWritesNoLine)
{
    struct Case
    {
        const char* what;
        bool groundSeen;
        int viewOffset;
        std::size_t lines;
    };
    const Case cases[] = {
        {"ground out of sight", false, 0, 0},
        {"ground in sight", true, 0, 1},
        {"ground in sight, the player looking at the level above", true, 1, 0},
    };
    // The resters stand at x 6, 8 and 10, so the ground flag set for one case does not touch the
    // tile of another.
    int x = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rest rest(manager);
        MessageLog::instance().lines.clear();
        manager.getComponent<Player>(player).viewedLevelOffset = c.viewOffset;
        const Kelvane::GridPosition tile{x, 6, 0};
        x += 2;
        const int rester = spawnRester(tile, 10, 20, 60.0f, 10.0f);
        queueOf(rester).emplace_back(ActionType::Resting, "Rest");
        manager.getComponent<Actor>(rester).time = 0.0f;
        LayerStack& stack = RegionMap::instance().levelAt(0)->stackAt(tile);
        // The front of the stack is the ground. The rester's own layer is marked visible in all
        // three cases, so if that flag decided, the first case would write a line too.
        stack.front().visible = c.groundSeen;
        RegionMap::instance().findLayer(rester, tile)->visible = true;
        rest.update(16.0f);
        EXPECT_LT(staminaOf(rester).stamina, 60.0f) << "the rest itself goes on unseen";
        EXPECT_EQ(MessageLog::instance().lines.size(), c.lines);
    }
    manager.getComponent<Player>(player).viewedLevelOffset = 0;
}

// The nearer the enemy, the fewer minutes one clock step covers: 1 at distance 20, 3 at 25 and 30,
// 10 at 31 or with no enemy. The rows 30 and 31 pin the outer border exactly; the inner one lies
// somewhere between 20 and 25.
TEST_F(RestAndSleep, ThePlayersClockStepsByTheNearestEnemy)
{
    struct Case
    {
        int enemyDistance; // 0: none
        float minutes;
    };
    const Case cases[] = {{0, 10.0f}, {20, 1.0f}, {25, 3.0f}, {30, 3.0f}, {31, 10.0f}};
    for (const Case& c : cases) {
        int enemy = 0;
        if (c.enemyDistance > 0) {
            enemy = spawn();
            give(enemy, Position2D({5 + c.enemyDistance, 5, 0}, 0));
            give(enemy, ArtificialIntelligence({}, {"folk"}));
        }
        EXPECT_FLOAT_EQ(restClockStep(manager), c.minutes) << c.enemyDistance;
        // Removed before the next case, since the nearest enemy counts: the one at 20 would hold
        // the later steps at 1.
        if (enemy != 0)
            manager.destroyEntity(enemy);
    }

    // A rest until healed moves the clock by that step once a step interval has passed.
    const int enemy = spawn();
    // 25 tiles from the player, which makes the step 3 minutes.
    give(enemy, Position2D({30, 5, 0}, 0));
    give(enemy, ArtificialIntelligence({}, {"folk"}));
    give<Actor>(enemy).time = 100.0f;
    // Hurt, because a rest until healed ends as soon as health is full.
    manager.getComponent<Health>(player).current = 1.0f;
    staminaOf(player).stamina = 50.0f;
    queueOf(player).emplace_back(ActionType::RestingUntilHealed, "Rest");
    Rest rest(manager);
    // 60 is short of an interval and 120 is enough, so the clock moves once, from 100 to 103. Both
    // updates must go to the same Rest, which keeps the gathered time between them; after the step
    // it counts from 0 again.
    rest.update(60.0f);
    EXPECT_FLOAT_EQ(WorldClock::instance().minute, 100.0f) << "less than one step interval";
    rest.update(60.0f);
    EXPECT_FLOAT_EQ(WorldClock::instance().minute, 103.0f);
    EXPECT_FLOAT_EQ(rest.gathered, 0.0f);

    // Health full: the rest ends with its message.
    manager.getComponent<Health>(player).current = manager.getComponent<Health>(player).maximum;
    // 16 is far short of an interval, so full health ends the rest without waiting for a step.
    rest.update(16.0f);
    EXPECT_TRUE(queueOf(player).empty());
    EXPECT_EQ(lastMessage(), messageText(63));
}

// One minute with willpower 25 in a bed of 150 takes 0.75 off fatigue and twice that, 1.5, off
// spent. The sleeper's own time moves on by the minute passed in, from 99 to 100. The call returns
// false here, with fatigue still left to sleep off.
TEST_F(RestAndSleep, ASleepMinuteInABedRemovesFatigueByWillpowerAndTheBed)
{
    Sleeping sleeping(manager);
    const int sleeper = spawnRester({2, 2, 0}, 25, 0, 80.0f, 50.0f);
    bed({2, 2, 0}, 150);
    queueOf(sleeper).push_back(sleepAction(ActionType::Sleeping));
    manager.getComponent<Actor>(sleeper).time = 99.0f;
    EXPECT_FALSE(sleeping.reduceFatigue(sleeper, manager.getComponent<Actor>(sleeper), staminaOf(sleeper), 1.0f));
    EXPECT_FLOAT_EQ(staminaOf(sleeper).fatigue, 49.25f);
    EXPECT_FLOAT_EQ(staminaOf(sleeper).stamina, 78.5f);
    EXPECT_FLOAT_EQ(manager.getComponent<Actor>(sleeper).time, 100.0f);
}

// restingFactor is more than a query: it also lets a member claim the bed it lies on. Both ends of
// the link are written, the owner in the bed's Ownership and the bed's entity in the member's
// value1, and they have to agree.
TEST_F(RestAndSleep, AMemberSleepingOnAnUnownedBedClaimsIt)
{
    Sleeping sleeping(manager);
    const int sleeper = spawnRester({2, 2, 0}, 25, 0, 80.0f, 50.0f);
    give<Member>(sleeper);
    const int place = bed({2, 2, 0}, 100);
    give<Ownership>(place);
    EXPECT_FLOAT_EQ(sleeping.restingFactor(sleeper), 1.0f);
    EXPECT_EQ(manager.getComponent<Ownership>(place).owner, sleeper);
    EXPECT_EQ(manager.getComponent<Member>(sleeper).value1, static_cast<std::uint32_t>(place));

    // Owned by a living actor: the next sleeper leaves it alone.
    const int other = spawnRester({2, 2, 0}, 25, 0, 80.0f, 50.0f);
    give<Member>(other);
    sleeping.restingFactor(other);
    EXPECT_EQ(manager.getComponent<Ownership>(place).owner, sleeper);
    EXPECT_EQ(manager.getComponent<Member>(other).value1, 0u);
}

// Phase 10 ends a sleep until dusk and phase 4 does not, while phase 4 ends a sleep until dawn;
// fatigue of 50 is left in these rows, so it plays no part. Hunger stage 10 wakes a plain sleeper
// at fatigue 50 on difficulty 1, but not on difficulty 0 and not at fatigue 95.
TEST_F(RestAndSleep, TheWakeTestsComeBeforeAnyStep)
{
    struct Case
    {
        int type;
        int phase;
        float fatigue;
        int hungerStage;
        int difficulty;
        bool ends;
        int message; // 0: none
    };
    const Case cases[] = {
        {ActionType::SleepingUntilDusk, 10, 50.0f, 0, 1, true, 149},
        {ActionType::SleepingUntilDusk, 4, 50.0f, 0, 1, false, 0},
        {ActionType::SleepingUntilDawn, 4, 50.0f, 0, 1, true, 149},
        // Not tired at all: the line says so, and how to let the hours pass instead.
        {ActionType::Sleeping, 4, 0.0f, 0, 1, true, 776},
        {ActionType::Sleeping, 4, 50.0f, 10, 1, true, 148},
        // On the easiest difficulty hunger does not wake the player.
        {ActionType::Sleeping, 4, 50.0f, 10, 0, false, 0},
        // Too tired to be woken.
        {ActionType::Sleeping, 4, 95.0f, 10, 1, false, 0},
    };
    for (const Case& c : cases) {
        Sleeping sleeping(manager);
        MessageLog::instance().lines.clear();
        WorldClock::instance().phase = c.phase;
        gameDifficulty = c.difficulty;
        // Fatigue is a part of what is spent, so spent is set along with it; equal is the least
        // that fits.
        staminaOf(player).fatigue = c.fatigue;
        staminaOf(player).stamina = c.fatigue;
        manager.getComponent<Consumer>(player).hungerStage = c.hungerStage;
        queueOf(player).clear();
        queueOf(player).push_back(sleepAction(c.type));
        // Short of a step interval: only the wake tests can end the sleep.
        EXPECT_EQ(sleeping.sleepStep(player, 10.0f, manager.getComponent<Actor>(player), staminaOf(player)), c.ends)
            << c.type << " " << c.phase << " " << c.hungerStage;
        EXPECT_EQ(MessageLog::instance().lines.empty() ? std::string() : lastMessage(),
                  c.message ? messageText(c.message) : std::string());
    }
}

// Difficulty 0 keeps hunger from waking the player and the sleep has no limit, so only the lack of
// progress can end it. With a bed factor of 1, a bonus of -1 leaves 0 and one of -2 would turn the
// rest negative, yet fatigue stays at 50 instead of rising.
TEST_F(RestAndSleep, ASleepThatRemovesNoFatigueEndsWithinOneClockStep)
{
    struct Case
    {
        int bedValue;
        float restingBonus; // 0: none
    };
    // A worthless bed, or a bonus that takes all rest away: neither may keep the easiest difficulty's
    // clock running for ever.
    const Case cases[] = {{0, 0.0f}, {100, -1.0f}, {100, -2.0f}};
    for (const Case& c : cases) {
        // The expected minute of 110, one step of 10, holds in each case because the clock is back
        // at 100 here.
        restart();
        Sleeping sleeping(manager);
        gameDifficulty = 0;
        if (c.restingBonus != 0.0f) {
            // The bonus reaches the player by way of its race: the race lists the passive, and
            // Humanoid names the race.
            addPassive("weary", {passiveProperty(PassivePropertyKind::RestingBonus, EffectValue::ofFloat(c.restingBonus))});
            addRace("weary_kin", {}, {"weary"});
            manager.getComponent<Humanoid>(player).race = "weary_kin";
            give<Skills>(player);
        }
        manager.getComponent<Consumer>(player).hungerStage = 10;
        staminaOf(player).fatigue = 50.0f;
        staminaOf(player).stamina = 60.0f;
        bed({5, 5, 0}, c.bedValue);
        queueOf(player).push_back(sleepAction(ActionType::Sleeping));
        sleeping.update(100.0f);
        EXPECT_TRUE(queueOf(player).empty()) << c.bedValue << " " << c.restingBonus;
        EXPECT_FLOAT_EQ(WorldClock::instance().minute, 110.0f);
        EXPECT_FLOAT_EQ(staminaOf(player).fatigue, 50.0f) << "never more tired for sleeping";
        EXPECT_EQ(lastMessage(), messageText(777)) << "the player is told it is still tired";
    }
}

// The line depends on the fatigue left when the sleep ends, not on what ended it: none left gives
// message 64, some left gives 777.
TEST_F(RestAndSleep, ASleepThatEndsSaysWhetherTheFatigueIsGone)
{
    struct Case
    {
        const char* name;
        float fatigue;
        float limit;
        int message;
    };
    // A collapse's limit falls within the first clock step, long before 60 fatigue is slept off.
    const Case cases[] = {
        {"the last of the fatigue slept off", 1.5f, FLT_MAX, 64},
        {"a collapse's time is up with fatigue left", 60.0f, 105.0f, 777},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        Sleeping sleeping(manager);
        staminaOf(player).fatigue = c.fatigue;
        staminaOf(player).stamina = c.fatigue;
        queueOf(player).push_back(sleepAction(ActionType::Sleeping, c.limit));
        // Stops after ten updates, so a sleep that does not end fails the check below instead of
        // hanging the test.
        for (int step = 0; step < 10 && !queueOf(player).empty(); ++step)
            sleeping.update(100.0f);
        EXPECT_TRUE(queueOf(player).empty());
        EXPECT_EQ(lastMessage(), messageText(c.message));
    }
}

// An update of 10 is short of a clock step, so the party joins before any time passes. A member's
// queue is replaced whole: Moving goes, and one action takes its place, Sleeping on the member's
// own tile if it is tired, Standing if it has nothing to sleep off.
TEST_F(RestAndSleep, ThePartySleepsWithThePlayer)
{
    const int tired = spawnRester({6, 5, 0}, 10, 10, 50.0f, 20.0f);
    const int rested = spawnRester({6, 6, 0}, 10, 10, 0.0f, 0.0f);
    // Its 10 fatigue would be reason enough to sleep, so only the empty queue can explain why it
    // is passed over.
    const int idle = spawnRester({6, 4, 0}, 10, 10, 0.0f, 10.0f);
    for (int member : {tired, rested, idle})
        give<Party>(member);
    queueOf(tired).emplace_back(ActionType::Moving, "Move");
    queueOf(rested).emplace_back(ActionType::Moving, "Move");
    staminaOf(player).fatigue = 50.0f;
    queueOf(player).push_back(sleepAction(ActionType::Sleeping));
    Sleeping sleeping(manager);
    sleeping.update(10.0f);
    ASSERT_EQ(queueOf(tired).size(), 1u);
    EXPECT_EQ(queueOf(tired).front().type, ActionType::Sleeping);
    EXPECT_EQ(queueOf(tired).front().position, (Kelvane::GridPosition{6, 5, 0}));
    ASSERT_EQ(queueOf(rested).size(), 1u);
    EXPECT_EQ(queueOf(rested).front().type, ActionType::Standing);
    EXPECT_TRUE(queueOf(idle).empty()) << "a member with nothing queued is left alone";
}

// A request comes either as a marked key or as a number in the player's state. Both lead to the
// same actions, and input sets the state back to 0, so one request is not served again on the next
// call. Apart from the plain rest step, the start time is checked against the clock's 100.
TEST_F(RestAndSleep, TheKeysAndRequestsQueueRestingAndSleeping)
{
    InputRecoverStamina recover(manager);
    recover.bindings = &keys;
    struct Case
    {
        GameplayKey key; // 0: none pressed
        int state;
        int type;
        const char* name;
    };
    const Case cases[] = {
        {20, 0, ActionType::Sleeping, "Sleep"},
        {0, 15, ActionType::Sleeping, "Sleep"},
        {0, 29, ActionType::SleepingUntilDawn, "Sleep till early morning"},
        {0, 30, ActionType::SleepingUntilDusk, "Sleep till evening"},
        {19, 0, ActionType::RestingUntilHealed, "Rest"},
        {18, 0, ActionType::Resting, "Rest"},
        {0, 13, ActionType::Resting, "Rest"},
    };
    for (const Case& c : cases) {
        // What the last case queued has to go: it would break the count of 1, and a waiting
        // Resting keeps a second one out.
        queueOf(player).clear();
        playerState().state = c.state;
        if (c.key != 0)
            keys.markAction(c.key);
        recover.input();
        ASSERT_EQ(queueOf(player).size(), 1u) << c.name << " " << c.state;
        EXPECT_EQ(queueOf(player).front().type, c.type);
        EXPECT_EQ(queueOf(player).front().name, c.name);
        EXPECT_EQ(playerState().state, 0);
        if (c.type != ActionType::Resting) {
            EXPECT_FLOAT_EQ(queueOf(player).front().startTime, 100.0f);
        }
    }

    // A rest step still queued last is not queued twice.
    playerState().state = 13;
    recover.input();
    EXPECT_EQ(queueOf(player).size(), 1u);

    // Nothing while the settings own the input.
    queueOf(player).clear();
    playerState().state = 17;
    // This key queued a rest in the table above, so the empty queue is the work of state 17.
    keys.markAction(19);
    recover.input();
    EXPECT_TRUE(queueOf(player).empty());
}

} // namespace
