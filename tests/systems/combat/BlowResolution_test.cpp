/*
 * Drives EntityAttack through prepareBlow and resolveBlow and checks what one blow leaves behind
 * on both sides. The main test is a table: each row gets a fresh world, an armed player and a
 * target shaped by the row, then a random seed searched so that the draws fall as the row asks.
 * Afterwards health, stamina, durability, position, queue, bounties and log are compared with the
 * row. The later tests fix the stamina cost formula, the thorns that hurt a striker, and the
 * credit for a controlled creature's kill. Message log, damage numbers and map are shared
 * singletons, so the table test clears them before every row.
 */
#include "components/Armor.h"
#include "components/Controlled.h"
#include "components/Durability.h"
#include "systems/combat/FightTestSupport.h"

namespace {

// Besides naming the expected log line, the outcome decides which side effects are checked: the
// parry counter may rise only on Parry, the target may move only on Sidestep, and the damage
// number and hit location are read only on Hit.
enum class Outcome { Parry, Sidestep, Hit, Nothing };

// One row of the table: the setup first, then the random draws, then the expected results. The
// defaults describe an even match, so a row names only what differs. Rows use designated
// initialisers, which must follow declaration order, so moving a field here breaks the rows that
// use it.
struct BlowCase
{
    const char* what;
    float attackValue = 10.0f;
    float defenceValue = 10.0f;
    // Written straight into Stamina, which counts upwards as it is used: a fresh fighter at 0
    // stands at 1.5 after one blow.
    float attackerSpent = 0.0f;
    float targetSpent = 0.0f;
    bool shield = false;
    int extraParries = 0;
    // Goes into the target's Fighter::value1, which must grow by one on a parry and stay as it is
    // otherwise.
    int parriedAlready = 0;
    // An effect of property 66 on the target.
    bool exposed = false;
    bool sidestepPassive = false;
    bool counterPassive = false;
    bool objectTarget = false;
    bool member = false;
    // The draws: the roll at or above 0.95, else below 0.05; then the hit location.
    bool highRoll = true;
    // Index into the bounds of locationDrawPicks and into hitLocations; only 0 to 5 are valid
    // here.
    int location = 1;

    Outcome outcome = Outcome::Hit;
    int damage = 0;
    float attackerSpentAfter = 0.0f;
    float targetSpentAfter = 0.0f;
    // Durability{} is expected to start at 10. A hit or a parry takes 1 off the blade, while a
    // sidestep or a blow never made leaves it at 10.
    int weaponLeft = 10;
    int shieldLeft = 10;
    const char* line = "";
    std::size_t bounties = 0;
    int freeAttacks = 0;
    // The return value of resolveBlow. It is true for a parried or sidestepped blow too, and false
    // only in the row where the attacker is too tired to strike.
    bool struck = true;
};

// A value of the 1..100 hit-location draw that picks the location on an actor.
bool locationDrawPicks(int draw, int location)
{
    // Both arrays are indexed by location, and the ranges do not follow index order: 1..16 is 0,
    // 17..30 is 2, 31..44 is 3, 45..80 is 1, 81..90 is 4 and 91..100 is 5. Together they cover
    // 1..100 with no gap or overlap, so a draw of 50 picks location 1 alone.
    static const int upper[] = {16, 80, 30, 44, 90, 100};
    static const int lower[] = {1, 45, 17, 31, 81, 91};
    return draw >= lower[location] && draw <= upper[location];
}

class BlowResolutionTest : public FightWorld
{
  protected:
    int durabilityOf(int item) { return manager.getComponent<Durability>(item).current; }

    // Takes the newest number and gives 0 when none was made, so a hit that showed no number fails
    // against its expected 5.
    int lastDamageNumber() const
    {
        const auto& numbers = EntityTemplates::instance().damageNumbers;
        return numbers.empty() ? 0 : numbers.back().amount;
    }

