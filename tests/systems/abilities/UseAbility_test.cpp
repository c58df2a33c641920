// Carrying out ability uses: the tiles each target type reaches, the checks and what a refusal leaves
// behind, lunges and charges, deflection, the second swing, and what the use costs.

#include <algorithm>

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "Kelvane/map/GridShapes.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/ActionNames.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Player.h"
#include "components/Stackable.h"
#include "components/Stamina.h"
#include "data/abilities/AbilityTarget.h"
#include "data/manager/EntityLog.h"
#include "systems/abilities/AbilityTestSupport.h"
#include "systems/abilities/UseAbility.h"

namespace {

// The handler every test ability carries: it counts where it lands and may refuse.
constexpr EffectKind kProbe = EffectKind::Challenge;

// Drives the system the way the game does: a creature's use waits as an action in its queue, a
// player's use as the chosen slot and target on the ability component, and an update carries it
// out. The probe handler records the tiles and the target of each landing, so a test can tell
// whether, where and how often a use took effect. What the use costs is read from the components
// afterwards.
class UseAbilityTest : public AbilityWorld
{
  protected:
    void SetUp() override
    {
        AbilityWorld::SetUp();
        // The handler table is shared beyond this fixture, so the real handler is kept before it
        // is replaced.
        savedProbe = AbilityProcessor::modifierHandler(kProbe);
        AbilityProcessor::setModifierHandler(kProbe, [this](EffectUse& use, EffectKind) {
            landings.push_back(use.targetPositions);
            targets.push_back(use.target);
            return probeTakesHold;
        });
        // A fixed seed makes the rolls of the system repeatable from run to run.
        UseAbility::random().seed(1);
    }

    void TearDown() override
    {
        // The probe captures this fixture. Left in the table it would point at a destroyed object
        // once the test is over.
        AbilityProcessor::setModifierHandler(kProbe, savedProbe);
        // Animations and the debug switch are shared as well. Some tests set them, so they are
        // reset here for all.
        EntityDatabase::instance().setAnimations({});
        GlobalSettings::instance().debugEnabled = false;
        AbilityWorld::TearDown();
    }

    // Builds an ability whose only effect is the probe. The range of 3 is enough for most targets
    // below, which stand two or three tiles away.
    static Ability probe(int target, int range = 3)
    {
        Ability ability = abilityWith({{kProbe, EffectValue::ofInt(1)}}, target);
        ability.range = range;
        return ability;
    }

    // A creature with the ability on slot 0 and a use action aimed at the target.
    int caster(const Ability& ability, Kelvane::GridPosition tile, int target)
    {
        const int entity = spawnBeing(tile);
        AbilityUser user;
        // The component gets its own copy of the ability, so a test has to finish changing the
        // ability before it calls this.
        user.abilities = {ability};
        user.slots[0] = 0;
        give(entity, user);
        // The action carries both the target and the tile it stands on now. Without a target the
        // tile is left open, and a test that aims at bare ground fills it in itself.
        Action use(ActionType::UseAbility, "AbilityDamage", target,
                   target != 0 ? manager.getComponent<Position2D>(target).grid() : Kelvane::noPosition);
        use.abilitySlot = 0;
        manager.getComponent<Actor>(entity).actionQueue.push_back(use);
        return entity;
    }

    // The player with the ability on slot 0, chosen and aimed as the action bar and targeting leave it.
    int playerAiming(const Ability& ability, Kelvane::GridPosition tile, int target)
    {
        // No action is queued here. A player's use is found through the slot and target on the
        // component.
        makePlayer(tile);
        give<Player>(player);
        AbilityUser bar;
        bar.abilities = {ability};
        bar.slots[0] = 0;
        give(player, bar);
        // A copy starts idle, so the choice is made on the player's own component.
        AbilityUser& user = userOf(player);
        user.usedSlot = 0;
        user.targetEntity = target;
        // With no target the list of tiles stays empty, which the weapon reach test relies on.
        if (target != 0)
            user.targetPositions = {manager.getComponent<Position2D>(target).grid()};
        return player;
    }

    AbilityUser& userOf(int entity) { return manager.getComponent<AbilityUser>(entity); }

