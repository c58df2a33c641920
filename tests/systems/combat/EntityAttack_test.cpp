/*
 * Drives the melee and ranged attack systems with queued actions and checks what each blow or shot
 * leaves behind: health, spent stamina, actor time, the world clock, messages and the rest of the
 * queue. A test spawns fighters, queues an Action of type 9 (melee) or 10 (shoot) and calls
 * update. Both systems work on the fixture's one manager, so a shot that EntityAttack leaves in
 * the queue can be finished by RangedAttack. Each test sets playerEntityId before its first
 * update. The last part plays a whole fight from a seed and compares the outcomes.
 */
#include "systems/combat/EntityAttack.h"

#include "components/ArtificialIntelligence.h"
#include "components/Party.h"
#include "components/Sight.h"
#include "systems/combat/FightTestSupport.h"
#include "systems/combat/RangedAttack.h"

namespace {

// Adds weapons, ammunition and the two attack systems to the fight fixture. The systems are built
// on the manager inherited from the base, which exists before these members are initialised.
class EntityAttackTest : public FightWorld
{
  protected:
    // The sword in the right hand is only the starting point: tests pass a longer range for a
    // spear, or change weaponType to a bow afterwards. The fighter keeps the endurance of 10 from
    // spawnFighter, so a blow or shot costs 1.5 stamina.
    int armedFighter(Kelvane::GridPosition tile, int range = 1)
    {
        const int fighter = spawnFighter(tile);
        give<Sight>(fighter);
        wield(fighter, EquipmentSlot::RightHand, Combat::kSword, range);
        return fighter;
    }

    // Equips a blank Weapon first and then fills it in through the component reference, so the
    // values belong to the item that sits in the slot. Returns that item's id. The speed of 2 is
    // only the weapon's own figure; tests ask BaseAttack::attackSpeed for the time a blow really
    // takes.
    int wield(int fighter, EquipmentSlot slot, int weaponType, int range)
    {
        const int item = equip(fighter, slot, Weapon{});
        Weapon& weapon = manager.getComponent<Weapon>(item);
        weapon.weaponType = weaponType;
        weapon.range = range;
        weapon.attackSpeed = 2.0f;
        // 3 a blow through the target's skin.
        weapon.damage = {{8, 8, 0}};
        return item;
    }

    // Builds the stack from the t_arrow definition that CombatWorld loads, places it on no tile
    // and links it by id into the ammunition slot. The archer needs its Equipment already, so call
    // armedFighter first. The returned id lets a test count the arrows left.
    int fillQuiver(int archer, int count)
    {
        const int stack = EntityDatabase::instance().createEntity("t_arrow", Kelvane::noPosition, manager, 0, 0);
        manager.getComponent<Stackable>(stack).count = count;
        manager.getComponent<Equipment>(archer).slot(EquipmentSlot::Ammo) = static_cast<std::uint32_t>(stack);
        return stack;
    }

    // Hands out the live queue by reference, so tests can fill or replace it in place. healthOf
    // returns a copy, so a value kept from before an update does not change with it.
    std::deque<Action>& queueOf(int entity) { return manager.getComponent<Actor>(entity).actionQueue; }
    float healthOf(int entity) { return manager.getComponent<Health>(entity).current; }

