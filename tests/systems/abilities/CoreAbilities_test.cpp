// Every harmful ability of the core mod, used on a small crowd: the changes and lines its effects
// describe. Also random effect lists on a crowd, which must never break anything.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "SourceTree.h"
#include "components/Equipment.h"
#include "components/Moveable.h"
#include "components/Summon.h"
#include "data/abilities/AbilityReader.h"
#include "data/abilities/AbilityTarget.h"
#include "systems/abilities/AbilityTestSupport.h"

namespace {

// Tests find beings in the log by name, so the names given to spawnNamed are part of what is
// checked.
class CoreAbilitiesTest : public AbilityWorld
{
  protected:
    static std::vector<Ability> coreAbilities()
    {
        std::vector<std::filesystem::path> files;
        for (const auto& entry :
             std::filesystem::directory_iterator(sourceRoot() / "data" / "mods" / "core_2" / "abilities"))
            files.push_back(entry.path());
        // The directory iterator promises no order; sorting makes the abilities run, and failures
        // appear, in the same order on every machine.
        std::sort(files.begin(), files.end());
        std::vector<Ability> abilities;
        for (const auto& file : files) {
            std::ifstream in(file);
            // Malformed JSON throws here and so fails the calling test instead of quietly dropping
            // the ability.
            abilities.push_back(readAbility(nlohmann::json::parse(in)));
        }
        return abilities;
    }

    // All five attributes are 10, so caster and victim are evenly matched. Moveable matters
    // because what cannot move is immune to afflictions such as burning, and 500 health leaves
    // room to take a blow and show the loss.
    int spawnNamed(Kelvane::GridPosition tile, const std::string& name)
    {
        const int being = spawnBeing(tile, attributes(10, 10, 10, 10, 10));
        give<Moveable>(being);
        manager.getComponent<Name>(being).name = name;
        setHealth(being, 500.0f, 500.0f);
        return being;
    }

    // An empty lit field and an empty log, so nothing of the last use stands in the way of the next.
    void freshField()
    {
        // The ground is laid before the level is revealed, and the log is emptied last, so it also
        // loses whatever the rebuilding may have written. The manager is not reset here, so a test
        // must spawn new beings after each call.
        RegionMap::instance().clearLevelMaps();
        RegionMap::instance().setLevelMap(LocalMap({kLevelSide, kLevelSide}), {0, 0, 0});
        for (int x = 0; x < kLevelSide; ++x) {
            for (int y = 0; y < kLevelSide; ++y)
                RegionMap::instance().pushLayer(ground(), {x, y, 0});
        }
        revealLevel();
        MessageLog::instance().lines.clear();
    }