    // Empties the tiles of what a case left there, ground and all, and lays the ground again.
    void clearTiles(std::initializer_list<Kelvane::GridPosition> tiles)
    {
        // Clearing takes the ground away too, and a tile without ground would differ from the one
        // the next case expects.
        for (const Kelvane::GridPosition& tile : tiles) {
            RegionMap::instance().clearTile(tile);
            RegionMap::instance().pushLayer(ground(), tile);
        }
    }
    std::deque<Action>& queueOf(int entity) { return manager.getComponent<Actor>(entity).actionQueue; }

    // The sound callback writes type and volume into a list, so a test can check what would have
    // been heard.
    UseAbility system{manager, [this](int type, int volume) { sounds.emplace_back(type, volume); }};
    // Gets one entry for each run of the probe, so its size is the number of landings.
    std::vector<std::vector<Kelvane::GridPosition>> landings;
    std::vector<int> targets;
    std::vector<std::pair<int, int>> sounds;
    // What the probe reports back. Set to false, the effect runs but takes no hold, which is a
    // different case from a use that was refused beforehand.
    bool probeTakesHold = true;
    EffectHandler savedProbe;
};

using UseTarget = AbilityTarget;

// Each row is tried twice. First the ability is loaded directly to see which tiles it ends up
// with, then a wall is put in between and a full update decides whether the use lands. A type that
// needs sight is stopped by the wall and loses its action; a type without that need lands; a type
// that does not apply here lands nowhere and keeps its action.
TEST_F(UseAbilityTest, EachTargetTypeLoadsItsTilesChecksSightAndApplies)
{
    struct Row
    {
        UseTarget type;
        // Empty: the tiles the use already held stay.
        std::vector<Kelvane::GridPosition> loaded;
        bool sight;
        bool applies;
    };
    const Kelvane::GridPosition from{10, 10, 0};
    const Kelvane::GridPosition at{12, 10, 0};
    // The path leaves out the caster's tile and includes the aimed one. The back-and-forth row
    // adds the same number of tiles on the other side, 9 and 8.
    const std::vector<Kelvane::GridPosition> line{{11, 10, 0}, {12, 10, 0}};
    const std::vector<Row> rows{
        {UseTarget::Any, {}, true, true},
        {UseTarget::Tile, {}, false, true},
        {UseTarget::Item, {}, false, false},
        {UseTarget::Health, {}, true, true},
        {UseTarget::Self, {}, false, true},
        {UseTarget::Line, line, true, true},
        {UseTarget::Cone, {}, false, true},
        {UseTarget::Corpse, {}, false, true},
        {UseTarget::LineCone, line, false, true},
        {UseTarget::NonActor, {}, false, true},
        {UseTarget::Actor, {}, true, true},
        {UseTarget::LineHealth, {at, at}, false, true},
        {UseTarget::BackAndForth, {{11, 10, 0}, {12, 10, 0}, {9, 10, 0}, {8, 10, 0}}, false, true},
        {UseTarget::HorizontalLine, {}, false, true},
        {UseTarget::Random, {}, false, true},
        {UseTarget::Other, {}, false, false},
    };
    for (const Row& row : rows) {
        const int type = static_cast<int>(row.type);
        SCOPED_TRACE(type);
        // Positions after loading.
        const int target = spawnBeing(at);
        const int entity = caster(probe(type), from, target);
        AbilityUser& user = userOf(entity);
        // Stands in for the step that takes the use from the queue, so that loading can be called
        // alone.
        user.usedSlot = 0;
        user.targetEntity = target;
        user.targetPositions = {at};
        ASSERT_TRUE(system.loadAbility(entity, user));
        std::vector<Kelvane::GridPosition> expected = row.loaded.empty() ? std::vector{at} : row.loaded;
        // The shape of a cone comes from the same function that the system can use, so this row
        // checks that it is applied and not its geometry. An empty cone leaves the aimed tile.
        if (row.type == UseTarget::Cone) {
            const auto cone = computeAbilityCone(manager, user.currentAbility(), at, from, 0);
            expected = cone.empty() ? std::vector{at} : cone;
        }
        EXPECT_EQ(user.targetPositions, expected);

        // A wall between stops only the types that must see their target; the others apply unless they
        // never do.
        RegionMap::instance().pushLayer(wall(), {11, 10, 0});
        // Wipes what the direct load left on the component. The update then has to begin with the
        // queued action, as in a real turn.
        user.clearUse();
        user.animationQueued = false;
        landings.clear();
        system.update(16.0f);
        // For example, a use on Health needs sight and lands 0 times, one on Tile does not and
        // lands once, and one on Item does not apply and lands 0 times.
        EXPECT_EQ(landings.size(), row.applies && !row.sight ? 1u : 0u);
        const bool actionLeft = !queueOf(entity).empty();
        EXPECT_EQ(actionLeft, !row.applies && !row.sight) << "a used or unseen action is gone; item uses wait";
        // The wall has to go before the next row, or its load would run into it.
        clearTiles({{11, 10, 0}});
        manager.destroyEntity(entity);
        manager.destroyEntity(target);
        clearTiles({from, at});
    }
}

TEST_F(UseAbilityTest, AreasAreLaidAroundTheEndOfThePath)
{
    Ability burst = probe(static_cast<int>(UseTarget::AoeTile));
    burst.effects.push_back({EffectKind::AoeRange, EffectValue::ofInt(2)});
    const Kelvane::GridPosition from{3, 3, 0};
    const Kelvane::GridPosition at{6, 3, 0};
    const int entity = caster(burst, from, 0);
    AbilityUser& user = userOf(entity);
    user.usedSlot = 0;
    user.targetPositions = {at};
    ASSERT_TRUE(system.loadAbility(entity, user));
    // The first area is laid around the aimed tile, and its last tile becomes the centre of the
    // second. The expected result is computed by the same two steps, so the order of the tiles
    // within the first area matters.
    const auto first = computeAbilityArea(manager, burst, at, from);
    EXPECT_EQ(user.targetPositions, computeAbilityArea(manager, burst, first.back(), from)) << "twice for aoe_tile";
}

TEST_F(UseAbilityTest, ACreatureWaitsOutItsCastTimeThenPaysTimeCooldownAndStamina)
{
    Ability spell = probe(static_cast<int>(UseTarget::Health));
    spell.castTime = 2.0f;
    spell.cooldown = 5.0f;
    spell.costStamina = 10;
    const int target = spawnBeing({6, 3, 0});
    const int entity = caster(spell, {3, 3, 0}, target);
    give<Stamina>(entity);
    // The wait is measured from the actor's own time to the clock at 100. From 98.5 only 1.5
    // minutes have gone by, so the action has to stay in the queue for the second update.
    manager.getComponent<Actor>(entity).time = 98.5f;
    system.update(16.0f);
    EXPECT_TRUE(landings.empty()) << "1.5 minutes of 2 have passed";
    manager.getComponent<Actor>(entity).time = 98.0f;
    system.update(16.0f);
    ASSERT_EQ(landings.size(), 1u) << "exactly the cast time has passed";
    EXPECT_EQ(targets.back(), target);
    EXPECT_TRUE(queueOf(entity).empty());
    // The cast time is added to the actor's time: 98 + 2 = 100. The cooldown starts from that
    // minute as well.
    EXPECT_EQ(manager.getComponent<Actor>(entity).time, 100.0f);
    EXPECT_EQ(userOf(entity).lastUse["test_ability"], 100.0f);
    // Stamina counts what is used up, so paying 10 raises it from 0 to 10.
    EXPECT_EQ(manager.getComponent<Stamina>(entity).stamina, 10.0f);
    EXPECT_EQ(userOf(entity).usedSlot, -1);
}

TEST_F(UseAbilityTest, StaminaAtTheLimitPassesAndOneMoreTellsThePlayer)
{
    // With 90 already used, a cost of 10 comes to exactly 100 and is allowed, while 11 would make
    // 101 and is refused.
    for (const int cost : {10, 11}) {
        SCOPED_TRACE(cost);
        MessageLog::instance().lines.clear();
        sounds.clear();
        landings.clear();
        Ability spell = probe(static_cast<int>(UseTarget::Health));
        spell.costStamina = cost;
        const int target = spawnBeing({5, 3, 0});
        playerAiming(spell, {3, 3, 0}, target);
        Stamina stamina;
        stamina.stamina = 90.0f;
        give(player, stamina);
        system.update(16.0f);
        if (cost == 10) {
            EXPECT_EQ(landings.size(), 1u);
            EXPECT_EQ(manager.getComponent<Stamina>(player).stamina, 100.0f);
            EXPECT_TRUE(sounds.empty());
        } else {
            EXPECT_TRUE(landings.empty());
            // The refused use leaves one message and one sound at the volume from the settings,
            // and the choice of slot is taken back. Nothing has landed.
            EXPECT_EQ(logLines(), std::vector<std::string>{MessageDatabase::instance().getMessage(58).text});
            EXPECT_EQ(sounds, (std::vector<std::pair<int, int>>{{69, GlobalSettings::instance().getEffectsVolume()}}));
            EXPECT_EQ(userOf(player).usedSlot, -1);
        }
        manager.destroyEntity(target);
        // The player is made anew for each case, so the stamina and the chosen slot do not carry
        // over.
        manager.destroyEntity(player);
        clearTiles({{3, 3, 0}, {5, 3, 0}});
    }
}

// A use the player aimed whose target then left its reach, its level or the world is called off with a
// line that says why, and costs nothing.
TEST_F(UseAbilityTest, APlayersUseWhoseTargetLeftIsCalledOffAndSaysWhy)
{
    MessageDatabase& messages = MessageDatabase::instance();
    // The message list is shared, so it is put back at the end of the test.
    const std::vector<Kelvane::TextLabel> saved = messages.messages;
    // The list may be shorter than the indexes written next. Growing it to at least 100 entries
    // makes 20 and 88 valid, and a longer list keeps its length.
    messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 100));
    messages.messages[20].text = "{} needs a living target.";
    messages.messages[88].text = "Too far away to reach.";
    enum class Gone { Away, Below, Destroyed };
    const struct
    {
        Gone how;
        std::string line;
    } cases[] = {
        {Gone::Away, "Too far away to reach."},
        {Gone::Below, "Too far away to reach."},
        {Gone::Destroyed, "Probe needs a living target."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        MessageLog::instance().lines.clear();
        landings.clear();
        // With a range of 1 the target next to the player is in reach when aimed at, and a shift
        // to x 6 puts it three tiles away.
        Ability spell = probe(static_cast<int>(UseTarget::Health), 1);
        spell.name = "Probe";
        spell.costStamina = 10;
        const int target = spawnBeing({4, 3, 0});
        playerAiming(spell, {3, 3, 0}, target);
        give(player, Stamina{});
        // The target changes only after the player has aimed, so the component still holds the old
        // target and tile when the update checks them again.
        if (c.how == Gone::Away)
            manager.getComponent<Position2D>(target).x = 6;
        else if (c.how == Gone::Below)
            manager.getComponent<Position2D>(target).z = -1;
        else
            manager.destroyEntity(target);

        system.update(16.0f);

        EXPECT_TRUE(landings.empty());
        EXPECT_EQ(logLines(), std::vector<std::string>{c.line});
        // The ability would cost 10, so a value of 0 shows that the call-off came before any
        // payment.
        EXPECT_EQ(manager.getComponent<Stamina>(player).stamina, 0.0f);
        EXPECT_EQ(userOf(player).usedSlot, -1);
        manager.destroyEntity(target);
        manager.destroyEntity(player);
        clearTiles({{3, 3, 0}, {4, 3, 0}});
    }
    messages.messages = saved;
}