    EntityAttack attack{manager};
    RangedAttack ranged{manager};
};

// Both hands strike in one update: two blows of 3 take the foe from 100 to 94, while actor time
// and world clock advance by one attack time only.
TEST_F(EntityAttackTest, TwoWeaponsStrikeTwiceForOneAttackTime)
{
    player = armedFighter({5, 5, 0});
    playerEntityId = player;
    wield(player, EquipmentSlot::LeftHand, Combat::kSword, 1);
    // Without a weapon or dexterity it has nothing to parry with: every blow lands.
    const int foe = spawnFighter({6, 5, 0});
    // Read before the update, so the expected time and clock come from the state in which the blow
    // was struck.
    const float cost = BaseAttack::attackSpeed(manager, player);
    const float clock = WorldClock::instance().minute;
    queueOf(player).emplace_back(9, "Melee", foe);
    queueOf(player).emplace_back(7, "Move");

    attack.update(16.0f);

    EXPECT_EQ(healthOf(foe), 94.0f);
    const auto& numbers = EntityTemplates::instance().damageNumbers;
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers[0].timer, 0.0f);
    // The second number starts with a negative timer and so lags behind the first by the follow-up
    // delay.
    EXPECT_EQ(numbers[1].timer, -EntityAttack::kFollowUpDelay);
    EXPECT_EQ(manager.getComponent<Actor>(player).time, cost);
    EXPECT_EQ(WorldClock::instance().minute, clock + cost);
    // One update uses up the front action alone; the move behind it has to wait.
    ASSERT_EQ(queueOf(player).size(), 1u);
    EXPECT_EQ(queueOf(player).front().type, 7);
}

// An action that fails its check is taken off without costing time, and what was queued behind it
// stays. Being too tired may also put a rest (type 4) in front, but only while fatigue is low
// enough: it happens at 10 and not at 90.
TEST_F(EntityAttackTest, AFailedCheckDropsOnlyItsOwnAction)
{
    struct CheckCase
    {
        const char* what;
        float fatigue;
        bool bowWithoutArrows;
        std::vector<int> queueAfter;
        const char* line;
    };
    const std::vector<CheckCase> cases{
        {"too tired: an automatic rest goes in front", 10.0f, false, {4, 7}, "You are too tired for that."},
        {"too tired and too fatigued to rest", 90.0f, false, {7}, "You are too tired for that."},
        {"a bow without arrows", 0.0f, true, {7}, "You have no arrows."},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        player = armedFighter({5, 5, 0});
        playerEntityId = player;
        // The stamina field counts what has been spent, not what is left. In the tired cases it is
        // set to 99, and 99 + 1.5 for the blow is 100.5, over the maximum of 100. The bow case
        // keeps 0 spent, so only the missing arrows can stop it.
        Stamina& stamina = manager.getComponent<Stamina>(player);
        stamina.fatigue = c.fatigue;
        if (!c.bowWithoutArrows)
            stamina.stamina = 99.0f;
        else
            manager.getComponent<Weapon>(manager.getComponent<Equipment>(player).slot(EquipmentSlot::RightHand))
                .weaponType = Combat::kBow;
        const int foe = spawnFighter({6, 5, 0});
        const float clock = WorldClock::instance().minute;
        queueOf(player) = {Action(9, "Melee", foe), Action(7, "Move")};

        attack.update(16.0f);

        std::vector<int> types;
        for (const Action& action : queueOf(player))
            types.push_back(action.type);
        EXPECT_EQ(types, c.queueAfter);
        EXPECT_EQ(healthOf(foe), 100.0f);
        EXPECT_EQ(WorldClock::instance().minute, clock);
        EXPECT_EQ(lastMessage(), c.line);
        // Takes both beings off the map, because the next case puts new ones on the same tiles.
        RegionMap::instance().removeEntityEverywhere(player);
        RegionMap::instance().removeEntityEverywhere(foe);
    }
}

// A foe directly overhead can be struck with range 1, but one tile aside on that level it cannot.
// On the same level the distance is held against the weapon's range: two tiles fail with 1 and
// succeed with 2. The action leaves the queue in every case.
TEST_F(EntityAttackTest, ReachDecidesOverLevelsAndDistance)
{
    struct ReachCase
    {
        const char* what;
        Kelvane::GridPosition foeAt;
        int range;
        bool struck;
        const char* line;
    };
    const std::vector<ReachCase> cases{
        {"straight above", {5, 5, 1}, 1, true, ""},
        {"on the level above, one tile aside", {6, 5, 1}, 1, false, ""},
        {"two tiles away with a sword", {7, 5, 0}, 1, false, "Your target is out of reach."},
        {"two tiles away with a spear", {7, 5, 0}, 2, true, ""},
    };
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that lastMessage cannot return the line of an earlier one.
        MessageLog::instance().lines.clear();
        player = armedFighter({5, 5, 0}, c.range);
        playerEntityId = player;
        const int foe = spawnFighter(c.foeAt);
        queueOf(player) = {Action(9, "Melee", foe)};

        attack.update(16.0f);

        EXPECT_EQ(healthOf(foe) < 100.0f, c.struck);
        EXPECT_TRUE(queueOf(player).empty());
        // An empty line in the table means that the message is left unchecked, not that none is
        // expected.
        if (!c.struck && *c.line != '\0') {
            EXPECT_EQ(lastMessage(), c.line);
        }
        RegionMap::instance().removeEntityEverywhere(player);
        RegionMap::instance().removeEntityEverywhere(foe);
    }
}