    // Searches every line since the log was last cleared, not just the newest, because one blow
    // may write several.
    bool logged(const std::string& fragment) const
    {
        for (const auto& line : MessageLog::instance().lines) {
            if (line.text.find(fragment) != std::string::npos)
                return true;
        }
        return false;
    }

    // Counts only actions of type 38 aimed at the player, so the player must be set first. The
    // entity must have an Actor, which an object target has not.
    int freeAttacksOf(int entity)
    {
        const auto& queue = manager.getComponent<Actor>(entity).actionQueue;
        return static_cast<int>(std::count_if(queue.begin(), queue.end(), [this, entity](const Action& action) {
            (void)entity;
            return action.type == 38 && action.target == player;
        }));
    }
};

TEST_F(BlowResolutionTest, EachBlowIsParriedSidesteppedHitOrNothing)
{
    // A blow costs 1.5 and a parry 0.75. The tired rows sit just under 100: 99.5 + 0.75 gives
    // 100.25 for the parrying target and 99 + 1.5 gives 100.5 for the player, so neither acts and
    // neither total changes. The rows with parriedAlready at 1 form a set: the second blow gets
    // through a bare defender, but a shield or the guard passive buys one more parry.
    const std::vector<BlowCase> cases{
        {.what = "a strong roll against an even match is parried",
         .member = true,
         .outcome = Outcome::Parry,
         .attackerSpentAfter = 1.5f,
         .targetSpentAfter = 0.75f,
         .weaponLeft = 9,
         .line = "is parried by",
         .bounties = 1},
        {.what = "a shield parries a second time and wears",
         .shield = true,
         .parriedAlready = 1,
         .outcome = Outcome::Parry,
         .attackerSpentAfter = 1.5f,
         .targetSpentAfter = 0.75f,
         .weaponLeft = 9,
         .shieldLeft = 9,
         .line = "is parried by"},
        {.what = "without a shield the second blow gets through",
         .parriedAlready = 1,
         .location = 0,
         .outcome = Outcome::Hit,
         .damage = 5,
         .attackerSpentAfter = 1.5f,
         .weaponLeft = 9,
         .line = " in the "},
        {.what = "a guarding passive grants another parry",
         .extraParries = 1,
         .parriedAlready = 1,
         .outcome = Outcome::Parry,
         .attackerSpentAfter = 1.5f,
         .targetSpentAfter = 0.75f,
         .weaponLeft = 9,
         .line = "is parried by"},
        {.what = "an exposed defender cannot parry at all; its shield takes the blow",
         .shield = true,
         .exposed = true,
         .location = 4,
         .outcome = Outcome::Hit,
         .damage = 5,
         .attackerSpentAfter = 1.5f,
         .weaponLeft = 9,
         .shieldLeft = 9,
         .line = " in the "},
        {.what = "a weak roll lands",
         .highRoll = false,
         .location = 2,
         .outcome = Outcome::Hit,
         .damage = 5,
         .attackerSpentAfter = 1.5f,
         .weaponLeft = 9,
         .line = " in the "},
        {.what = "a success rate of 1 is never parried",
         .defenceValue = 7.5f,
         .location = 5,
         .outcome = Outcome::Hit,
         .damage = 5,
         .attackerSpentAfter = 1.5f,
         .weaponLeft = 9,
         .line = " in the "},
        {.what = "no defence at all is never parried",
         .defenceValue = 0.0f,
         .outcome = Outcome::Hit,
         .damage = 5,
         .attackerSpentAfter = 1.5f,
         .weaponLeft = 9,
         .line = " in the "},
        {.what = "a defender too tired to parry is hit",
         .targetSpent = 99.5f,
         .location = 3,
         .outcome = Outcome::Hit,
         .damage = 5,
         .attackerSpentAfter = 1.5f,
         .targetSpentAfter = 99.5f,
         .weaponLeft = 9,
         .line = " in the "},
        {.what = "a nimble defender steps aside",
         .sidestepPassive = true,
         .member = true,
         .highRoll = false,
         .outcome = Outcome::Sidestep,
         .attackerSpentAfter = 1.5f,
         .line = "steps aside",
         .bounties = 1},
        {.what = "an object has no hit location and wears no armour",
         .objectTarget = true,
         .highRoll = false,
         .outcome = Outcome::Hit,
         .damage = 5,
         .attackerSpentAfter = 1.5f,
         .weaponLeft = 9,
         .line = " with "},
        {.what = "a counter passive queues a free attack on the striker",
         .counterPassive = true,
         .outcome = Outcome::Parry,
         .attackerSpentAfter = 1.5f,
         .targetSpentAfter = 0.75f,
         .weaponLeft = 9,
         .line = "is parried by",
         .freeAttacks = 1},
        {.what = "an exhausted player strikes nothing and commits nothing",
         .attackerSpent = 99.0f,
         .member = true,
         .highRoll = false,
         .outcome = Outcome::Nothing,
         .attackerSpentAfter = 99.0f,
         .line = "You are too tired",
         .struck = false},
    };
    // Added once before the loop, since the per-row reset touches the entity manager, map, log and
    // damage numbers but not the skill data.
    addPassive("guard", {passiveProperty(PassivePropertyKind::BlockCounter, EffectValue::ofInt(1))});
    addPassive("nimble", {passiveProperty(PassivePropertyKind::Dodge, EffectValue::ofFloat(1.0f))});
    addPassive("riposte", {passiveProperty(PassivePropertyKind::AttackOnParry, EffectValue::ofFloat(1.0f))});
    // The two tiles adjoin, which puts the target within the blade's range of 1.
    const Kelvane::GridPosition home{5, 5, 0};
    const Kelvane::GridPosition next{6, 5, 0};

    for (const BlowCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the entities of the previous row; the components are registered again before
        // anything is spawned.
        manager.reset();
        manager.registerComponents();
        RegionMap::instance().clearLevelMaps();
        RegionMap::instance().setLevelMap(LocalMap({kLevelSide, kLevelSide}), {0, 0, 0});
        // Ground goes on every tile of the level, so a defender who steps aside has somewhere to
        // stand.
        for (int x = 0; x < kLevelSide; ++x) {
            for (int y = 0; y < kLevelSide; ++y)
                RegionMap::instance().pushLayer(ground(), {x, y, 0});
        }
        // Without this, a line or damage number left by an earlier row could satisfy logged or
        // lastDamageNumber.
        MessageLog::instance().lines.clear();
        EntityTemplates::instance().damageNumbers.clear();

        // The attacker has to be the player both in the fixture and in playerEntityId: the tired
        // row expects a line addressed to "You", and freeAttacksOf looks for actions against this
        // entity.
        player = spawnFighter(home);
        playerEntityId = player;
        manager.getComponent<Stamina>(player).stamina = c.attackerSpent;
        const int sword = equip(player, EquipmentSlot::RightHand, Weapon{}, Durability{});
        Weapon& blade = manager.getComponent<Weapon>(sword);
        blade.weaponType = Combat::kSword;
        blade.range = 1;
        // Less the half of the target's endurance its skin stops.
        blade.damage = {{10, 10, 0}};

        int target = spawnFighter(next);
        // Taking the Actor away is what makes the target an object. Health, Stamina, Fighter and
        // Position2D stay, because the checks below still read them.
        if (c.objectTarget)
            manager.removeComponentIfPresent(target, Kelvane::componentTypeId<Actor>);
        manager.getComponent<Stamina>(target).stamina = c.targetSpent;
        manager.getComponent<Fighter>(target).value1 = c.parriedAlready;
        int shield = 0;
        if (c.shield)
            shield = equip(target, EquipmentSlot::LeftHand, Armor{}, Durability{});
        std::vector<const char*> passives;
        if (c.extraParries > 0)
            passives.push_back("guard");
        if (c.sidestepPassive)
            passives.push_back("nimble");
        if (c.counterPassive)
            passives.push_back("riposte");
        if (!passives.empty()) {
            // Passives reach the target through a milestone: its rewards name them, and the
            // target's Skills lists the milestone as unlocked. The milestone is built anew with
            // just this row's passives, and a row without passives gives the target no Skills
            // here.
            Milestone milestone;
            milestone.id = "trained";
            milestone.skillId = "lore";
            for (const char* id : passives) {
                MilestoneReward reward;
                reward.passive = id;
                milestone.rewards.push_back(reward);
            }
            skills.setMilestone(milestone);
            give<Skills>(target).unlockedMilestones.insert(milestone.id);
        }
        if (c.exposed)
            effectsOf(target).activeEffects.push_back(
                activeEffect({{EffectKind::Vulnerable, EffectValue::ofInt(1)}}, WorldClock::instance().minute));
        if (c.member)
            give<Member>(target);

        EntityAttack attack(manager);
        Actor& actor = manager.getComponent<Actor>(player);
        // prepareBlow is not passed a target, so the queued action is the only place that names
        // whom the blow is aimed at.
        actor.actionQueue.emplace_back(9, "Melee", target);
        AttackRecord record;
        attack.prepareBlow(record, player, actor, home, 8);
        // Set after prepareBlow, so that the row's ratings and not those of the spawned fighters
        // decide the parry.
        record.attackValue = c.attackValue;
        record.defenceValue = c.defenceValue;
        // Looks for a seed whose first double and following 1..100 integer suit the row. The
        // predicate must draw in the same order and kind as resolveBlow; one more draw before
        // either of them would shift the sequence and make the outcome arbitrary.
        Kelvane::seedRandom(seedWhere([&c](std::mt19937_64& engine) {
            const double roll = Kelvane::randomDouble(engine);
            // Rolls in the middle are refused so that no outcome hangs on an exact threshold: 0.97
            // passes for a high roll, 0.03 for a low one, and 0.5 for neither.
            if (c.highRoll ? roll < 0.95 : roll >= 0.05)
                return false;
            return locationDrawPicks(Kelvane::randomInt(engine, 1, 100), c.location);
        }));

        EXPECT_EQ(attack.resolveBlow(record), c.struck);

        const Health& health = manager.getComponent<Health>(target);
        const Kelvane::GridPosition now = manager.getComponent<Position2D>(target).grid();
        EXPECT_EQ(health.current, 100.0f - static_cast<float>(c.damage));
        EXPECT_EQ(manager.getComponent<Fighter>(target).value1,
                  c.parriedAlready + (c.outcome == Outcome::Parry ? 1 : 0));
        EXPECT_EQ(now != next, c.outcome == Outcome::Sidestep);
        if (c.outcome == Outcome::Hit) {
            EXPECT_EQ(lastDamageNumber(), c.damage);
            // An actor's hit must name its location, while an object's line must not contain " in
            // the " at all.
            const std::string where = c.objectTarget ? "" : MessageDatabase::instance().hitLocations.at(c.location);
            EXPECT_TRUE(logged(where));
            EXPECT_EQ(logged(" in the "), !c.objectTarget);
        }
        EXPECT_FLOAT_EQ(manager.getComponent<Stamina>(player).stamina, c.attackerSpentAfter);
        EXPECT_FLOAT_EQ(manager.getComponent<Stamina>(target).stamina, c.targetSpentAfter);
        EXPECT_EQ(durabilityOf(sword), c.weaponLeft);
        // An id of 0 means this row gave the target no shield, so there is no durability to read.
        if (shield != 0) {
            EXPECT_EQ(durabilityOf(shield), c.shieldLeft);
        }
        EXPECT_TRUE(logged(c.line)) << lastMessage();
        EXPECT_EQ(bountiesOf(player), c.bounties);
        if (!c.objectTarget) {
            EXPECT_EQ(freeAttacksOf(target), c.freeAttacks);
        }
    }
}

// Checks the static cost functions alone, without a blow. The parry cost must be half the attack
// cost in every row.
TEST_F(BlowResolutionTest, CostsPayForCarriedWeightAndNeverDivideByZero)
{
    struct CostCase
    {
        int strength;
        int endurance;
        float carried;
        float attack;
    };
    // max(1, weight / (5 strength)) x 3 / (endurance / 5), with strength and endurance / 5 at least 1.
    const std::vector<CostCase> cases{
        {10, 10, 0.0f, 1.5f},
        {10, 10, 100.0f, 3.0f},
        {0, 0, 50.0f, 30.0f},
        {10, 3, 0.0f, 3.0f},
        {1, 25, 40.0f, 4.8f},
    };
    // One being serves all rows, as attributes and carried weight are overwritten each time. It
    // needs Equipment because the weight is kept there.
    const int fighter = spawnBeing({2, 2, 0});
    give<Equipment>(fighter);
    for (const CostCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.strength << "/" << c.endurance << "/" << c.carried);
        manager.getComponent<Statistics>(fighter) = attributes(c.strength, c.endurance, 0, 0, 0);
        manager.getComponent<Equipment>(fighter).carriedWeight = c.carried;
        EXPECT_FLOAT_EQ(EntityAttack::attackCost(manager, fighter), c.attack);
        EXPECT_FLOAT_EQ(EntityAttack::parryCost(manager, fighter), c.attack / 2.0f);
    }
}