    // True when one single line holds every part, in whatever order. Parts spread over several
    // lines do not count, and the match is by substring, so "13" is also found in "130".
    bool logged(const std::vector<std::string>& parts) const
    {
        return std::any_of(MessageLog::instance().lines.begin(), MessageLog::instance().lines.end(),
                           [&parts](const Kelvane::TextLabel& line) {
                               return std::all_of(parts.begin(), parts.end(), [&line](const std::string& part) {
                                   return line.text.find(part) != std::string::npos;
                               });
                           });
    }
};

// Each ability is used once on a fresh field and then goes through every check its effects call
// for, so one that both damages and burns is checked for both.
TEST_F(CoreAbilitiesTest, EachHarmfulAbilityChangesItsTargetsAndSaysSo)
{
    // Counts the abilities really tried, so that an empty set cannot pass the check after the
    // loop.
    int tried = 0;
    for (const Ability& ability : coreAbilities()) {
        const auto has = [&ability](EffectKind kind) { return ability.hasEffect(kind); };
        const bool damage = has(EffectKind::Damage);
        const bool overTime = has(EffectKind::Bleed) || has(EffectKind::Burn) || has(EffectKind::PoisonEffect) ||
                              has(EffectKind::Frostbite);
        const bool fear = has(EffectKind::Fear);
        const bool breaking = has(EffectKind::BreakArmor);
        if (!damage && !overTime && !fear && !breaking)
            continue;
        SCOPED_TRACE(ability.id);
        ++tried;
        freshField();
        const int caster = spawnNamed({1, 1, 0}, "Caster");
        const int victim = spawnNamed({2, 2, 0}, "Victim");
        spawnNamed({3, 2, 0}, "Bystander");

        use(caster, ability, victim, {{2, 2, 0}, {3, 2, 0}});

        // An ability aimed at something other than an actor need not hurt the victim, so its
        // health and damage line are not checked.
        if (damage && ability.target != static_cast<int>(AbilityTarget::NonActor)) {
            EXPECT_LT(healthOf(victim), 500.0f);
            // The loss is measured, not computed from the ability. A fall from 500 to 487 gives
            // 13, and one line must then hold the caster, "13" and the victim.
            const int amount = static_cast<int>(500.0f - healthOf(victim));
            // Armour broken strikes through on a line of its own; the blow's line then names the rest.
            const std::vector<std::string> line =
                breaking ? std::vector<std::string>{"Caster", "damage with " + ability.name, "Victim"}
                         : std::vector<std::string>{"Caster", std::to_string(amount), "Victim"};
            EXPECT_TRUE(logged(line)) << testing::PrintToString(logLines());
        }
        if (overTime) {
            EXPECT_FALSE(manager.getComponent<Effects>(victim).damageOverTime.empty());
            // The entry must record who caused it; ids are unsigned there, hence the cast.
            EXPECT_EQ(manager.getComponent<Effects>(victim).damageOverTime.begin()->second.source,
                      static_cast<std::uint32_t>(caster));
        }
        if (fear) {
            // Fear is rolled and may fail, so only the line with the chance is required, not the
            // effect itself.
            EXPECT_TRUE(logged({"%", "Caster", "Victim"})) << testing::PrintToString(logLines());
        }
        if (breaking) {
            EXPECT_LT(healthOf(victim), 500.0f) << "no armour: the blow goes straight through";
            EXPECT_TRUE(logged({"Caster", "Victim"})) << testing::PrintToString(logLines());
        }
    }
    EXPECT_GT(tried, 5) << "the core mod's harmful abilities were not found";
}

// Kick Sand on a boar beside the player spent nothing and said nothing: its one effect was one the
// game gives no handler, so the use never took hold and the key seemed dead. Every core ability aimed
// at a living creature does something to it and tells the log.
TEST_F(CoreAbilitiesTest, EachAbilityAimedAtACreatureTakesHoldAndSaysSo)
{
    int tried = 0;
    for (const Ability& ability : coreAbilities()) {
        if (ability.target != static_cast<int>(AbilityTarget::Health) || !ability.namedEffects.empty())
            continue;
        SCOPED_TRACE(ability.id);
        ++tried;
        freshField();
        const int caster = spawnNamed({1, 1, 0}, "Caster");
        const int victim = spawnNamed({2, 2, 0}, "Victim");
        // Hurt, so a heal has something to close.
        setHealth(victim, 250.0f, 500.0f);
        // The return value tells whether the use took hold; only the victim is passed, no tiles.
        EXPECT_TRUE(use(caster, ability, victim));
        EXPECT_FALSE(MessageLog::instance().lines.empty());
    }
    EXPECT_GT(tried, 5) << "the core mod's abilities aimed at creatures were not found";
}

// Breaking means an exception or a health outside 0 to maximum. The crowd is kept for all 200
// rounds, so effects and moves from earlier rounds can pile up and later lists meet beings in odd
// states.
TEST_F(CoreAbilitiesTest, RandomEffectListsNeverBreakACrowd)
{
    const std::vector<EffectKind> kinds{
        EffectKind::Damage,       EffectKind::DamageType,      EffectKind::Bleed,        EffectKind::Burn,
        EffectKind::PoisonEffect, EffectKind::Frostbite,       EffectKind::Fear,         EffectKind::BreakArmor,
        EffectKind::BleedPerDamage, EffectKind::DamageAsLife,  EffectKind::RevengeCounter, EffectKind::IgnoreParty,
        EffectKind::DamageWeapon, EffectKind::MagicPowerDamage, EffectKind::DistanceDamage, EffectKind::AbilityCanCrit,
        EffectKind::DamageOnMissingStamina, EffectKind::DamageBonusPercent, EffectKind::AoeShape, EffectKind::AoeRange,
        EffectKind::Heal,         EffectKind::Knockback,       EffectKind::PullTarget,   EffectKind::MoveToSide,
        EffectKind::TradePlaces,  EffectKind::Stun,            EffectKind::Immobilize,   EffectKind::Disarm,
        EffectKind::Corrupt,      EffectKind::Challenge,       EffectKind::Stamina,      EffectKind::BurnStamina,
        EffectKind::HealthForStamina, EffectKind::CastHeals,   EffectKind::Vulnerable,   EffectKind::Hide,
        EffectKind::Strength,     EffectKind::Sight,           EffectKind::ClearCooldowns, EffectKind::ConsumeTickDamage,
        EffectKind::ReduceRandomCooldown, EffectKind::IncreaseTargetCooldown, EffectKind::AllyCommand, EffectKind::Chain};
    // The fixed seed replays the same lists on each run with the same standard library. The engine
    // is the test's own, so its draws use up no numbers of the game's generator.
    std::mt19937_64 engine(48);
    const auto draw = [&engine](int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine); };
    const int caster = spawnNamed({1, 1, 0}, "Caster");
    give<Equipment>(caster);
    std::vector<int> crowd;
    for (int i = 0; i < 8; ++i)
        crowd.push_back(spawnNamed({2 + i % 4, 2 + i / 4, 0}, "Crowd"));
    for (int round = 0; round < 200; ++round) {
        Ability ability = abilityWith({}, draw(0, 18));
        ability.range = draw(-1, 3);
        ability.castTime = static_cast<float>(draw(-2, 2));
        // The count is drawn once, giving 0 to 6 effects; an empty list is a case too, and a kind
        // may come twice.
        for (int n = draw(0, 6); n > 0; --n) {
            const EffectKind kind = kinds[static_cast<std::size_t>(draw(0, static_cast<int>(kinds.size()) - 1))];
            const int a = draw(-20, 40);
            const int b = draw(-20, 40);
            // The value takes a form that suits its kind. Damage and Heal get a range, ordered so
            // that a = 30 and b = -5 become -5 to 30; ConsumeTickDamage names another effect; stun
            // times, shares and the like get tenths, from -2.0 to 4.0; the rest get a whole number
            // from -20 to 40.
            if (kind == EffectKind::Damage)
                ability.effects.push_back(rangeModifier(kind, std::min(a, b), std::max(a, b)));
            else if (kind == EffectKind::Heal)
                ability.effects.push_back(rangeModifier(kind, std::min(a, b), std::max(a, b)));
            else if (kind == EffectKind::ConsumeTickDamage)
                ability.effects.push_back({kind, EffectValue::ofKind(EffectKind::Bleed)});
            else if (kind == EffectKind::Stun || kind == EffectKind::HealthForStamina)
                ability.effects.push_back(modifier(kind, static_cast<float>(a) / 10.0f));
            else if (kind == EffectKind::DamageAsLife || kind == EffectKind::BleedPerDamage ||
                     kind == EffectKind::DamageWeapon || kind == EffectKind::MagicPowerDamage ||
                     kind == EffectKind::DamageOnMissingStamina || kind == EffectKind::DamageBonusPercent)
                ability.effects.push_back(modifier(kind, static_cast<float>(a) / 10.0f));
            else
                ability.effects.push_back(modifier(kind, a));
        }
        const int target = crowd[static_cast<std::size_t>(draw(0, 7))];
        // The target's tile is read anew each round, as knockback, pulling or trading places may
        // have moved it.
        std::vector<Kelvane::GridPosition> tiles{manager.getComponent<Position2D>(target).grid(), {2, 3, 0}};
        // Rebuilt each round, so RevengeCounter starts from the same two entries whatever the
        // round before did.
        std::deque<int> revenge{5, 9};
        SCOPED_TRACE(round);
        // About half the uses have caster 0, which means none; the name "Storm" is passed as the
        // source. The assert ends the test at the first exception, with the round in the trace.
        ASSERT_NO_THROW(AbilityProcessor::applyEffects(manager, draw(0, 1) == 0 ? 0 : caster, ability, target, tiles,
                                                       revenge, "Storm"));
        for (int being : crowd) {
            const Health& health = manager.getComponent<Health>(being);
            ASSERT_GE(health.current, 0.0f);
            ASSERT_LE(health.current, health.maximum);
        }
        // Healing after rounds 49, 99, 149 and 199 keeps later rounds from striking only the dead.
        if (round % 50 == 49) {
            for (int being : crowd)
                setHealth(being, 500.0f, 500.0f);
        }
    }
}

