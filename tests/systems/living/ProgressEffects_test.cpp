/*
 * Drives ProgressEffects through single frames over hand-built entities and checks what passing
 * game time does to them: burning pools, auras, timed effects and stacks, control over creatures,
 * and hazards on a tile. A test sets up components, calls frame() and reads the components back.
 * The passing of time comes from the shared WorldClock, not from the frame's length, so a test
 * moves the minute itself or gives an entity stamps that lie in the past. Tests that leave the
 * clock alone count on it standing at minute 100. An entry's stamps are taken from the clock as it
 * stands when the entry is built, so the clock has to be set before the entry is made.
 */
#include "systems/living/ProgressEffects.h"

#include "components/Controlled.h"
#include "components/DamageApplier.h"
#include "components/Party.h"
#include "components/Summon.h"
#include "systems/abilities/AbilityTestSupport.h"

namespace {

// The fixture owns the system under test. The clock and the maps it works with are singletons, so
// what a test leaves there can reach the next one.
class ProgressEffectsTest : public AbilityWorld
{
  protected:
    void SetUp() override
    {
        AbilityWorld::SetUp();
        // The death list is emptied after the base set-up and again before the base tear-down, so
        // a kill in one test cannot show up as a candidate in another.
        manager.deathCandidates.clear();
    }

    void TearDown() override
    {
        manager.deathCandidates.clear();
        AbilityWorld::TearDown();
    }

    static DamageOverTime burning(int low, int high, float end, int source = 0)
    {
        DamageOverTime entry;
        entry.minAmount = low;
        entry.maxAmount = high;
        entry.damageType = 1;
        entry.endTime = end;
        // One minute behind the clock, so exactly one tick is due in the next frame. At minute 100
        // the stamp is 99.
        entry.lastTick = WorldClock::instance().minute - 1.0f;
        entry.source = static_cast<std::uint32_t>(source);
        return entry;
    }

    // The frame's length plays no part in the expected values. Two frames at the same minute bring
    // no second tick, which is why tests move the clock between frames.
    void frame() { system.update(16.0f); }
    void setNow(float minute) { WorldClock::instance().minute = minute; }