// The striker has 6 health and meets 7 thorns, so health must stop at 0 rather than fall to -1.
// The striker then becomes a death candidate, with the wearer as killer and true damage as the
// cause.
TEST_F(BlowResolutionTest, ThornsAnswerEveryHitAndCanKillTheStriker)
{
    player = spawnFighter({5, 5, 0});
    playerEntityId = player;
    const int hedgehog = spawnFighter({6, 5, 0});
    equip(hedgehog, EquipmentSlot::TorsoArmor, Armor{});
    manager.getComponent<Armor>(manager.getComponent<Equipment>(hedgehog).slot(EquipmentSlot::TorsoArmor)).thorns = 7;
    manager.getComponent<Health>(player) = fullHealth(6.0f);
    EntityAttack attack(manager);
    Actor& actor = manager.getComponent<Actor>(player);
    actor.actionQueue.emplace_back(9, "Melee", hedgehog);
    AttackRecord record;
    attack.prepareBlow(record, player, actor, {5, 5, 0}, 8);
    // A defence of 0 is never parried, so this blow lands without a searched seed.
    record.defenceValue = 0.0f;

    EXPECT_TRUE(attack.resolveBlow(record));
    const Health& health = manager.getComponent<Health>(player);
    EXPECT_EQ(health.current, 0.0f);
    EXPECT_TRUE(manager.deathCandidates.contains(player));
    EXPECT_EQ(health.killer, hedgehog);
    EXPECT_EQ(health.killingDamageType, Combat::kTrueDamage);
    // The message reports the full 7 thorns, not the 6 health that were left to lose.
    EXPECT_EQ(lastMessage(), Kelvane::safeFormat(messageText(622), record.attackerColoredName, 7));
}

// The hound strikes and the victim dies, but Health::killer must hold the controller's id and not
// the hound's.
TEST_F(BlowResolutionTest, AKillingBlowOfAControlledCreatureCountsForItsMaster)
{
    const int master = spawnFighter({1, 1, 0});
    const int hound = spawnFighter({5, 5, 0});
    give<Controlled>(hound).controller = master;
    const int victim = spawnFighter({6, 5, 0});
    // With a single point of health, any hit that lands is enough to kill.
    manager.getComponent<Health>(victim) = fullHealth(1.0f);
    EntityAttack attack(manager);
    Actor& actor = manager.getComponent<Actor>(hound);
    actor.actionQueue.emplace_back(9, "Melee", victim);
    AttackRecord record;
    attack.prepareBlow(record, hound, actor, {5, 5, 0}, 8);
    record.defenceValue = 0.0f;

    EXPECT_TRUE(attack.resolveBlow(record));
    EXPECT_TRUE(manager.deathCandidates.contains(victim));
    EXPECT_EQ(manager.getComponent<Health>(victim).killer, master);
}

} // namespace