// Taking Health away makes the target count as gone. A melee aimed at it is dropped, while a shot
// carries its own place as well and can still be let fly there.
TEST_F(EntityAttackTest, AGoneTargetDropsAMeleeButAShotStillFliesToItsPlace)
{
    player = armedFighter({5, 5, 0});
    playerEntityId = player;
    const int ghost = spawnFighter({6, 5, 0});
    manager.removeComponentIfPresent(ghost, Kelvane::componentTypeId<Health>);
    queueOf(player) = {Action(9, "Melee", ghost), Action(7, "Move")};
    attack.update(16.0f);
    ASSERT_EQ(queueOf(player).size(), 1u);
    EXPECT_EQ(queueOf(player).front().type, 7);

    const int archer = armedFighter({2, 2, 0}, 6);
    manager.getComponent<Actor>(archer).time = -10.0f;
    queueOf(archer) = {Action(10, "Shoot", ghost, {6, 5, 0}, 0.0f)};
    attack.update(16.0f);
    ASSERT_EQ(queueOf(archer).size(), 1u);
    // EntityAttack clears the target but keeps the action queued. From here on the shot is aimed
    // at the place {6, 5, 0} alone, and RangedAttack is the one to take it off the queue.
    EXPECT_EQ(queueOf(archer).front().target, 0);

    ranged.update(16.0f);
    EXPECT_TRUE(queueOf(archer).empty());
}

// The companion has spent 99.5 and the blow would cost 1.5, which makes 101 of 100. The check has
// to come before any consequence: no damage, no time, no bounty for the player and no hostility in
// the villager. Unlike the player's failed melee, one action is still in the queue afterwards.
TEST_F(EntityAttackTest, AnExhaustedCreatureStrikesNothingAndIsChargedNothing)
{
    player = spawnFighter({1, 1, 0});
    playerEntityId = player;
    const int companion = armedFighter({5, 5, 0});
    give<Party>(companion);
    manager.getComponent<Stamina>(companion).stamina = 99.5f;
    const int villager = spawnFighter({6, 5, 0});
    give<Member>(villager);
    give<ArtificialIntelligence>(villager);
    queueOf(companion) = {Action(9, "Melee", villager)};

    attack.update(16.0f);

    EXPECT_EQ(healthOf(villager), 100.0f);
    EXPECT_EQ(manager.getComponent<Actor>(companion).time, 0.0f);
    EXPECT_EQ(bountiesOf(player), 0u);
    EXPECT_TRUE(manager.getComponent<ArtificialIntelligence>(villager).hostile.empty());
    EXPECT_EQ(queueOf(companion).size(), 1u);
}

