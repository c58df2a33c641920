/*
 * Checks what a blow sets off besides its damage: it interrupts the defender, moves the attacker's
 * time, makes enemies of the victim and its family, and queues animations; dodging is tested last.
 * The fixture is CombatWorld itself, so each test places its own creatures and gives them the
 * components that the called function reads. Expected times are worked out from a clock that
 * stands at minute 100 until a test moves it.
 */
#include "Kelvane/map/TileDirections.h"
#include "components/Controlled.h"
#include "components/Dialogue.h"
#include "components/Member.h"
#include "components/MoveAnimation.h"
#include "components/Party.h"
#include "components/Tags.h"
#include "systems/combat/CombatTestSupport.h"

namespace {

using AttackConsequencesTest = CombatWorld;

TEST_F(AttackConsequencesTest, ABlowBreaksOffOnlyWhatCanBeInterrupted)
{
    struct Case
    {
        const char* what;
        std::vector<Action> queue;
        bool woken;
    };
    // The last entry of the queue is the one that counts: Move then Rest is resting and is left
    // alone, Rest then Move is walking and is broken off. An attack with a target goes on, while
    // an ability without one is interrupted.
    const std::vector<Case> cases{
        {"idle", {}, false},
        {"resting", {{7, "Move"}, {4, "Rest"}}, false},
        {"fleeing", {{8, "Flee"}}, false},
        {"lighting", {{22, "Light"}}, false},
        {"turning", {{31, "Rotate"}}, false},
        {"attacking someone", {{9, "Melee", 40}}, false},
        {"shooting someone", {{10, "Shoot", 40}}, false},
        {"free attack on someone", {{38, "Free Attack", 40}}, false},
        {"an ability without a target", {{19, "Ability"}}, true},
        {"walking", {{4, "Rest"}, {7, "Move"}}, true},
        {"sleeping", {{6, "Sleep"}}, true},
    };
    makePlayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Actor actor;
        actor.actionQueue.assign(c.queue.begin(), c.queue.end());
        EXPECT_EQ(actor.canBeWoken(), c.woken);

        MessageLog::instance().lines.clear();
        Actor& mine = manager.getComponent<Actor>(player);
        mine.actionQueue = actor.actionQueue;
        BaseAttack::wakeDefender(manager, player, mine, 0);
        // The idle case starts with an empty queue, so it ends empty although nothing was woken.
        EXPECT_EQ(mine.actionQueue.empty(), c.woken || c.queue.empty());
        EXPECT_EQ(MessageLog::instance().lines.size(), c.woken ? 1u : 0u);
    }
    // This rests on the order of the cases: the log is cleared for each one, so the last case has
    // to be one that is woken and leaves a message.
    EXPECT_EQ(lastMessage(), messageText(150));
}

TEST_F(AttackConsequencesTest, AttackersArePacedAgainstTheClock)
{
    makePlayer();
    const int brute = spawnBeing({4, 3, 0});
    Actor& bruteActor = manager.getComponent<Actor>(brute);

    bruteActor.time = 20.0f;
    BaseAttack::clampAttackerTime(manager, brute, player);
    // An attacker lagging at 20 is pulled up to 3 behind the clock, 100 - 3 = 97. Waking the
    // defender then adds 1.5 to the attacker's time, giving 98.5.
    EXPECT_EQ(bruteActor.time, 97.0f);
    BaseAttack::wakeDefender(manager, player, manager.getComponent<Actor>(player), brute);
    EXPECT_EQ(bruteActor.time, 98.5f);

    const int stranger = spawnBeing({6, 6, 0});
    // Looked up again, because bruteActor was taken before the stranger was spawned. The time
    // stays at 20 here, as the victim is not the player.
    manager.getComponent<Actor>(brute).time = 20.0f;
    BaseAttack::clampAttackerTime(manager, brute, stranger);
    EXPECT_EQ(manager.getComponent<Actor>(brute).time, 20.0f);
}