    // Built from the manager member that the base class holds, which therefore has to outlive it.
    ProgressEffects system{manager};
};

// A tick deals a fifth of the pool, truncated: 10 deals 2; from 8 on a creature takes 1 and a thing nothing.
TEST_F(ProgressEffectsTest, ADamagePoolShrinksWithEveryTick)
{
    struct Case
    {
        bool acts;
        std::vector<float> health;
    };
    // Starting from 100 health and a pool of 10, the first tick takes 2 and leaves a pool of 8. A
    // fifth of 8 truncates to 1, so the creature goes on to 97 and 96, while the thing stays at
    // 98.
    const std::vector<Case> cases{
        {true, {98.0f, 97.0f, 96.0f}},
        {false, {98.0f, 98.0f, 98.0f}},
    };
    for (const Case& c : cases) {
        setNow(100.0f);
        const int victim = spawnBeing({5, 5, 0});
        // Without its Actor the victim counts as a thing. It keeps its Health, so the first tick
        // still hurts it.
        if (!c.acts)
            manager.removeComponent(victim, Kelvane::componentTypeId<Actor>);
        setHealth(victim, 100.0f);
        effectsOf(victim).damageOverTime[1] = burning(10, 10, 200.0f);
        for (std::size_t tick = 0; tick < c.health.size(); ++tick) {
            frame();
            EXPECT_FLOAT_EQ(healthOf(victim), c.health[tick]) << "acts " << c.acts << " tick " << tick;
            // Moved on after the check, so the next frame again finds one tick due.
            setNow(WorldClock::instance().minute + 1.0f);
        }
        // The pool shrinks by what was dealt: 10, 8, 7, 6 for the creature. For the thing it stops
        // at 8, as nothing more is dealt.
        EXPECT_EQ(effectsOf(victim).damageOverTime.at(1).minAmount, c.acts ? 6 : 8);
    }
}

TEST_F(ProgressEffectsTest, AClockJumpIsWorkedOffOneTickPerFrameButOneMinuteStep)
{
    int auraCasts = 0;
    const EffectHandler oldHandler = AbilityProcessor::modifierHandler(EffectKind::Heal);
    // The handler table is shared by all abilities, so the Heal handler is swapped for a counter
    // and the old one kept for putting back. The lambda holds a reference to the local auraCasts
    // and must not stay registered after this test returns.
    AbilityProcessor::setModifierHandler(EffectKind::Heal, [&auraCasts](EffectUse&, EffectKind) {
        ++auraCasts;
        return true;
    });
    Ability aura = abilityWith({{EffectKind::Heal, EffectValue::ofInt(1)}});
    aura.id = "warm_glow";
    // The aura names its ability by id only, so that ability has to be in the database before the
    // first frame.
    AbilityDatabase::instance().replaceAbilities({{aura.id, aura}});

    const int victim = spawnBeing({5, 5, 0});
    setHealth(victim, 1000.0f, 1000.0f);
    Effects& effects = effectsOf(victim);
    // Built while the clock still reads 100, which makes the last tick 99. The later jump to 130
    // therefore leaves 31 ticks to work off.
    effects.damageOverTime[1] = burning(10, 10, 1000.0f);
    Ability radiating = abilityWith({}, 0, 100.0f);
    radiating.namedEffects = {{EffectKind::Aura, aura.id}};
    effects.activeEffects.push_back({radiating, 150.0f});
    // Thirty minutes lie between this stamp and the new time, yet one aura cast is expected.
    // Minute steps are not made up one by one as the ticks are. The aura runs until 150, so it is
    // still active at 130.
    effects.lastMinuteStep = 100.0f;
    setNow(130.0f);
    // 40 frames are more than the 31 ticks due. The nine left over must do nothing, or lastTick
    // would pass 130 and health would fall further.
    for (int n = 0; n < 40; ++n)
        frame();
    AbilityProcessor::setModifierHandler(EffectKind::Heal, oldHandler);

    EXPECT_FLOAT_EQ(effectsOf(victim).damageOverTime.at(1).lastTick, 130.0f);
    // One tick lands per frame: 2, then 1 for the other 30.
    EXPECT_FLOAT_EQ(healthOf(victim), 1000.0f - 2.0f - 30.0f);
    EXPECT_EQ(auraCasts, 1);
}

TEST_F(ProgressEffectsTest, ATickThatKillsCreditsTheBurnersController)
{
    const int master = spawnBeing({1, 1, 0});
    const int burner = spawnBeing({2, 1, 0});
    give(burner, Controlled{});
    manager.getComponent<Controlled>(burner).controller = master;
    manager.getComponent<Controlled>(burner).remaining = 1000.0f;
    const int victim = spawnBeing({5, 5, 0});
    // The tick deals 2 against 1 health, and the expected result is 0, so health does not go below
    // zero.
    setHealth(victim, 1.0f);
    effectsOf(victim).damageOverTime[1] = burning(10, 10, 200.0f, burner);
    frame();

    EXPECT_FLOAT_EQ(healthOf(victim), 0.0f);
    EXPECT_TRUE(manager.deathCandidates.contains(victim));
    // The entry names the burner as its source, but the burner is controlled, so the kill goes to
    // its controller. The entry's damage type is kept as the cause of death.
    EXPECT_EQ(manager.getComponent<Health>(victim).killer, master);
    EXPECT_EQ(manager.getComponent<Health>(victim).killingDamageType, 1);
}

TEST_F(ProgressEffectsTest, AnEntityWithoutHealthKeepsItsEntriesUntouched)
{
    const int thing = spawn();
    give(thing, Position2D({4, 4, 0}, 0));
    // The entry ends at 100 and the clock then goes to 300, so it is long over. It must stay all
    // the same, with no field changed: without Health the entity is passed over before ticks or
    // end times are looked at.
    effectsOf(thing).damageOverTime[1] = burning(10, 10, 100.0f);
    const DamageOverTime before = effectsOf(thing).damageOverTime.at(1);
    setNow(300.0f);
    frame();
    EXPECT_EQ(effectsOf(thing).damageOverTime.at(1), before);
}

TEST_F(ProgressEffectsTest, EndlessEntriesStayAndEndedOnesGoWithTheirStacks)
{
    const int being = spawnBeing({5, 5, 0});
    Effects& effects = effectsOf(being);
    // An end time of -1 means no end. The clock reads 100, so an end at exactly 100 is already
    // over, while 101 still runs.
    effects.activeEffects = {{abilityWith({}), -1.0f}, {abilityWith({}), 100.0f}, {abilityWith({}), 101.0f}};
    effects.activeEffects[1].ability.id = "ended";
    effects.activeEffects[2].ability.id = "running";
    effects.activeAmplifiers = {{"endless", -1.0f}, {"ended", 99.0f}};
    effects.stacks = {{"endless", 3}, {"ended", 2}};
    // Stacks keep their counts and end times in two maps under the same name. Both entries must go
    // together, or a count would remain with no end time to remove it.
    effects.stackEndTimes = {{"endless", -1.0f}, {"ended", 100.0f}};
    frame();

    const Effects& after = effectsOf(being);
    ASSERT_EQ(after.activeEffects.size(), 2u);
    EXPECT_EQ(after.activeEffects[0].ability.id, "test_ability");
    EXPECT_EQ(after.activeEffects[1].ability.id, "running");
    ASSERT_EQ(after.activeAmplifiers.size(), 1u);
    EXPECT_EQ(after.activeAmplifiers[0].name, "endless");
    EXPECT_EQ(after.stacks, (std::map<std::string, int>{{"endless", 3}}));
    EXPECT_EQ(after.stackEndTimes.size(), 1u);
}

// A charmed creature turns on its former master unless it travels with the party; a summon just goes.
TEST_F(ProgressEffectsTest, ControlRunsOut)
{
    const int master = makePlayer({1, 1, 0});
    struct Case
    {
        bool summon;
        bool party;
        bool hostile;
    };
    for (const Case& c : {Case{false, false, true}, Case{false, true, false}, Case{true, false, false}}) {
        const int charmed = spawnBeing({6, 6, 0});
        give<Effects>(charmed);
        give(charmed, ArtificialIntelligence{});
        manager.getComponent<ArtificialIntelligence>(charmed).target = master;
        Controlled control;
        control.controller = master;
        control.remaining = 5.0f;
        // Ten minutes have passed since the last update and only 5 remain, so control runs out in
        // a single frame.
        control.lastUpdate = 90.0f;
        give(charmed, control);
        if (c.summon)
            give<Summon>(charmed);
        if (c.party)
            give<Party>(charmed);
        frame();

        if (c.summon) {
            // The summon is destroyed, so both its components and its layer on the map must be
            // gone. There is nothing left to read, and the checks below are skipped.
            EXPECT_FALSE(manager.has<Name>(charmed));
            EXPECT_TRUE(RegionMap::instance().findLayer(charmed, {6, 6, 0}) == nullptr);
            continue;
        }
        const ArtificialIntelligence& ai = manager.getComponent<ArtificialIntelligence>(charmed);
        // Controller and target are both set to 0, which stands for nobody. Dropping the target
        // matters because it was the former master.
        EXPECT_EQ(manager.getComponent<Controlled>(charmed).controller, 0);
        EXPECT_EQ(ai.target, 0);
        EXPECT_EQ(ai.hostile.contains(static_cast<std::uint32_t>(master)), c.hostile) << "party " << c.party;
        // The next case puts its creature on the same tile, so this one has to leave it first.
        RegionMap::instance().removeEntityAt(charmed, {6, 6, 0});
    }
}

TEST_F(ProgressEffectsTest, AHazardFarBehindAppliesOnceAndRestartsFromNow)
{
    const int hazard = spawn();
    DamageApplier applier(3, 3, 1, 10.0f, 1.0f, "", false);
    // Ten minutes behind the clock. The stamp goes straight to 100 and is not stepped up from 90,
    // so the second frame finds nothing to catch up on.
    applier.lastApplication = 90.0f;
    give(hazard, applier);
    give(hazard, Position2D({7, 7, 0}, 0));
    give(hazard, Name("t_fire", "Fire", "", "", ""));
    RegionMap::instance().pushLayer(makeTileEntry(manager, hazard), {7, 7, 0});
    const int standing = spawnBeing({7, 7, 0});
    frame();
    frame();

    EXPECT_FLOAT_EQ(manager.getComponent<DamageApplier>(hazard).lastApplication, 100.0f);
    ASSERT_TRUE(effectsOf(standing).damageOverTime.contains(1));
    // The entry left on the creature names the hazard itself as its source, the field from which a
    // kill is credited.
    EXPECT_EQ(effectsOf(standing).damageOverTime.at(1).source, static_cast<std::uint32_t>(hazard));
}

} // namespace
