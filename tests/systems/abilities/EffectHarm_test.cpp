/*
 * Checks harmful effects: fear, bleeding, burning and broken armour, along with the immunities
 * against them. Each test uses an ability on a prepared victim, then reads its health, its
 * damageOverTime entries or the state of its gear, and the last log line. Running afflictions are
 * kept in a map with one entry per kind, which is why a second bleed meets the first. Fear depends
 * on the dice, so those tests seed the generator just before the use.
 */
#include "components/Equipment.h"
#include "components/Durability.h"
#include "components/Moveable.h"
#include "systems/abilities/AbilityTestSupport.h"

namespace {

// Keys of the damageOverTime map in Effects.
constexpr int kBleedKey = 0;
constexpr int kBurnKey = 1;

class EffectHarmTest : public AbilityWorld
{
  protected:
    // A creature that can be moved, and so can be afflicted.
    int spawnVictim(Kelvane::GridPosition tile, Statistics statistics = {})
    {
        const int being = spawnBeing(tile, statistics);
        give<Moveable>(being);
        return being;
    }

    // A seed whose first two draws of 1 to 10 are `first` and `second`.
    static std::uint64_t seedDrawing(int first, int second)
    {
        // Runs until a seed fits, so both numbers must lie between 1 and 10 or it never returns.
        // The generator is left two draws on, so the caller has to seed it again with the result.
        for (std::uint64_t seed = 1;; ++seed) {
            Kelvane::seedRandom(seed);
            const int a = Kelvane::randomInt(1, 10);
            if (a == first && Kelvane::randomInt(1, 10) == second)
                return seed;
        }
    }