TEST_F(AttackConsequencesTest, RegisterAttackRemembersOnlyFightsThatConcernThePlayer)
{
    makePlayer();
    give<Party>(player);
    const auto beast = [this](Kelvane::GridPosition tile) {
        const int id = spawnBeing(tile);
        give<ArtificialIntelligence>(id);
        give<Dialogue>(id);
        return id;
    };
    const int wolf = beast({5, 5, 0});
    const int bear = beast({6, 5, 0});
    const int pet = beast({7, 5, 0});
    give<Controlled>(pet).controller = player;
    const auto memories = [this](int id) { return manager.getComponent<Dialogue>(id).pending.size(); };

    BaseAttack::registerAttack(manager, wolf, bear);
    // Striking one's own pet leaves no memory, just as a fight between two wild creatures does
    // not.
    BaseAttack::registerAttack(manager, player, pet);
    EXPECT_EQ(memories(bear), 0u);
    EXPECT_EQ(memories(wolf), 0u);
    EXPECT_EQ(memories(pet), 0u);

    BaseAttack::registerAttack(manager, player, wolf);
    ASSERT_EQ(memories(wolf), 1u);
    EXPECT_EQ(manager.getComponent<Dialogue>(wolf).pending[0], (DialogueEntry{1, player, ""}));
    EXPECT_TRUE(BaseAttack::isHostile(manager, wolf, player));

    // A second attack at minute 130 adds no second memory, but it moves the wolf's awareness of
    // the player on to 130.
    WorldClock::instance().minute = 130.0f;
    BaseAttack::registerAttack(manager, player, wolf);
    EXPECT_EQ(memories(wolf), 1u);
    EXPECT_EQ(
        manager.getComponent<ArtificialIntelligence>(wolf).awareness.at(static_cast<std::uint32_t>(player)),
        130.0f);

    // A creature hitting the player's pet: both sides remember it.
    BaseAttack::registerAttack(manager, bear, pet);
    EXPECT_EQ(memories(pet), 1u);
    EXPECT_EQ(memories(bear), 1u);
}

TEST_F(AttackConsequencesTest, FamilyWithinEightTilesOfTheVictimInItsRegionTurnOnTheAttacker)
{
    makePlayer({0, 0, 0});
    const auto relative = [this](Kelvane::GridPosition tile, int region) {
        const int id = spawnBeing(tile);
        give<ArtificialIntelligence>(id);
        Member member;
        member.family = 3;
        give(id, member);
        manager.getComponent<Position2D>(id).region = region;
        manager.getComponent<Actor>(id).actionQueue.emplace_back(28, "Idle");
        return id;
    };
    // Distance is measured from the victim at x = 2: near is 10 - 2 = 8 tiles away and is alerted,
    // far is 9 away and is not. The last one stands next to the victim but in region 1, so it
    // keeps idling.
    const int victim = relative({2, 2, 0}, 0);
    const int near = relative({10, 2, 0}, 0);
    const int far = relative({11, 2, 0}, 0);
    const int elsewhere = relative({3, 2, 0}, 1);

    BaseAttack::registerAttack(manager, player, victim);

    const auto alerted = [this](int id) {
        return manager.getComponent<ArtificialIntelligence>(id).visibleEnemies.contains(
            static_cast<std::uint32_t>(player));
    };
    EXPECT_TRUE(alerted(victim));
    EXPECT_TRUE(alerted(near));
    EXPECT_TRUE(manager.getComponent<Actor>(near).actionQueue.empty());
    // A relative's awareness is set 10 ahead of the clock, 100 + 10.
    EXPECT_EQ(
        manager.getComponent<ArtificialIntelligence>(near).awareness.at(static_cast<std::uint32_t>(player)),
        110.0f);
    EXPECT_FALSE(alerted(far));
    EXPECT_FALSE(alerted(elsewhere));
    EXPECT_FALSE(manager.getComponent<Actor>(elsewhere).actionQueue.empty());

    EXPECT_EQ(nearestEntityHostileTo(manager, player, {9, 2, 0}), near);
    manager.getComponent<Position2D>(near).region = 1;
    manager.getComponent<Position2D>(victim).region = 1;
    EXPECT_EQ(nearestEntityHostileTo(manager, player, {9, 2, 0}), 0);
}