// Runs every core ability twice on the same crowd, first from the caster and then from nobody,
// with no reset in between. The area covers the player, two creatures, a summoned one and a tile
// with an item.
TEST_F(CoreAbilitiesTest, EveryAbilityLeavesAMixedCrowdWhole)
{
    const std::vector<Ability> abilities = coreAbilities();
    ASSERT_FALSE(abilities.empty());
    const int player = makePlayer({4, 4, 0});
    give<Moveable>(player);
    give<Equipment>(player);
    setHealth(player, 80.0f, 100.0f);
    const int caster = spawnNamed({3, 4, 0}, "Caster");
    give<Equipment>(caster);
    give<ArtificialIntelligence>(caster);
    std::vector<int> crowd{player, caster, spawnNamed({5, 4, 0}, "Wolf"), spawnNamed({4, 5, 0}, "Bear")};
    const int summoned = spawnNamed({5, 5, 0}, "Shade");
    give<Summon>(summoned);
    crowd.push_back(summoned);
    const int sword = EntityDatabase::instance().createEntity("t_sword", {4, 3, 0}, manager, 0, 0);
    RegionMap::instance().pushLayer(makeTileEntry(manager, sword), {4, 3, 0});
    const std::vector<Kelvane::GridPosition> area{{4, 4, 0}, {5, 4, 0}, {4, 5, 0}, {5, 5, 0}, {4, 3, 0}};
    for (const Ability& ability : abilities) {
        for (const int by : {caster, 0}) {
            SCOPED_TRACE(ability.id + (by == 0 ? " without a caster" : ""));
            // Copied for each use, so a change made to the list cannot reach the next one.
            std::vector<Kelvane::GridPosition> tiles = area;
            std::deque<int> revenge{3};
            // crowd[2] is the wolf. Once it is gone from the manager the target becomes 0, and
            // only the tiles are left to act on.
            const int target = manager.entities.contains(crowd[2]) ? crowd[2] : 0;
            ASSERT_NO_THROW(
                AbilityProcessor::applyEffects(manager, by, ability, target, tiles, revenge, by == 0 ? "Weather" : ""));
            for (const int being : crowd) {
                // An earlier ability may have removed a being for good; the others must still keep
                // their health within bounds.
                if (!manager.entities.contains(being))
                    continue;
                const Health& health = manager.getComponent<Health>(being);
                ASSERT_GE(health.current, 0.0f);
                ASSERT_LE(health.current, health.maximum);
            }
        }
    }
}

} // namespace