// Calls RangedAttack directly with target 0, so each shot is aimed at a tile. The bow at x 5
// reaches 5 tiles: x 8 is 3 away and in reach, x 12 is 7 away and is not. Spending exactly the
// last stamina is allowed, as 98.5 + 1.5 = 100.
TEST_F(EntityAttackTest, ShotsAtAPlaceFollowTheirCostRangeAndDeflection)
{
    struct ShotCase
    {
        const char* what;
        Kelvane::GridPosition aim;
        float spent;
        bool flown;
        bool shot;
        float spentAfter;
    };
    // The cost of a shot here is 1.5.
    const std::vector<ShotCase> cases{
        {"the last stamina exactly", {8, 5, 0}, 98.5f, false, true, 100.0f},
        {"beyond the bow's reach", {12, 5, 0}, 0.0f, false, false, 0.0f},
        {"already flown by a deflection", {8, 5, 0}, 0.0f, true, false, 1.5f},
    };
    for (const ShotCase& c : cases) {
        SCOPED_TRACE(c.what);
        manager.animationQueue.clear();
        player = armedFighter({5, 5, 0}, 5);
        playerEntityId = player;
        const int bow = manager.getComponent<Equipment>(player).slot(EquipmentSlot::RightHand);
        manager.getComponent<Weapon>(bow).weaponType = Combat::kBow;
        give<Durability>(bow);
        const int quiver = fillQuiver(player, 5);
        manager.getComponent<Stamina>(player).stamina = c.spent;
        // With this flag set the shot counts as already flown: stamina, clock and bow wear are
        // charged, but no arrow leaves the quiver. The update must clear the flag, or the next
        // shot would be taken for a flown one too.
        manager.getComponent<Fighter>(player).flag = c.flown;
        const float clock = WorldClock::instance().minute;
        queueOf(player) = {Action(10, "Shoot", 0, c.aim, 0.0f)};

        ranged.update(16.0f);

        EXPECT_TRUE(queueOf(player).empty());
        EXPECT_FLOAT_EQ(manager.getComponent<Stamina>(player).stamina, c.spentAfter);
        EXPECT_FALSE(manager.getComponent<Fighter>(player).flag);
        // Actor time is charged in all three cases, even for the aim beyond reach, whereas the
        // world clock moves only when a shot was loosed or had flown.
        EXPECT_EQ(manager.getComponent<Actor>(player).time, BaseAttack::attackSpeed(manager, player));
        EXPECT_EQ(WorldClock::instance().minute > clock, c.shot || c.flown);
        // The || binds tighter than the ?:, so this reads as (shot or flown) ? 9 : 10.
        EXPECT_EQ(manager.getComponent<Durability>(bow).current, c.shot || c.flown ? 9 : 10);
        EXPECT_EQ(manager.getComponent<Stackable>(quiver).count, c.shot ? 4 : 5);
        RegionMap::instance().removeEntityEverywhere(player);
    }
}

// The missing arrow is found before anything is charged. This differs from a shot beyond reach,
// which still costs the archer its actor time.
TEST_F(EntityAttackTest, AShotWithoutArrowsIsNeitherPerformedNorCharged)
{
    player = armedFighter({5, 5, 0}, 5);
    playerEntityId = player;
    manager.getComponent<Weapon>(manager.getComponent<Equipment>(player).slot(EquipmentSlot::RightHand)).weaponType =
        Combat::kBow;
    const float clock = WorldClock::instance().minute;
    queueOf(player) = {Action(10, "Shoot", 0, {8, 5, 0}, 0.0f), Action(7, "Move")};

    ranged.update(16.0f);

    ASSERT_EQ(queueOf(player).size(), 1u);
    EXPECT_EQ(queueOf(player).front().type, 7);
    EXPECT_EQ(manager.getComponent<Actor>(player).time, 0.0f);
    EXPECT_EQ(WorldClock::instance().minute, clock);
    EXPECT_EQ(manager.getComponent<Stamina>(player).stamina, 0.0f);
    EXPECT_EQ(lastMessage(), messageText(136));
}

// The striker takes the harm of its own blow and the deflecting target stays at 100.
TEST_F(EntityAttackTest, ADeflectionTurnedBackStrikesTheStriker)
{
    player = armedFighter({5, 5, 0});
    playerEntityId = player;
    const int mirror = spawnFighter({6, 5, 0});
    Ability shield;
    shield.name = "mirror_shield";
    shield.effects = {{EffectKind::Deflection, EffectValue::ofFloat(1.0f)}};
    // Effect ends are absolute minutes of the world clock, so the shield is given now + 10 to be
    // running when the blow falls.
    effectsOf(mirror).activeEffects.push_back({shield, WorldClock::instance().minute + 10.0f});
    queueOf(player) = {Action(9, "Melee", mirror)};

    attack.update(16.0f);

    EXPECT_EQ(healthOf(mirror), 100.0f);
    EXPECT_LT(healthOf(player), 100.0f);
    EXPECT_NE(lastMessage().find(" in the "), std::string::npos) << lastMessage();
}