    const std::string& lastLine() const { return MessageLog::instance().lines.back().text; }
};

// Willpower is equal, so only the rolls differ. From 3 - 7 = -4 to 10 - 1 = 9 the difference grows
// by 13 and the chance falls by 39, from 92% to 53%.
TEST_F(EffectHarmTest, FearChanceFromWillpowerAndTheTwoRolls)
{
    struct Case
    {
        int r1;
        int r2;
        const char* chance;
    };
    int row = 0;
    for (const Case& c : {Case{3, 7, "92%"}, Case{10, 1, "53%"}}) {
        SCOPED_TRACE(c.chance);
        MessageLog::instance().lines.clear();
        ++row;
        const int caster = spawnBeing({1, row, 0}, attributes(5, 5, 5, 5, 10));
        const int target = spawnVictim({2, row, 0}, attributes(5, 5, 5, 5, 10));
        manager.getComponent<Actor>(target).actionQueue.push_back(Action(7, "Move"));
        Kelvane::seedRandom(seedDrawing(c.r1, c.r2));
        use(caster, abilityWith({modifier(EffectKind::Fear, 1)}, 0, 5.0f), target);
        ASSERT_EQ(MessageLog::instance().lines.size(), 1u);
        // rfind with position 0 looks only at the start, so the line must begin with the chance.
        EXPECT_EQ(lastLine().rfind(c.chance, 0), 0u) << lastLine();
        const bool frightened = manager.has<Effects>(target) && !manager.getComponent<Effects>(target).activeEffects.empty();
        // Whether the fear takes hold is left to a later roll; either way the queue must be empty
        // exactly when it did.
        EXPECT_EQ(manager.getComponent<Actor>(target).actionQueue.empty(), frightened);
    }
}

TEST_F(EffectHarmTest, FearWithoutACasterTakesItsWillFromTheAbility)
{
    spawnVictim({2, 2, 0}, attributes(5, 5, 5, 5, 10));
    Kelvane::seedRandom(seedDrawing(3, 7));
    std::vector<Kelvane::GridPosition> tiles{{2, 2, 0}};
    // Neither caster nor target is given, only the tile. The rolls 3 and 7 give the same 92% as a
    // caster with willpower 10.
    AbilityProcessor::applyFear(manager, 0, abilityWith({modifier(EffectKind::Fear, 1)}), 0, tiles, 0.0f, "The dark");
    EXPECT_EQ(lastLine().rfind("92%", 0), 0u) << "a use count of 1 gives willpower 10: " << lastLine();
    EXPECT_NE(lastLine().find("The dark"), std::string::npos) << lastLine();
}

TEST_F(EffectHarmTest, ARunningBleedIsLeftAloneButDamageMakesItWorse)
{
    const int caster = spawnBeing({1, 1, 0});
    const int target = spawnVictim({2, 2, 0});
    setHealth(target, 100.0f);
    use(caster, abilityWith({modifier(EffectKind::Bleed, 4)}), target);
    // A copy, not a reference, so it keeps the old values to compare with after the next uses.
    const DamageOverTime first = manager.getComponent<Effects>(target).damageOverTime.at(kBleedKey);
    EXPECT_FLOAT_EQ(first.endTime, 105.0f);
    EXPECT_EQ(first.animation, "120");

    // The first bleed runs until 105 and is still active here, so the stronger one must change
    // nothing.
    WorldClock::instance().minute = 101.0f;
    use(caster, abilityWith({modifier(EffectKind::Bleed, 40)}), target);
    EXPECT_EQ(manager.getComponent<Effects>(target).damageOverTime.at(kBleedKey), first);

    // A blow of 10 true damage at half a point of bleeding per point of damage adds 5.
    const Ability cut = abilityWith({rangeModifier(EffectKind::Damage, 10, 10), modifier(EffectKind::DamageType, 9),
                                     modifier(EffectKind::BleedPerDamage, 0.5f)});
    use(caster, cut, target);
    const DamageOverTime& worse = manager.getComponent<Effects>(target).damageOverTime.at(kBleedKey);
    EXPECT_EQ(worse.minAmount, first.minAmount + 5);
    EXPECT_EQ(worse.maxAmount, first.maxAmount + 5);
    // The added damage also moves the end, from 105 to 111.
    EXPECT_FLOAT_EQ(worse.endTime, 111.0f);

    // Fire does not open wounds.
    const int other = spawnVictim({4, 4, 0});
    setHealth(other, 100.0f);
    use(caster, abilityWith({rangeModifier(EffectKind::Damage, 10, 10), modifier(EffectKind::DamageType, 1),
                             modifier(EffectKind::BleedPerDamage, 0.5f)}),
        other);
    // Damage of type 1 does its harm but starts no bleed, even with the same share per point.
    EXPECT_FALSE(manager.getComponent<Effects>(other).damageOverTime.contains(kBleedKey));
}

TEST_F(EffectHarmTest, ImmunityIsToldAndASuccessfulBurnIsNot)
{
    Passive fireproof;
    fireproof.id = "fireproof";
    fireproof.name = "Fireproof";
    fireproof.properties = {passiveProperty(PassivePropertyKind::Immunity, EffectValue::ofInt(36))};
    // The passive has to be known to the skills before grantPassives can refer to it by id.
    skills.setPassive(fireproof);
    const int caster = spawnBeing({1, 1, 0});
    const int salamander = spawnVictim({2, 2, 0});
    grantPassives(salamander, {"fireproof"});
    const int rock = spawnBeing({3, 3, 0});
    const int tree = spawnVictim({4, 4, 0});

    // No target is named: the three beings are reached through their tiles alone.
    use(caster, abilityWith({modifier(EffectKind::Burn, 3)}), 0, {{2, 2, 0}, {3, 3, 0}, {4, 4, 0}});
    EXPECT_EQ(MessageLog::instance().lines.size(), 2u) << "the two immune ones, nothing for the burning one";
    EXPECT_FALSE(manager.has<Effects>(salamander) &&
                 manager.getComponent<Effects>(salamander).damageOverTime.contains(kBurnKey));
    EXPECT_FALSE(manager.has<Effects>(rock)) << "what cannot move is immune";
    const DamageOverTime& burning = manager.getComponent<Effects>(tree).damageOverTime.at(kBurnKey);
    // Burning lasts as many minutes as its value here: 100 + 3.
    EXPECT_FLOAT_EQ(burning.endTime, 103.0f);
    EXPECT_EQ(burning.source, static_cast<std::uint32_t>(caster));
}

TEST_F(EffectHarmTest, BrokenArmourOrABlowStraightThrough)
{
    const int caster = spawnBeing({1, 1, 0});
    const int bare = spawnVictim({2, 2, 0});
    setHealth(bare, 20.0f);
    use(caster, abilityWith({modifier(EffectKind::BreakArmor, 4)}), bare);
    // With no armour to break, the 4 points come off health: 20 - 4 = 16.
    EXPECT_FLOAT_EQ(healthOf(bare), 16.0f);
    EXPECT_NE(lastLine().find("for 4 damage"), std::string::npos) << lastLine();

    // Armour on every location, so whatever the roll a piece takes the wear.
    const int knight = spawnVictim({3, 3, 0});
    Durability worn;
    worn.current = 3;
    worn.maximum = 10;
    for (EquipmentSlot slot : {EquipmentSlot::HeadArmor, EquipmentSlot::TorsoArmor, EquipmentSlot::Gloves,
                               EquipmentSlot::LegsArmor})
        equip(knight, slot, worn, Item(16, 0), Name("t_plate", "Plate", "", "", ""));
    use(caster, abilityWith({modifier(EffectKind::BreakArmor, 4)}), knight);
    EXPECT_FLOAT_EQ(healthOf(knight), 10.0f);
    const Equipment& equipment = equipmentOf(knight);
    // Must stop the test here, since -1 used as an index below would fall far outside the slots.
    ASSERT_NE(equipment.unequipSlotIndex, -1) << "the broken piece is to come off";
    // The wear of 4 is taken from 3 and may go below zero: 3 - 4 = -1, which counts as broken,
    // while the knight's health stays at 10.
    EXPECT_EQ(manager.getComponent<Durability>(equipment.slots[static_cast<std::size_t>(equipment.unequipSlotIndex)]).current, -1);
    EXPECT_NE(lastLine().find("cracks the"), std::string::npos) << lastLine();
}

} // namespace