TEST_F(UseAbilityTest, ACooldownWithUnderATenthOfAMinuteLeftPasses)
{
    struct Case
    {
        float lastUse;
        bool used;
    };
    // Cooldown 5 at minute 100.
    for (const Case& c : std::vector<Case>{{95.09f, true}, {95.2f, false}}) {
        SCOPED_TRACE(c.lastUse);
        landings.clear();
        Ability spell = probe(static_cast<int>(UseTarget::Health));
        spell.cooldown = 5.0f;
        const int target = spawnBeing({5, 8, 0});
        const int entity = caster(spell, {3, 8, 0}, target);
        userOf(entity).lastUse["test_ability"] = c.lastUse;
        system.update(16.0f);
        EXPECT_EQ(landings.size(), c.used ? 1u : 0u);
        EXPECT_EQ(queueOf(entity).size(), c.used ? 0u : 1u) << "a creature waits out a cooldown";
        // The slot is given back in both cases. For the waiting creature only the action stays,
        // and the next update starts from it afresh.
        EXPECT_EQ(userOf(entity).usedSlot, -1);
        manager.destroyEntity(target);
        manager.destroyEntity(entity);
        clearTiles({{3, 8, 0}, {5, 8, 0}});
    }
}

TEST_F(UseAbilityTest, ACreatureThatCannotPayItsItemsPlansAgain)
{
    Ability shot = probe(static_cast<int>(UseTarget::Health));
    shot.costAmmo = 1;
    const int target = spawnBeing({6, 3, 0});
    const int entity = caster(shot, {3, 3, 0}, target);
    // The equipment is there but empty, so the ammunition cannot be paid. Unlike a cooldown, this
    // does not pass with time, and a kept action would block the creature's queue.
    give<Equipment>(entity);
    system.update(16.0f);
    EXPECT_TRUE(landings.empty());
    EXPECT_TRUE(queueOf(entity).empty()) << "waiting would never bring the arrows";
}