// A hidden target empties the player's whole queue, the move included, while fear drops only the
// attack. The same two fighters serve all three steps, so each step resets the effects of the one
// before.
TEST_F(EntityAttackTest, HiddenTargetsAndFearStopTheAttack)
{
    player = armedFighter({5, 5, 0});
    playerEntityId = player;
    const int shade = spawnFighter({6, 5, 0});
    effectsOf(shade).hideEndTime = WorldClock::instance().minute + 5.0f;
    queueOf(player) = {Action(9, "Melee", shade), Action(7, "Move")};
    attack.update(16.0f);
    EXPECT_TRUE(queueOf(player).empty());
    EXPECT_EQ(healthOf(shade), 100.0f);

    effectsOf(shade).hideEndTime = 0.0f;
    const float now = WorldClock::instance().minute;
    // Assigning the list replaces the earlier effects. This fear ended one minute ago, so the blow
    // must land.
    effectsOf(player).activeEffects = {activeEffect({{EffectKind::Fear, EffectValue::ofInt(1)}}, now - 1.0f)};
    queueOf(player) = {Action(9, "Melee", shade)};
    attack.update(16.0f);
    EXPECT_LT(healthOf(shade), 100.0f) << "an ended fear stops nothing";

    // The blow moved the clock on: a fear ending just now still holds.
    effectsOf(player).activeEffects = {activeEffect({{EffectKind::Fear, EffectValue::ofInt(1)}}, WorldClock::instance().minute)};
    // The shade was already hurt by the previous step, so its health is compared with this value
    // and not with 100.
    const float before = healthOf(shade);
    queueOf(player) = {Action(9, "Melee", shade), Action(7, "Move")};
    attack.update(16.0f);
    EXPECT_EQ(healthOf(shade), before);
    ASSERT_EQ(queueOf(player).size(), 1u);
    EXPECT_EQ(lastMessage(), messageText(302));
}

// Hiding is recorded in three places, the active effects, hideEndTime and the hidden mark on the
// tile layer, and one strike has to clear them all.
TEST_F(EntityAttackTest, StrikingEndsTheStrikersHiding)
{
    player = armedFighter({5, 5, 0});
    playerEntityId = player;
    const int foe = spawnFighter({6, 5, 0});
    Ability cloak;
    cloak.name = "cloak";
    cloak.effects = {{EffectKind::Hide, EffectValue::ofInt(1)}};
    Ability shroud = cloak;
    shroud.name = "shroud";
    Ability strength;
    strength.name = "might";
    strength.effects = {{EffectKind::Strength, EffectValue::ofInt(2)}};
    const float later = WorldClock::instance().minute + 10.0f;
    // The unrelated effect stands between the two hiding ones, so the removal must take the first
    // and the last and leave the middle one.
    effectsOf(player).activeEffects = {{cloak, later}, {strength, later}, {shroud, later}};
    effectsOf(player).hideEndTime = later;
    RegionMap::instance().findLayer(player, {5, 5, 0})->hidden = true;
    queueOf(player) = {Action(9, "Melee", foe)};

    attack.update(16.0f);

    ASSERT_EQ(effectsOf(player).activeEffects.size(), 1u);
    EXPECT_EQ(effectsOf(player).activeEffects.front().ability.name, "might");
    EXPECT_EQ(effectsOf(player).hideEndTime, 0.0f);
    EXPECT_FALSE(RegionMap::instance().findLayer(player, {5, 5, 0})->hidden);
}