TEST_F(AttackConsequencesTest, HitAnimationsShowOnlyForSeenActorsOrDamage)
{
    const int attacker = spawnBeing({2, 2, 0});
    const int target = spawnBeing({3, 2, 0});
    const int barrel = spawn();
    give(barrel, Position2D({4, 2, 0}, 0));
    RegionMap::instance().pushLayer(makeTileEntry(manager, barrel), {4, 2, 0});
    for (int id : {target, barrel})
        RegionMap::instance().findLayer(id, manager.getComponent<Position2D>(id).grid())->visible = true;

    // The barrel has no Actor, so a hit without damage shows nothing, and neither does the parry
    // below. The creature hit for 0 and the barrel hit for 4 make the two queued animations.
    BaseAttack::queueHitAnimation(manager, attacker, barrel, 0, 0.0f);
    EXPECT_TRUE(manager.animationQueue.empty());
    BaseAttack::queueHitAnimation(manager, attacker, target, 0, 30.0f);
    BaseAttack::queueHitAnimation(manager, attacker, barrel, 4, 0.0f);
    BaseAttack::queueParryAnimation(manager, attacker, barrel, 0.0f);
    ASSERT_EQ(manager.animationQueue.size(), 2u);
    EXPECT_EQ(manager.animationQueue.front().startDelay, 30.0f);

    addDamageNumber(7, 1, {3, 2, 0}, 50.0f, true);
    const DamageNumber& number = EntityTemplates::instance().damageNumbers.back();
    EXPECT_EQ(number.amount, 7);
    // The delay is stored as a negative timer, 50 becoming -50.
    EXPECT_EQ(number.timer, -50.0f);
    EXPECT_TRUE(number.critical);
    EXPECT_EQ(number.color, MessageDatabase::instance().getDamageType(1).color);
}

TEST_F(AttackConsequencesTest, DodgingNeedsTheChanceAndAFreeTile)
{
    const int dancer = spawnBeing({5, 5, 0});
    addPassive("quick", {passiveProperty(PassivePropertyKind::Dodge, EffectValue::ofFloat(0.3f))});
    addPassive("nimble", {passiveProperty(PassivePropertyKind::Dodge, EffectValue::ofFloat(0.2f))});
    EXPECT_FALSE(BaseAttack::tryDodge(manager, dancer));
    grantPassives(dancer, {"quick", "nimble"});

    Kelvane::seedRandom(11);
    int dodged = 0;
    for (int i = 0; i < 400; ++i) {
        if (BaseAttack::tryDodge(manager, dancer))
            ++dodged;
    }
    // The chances 0.3 and 0.2 together make 0.5, so 400 tries should give about 200 dodges, with
    // 40 either way allowed.
    EXPECT_NEAR(dodged, 200, 40);
    // Read after the loop, because a dodge moves the dancer; the walls below have to surround the
    // tile it ended on.
    const Kelvane::GridPosition here = manager.getComponent<Position2D>(dancer).grid();
    EXPECT_NE(RegionMap::instance().findLayer(dancer, here), nullptr);
    EXPECT_EQ(manager.getComponent<MoveAnimation>(dancer).duration, 200.0f);

    for (const glm::ivec3& step : TileDirections::eight3D)
        RegionMap::instance().pushLayer(wall(), here + step);
    // At a chance of one half, 20 failures in a row by luck come about once in a million, so it is
    // the walls that stop the dodge.
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(BaseAttack::tryDodge(manager, dancer));
}

} // namespace