TEST_F(UseAbilityTest, AUseThatTookNoHoldIsNotRepeatedForFree)
{
    probeTakesHold = false;
    Ability spell = probe(static_cast<int>(UseTarget::Health));
    spell.costStamina = 5;
    const int target = spawnBeing({6, 3, 0});
    const int entity = caster(spell, {3, 3, 0}, target);
    give<Stamina>(entity);
    // Further updates would show a repeat: if the action stayed queued, each turn would run the
    // probe again without a cost.
    for (int turn = 0; turn < 3; ++turn)
        system.update(16.0f);
    // The effect ran once and took no hold. The action is spent, but the stamina is not charged.
    EXPECT_EQ(landings.size(), 1u);
    EXPECT_TRUE(queueOf(entity).empty());
    EXPECT_EQ(manager.getComponent<Stamina>(entity).stamina, 0.0f);
}

TEST_F(UseAbilityTest, ShortLungesFailAndChargesStopShort)
{
    // The refusal is looked up in the entity's log, so debug output is on for this test.
    GlobalSettings::instance().debugEnabled = true;
    nlohmann::json dash = {{"id", "t_dash"},
                           {"name", "Dash"},
                           {"sound", {{"id", "whoosh"}, {"volume", 9}}},
                           {"particles", {{{"flags", 1026}, {"life", 50}}}}};
    EntityDatabase::instance().setAnimations({{"t_dash", dash}});
    struct Case
    {
        EffectKind kind;
        Kelvane::GridPosition target;
        bool loads;
    };
    // The caster stands at x 3. A target at x 5 is two tiles away and too near for either kind,
    // while x 6 is three away and accepted. The range of 5 covers both, so only the minimum
    // distance decides.
    for (const Case& c : std::vector<Case>{{EffectKind::Lunge, {5, 3, 0}, false},
                                           {EffectKind::Charge, {5, 3, 0}, false},
                                           {EffectKind::Charge, {6, 3, 0}, true},
                                           {EffectKind::Lunge, {6, 3, 0}, true}}) {
        Ability leap = probe(static_cast<int>(UseTarget::Health), 5);
        leap.effects.push_back({c.kind, EffectValue::ofInt(1)});
        leap.animation = "t_dash";
        const int target = spawnBeing(c.target);
        const int entity = caster(leap, {3, 3, 0}, target);
        AbilityUser& user = userOf(entity);
        user.usedSlot = 0;
        user.targetEntity = target;
        // The capture has to be in place, and the entity's log selected, before the load writes
        // its reason.
        LogCapture log(entityLogName(manager, entity));
        selectEntityLog(manager, entity);
        ASSERT_EQ(system.loadAbility(entity, user), c.loads) << log.text();
        if (!c.loads) {
            EXPECT_NE(log.text().find("Can't lunge or charge, distance too short 2"), std::string::npos) << log.text();
            // A refused leap gives up the slot and the action, so the creature does not keep
            // trying the same short jump.
            EXPECT_EQ(user.usedSlot, -1);
            EXPECT_TRUE(queueOf(entity).empty());
        } else {
            // Both stop on the tile before the target: a lunge by landing there, a charge by its path.
            EXPECT_EQ(user.castAnimation.targets.back(), Kelvane::GridPosition(5, 3, 0));
        }
        manager.destroyEntity(target);
        manager.destroyEntity(entity);
        clearTiles({{3, 3, 0}, c.target});
    }
}

