// The cost of a melee blow and of a family's answer to it.
//
// BM_MeleeHitPipeline: one blow from weapon damage to the critical roll between two fighters who each
// wear 20 items and carry 10 effects and 5 amplifiers, against the same blow between two bare fighters
// timed in the same run. "hit_us" is wanted at most 20 µs; "ratio" is the geared blow over the bare one.
//
// BM_AlertFamily: the family alert over 5,000 minds against a plain walk of the same minds' positions,
// timed in the same run. "alert_ms" is wanted at most 1 ms; "ratio" is the alert over the walk.

#include <ctime>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "components/Armor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/Member.h"
#include "components/Position2D.h"
#include "components/Skills.h"
#include "components/Weapon.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "systems/combat/BaseAttack.h"

namespace combatbench {

// Each timed run averages over this many blows, so one reading of the clock at each end is spread
// over 2,000 of them.
constexpr int kBlows = 2000;
constexpr int kMinds = 5000;
// The alert loop strikes minds[i * 97], so this count is bound to kMinds: 20 alerts reach index
// 1,843, and more than 52 would run past the 5,000 minds.
constexpr int kAlerts = 20;

// Counts only the processor time of the calling thread, so time spent waiting off the core is left
// out. Only the difference of two readings means anything; 2 s and 500,000 ns come back as 2000.5.
double cpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The literal's type picks the overload: 2 is stored through ofInt, 0.01f through ofFloat. A plain
// 0.01 would not compile, since a double converts equally well to either.
AbilityEffect effect(EffectKind kind, int value)
{
    return {kind, EffectValue::ofInt(value)};
}

AbilityEffect effect(EffectKind kind, float value)
{
    return {kind, EffectValue::ofFloat(value)};
}

// Puts into the shared SkillDatabase the records that geared fighters name only by id, so it has
// to run before their blows are timed. The ids here must match those in makeFighter. The milestone
// leads to the passive through its reward, so a fighter needs to hold only the milestone.
void registerGearRecords()
{
    SkillDatabase& skills = SkillDatabase::instance();
    for (int i = 0; i < 5; ++i) {
        AbilityAmplifier amplifier;
        amplifier.id = "bench_amplifier_" + std::to_string(i);
        amplifier.effects = {effect(EffectKind::DamageBonus, 2), effect(EffectKind::Resistance, 3),
                             effect(EffectKind::CriticalHitChance, 0.01f)};
        // Over the five amplifiers i % 3 gives 0, 1, 2, 0, 1, so the secondary values differ
        // between them.
        amplifier.secondaryValues[EffectKind::DamageBonus] = EffectValue::ofInt(i % 3);
        amplifier.secondaryValues[EffectKind::Resistance] = EffectValue::ofInt(i % 3);
        skills.setAmplifier(amplifier);
    }
    Passive passive;
    passive.id = "bench_passive";
    PassiveProperty property;
    property.kind = PassivePropertyKind::BonusOneHandedDamagePercent;
    property.value = EffectValue::ofInt(10);
    passive.properties = {property};
    skills.setPassive(passive);
    Milestone milestone;
    milestone.id = "bench_milestone";
    MilestoneReward reward;
    reward.passive = "bench_passive";
    milestone.rewards = {reward};
    skills.setMilestone(milestone);
}

// Both kinds of fighter get Equipment and Effects, because blow fetches the two without checking
// for them. Only the geared one gets items, filled effects and Skills.
int makeFighter(Manager& manager, bool geared)
{
    const int fighter = manager.createEntity();
    Equipment equipment;
    if (geared) {
        for (std::size_t slot = 0; slot < kWornSlotCount; ++slot) {
            const int item = manager.createEntity();
            manager.addComponent(item, Armor(1, 1, 1, 2, 1, 1, 1, 3, 1, 1));
            // Slot 8 is the one blow reads its weapon from, so the two numbers must change
            // together. This item carries the Weapon beside its Armor.
            if (slot == 8) {
                Weapon sword;
                sword.weaponType = 1;
                sword.damage = {{4, 9, 0}, {1, 2, 1}};
                sword.criticalHit = 0.05f;
                manager.addComponent(item, sword);
            }
            equipment.slots[slot] = static_cast<std::uint32_t>(item);
        }
        Effects effects;
        for (int i = 0; i < 10; ++i) {
            ActiveEffect active;
            active.ability.effects = {effect(EffectKind::DamageType, i % 3),
                                      effect(EffectKind::DamageBonus, 1), effect(EffectKind::Resistance, 2),
                                      effect(EffectKind::DamageReduce, 1)};
            active.endTime = 1e9f;
            effects.activeEffects.push_back(active);
        }
        for (int i = 0; i < 5; ++i)
            effects.activeAmplifiers.push_back({"bench_amplifier_" + std::to_string(i), 1e9f});
        manager.addComponent(fighter, effects);
        Skills skills;
        skills.unlockedMilestones.insert("bench_milestone");
        manager.addComponent(fighter, skills);
    } else {
        // An empty Effects still has to be there, as blow takes a reference to it for attacker and
        // defender alike.
        manager.addComponent(fighter, Effects());
    }
    manager.addComponent(fighter, equipment);
    return fighter;
}

// One blow of the attack system's damage steps.
int blow(Manager& manager, int attacker, int defender)
{
    const Equipment& equipment = manager.getComponent<Equipment>(attacker);
    const int item = static_cast<int>(equipment.slots[8]);
    // A bare attacker was given no weapon item, so its blow goes on with the default weapon
    // instead.
    const Weapon weapon =
        manager.has<Weapon>(item) ? manager.getComponent<Weapon>(item) : Combat::defaultWeapon();
    const Effects& attackerEffects = manager.getComponent<Effects>(attacker);
    const Effects& defenderEffects = manager.getComponent<Effects>(defender);
    // The pair is unpacked high first, while the damage entry below is filled low first; swapping
    // either would turn the range round.
    const auto [high, low] =
        BaseAttack::weaponDamageRange(manager, attacker, weapon, item, attackerEffects, 14, 12);
    std::vector<DamageEntry> entries{{low, high, 0}};
    BaseAttack::applyDamageToEffectPassives(manager, attacker, entries, defenderEffects, weapon.weaponType);
    BaseAttack::addCooldownDamage(manager, attacker, entries);
    const int damage =
        BaseAttack::damageAfterDefences(manager, attacker, defender, entries, defenderEffects, 1, weapon);
    // The critical bonus is worked out from the damage left after defences and added on top. The
    // sum is only returned; nothing here takes it from the defender.
    return damage + BaseAttack::criticalBonus(manager, attacker, damage);
}

// Returns microseconds per blow. The manager and both fighters are made before the clock starts,
// so their cost stays out: 30 ms for 2,000 blows gives 30 * 1000 / 2000 = 15.
double timeBlows(bool geared)
{
    Manager manager;
    manager.registerComponents();
    const int attacker = makeFighter(manager, geared);
    const int defender = makeFighter(manager, geared);
    int total = 0;
    const double start = cpuMilliseconds();
    for (int i = 0; i < kBlows; ++i)
        total += blow(manager, attacker, defender);
    const double elapsed = cpuMilliseconds() - start;
    // Without a use of the total, the compiler could drop work whose result nobody reads.
    benchmark::DoNotOptimize(total);
    return elapsed * 1000.0 / kBlows;
}

void BM_MeleeHitPipeline(benchmark::State& state)
{
    registerGearRecords();
    double gearedUs = 0.0;
    double bareUs = 0.0;
    // Geared and bare runs alternate within each iteration, so a slow spell of the machine is
    // likelier to touch both sides of the ratio.
    for (auto _ : state) {
        gearedUs += timeBlows(true);
        bareUs += timeBlows(false);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["hit_us"] = gearedUs / runs;
    state.counters["bare_hit_us"] = bareUs / runs;
    state.counters["target_us"] = 20.0;
    // Both sums cover the same number of runs, so they divide directly without being averaged
    // first.
    state.counters["ratio"] = gearedUs / bareUs;
    // The database is shared by the whole process, so the bench records are cleared before another
    // benchmark uses it.
    SkillDatabase::instance().clear();
}

// The row's own time takes in both runs and the making of the fighters; the counters hold the cost
// of a blow.
BENCHMARK(BM_MeleeHitPipeline)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_AlertFamily(benchmark::State& state)
{
    Manager manager;
    manager.registerComponents();
    std::vector<int> minds;
    for (int i = 0; i < kMinds; ++i) {
        const int mind = manager.createEntity();
        // Lays the minds out row by row, 192 to a row: mind 200 stands at x 8, y 1, and the last,
        // 4,999, at x 7, y 26.
        manager.addComponent(mind, Position2D({i % 192, (i / 192) % 192, 0}, 0));
        manager.addComponent(mind, ArtificialIntelligence());
        Member member;
        // 5,000 minds over 250 families makes 20 members each, spread through the whole list
        // rather than side by side.
        member.family = i % 250;
        manager.addComponent(mind, member);
        minds.push_back(mind);
    }
    // The attacker has no components, so it belongs to no family and the walk below does not visit
    // it.
    const int attacker = manager.createEntity();
    double alertMs = 0.0;
    double walkMs = 0.0;
    for (auto _ : state) {
        double start = cpuMilliseconds();
        // Steps of 97 pick 20 minds from 20 different families. Every iteration strikes the same
        // ones in the same manager, so later iterations meet whatever state earlier alerts left.
        for (int i = 0; i < kAlerts; ++i)
            BaseAttack::alertFamily(manager, attacker, minds[static_cast<std::size_t>(i * 97)]);
        alertMs += (cpuMilliseconds() - start) / kAlerts;
        start = cpuMilliseconds();
        long sum = 0;
        for (int i = 0; i < kAlerts; ++i) {
            // The yardstick visits all 5,000 minds and reads one field of each, repeated kAlerts
            // times so that both averages are per pass.
            for (int e : manager.view<Position2D, ArtificialIntelligence>())
                sum += manager.getComponent<Position2D>(e).x;
        }
        benchmark::DoNotOptimize(sum);
        walkMs += (cpuMilliseconds() - start) / kAlerts;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["alert_ms"] = alertMs / runs;
    state.counters["walk_ms"] = walkMs / runs;
    state.counters["target_ms"] = 1.0;
    state.counters["ratio"] = alertMs / walkMs;
}

BENCHMARK(BM_AlertFamily)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace combatbench
