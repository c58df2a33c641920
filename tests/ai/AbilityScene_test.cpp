// Abilities in play, with the core mod's abilities and animations: the player's firebolt, an ember wisp
// that burns from afar and drifts back from whoever comes close, a bog wight raising bones, and a
// creature short of arrows that thinks again.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "SourceTree.h"
#include "ai/AIGoalActionPlanner.h"
#include "core/animations/MakeAbilityAnimation.h"
#include "components/AbilityUser.h"
#include "components/Equipment.h"
#include "components/ActionNames.h"
#include "components/Player.h"
#include "components/Sight.h"
#include "components/Stamina.h"
#include "components/Summon.h"
#include "components/Tags.h"
#include "data/abilities/AbilityReader.h"
#include "data/animations/AnimationDefinitionCheck.h"
#include "systems/abilities/AbilityTestSupport.h"
#include "systems/abilities/UseAbility.h"
#include "systems/animation/AbilityAnimationProcessor.h"

namespace {

// The tests read the mod from the source tree, so an edit to its abilities, animations or
// creatures can change what they see here.
std::filesystem::path coreFolder()
{
    return sourceRoot() / "data" / "mods" / "core_2";
}

// A file that can't be opened leaves nothing to read, and parse then throws, so a wrong path stops
// the test instead of giving it empty data.
nlohmann::json readCoreJson(const std::filesystem::path& file)
{
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

class AbilitySceneTest : public AbilityWorld
{
  protected:
    void SetUp() override
    {
        AbilityWorld::SetUp();
        AnimationDefinitions animations;
        // Each entry of the folder is parsed as JSON, so a stray file of another kind would throw
        // here. Definitions are keyed by the id inside the file, not by the file name.
        for (const auto& entry : std::filesystem::directory_iterator(coreFolder() / "animations")) {
            nlohmann::json definition = readCoreJson(entry.path());
            animations[definition.at("id").get<std::string>()] = definition;
        }
        EntityDatabase::instance().setAnimations(animations);
        // Both the shared generator and the one UseAbility keeps for itself are seeded, so that a
        // run's draws don't depend on the tests before it.
        Kelvane::seedRandom(3);
        UseAbility::random().seed(1);
    }

    void TearDown() override
    {
        // The database is a singleton that outlives the test, so the animations are taken out
        // again before the base class cleans up.
        EntityDatabase::instance().setAnimations({});
        AbilityWorld::TearDown();
    }

    static Ability core(const std::string& id)
    {
        return readAbility(readCoreJson(coreFolder() / "abilities" / (id + ".json")));
    }

    // Ability i goes into slot i, so the order of the list decides the slot numbers that the tests
    // check: the first ability is slot 0.
    void learn(int entity, const std::vector<Ability>& abilities)
    {
        AbilityUser user;
        for (std::size_t i = 0; i < abilities.size(); ++i) {
            user.abilities.push_back(abilities[i]);
            user.slots[i] = static_cast<int>(i);
        }
        give(entity, user);
    }

    // A creature that sees the player and means it harm.
    int foe(Kelvane::GridPosition tile, const std::vector<Ability>& abilities, std::set<int> behaviours = {})
    {
        const int entity = spawnBeing(tile);
        // "folk" is the tag thePlayer gives the player, which makes the player one of this
        // creature's enemies.
        ArtificialIntelligence mind({}, {"folk"});
        mind.behaviors = std::move(behaviours);
        // Sight and awareness are filled in by hand with the player's id, since these tests run no
        // separate sight step. For that reason thePlayer is called before foe.
        mind.visible.insert(static_cast<std::uint32_t>(player));
        mind.visibleEnemies.insert(static_cast<std::uint32_t>(player));
        mind.awareness[static_cast<std::uint32_t>(player)] = WorldClock::instance().minute;
        give(entity, mind);
        Sight sight(8, false);
        // Facing east matters to the recoil test, where backwards has to mean towards lower x.
        sight.facing = {1, 0};
        give(entity, sight);
        give<Stamina>(entity);
        learn(entity, abilities);
        return entity;
    }

    int thePlayer(Kelvane::GridPosition tile)
    {
        makePlayer(tile);
        give<Player>(player);
        give<Stamina>(player);
        Tags tags;
        tags.tags = {"folk"};
        give(player, tags);
        setHealth(player, 200.0f, 200.0f);
        return player;
    }

    // The animations play out, as the game's animation system would between turns.
    void playAnimations()
    {
        // At most 400 steps of 50, so an animation that doesn't end can't hang the test. The 40
        // steps after it run without a condition and give effects that no longer block the player
        // time to finish.
        for (int step = 0; step < 400 && (!manager.animationQueue.empty() || animations.player.blockingTime > 0.0f);
             ++step)
            animations.update(50.0f);
        for (int step = 0; step < 40; ++step)
            animations.update(50.0f);
    }

    // Turns of one creature until its queue is used up.
    void actOut(int entity)
    {
        // An ability takes more than one update, one to start its animation and another once that
        // has played, so each turn runs both. The limit of 20 turns ends the loop if the queue
        // doesn't empty.
        for (int turn = 0; turn < 20 && !manager.getComponent<Actor>(entity).actionQueue.empty(); ++turn) {
            uses.update(16.0f);
            playAnimations();
        }
    }

    void moveTo(int entity, Kelvane::GridPosition to)
    {
        Position2D& at = manager.getComponent<Position2D>(entity);
        // The map is told first, because at.grid() must still give the old tile. Only x and y are
        // written afterwards, so the target has to be on the same level.
        RegionMap::instance().moveEntity(at.grid(), to, entity);
        at.x = to.x;
        at.y = to.y;
    }

    std::deque<Action>& queueOf(int entity) { return manager.getComponent<Actor>(entity).actionQueue; }

    UseAbility uses{manager, [](int, int) {}};
    AIGoalActionPlanner planner{manager};
    AbilityAnimationProcessor animations{manager, RegionMap::instance(), [](const std::string&, int) {}};
};

TEST_F(AbilitySceneTest, ThePlayerCastsFireboltOnAWolf)
{
    thePlayer({3, 3, 0});
    learn(player, {core("core_2_Firebolt")});
    const int wolf = spawnBeing({7, 3, 0});
    setHealth(wolf, 40.0f, 40.0f);
    // What the action bar and the targeting leave behind once the player confirms a target.
    AbilityUser& user = manager.getComponent<AbilityUser>(player);
    user.usedSlot = 0;
    user.targetEntity = wolf;
    user.targetPositions = {{7, 3, 0}};
    user.castAnimation = makeAbilityAnimation("core_2_Firebolt", {3, 3, 0}, user.targetPositions, player);

    // The first update only starts the cast: it queues the animation and leaves the wolf at 40.
    // The loss of health is checked after the animation and a second update.
    uses.update(16.0f);
    ASSERT_FALSE(manager.animationQueue.empty());
    EXPECT_EQ(manager.animationQueue.front().id, "core_2_Firebolt");
    EXPECT_EQ(healthOf(wolf), 40.0f) << "the bolt is still flying";
    playAnimations();
    uses.update(16.0f);

    EXPECT_LT(healthOf(wolf), 40.0f);
    EXPECT_EQ(manager.getComponent<Stamina>(player).stamina, 12.0f);
    EXPECT_FLOAT_EQ(WorldClock::instance().minute, 100.5f) << "the cast time passes";
    // The use is stamped with the same 100.5 the clock shows, so it counts from the end of the
    // cast and not from its start.
    EXPECT_FLOAT_EQ(user.lastUse["core_2_Firebolt"], 100.5f);
    EXPECT_EQ(user.usedSlot, -1);
}

TEST_F(AbilitySceneTest, AnEmberWispBurnsFromAfarAndDriftsBackFromAnAdjacentPlayer)
{
    thePlayer({10, 8, 0});
    // The order gives the firebolt slot 0 and the recoil slot 1, and the first plan is checked
    // against that slot number.
    const int wisp = foe({6, 8, 0}, {core("core_2_Firebolt"), core("core_2_Ember_Recoil")}, {16});
    planner.update(16.0f);
    ASSERT_FALSE(queueOf(wisp).empty());
    EXPECT_EQ(queueOf(wisp).back().type, ActionType::UseAbility);
    EXPECT_EQ(queueOf(wisp).back().abilitySlot, 0) << "the firebolt";
    EXPECT_EQ(queueOf(wisp).back().name, "AbilityDamage");
    actOut(wisp);
    EXPECT_LT(healthOf(player), 200.0f);

    // The wisp stands on x 6, so x 7 puts the player right beside it, where four tiles lay between
    // their positions before.
    moveTo(player, {7, 8, 0});
    planner.update(16.0f);
    ASSERT_FALSE(queueOf(wisp).empty());
    EXPECT_EQ(queueOf(wisp).front().name, "TeleportingAway");
    actOut(wisp);
    // From x 6, three tiles against the eastward facing end on x 3, in the same row.
    EXPECT_EQ(manager.getComponent<Position2D>(wisp).grid(), Kelvane::GridPosition(3, 8, 0))
        << "three tiles back from the east it faces";
    EXPECT_GT(manager.getComponent<AbilityUser>(wisp).lastUse["core_2_Ember_Recoil"], 0.0f);
}

TEST_F(AbilitySceneTest, ABogWightRaisesBonesOnAFreeTileInRange)
{
    auto definitions = entityFixtures({"items.json", "combat.json"});
    // The servant's definition is added to the fixtures and loaded before the wight acts, as the
    // raised creature is made from this id.
    definitions["core_2_Bone_Servant"] = readCoreJson(coreFolder() / "entities" / "Bone_Servant.json");
    EntityDatabase::instance().loadDefinitions(definitions);
    thePlayer({12, 12, 0});
    const Kelvane::GridPosition own{5, 5, 0};
    const int wight = foe(own, {core("core_2_Raise_Bones")});
    planner.update(16.0f);
    ASSERT_FALSE(queueOf(wight).empty());
    // A copy, because actOut empties the queue and a reference to its last action would dangle by
    // the time the position is compared.
    const Action raise = queueOf(wight).back();
    EXPECT_EQ(raise.name, "AbilitySummon");
    actOut(wight);
    int raised = 0;
    for (const int entity : manager.getEntities(Kelvane::componentTypeId<Summon>)) {
        ++raised;
        const Kelvane::GridPosition at = manager.getComponent<Position2D>(entity).grid();
        EXPECT_EQ(at, raise.position);
        EXPECT_LE(Combat::tileDistance(at, own), 3);
        EXPECT_EQ(manager.getComponent<Name>(entity).definitionId, "core_2_Bone_Servant");
    }
    // Without this count the test would pass when nothing was raised, as the checks in the loop
    // would not run.
    EXPECT_EQ(raised, 1);
}

TEST_F(AbilitySceneTest, ACreatureShortOfArrowsThinksAgainInsteadOfStandingStill)
{
    thePlayer({10, 3, 0});
    Ability volley = core("core_2_Firebolt");
    // A separate id keeps this variant apart from the real firebolt, as uses are recorded by id.
    volley.id = "t_volley";
    volley.costAmmo = 2;
    const int archer = foe({5, 3, 0}, {volley});
    give<Equipment>(archer);
    planner.update(16.0f);
    ASSERT_FALSE(queueOf(archer).empty());
    // The ability must be at the front, with no walk before it, so that the single update below
    // reaches the ability itself.
    ASSERT_EQ(queueOf(archer).front().type, ActionType::UseAbility);
    uses.update(16.0f);
    EXPECT_TRUE(queueOf(archer).empty()) << "nothing left to wait for";
    planner.update(16.0f);
    EXPECT_FALSE(queueOf(archer).empty()) << "it has planned again";
}

} // namespace