TEST_F(UseAbilityTest, TheCreatureWaitsForAnAnimationThatCarriesIt)
{
    struct Case
    {
        int flags;
        bool waits;
    };
    // Out of the player's sight only an animation that carries its creature is played.
    for (const Case& c : std::vector<Case>{{1024, true}, {0, false}}) {
        SCOPED_TRACE(c.flags);
        landings.clear();
        // The queue belongs to the manager and is counted below, so it has to be empty at the
        // start of each case.
        manager.animationQueue.clear();
        nlohmann::json flash = {{"id", "t_flash"},
                                {"name", "Flash"},
                                {"sound", {{"id", "zap"}, {"volume", 9}}},
                                {"particles", {{{"flags", c.flags}, {"life", 50}}}}};
        EntityDatabase::instance().setAnimations({{"t_flash", flash}});
        Ability spell = probe(static_cast<int>(UseTarget::Health));
        spell.animation = "t_flash";
        const int target = spawnBeing({6, 3, 0});
        const int entity = caster(spell, {3, 3, 0}, target);
        system.update(16.0f);
        EXPECT_TRUE(userOf(entity).animationQueued || !c.waits);
        EXPECT_EQ(manager.animationQueue.size(), c.waits ? 1u : 0u);
        EXPECT_EQ(landings.size(), c.waits ? 0u : 1u);
        if (c.waits) {
            system.update(16.0f);
            EXPECT_TRUE(landings.empty()) << "the animation is still playing";
            // An empty queue is how the system sees that the animation is over, so clearing it
            // stands in for playing it to the end.
            manager.animationQueue.clear();
            system.update(16.0f);
            EXPECT_EQ(landings.size(), 1u);
        }
        EXPECT_FALSE(userOf(entity).animationQueued) << "reset for the next use";
        manager.destroyEntity(target);
        manager.destroyEntity(entity);
        clearTiles({{3, 3, 0}, {6, 3, 0}});
    }
}