// The player and three creatures fight for 300 updates from `seed`; their state folded into one number.
class SeededFight : public EntityAttackTest
{
  protected:
    // Runs up to three times within one test, without SetUp in between, so it rebuilds entities,
    // map, messages and clock itself. Anything left over that a fight reads would make two runs of
    // one seed differ.
    std::uint64_t fight(std::uint64_t seed)
    {
        manager.reset();
        manager.registerComponents();
        RegionMap::instance().clearLevelMaps();
        RegionMap::instance().setLevelMap(LocalMap({kLevelSide, kLevelSide}), {0, 0, 0});
        for (int x = 0; x < kLevelSide; ++x) {
            for (int y = 0; y < kLevelSide; ++y)
                RegionMap::instance().pushLayer(ground(), {x, y, 0});
        }
        MessageLog::instance().lines.clear();
        WorldClock::instance().minute = 100.0f;
        // Seeded just before the fighters are made, so that both runs of a seed begin their draws
        // at the same point.
        Kelvane::seedRandom(seed);

        player = armedFighter({5, 5, 0});
        playerEntityId = player;
        manager.getComponent<Statistics>(player) = attributes(12, 10, 14, 0, 0);
        const std::vector<int> beasts{spawnFighter({6, 5, 0}), spawnFighter({5, 6, 0}), spawnFighter({4, 4, 0})};
        addPassive("nimble", {passiveProperty(PassivePropertyKind::Dodge, EffectValue::ofFloat(0.3f))});
        addPassive("riposte", {passiveProperty(PassivePropertyKind::AttackOnParry, EffectValue::ofFloat(0.5f))});
        grantPassives(beasts[0], {"nimble"});
        grantPassives(beasts[1], {"riposte"});
        manager.getComponent<Statistics>(beasts[2]) = attributes(8, 10, 20, 0, 0);

        for (int update = 0; update < 300; ++update) {
            for (int fighter : {player, beasts[0], beasts[1], beasts[2]}) {
                // Spent stamina is set back before each update; otherwise blows at 1.5 each would
                // wear the fighters out long before update 300.
                manager.getComponent<Stamina>(fighter).stamina = 0.0f;
                if (queueOf(fighter).empty()) {
                    // The player's foe follows the update number: update 4 gives 4 % 3 = 1, so
                    // beasts[1]. It is chosen only when the queue is empty, whereas the beasts
                    // always go for the player.
                    const int foe = fighter == player ? beasts[static_cast<std::size_t>(update % 3)] : player;
                    queueOf(fighter).emplace_back(9, "Melee", foe);
                }
            }
            WorldClock::instance().minute += 0.5f;
            attack.update(16.0f);
        }

        std::uint64_t hash = 1469598103934665603ull;
        // Mixes by xor and then multiplication, so the order of the values counts as well as the
        // values. The unsigned product wraps on overflow, which is well defined.
        const auto mix = [&hash](std::int64_t value) {
            hash ^= static_cast<std::uint64_t>(value);
            hash *= 1099511628211ull;
        };
        for (int fighter : {player, beasts[0], beasts[1], beasts[2]}) {
            const Kelvane::GridPosition at = manager.getComponent<Position2D>(fighter).grid();
            // Keeps two decimals of health: 94.25 goes in as 9425.
            mix(static_cast<std::int64_t>(healthOf(fighter) * 100.0f));
            mix(at.x);
            mix(at.y);
            mix(manager.getComponent<Fighter>(fighter).value1);
            mix(static_cast<std::int64_t>(queueOf(fighter).size()));
        }
        // std::hash need only give equal results within one run of the program, so the folded
        // number may be compared here but not stored as an expected value.
        for (const auto& line : MessageLog::instance().lines)
            mix(static_cast<std::int64_t>(std::hash<std::string>{}(line.text)));
        mix(static_cast<std::int64_t>(MessageLog::instance().lines.size()));
        return hash;
    }
};

TEST_F(SeededFight, OneSeedFightsTheSameFightTwice)
{
    const std::uint64_t first = fight(42);
    EXPECT_EQ(fight(42), first);
    // Without this check, a fight that ignored its seed would pass the test as well.
    EXPECT_NE(fight(43), first) << "the seed decides the fight";
}

} // namespace
