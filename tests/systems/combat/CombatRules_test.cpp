/*
 * Fixes the arithmetic of BaseAttack, one function or a small group at a time, against results
 * worked out by hand. Most tests spawn a bare entity, add weapons, armour, effects or passives,
 * call a static function and compare the number, without resolving a whole blow. Several use
 * tables whose rows carry a function that dresses a fresh entity, so rows do not affect each
 * other. Chance is kept out by using equal damage bounds, forcing the critical chance to an
 * extreme, or computing the expectation from the same random defender.
 */
#include <functional>
#include <numeric>
#include <random>

#include "components/AbilityUser.h"
#include "systems/combat/CombatTestSupport.h"

namespace {

using CombatRulesTest = CombatWorld;

// Sets only the four values these tests vary; the other fields keep the defaults of Armor.
Armor armorOf(int physical, int fire = 0, int parry = 0, int thorns = 0)
{
    Armor armor;
    armor.physical = physical;
    armor.fire = fire;
    armor.parry = parry;
    armor.thorns = thorns;
    return armor;
}

// An attack speed of 1 keeps time out of the results unless a test changes it. A damage entry
// reads low, high, damage type.
Weapon weaponOf(int type, std::vector<DamageEntry> damage, int hands = 1)
{
    Weapon weapon;
    weapon.weaponType = type;
    weapon.damage = std::move(damage);
    weapon.hands = hands;
    weapon.attackSpeed = 1.0f;
    return weapon;
}

// Each row checks one contribution to the range, with strength and dexterity at 0 where they would
// blur it.
TEST_F(CombatRulesTest, WeaponDamageRanges)
{
    addPassive("blade_lore",
               {passiveProperty(PassivePropertyKind::BonusOneHandedDamagePercent, EffectValue::ofInt(50))});
    struct Case
    {
        const char* what;
        // Fills in the weapon and returns the item id whose Durability should count, or 0 when no
        // item is involved.
        std::function<int(int fighter, Weapon& weapon)> arm;
        int strength;
        int dexterity;
        // The higher bound comes first: a sword of 2 to 5 at strength 15 gains 7 on both ends and
        // gives {12, 9}.
        std::pair<int, int> expected;
    };
    const std::vector<Case> cases{
        {"a sword adds half the strength",
         [](int, Weapon& w) {
             w = weaponOf(Combat::kSword, {{2, 5, 0}});
             return 0;
         },
         15,
         9,
         {12, 9}},
        {"a dagger adds half the dexterity",
         [](int, Weapon& w) {
             w = weaponOf(Combat::kDagger, {{2, 5, 0}});
             return 0;
         },
         9,
         15,
         {12, 9}},
        {"half durability at -10 per loss costs the last entry 5",
         [this](int, Weapon& w) {
             // Half the durability is gone, so half of -10 is applied, and only to the last entry:
             // 10..20 becomes 5..15. With 1..2 from the first entry the sum is 6 to 17.
             w = weaponOf(Combat::kSword, {{1, 2, 1}, {10, 20, 0}});
             const int item = spawn();
             Durability worn;
             worn.current = 10;
             worn.maximum = 20;
             worn.damagePerLostDurability = -10;
             give(item, worn);
             return item;
         },
         0,
         0,
         {17, 6}},
        {"a one-handed skill adds its percent, rounded down",
         [this](int fighter, Weapon& w) {
             // Half as much again on 2 to 5 is 3 to 7.5, and the upper end is cut to 7.
             w = weaponOf(Combat::kSword, {{2, 5, 0}});
             grantPassives(fighter, {"blade_lore"});
             return 0;
         },
         0,
         0,
         {7, 3}},
        {"an effect's percent and flat bonus",
         [this](int fighter, Weapon& w) {
             // The flat 4 is added before the percentage: (5 + 4) x 1.5 is 13.5, cut to 13, and (2
             // + 4) x 1.5 is 9.
             w = weaponOf(Combat::kSword, {{2, 5, 0}});
             effectsOf(fighter).activeEffects.push_back(
                 activeEffect({modifier(EffectKind::DamageType, 1), modifier(EffectKind::DamageBonus, 4),
                               modifier(EffectKind::DamageBonusPercent, 0.5f)},
                              0.0f));
             return 0;
         },
         0,
         0,
         {13, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int fighter = spawn();
        Weapon weapon;
        const int item = c.arm(fighter, weapon);
        // One branch is a temporary, so the expression yields a copy whose life the reference
        // extends. A fighter without effects is given an empty set here and gains no component.
        const Effects& effects =
            manager.has<Effects>(fighter) ? manager.getComponent<Effects>(fighter) : Effects{};
        EXPECT_EQ(
            BaseAttack::weaponDamageRange(manager, fighter, weapon, item, effects, c.strength, c.dexterity),
            c.expected);
    }
}

TEST_F(CombatRulesTest, EffectDamageComesFromActiveEffectsAndTheirAmplifiers)
{
    addAmplifier("sharp", {modifier(EffectKind::DamageBonus, 3)});
    // Built by hand because the secondary value is needed: it gives the bonus its damage type,
    // here 1. The "sharp" amplifier above has none, so its 3 is reported and left out.
    skills.setAmplifier([] {
        AbilityAmplifier typed;
        typed.id = "burning";
        typed.effects = {modifier(EffectKind::DamageBonus, 2)};
        typed.secondaryValues[EffectKind::DamageBonus] = EffectValue::ofInt(1);
        return typed;
    }());
    Effects effects;
    // With no active effect beside it, even a well-formed amplifier must yield no entry.
    effects.activeAmplifiers = {{"burning", 0.0f}};
    std::vector<DamageEntry> entries;
    float percent = 0.0f;
    BaseAttack::collectEffectDamage(effects, entries, percent);
    EXPECT_TRUE(entries.empty()) << "amplifiers count only beside an active effect";

    effects.activeEffects.push_back(
        activeEffect({modifier(EffectKind::DamageType, 1), modifier(EffectKind::DamageBonus, 4),
                      modifier(EffectKind::DamageBonus, 6)},
                     0.0f));
    // Listed twice on purpose: the fault should be logged once, however often the amplifier is
    // active.
    effects.activeAmplifiers.push_back({"sharp", 0.0f});
    effects.activeAmplifiers.push_back({"sharp", 0.0f});
    // Has to exist before the call whose messages it collects.
    LogCapture errors;
    BaseAttack::collectEffectDamage(effects, entries, percent);
    // The effect's two bonuses stay separate entries and take type 1 from the DamageType modifier
    // beside them; the 2 from "burning" follows them.
    const std::vector<DamageEntry> expected{{4, 4, 1}, {6, 6, 1}, {2, 2, 1}};
    EXPECT_EQ(entries, expected);
    const std::string log = errors.text();
    const std::size_t first = log.find("sharp");
    ASSERT_NE(first, std::string::npos);
    // The search resumes one character past the first match, so a second mention anywhere later in
    // the log fails the test.
    EXPECT_EQ(log.find("sharp", first + 1), std::string::npos) << "reported once";
}

// The three named abilities differ only in their use: one was never used, one is still cooling
// down and one has finished. Only the cooling one may add damage, and only from a slot of the
// active bar.
TEST_F(CombatRulesTest, CooldownDamageCountsOnlyAbilitiesCoolingDown)
{
    const int fighter = spawn();
    AbilityUser& user = give<AbilityUser>(fighter);
    Ability fresh;
    fresh.id = "never_used";
    fresh.cooldown = 50.0f;
    fresh.effects = {modifier(EffectKind::DmgOnCooldown, 7)};
    Ability hot = fresh;
    hot.id = "hot";
    hot.effects = {modifier(EffectKind::DmgOnCooldown, 3)};
    // The amplifier's 2 joins the ability's own 3, which gives the 5 seen in the results below.
    // The copy made for "cold" carries both, so a wrong count would show.
    hot.amplifiers = {"heat"};
    addAmplifier("heat", {modifier(EffectKind::DmgOnCooldown, 2)});
    Ability cold = hot;
    cold.id = "cold";
    user.abilities = {Ability{}, fresh, hot, cold};
    // Slots hold indexes into abilities, not ids: 1 is "never_used", 2 is "hot" and 3 is "cold".
    // Slot 12 holds "hot" again and only counts once the second bar is active.
    user.slots[0] = 1;
    user.slots[1] = 2;
    user.slots[2] = 3;
    user.slots[12] = 2;
    // With a cooldown of 50, the use at 60 is still running and the use at 10 is over.
    // "never_used" has no entry, which must not be read as a recent use.
    user.lastUse = {{"hot", 60.0f}, {"cold", 10.0f}};

    // With no entry to add to, the damage becomes a new entry of type 0.
    std::vector<DamageEntry> empty;
    BaseAttack::addCooldownDamage(manager, fighter, empty);
    EXPECT_EQ(empty, (std::vector<DamageEntry>{{5, 5, 0}}));

    // -1 empties the slot. "hot" still sits in slot 12, but that bar is not active, so the total
    // is 0, and the empty list still receives an entry.
    user.slots[1] = -1;
    std::vector<DamageEntry> none;
    BaseAttack::addCooldownDamage(manager, fighter, none);
    EXPECT_EQ(none, (std::vector<DamageEntry>{{0, 0, 0}}));

    // Now slot 12 counts. The 5 goes to both ends of the first entry, 2..4 becoming 7..9, and the
    // second entry stays as it was.
    user.activeBar = 1;
    std::vector<DamageEntry> sword{{2, 4, 0}, {1, 1, 1}};
    BaseAttack::addCooldownDamage(manager, fighter, sword);
    EXPECT_EQ(sword, (std::vector<DamageEntry>{{7, 9, 0}, {1, 1, 1}}));
}

// The result holds one value for each of seven locations. Bare skin gives half of endurance
// against physical damage, 15 / 2 = 7, and half of willpower against fire, 9 / 2 = 4; equipment
// and effects add to that.
TEST_F(CombatRulesTest, ArmourByHitLocation)
{
    struct Case
    {
        const char* what;
        std::function<void(int defender)> dress;
        int damageType;
        ArmorByLocation expected;
    };
    const std::vector<Case> cases{
        {"bare, endurance 15, physical", [](int) {}, 0, {7, 7, 7, 7, 7, 7, 7}},
        {"bare, willpower 9, fire", [](int) {}, 1, {4, 4, 4, 4, 4, 4, 4}},
        {"true damage meets nothing", [](int) {}, 9, {}},
        {"a shield guards all but the body",
         [this](int defender) { equip(defender, EquipmentSlot::LeftHand, armorOf(0, 10)); },
         1,
         {14, 14, 14, 14, 14, 14, 4}},
        {"boots guard the legs, a helm the head",
         [this](int defender) {
             // Boots raise only indexes 4 and 5, 7 + 3 = 10, and the helm only index 0, 7 + 5 =
             // 12.
             equip(defender, EquipmentSlot::Boots, armorOf(3));
             equip(defender, EquipmentSlot::HeadArmor, armorOf(5));
         },
         0,
         {12, 7, 7, 7, 10, 10, 7}},
        {"an effect's resistance of its damage type",
         [this](int defender) {
             effectsOf(defender).activeEffects.push_back(activeEffect(
                 {modifier(EffectKind::Resistance, 6), modifier(EffectKind::DamageType, 1)}, 0.0f));
         },
         1,
         {10, 10, 10, 10, 10, 10, 10}},
        {"a stacked resistance per stack",
         [this](int defender) {
             // Three stacks of 2 add 6 to the 7 of bare skin. The secondary value of 0 ties the
             // resistance to physical damage, the type this row asks for.
             AbilityStacker stacker;
             stacker.id = "bark";
             stacker.effects = {modifier(EffectKind::Resistance, 2)};
             stacker.secondaryValues[EffectKind::Resistance] = EffectValue::ofInt(0);
             AbilityDatabase::instance().setStacker(stacker);
             effectsOf(defender).stacks["bark"] = 3;
         },
         0,
         {13, 13, 13, 13, 13, 13, 13}},
        {"a resistance amplifier without its damage type adds nothing",
         [this](int defender) {
             // The amplifier names no damage type, so its 50 must not appear in any location.
             addAmplifier("loose", {modifier(EffectKind::Resistance, 50)});
             effectsOf(defender).activeAmplifiers.push_back({"loose", 0.0f});
         },
         0,
         {7, 7, 7, 7, 7, 7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int defender = spawn();
        c.dress(defender);
        EXPECT_EQ(
            BaseAttack::armorByHitLocation(manager, defender, c.damageType, 15, 9, 0, Combat::kNoWeapon),
            c.expected);
    }
}

// All attributes are 0, so the only armour on the creature is the torso piece: 6 physical and 2
// fire. Entries mostly have equal bounds, which leaves nothing to the damage roll.
TEST_F(CombatRulesTest, FinalDamage)
{
    const int actor = spawnBeing({4, 4, 0}, attributes(0, 0, 0, 0, 0));
    equip(actor, EquipmentSlot::TorsoArmor, armorOf(6, 2));
    // The crate carries Armor itself and is not spawned as a being, which makes it the object of
    // the true damage checks.
    const int crate = spawn();
    give(crate, armorOf(5));
    const Weapon sword = weaponOf(Combat::kSword, {});
    const auto hit = [&](int defender, std::vector<DamageEntry> entries, int location = 1) {
        return BaseAttack::damageAfterDefences(manager, 0, defender, entries, effectsOf(defender), location,
                                               sword);
    };
    // The torso piece covers location 1, so 10 - 6 = 4 gets through. At location 6 it does not
    // count and all 10 do.
    EXPECT_EQ(hit(actor, {{10, 10, 0}}), 4);
    EXPECT_EQ(hit(actor, {{10, 10, 0}}, 6), 10);
    // Mixed damage is summed and meets only the lower of the armours involved: 5 + 5 - 2 = 8.
    EXPECT_EQ(hit(actor, {{5, 5, 0}, {5, 5, 1}}), 8) << "the weaker of physical and fire";
    EXPECT_EQ(hit(actor, {{10, 10, 9}}), 10) << "true damage against a creature";
    EXPECT_EQ(hit(crate, {{30, 30, 9}}), hit(crate, {{30, 30, 0}}))
        << "true damage against an object is physical";
    EXPECT_LT(hit(crate, {{30, 30, 9}}), 30);
    // 2 - 6 is below zero, yet a hit is raised to 1; the negative entry on the next line ends the
    // same way.
    EXPECT_EQ(hit(actor, {{2, 2, 0}}), 1) << "at least 1";
    EXPECT_EQ(hit(actor, {{-5, -2, 0}}), 1);

    // The order of these two matters: 20 - 6 - 3 = 11 shows that the later 3 applies alone. The 5
    // alone would give 9 and both together 6.
    effectsOf(actor).activeEffects.push_back(activeEffect({modifier(EffectKind::DamageReduce, 5)}, 0.0f));
    effectsOf(actor).activeEffects.push_back(activeEffect({modifier(EffectKind::DamageReduce, 3)}, 0.0f));
    EXPECT_EQ(hit(actor, {{20, 20, 0}}), 11) << "the last reduction decides";
    // Locations run from 0 to 6; 7 must throw rather than read past the armour values.
    EXPECT_THROW(hit(actor, {{20, 20, 0}}, 7), std::out_of_range);
}

// Compares weakestDamageType with a plain search over armorByHitLocation on randomly dressed
// defenders. It depends on that function being right, which the table test above covers.
TEST_F(CombatRulesTest, TheWeakestTypeIsTheFirstStrictMinimumOfTheAveragedArmours)
{
    // The fixed seed repeats the same defenders from run to run with the same build.
    std::mt19937 dice(77);
    const auto roll = [&dice](int high) { return std::uniform_int_distribution<int>(0, high)(dice); };
    for (int trial = 0; trial < 60; ++trial) {
        const int defender = spawn();
        for (int slot = 0; slot < 20; ++slot) {
            // About one slot in three is filled. The order in which the arguments of Armor are
            // evaluated is unspecified, so compilers may produce different pieces; that is
            // harmless, since the expectation is worked out from whatever the defender wears.
            if (roll(2) == 0)
                equip(defender, static_cast<EquipmentSlot>(slot),
                      Armor(roll(9), roll(9), roll(9), roll(9), roll(9), roll(9), 0, roll(9), roll(9), 0));
        }
        if (roll(1) == 0)
            effectsOf(defender).activeEffects.push_back(activeEffect(
                {modifier(EffectKind::Resistance, roll(20)), modifier(EffectKind::DamageType, roll(7))},
                0.0f));
        const int endurance = roll(30);
        const int willpower = roll(30);

        // 8 is the answer when no type averages below the bound of 1000.
        int expected = 8;
        int bound = 1000;
        // The order of this list settles ties: the comparison is strict, so of two equal averages
        // the type listed first wins. Sorting the list would change the expected results.
        for (int type : {0, 6, 4, 3, 1, 2, 7, 5}) {
            const ArmorByLocation armor = BaseAttack::armorByHitLocation(manager, defender, type, endurance,
                                                                         willpower, 0, Combat::kNoWeapon);
            // Integer division drops the remainder, so sums of 70 and 76 over the seven locations
            // both average 10 and count as a tie.
            const int average = std::accumulate(armor.begin(), armor.end(), 0) / 7;
            if (average < bound)
                bound = average, expected = type;
        }
        EXPECT_EQ(BaseAttack::weakestDamageType(manager, defender, endurance, willpower), expected) << trial;
    }
    // Every average is at least 1000 and so never strictly below the bound, which leaves the
    // fallback of 8.
    const int fortress = spawn();
    give(fortress, Armor(1000, 1000, 1000, 1000, 1000, 1000, 0, 1000, 1000, 0));
    EXPECT_EQ(BaseAttack::weakestDamageType(manager, fortress, 0, 0), 8);
}

// The entity's own 2 and the cape's 3 make 5, so the 0.25 passive must supply the other 2 while 5
// of 10 health are missing. The passive with value 0 stands first and must neither add anything
// nor spoil the one after it.
TEST_F(CombatRulesTest, ThornsAddUpAndAZeroPassiveAddsNothing)
{
    const int hedgehog = spawnBeing({2, 2, 0});
    give(hedgehog, armorOf(0, 0, 0, 2));
    equip(hedgehog, EquipmentSlot::Cape, armorOf(0, 0, 0, 3));
    Health& health = manager.getComponent<Health>(hedgehog);
    health.maximum = 10.0f;
    health.current = 5.0f;
    addPassive("spite",
               {passiveProperty(PassivePropertyKind::ThornsForMissingHealth, EffectValue::ofFloat(0.0f)),
                passiveProperty(PassivePropertyKind::ThornsForMissingHealth, EffectValue::ofFloat(0.25f))});
    grantPassives(hedgehog, {"spite"});
    EXPECT_EQ(BaseAttack::totalThorns(manager, hedgehog), 7);
}

// Each row gives the attack time, the lowest and highest hit rating among the hands, and the parry
// rating.
TEST_F(CombatRulesTest, FighterRatings)
{
    struct Expected
    {
        float attackTime;
        std::pair<float, float> hit;
        float parry;
    };
    struct Case
    {
        const char* what;
        std::function<void(int fighter)> arm;
        Expected expected;
    };
    // Strength 10, dexterity 10.
    const std::vector<Case> cases{
        {"bare", [](int) {}, {1.0f, {20.0f, 20.0f}, 0.0f}},
        {"a two-handed axe",
         [this](int f) { equip(f, EquipmentSlot::RightHand, weaponOf(Combat::kAxe, {}, 2)); },
         {1.0f, {30.0f, 30.0f}, 20.0f}},
        {"a torch beside a sword",
         [this](int f) {
             // The two hands rate differently, 4 for the torch and 20 for the sword, which is why
             // the hit rating is a pair.
             equip(f, EquipmentSlot::RightHand, weaponOf(Combat::kSword, {}));
             equip(f, EquipmentSlot::LeftHand, Item(3, 0));
         },
         {1.0f, {4.0f, 20.0f}, 20.0f}},
        {"a shield beside a sword",
         [this](int f) {
             equip(f, EquipmentSlot::RightHand, weaponOf(Combat::kSword, {}));
             equip(f, EquipmentSlot::LeftHand, armorOf(0, 0, 10));
         },
         {1.0f, {20.0f, 20.0f}, 40.0f}},
        {"a bow parries poorly",
         [this](int f) { equip(f, EquipmentSlot::RightHand, weaponOf(Combat::kBow, {}, 2)); },
         {1.0f, {19.0f, 19.0f}, 1.9f}},
        {"a natural weapon attacks from the right hand",
         [this](int f) {
             // The claws are a component of the fighter itself, with no Equipment involved, yet
             // their attack speed must be used.
             Weapon claws = weaponOf(Combat::kNatural, {});
             claws.attackSpeed = 1.7f;
             give(f, claws);
         },
         {1.7f, {20.0f, 20.0f}, 0.0f}},
        {"attack time never below 0.2",
         [this](int f) {
             equip(f, EquipmentSlot::RightHand, weaponOf(Combat::kSword, {}));
             // The modifier would push the time of 1.0 below zero, so the lower limit of 0.2 takes
             // over.
             effectsOf(f).activeEffects.push_back(activeEffect({modifier(EffectKind::AttackSpeed, -5.0f)}, 0.0f));
         },
         {0.2f, {20.0f, 20.0f}, 20.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int fighter = spawn();
        c.arm(fighter);
        EXPECT_FLOAT_EQ(BaseAttack::attackSpeed(manager, fighter), c.expected.attackTime);
        // Fighters without Equipment, bare or with claws, take this branch. They must still have
        // one attack slot, 8, and must not parry at all.
        if (c.expected.parry == 0.0f && !manager.has<Equipment>(fighter)) {
            EXPECT_EQ(BaseAttack::hitRating(manager, fighter, 10, 10), c.expected.hit);
            EXPECT_EQ(BaseAttack::parryRating(manager, fighter, 10, 10), 0.0f);
            EXPECT_EQ(BaseAttack::attackSlots(manager, fighter), std::vector<int>{8});
            continue;
        }
        const auto [low, high] = BaseAttack::hitRating(manager, fighter, 10, 10);
        EXPECT_FLOAT_EQ(low, c.expected.hit.first);
        EXPECT_FLOAT_EQ(high, c.expected.hit.second);
        EXPECT_FLOAT_EQ(BaseAttack::parryRating(manager, fighter, 10, 10), c.expected.parry);
    }
}

// Tests both ends of the chance: one fighter who always lands a critical hit and one who never
// does.
TEST_F(CombatRulesTest, CriticalHits)
{
    const int fighter = spawn();
    equip(fighter, EquipmentSlot::RightHand, [] {
        Weapon keen = weaponOf(Combat::kSword, {});
        keen.criticalHit = 0.8f;
        return keen;
    }());
    // 0.8 from the weapon and 0.5 from the effect make 1.3, which must be capped at 1.
    effectsOf(fighter).activeEffects.push_back(activeEffect({modifier(EffectKind::CriticalHitChance, 0.5f)}, 0.0f));
    addPassive("brutal", {passiveProperty(PassivePropertyKind::CriticalDamage, EffectValue::ofFloat(1.0f))});
    grantPassives(fighter, {"brutal"});
    EXPECT_FLOAT_EQ(BaseAttack::criticalChance(manager, fighter), 1.0f);
    EXPECT_DOUBLE_EQ(BaseAttack::criticalMultiplier(manager, fighter), 1.5);
    Kelvane::seedRandom(5);
    // The bonus is the extra damage alone: 11 x 1.5 = 16.5, cut to 16. At a chance of 1 each of
    // the twenty draws has to give it.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(BaseAttack::criticalBonus(manager, fighter, 11), 16);

    const int clumsy = spawn();
    give(clumsy, [] {
        Weapon dull = weaponOf(Combat::kNatural, {});
        // A chance below zero must act as no chance, giving a bonus of 0 on every draw.
        dull.criticalHit = -0.3f;
        return dull;
    }());
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(BaseAttack::criticalBonus(manager, clumsy, 11), 0);
}

} // namespace

namespace {

// The factors multiply: 1.5 from the effect, 2 from its amplifier and 1 + 2 x 0.25 = 1.5 from the
// stacks make 4.5, so 10 becomes 45 and 4 becomes 18. Adding the bonuses instead would give a
// factor of 3.
TEST_F(CombatRulesTest, AbilityDamageMultipliersCompound)
{
    addAmplifier("focus", {modifier(EffectKind::AbilityDamageMultiplier, 1.0f)});
    addStacker("fury", {modifier(EffectKind::AbilityDamageMultiplier, 0.25f)});
    const int caster = spawn();
    give(caster, Name("t_caster", "Caster", "", "", ""));
    ActiveEffect empowered = activeEffect({modifier(EffectKind::AbilityDamageMultiplier, 0.5f)}, 0.0f);
    // This amplifier hangs on the effect's own ability, not on the caster's list of active
    // amplifiers.
    empowered.ability.amplifiers = {"focus"};
    effectsOf(caster).activeEffects.push_back(empowered);
    effectsOf(caster).stacks["fury"] = 2;

    std::pair<int, int> range{10, 4};
    BaseAttack::applyDamageBonuses(manager, caster, range);
    EXPECT_EQ(range, (std::pair<int, int>{45, 18}));

    // Has neither Name nor Effects. The range must come back unchanged, and the call must not
    // create an Effects component along the way.
    const int nameless = spawn();
    std::pair<int, int> untouched{10, 4};
    BaseAttack::applyDamageBonuses(manager, nameless, untouched);
    EXPECT_EQ(untouched, (std::pair<int, int>{10, 4}));
    EXPECT_FALSE(manager.has<Effects>(nameless));
}

// Damage is divided by attack speed and cut to whole numbers. For the sword that is (4 + 5) / 2 =
// 4 and (8 + 5) / 2 = 6, where 5 is half of strength 10. The lower bound comes first here, the
// reverse of weaponDamageRange.
TEST_F(CombatRulesTest, DamagePerAttackTimeCountsEachHandOnce)
{
    const int fighter = spawn();
    Weapon sword = weaponOf(Combat::kSword, {{4, 8, 0}});
    sword.attackSpeed = 2.0f;
    const int right = equip(fighter, EquipmentSlot::RightHand, sword);
    EXPECT_EQ(BaseAttack::weaponDamagePerAttackTime(manager, fighter, right, Effects{}, 10, 10),
              (std::pair<int, int>{4, 6}));
    // An item that is no weapon yields zero damage.
    EXPECT_EQ(BaseAttack::weaponDamagePerAttackTime(manager, fighter, makeItem(1), Effects{}, 10, 10),
              (std::pair<int, int>{0, 0}));

    equip(fighter, EquipmentSlot::LeftHand, weaponOf(Combat::kDagger, {{2, 2, 0}}));
    // The left dagger adds 3 to each end of the sword's 4 and 6, although 2 plus half of dexterity
    // 10 is 7; that fits half of its damage, rounded down.
    EXPECT_EQ(BaseAttack::damagePerAttackTimeTotal(manager, fighter, 10, 10), (std::pair<int, int>{7, 9}));
    // Unlike applyDamageBonuses on the nameless entity, this call leaves an Effects component on a
    // fighter who had none.
    EXPECT_TRUE(manager.has<Effects>(fighter));

    // Writes the slots directly to move the sword to the left hand and empty the right. The sword
    // then counts in full, as it did in the right hand.
    manager.getComponent<Equipment>(fighter).slot(EquipmentSlot::LeftHand) =
        static_cast<std::uint32_t>(right);
    manager.getComponent<Equipment>(fighter).slot(EquipmentSlot::RightHand) = 0;
    EXPECT_EQ(BaseAttack::damagePerAttackTimeTotal(manager, fighter, 10, 10), (std::pair<int, int>{4, 6}))
        << "an empty right hand beside a held weapon is not counted as a fist";
}

} // namespace