TEST_F(UseAbilityTest, ADeflectedUseLandsOnTheCaster)
{
    Ability mirror = abilityWith({{EffectKind::MagicDeflection, EffectValue::ofInt(1)}});
    const Kelvane::GridPosition from{3, 3, 0};
    const int target = spawnBeing({5, 3, 0});
    // The end at 500 is far beyond the clock, so the deflection is still running when the use
    // arrives.
    effectsOf(target).activeEffects.push_back({mirror, 500.0f});
    const int entity = caster(probe(static_cast<int>(UseTarget::Health)), from, target);
    // Turning a use back takes two updates. The first only marks it as deflected, and the second
    // carries it out on the caster's own tile and removes the mark.
    system.update(16.0f);
    EXPECT_TRUE(landings.empty());
    EXPECT_TRUE(userOf(entity).deflected);
    system.update(16.0f);
    ASSERT_EQ(landings.size(), 1u);
    EXPECT_EQ(landings[0], std::vector<Kelvane::GridPosition>{from});
    EXPECT_EQ(targets[0], 0) << "the one who turned it back is out of it";
    EXPECT_FALSE(userOf(entity).deflected);
}

TEST_F(UseAbilityTest, ASureSecondSwingHappensOnceForACreature)
{
    Ability twin = probe(static_cast<int>(UseTarget::Health));
    // The value is the chance of a second swing, and 1.0 leaves nothing to the dice.
    twin.effects.push_back({EffectKind::RepeatAbilitySecondWeapon, EffectValue::ofFloat(1.0f)});
    twin.costStamina = 7;
    const int target = spawnBeing({4, 3, 0});
    const int entity = caster(twin, {3, 3, 0}, target);
    give<Stamina>(entity);
    give<Equipment>(entity);
    const int right = makeWeapon(Combat::kSword, {});
    const int left = makeWeapon(Combat::kDagger, {});
    // Both hand slots are filled, since the repeat belongs to the second weapon.
    equipmentOf(entity).slots[8] = static_cast<std::uint32_t>(right);
    equipmentOf(entity).slots[7] = static_cast<std::uint32_t>(left);
    // Six updates are more than two swings need, so a repeat that started another repeat would
    // show up as a third landing.
    for (int turn = 0; turn < 6; ++turn)
        system.update(16.0f);
    EXPECT_EQ(landings.size(), 2u);
    EXPECT_TRUE(queueOf(entity).empty()) << "no repeat is left behind";
    EXPECT_EQ(manager.getComponent<Stamina>(entity).stamina, 7.0f) << "paid once";
}

TEST_F(UseAbilityTest, AWeaponReachUseWithoutATileQueuesAFlightWithoutOne)
{
    nlohmann::json flash = {{"id", "t_flash"},
                            {"name", "Flash"},
                            {"sound", {{"id", "zap"}, {"volume", 9}}},
                            {"particles", {{{"flags", 0}, {"life", 50}}}}};
    EntityDatabase::instance().setAnimations({{"t_flash", flash}});
    Ability sweep = probe(static_cast<int>(UseTarget::HorizontalLine), -1);
    sweep.animation = "t_flash";
    // No target is given, so the player's use has no tile at all to hand on.
    playerAiming(sweep, {3, 3, 0}, 0);
    give<Equipment>(player);
    const int spear = makeWeapon(Combat::kSpear, {}, 2, 3);
    equipmentOf(player).slots[8] = static_cast<std::uint32_t>(spear);
    // The spear is entered on the ability component by hand, because the launch is called directly
    // here and not through an update.
    userOf(player).weapon = spear;
    // The targeting built the animation of the player's use.
    userOf(player).castAnimation.id = "t_flash";
    // A false result does not mean that nothing happened: the launch has put an action for the
    // later landing into the queue. Its position stays open, because the list of aimed tiles is
    // empty and has no first entry to copy.
    EXPECT_FALSE(system.launchAbility(player, userOf(player)));
    ASSERT_EQ(queueOf(player).size(), 1u);
    EXPECT_EQ(queueOf(player).front().name, "AbilityDamage");
    EXPECT_EQ(queueOf(player).front().position, Kelvane::noPosition);
}

TEST_F(UseAbilityTest, AnItemCostOnTheTargetTileTakesOneUnit)
{
    Ability ritual = probe(static_cast<int>(UseTarget::Tile));
    ritual.costItem = "t_bone";
    const Kelvane::GridPosition altar{6, 3, 0};
    const auto bone = [&](int count) {
        const int item = makeItem(1);
        // The item carries the cost name in its Name component and, further down, in its tile
        // layer, so both records agree with the cost item.
        manager.getComponent<Name>(item).definitionId = "t_bone";
        Stackable stack;
        stack.count = count;
        give(item, stack);
        give(item, Position2D(altar, 0));
        // The layer is made from the entity, so it comes after the components that describe the
        // item.
        TileLayer layer = makeTileEntry(manager, item);
        layer.name = "t_bone";
        RegionMap::instance().pushLayer(layer, altar);
        return item;
    };
    const int pile = bone(3);
    const int entity = caster(ritual, {3, 3, 0}, 0);
    // The helper left the tile open because there is no target entity. The altar is aimed at here
    // instead.
    queueOf(entity).front().position = altar;
    give<Equipment>(entity);
    system.update(16.0f);
    ASSERT_EQ(landings.size(), 1u);
    EXPECT_EQ(manager.getComponent<Stackable>(pile).count, 2);
    // The cost came off the pile on the tile, from 3 to 2, so the caster's own equipment has
    // nothing marked as used up.
    EXPECT_TRUE(equipmentOf(entity).usedUpItems.empty());

    manager.getComponent<Stackable>(pile).count = 1;
    // The first action was consumed by its use, so the second use needs a new one.
    Action again(ActionType::UseAbility, "AbilityDamage", 0, altar);
    again.abilitySlot = 0;
    queueOf(entity).push_back(again);
    system.update(16.0f);
    EXPECT_EQ(landings.size(), 2u);
    EXPECT_FALSE(manager.has<Name>(pile)) << "the last one leaves the world";
    // The item has to leave the map as well as the entity store. A layer left behind would refer
    // to an entity that no longer exists.
    EXPECT_EQ(RegionMap::instance().findLayer(pile, altar), nullptr);
}

TEST_F(UseAbilityTest, TheWorldMapAndDeathStopEveryUse)
{
    const int target = spawnBeing({6, 3, 0});
    const int entity = caster(probe(static_cast<int>(UseTarget::Health)), {3, 3, 0}, target);
    const int watcher = spawn();
    give<Player>(watcher);
    // The system looks at the state of whichever entity is registered as the player, so the
    // watcher has to take that place. It takes no part in the use itself.
    playerEntityId = watcher;
    for (const int state : {31, 10}) {
        manager.getComponent<Player>(watcher).state = state;
        // The creature's use is ready and in range, so the player's state is all that holds it
        // back.
        EXPECT_EQ(system.update(16.0f), 0);
    }
    EXPECT_TRUE(landings.empty());
    // The action is still queued after both updates: the use is put on hold and not called off.
    EXPECT_EQ(queueOf(entity).size(), 1u);
}

} // namespace
