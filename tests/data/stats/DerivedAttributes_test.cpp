/*
 * Checks the five derived attributes and the values built on them: magic power, damage totals,
 * sneaking, hearing and the attribute that decides carrying. Each test registers races, passives,
 * amplifiers or stackers under an id, spawns entities, hangs components on them and compares the
 * getters' answers with numbers worked out by hand. Definitions come first because entities refer
 * to them by id. The player, the clock and the difficulty are plain variables read when a getter
 * runs, so a test can change them between two questions.
 */
#include <array>
#include <functional>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "StatsTestSupport.h"
#include "components/Consumer.h"
#include "components/Party.h"

namespace {

using PK = PassivePropertyKind;
using Five = std::array<int, 5>;

class DerivedAttributes : public StatsWorld
{
  protected:
    // Asks the getters in the same order as the parameters of attributes(), so an expected row can
    // be read directly against the values an entity was given.
    Five five(int entity)
    {
        return {getStrength(manager, entity), getEndurance(manager, entity), getDexterity(manager, entity),
                getIntelligence(manager, entity), getWillpower(manager, entity)};
    }

    // Each stage is taken off every attribute, so thirst 2 and hunger 3 turn the default 10 into
    // 5.
    void giveNeeds(int entity, int thirst, int hunger)
    {
        Consumer consumer;
        consumer.thirstStage = thirst;
        consumer.hungerStage = hunger;
        give(entity, consumer);
    }
};

// An entity without statistics starts from 10, not 0. The other sources are added to that start or
// to the entity's own values, and the result is held at 1 or more.
TEST_F(DerivedAttributes, EachSourceAddsToEveryAttribute)
{
    // The effect and the amplifier below end at -100, long before this clock, and still count:
    // attributes do not look at end times.
    now = 1000.0f;
    addRace("test_bonus", attributes(1, 2, 3, 4, 5));
    addPassive("undying", {passiveProperty(PK::DisableConsumer, {})});
    // The race brings the passive along by id, so a member's thirst and hunger must change
    // nothing.
    addRace("test_ghoul", {}, {"undying"});
    addAmplifier("nimble", {modifier(EffectKind::Dexterity, 4)});
    addStacker("focus", {modifier(EffectKind::Intelligence, 2), modifier(EffectKind::Strength, -1)});
    struct Case
    {
        const char* name;
        std::function<void(int)> setUp;
        Five expected;
    };
    const Case cases[] = {
        {"nothing at all", [](int) {}, {10, 10, 10, 10, 10}},
        {"own statistics", [&](int e) { give(e, attributes(3, 4, 5, 6, 7)); }, {3, 4, 5, 6, 7}},
        {"race bonuses on top",
         [&](int e) {
             // Own values and race bonuses are summed per attribute: strength 3 + 1 = 4, willpower
             // 7 + 5 = 12.
             give(e, attributes(3, 4, 5, 6, 7));
             makeMember(e, "test_bonus");
         },
         {4, 6, 8, 10, 12}},
        {"race bonuses on the default of 10",
         [&](int e) { makeMember(e, "test_bonus"); },
         {11, 12, 13, 14, 15}},
        {"effects, also ended ones, amplifiers and stacks",
         [&](int e) {
             // Strength is 10 + 2 from the effect - 3 from three stacks of focus = 9, intelligence
             // is 10 + 3 * 2 = 16, and dexterity gets the 4 of nimble.
             Effects& effects = give<Effects>(e);
             effects.activeEffects.push_back(activeEffect(
                 {modifier(EffectKind::Strength, 2), modifier(EffectKind::Endurance, 3)}, -100.0f));
             effects.activeAmplifiers.push_back({"nimble", -100.0f});
             effects.stacks["focus"] = 3;
         },
         {9, 13, 14, 16, 10}},
        {"worn items, not the second weapon set",
         [&](int e) {
             equip(e, EquipmentSlot::HeadArmor, attributes(1, 1, 1, 1, 1));
             equip(e, EquipmentSlot::Reserved, attributes(0, 2, 0, 0, 0));
             // This slot belongs to the second weapon set; if it counted, every attribute would be
             // 5 higher.
             equip(e, EquipmentSlot::AltRightHand, attributes(5, 5, 5, 5, 5));
             // A worn item without statistics has to be passed over and adds nothing.
             equip(e, EquipmentSlot::Ring1, Consumer{});
         },
         {11, 13, 11, 11, 11}},
        {"thirst and hunger", [&](int e) { giveNeeds(e, 2, 3); }, {5, 5, 5, 5, 5}},
        {"needs switched off by the race",
         [&](int e) {
             giveNeeds(e, 2, 3);
             makeMember(e, "test_ghoul");
         },
         {10, 10, 10, 10, 10}},
        {"never below 1", [&](int e) { give(e, attributes(-5, 0, 1, 2, -100)); }, {1, 1, 1, 2, 1}},
    };
    for (const Case& c : cases) {
        const int entity = spawn();
        c.setUp(entity);
        EXPECT_EQ(five(entity), c.expected) << c.name;
    }
    // The id 0 stands for no player in this world and still answers the default of 10. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(five(0), (Five{10, 10, 10, 10, 10}));
}

TEST_F(DerivedAttributes, OldAgeWeakensTheBodyAndSharpensTheMind)
{
    // The race adds no bonuses itself, so every change below comes from age alone.
    addRace("test_aged");
    struct Case
    {
        int age;
        int difficulty;
        // Expected strength, endurance and dexterity. The penalty is subtracted, so -2 at age 54
        // raises the body to 22.
        int body;
        // Expected intelligence and willpower. The mind gains half of the penalty: 20 - 1 = 19 at
        // 54, and 20 + 5 = 25 at 60, where the body loses 10.
        int mind;
    };
    // The race turns elder at 60; the penalty starts at 90% of that (54) and is -2 there.
    const Case cases[] = {
        {53, 1, 20, 20}, {54, 1, 22, 19}, {55, 1, 20, 20}, {60, 1, 10, 25}, {70, 1, 1, 40}, {70, 0, 20, 20},
    };
    for (const Case& c : cases) {
        // Difficulty 0 switches ageing off, which is why the two rows for age 70 differ: the body
        // drops to the floor of 1 in one and keeps its 20 in the other.
        gameDifficulty = c.difficulty;
        const int entity = spawn();
        give(entity, attributes(20, 20, 20, 20, 20));
        makeMember(entity, "test_aged");
        setAge(entity, c.age);
        EXPECT_EQ(five(entity), (Five{c.body, c.body, c.body, c.mind, c.mind})) << c.age;
    }
}

TEST_F(DerivedAttributes, PercentBonusesTruncateAfterEachProductAndFollowTheNeeds)
{
    const EffectValue fifteenPercent = EffectValue::ofFloat(0.15f);
    // The first value picks the attribute (0 is strength, 1 is dexterity) and the second is the
    // share added. The sight property between the two shares must be skipped without ending the
    // scan.
    addPassive("brute", {passiveProperty(PK::StatisticPercent, EffectValue::ofInt(0), fifteenPercent),
                         passiveProperty(PK::Sight, EffectValue::ofInt(3)),
                         passiveProperty(PK::StatisticPercent, EffectValue::ofInt(0), fifteenPercent)});
    addPassive("quick",
               {passiveProperty(PK::StatisticPercent, EffectValue::ofInt(1), EffectValue::ofFloat(0.5f))});
    addPassive("odd",
               {passiveProperty(PK::StatisticPercent, EffectValue::ofInt(9), EffectValue::ofFloat(1.0f))});
    // Mod data may ask for any factor; the result stays within int.
    addPassive("titan",
               {passiveProperty(PK::StatisticPercent, EffectValue::ofInt(0), EffectValue::ofFloat(1e30f))});
    struct Case
    {
        std::initializer_list<const char*> passives;
        int strength;
        int thirst;
        int expectedStrength;
        int expectedDexterity;
    };
    // With strength 7, brute goes from 8.05 to 8 and then from 9.2 to 9. Multiplying both factors
    // first would give 10 * 1.3225 = 13 in the first row instead of 12.
    const Case cases[] = {
        {{"brute"}, 10, 0, 12, 10}, // 11.5 -> 11, then 12.65 -> 12
        {{"quick"}, 10, 0, 10, 15},
        {{"odd"}, 10, 0, 20, 10}, // an attribute number nothing names counts as strength
        {{"quick"}, 10, 4, 6, 9}, // (10 - 4) * 1.5: the needs come first
        {{"brute", "quick"}, 7, 0, 9, 15},
        {{"titan"}, 10, 0, std::numeric_limits<int>::max(), 10},
    };
    for (const Case& c : cases) {
        const int entity = spawn();
        give(entity, attributes(c.strength, 10, 10, 10, 10));
        // Taking the needs off after the share instead would give dexterity 10 * 1.5 - 4 = 11, not
        // 9.
        if (c.thirst != 0)
            giveNeeds(entity, c.thirst, 0);
        grantPassives(entity, c.passives);
        EXPECT_EQ(getStrength(manager, entity), c.expectedStrength) << *c.passives.begin();
        EXPECT_EQ(getDexterity(manager, entity), c.expectedDexterity) << *c.passives.begin();
    }
}

TEST_F(DerivedAttributes, PartyMembersShareInTheLeadersAttributes)
{
    addPassive("follower", {passiveProperty(PK::LeaderStats, EffectValue::ofFloat(0.2f))});
    addPassive("doubter", {passiveProperty(PK::LeaderStats, EffectValue::ofFloat(-0.2f))});
    player = spawn();
    // A fifth of these is 4.6, 2, 3, 10 and 2.2; with the fractions dropped and the member's
    // default 10 added, that makes 14, 12, 13, 20 and 12.
    give(player, attributes(23, 10, 15, 50, 11));
    give<Party>(player);
    // The player holds the passive as well, so its unchanged values show that it is not counted as
    // its own leader.
    grantPassives(player, {"follower"});

    const int member = spawn();
    give<Party>(member);
    grantPassives(member, {"follower"});
    const int doubter = spawn();
    give<Party>(doubter);
    grantPassives(doubter, {"doubter"});
    // Has the passive but no Party component, so nothing is shared with it.
    const int stranger = spawn();
    grantPassives(stranger, {"follower"});

    EXPECT_EQ(five(member), (Five{14, 12, 13, 20, 12}));
    EXPECT_EQ(getStrength(manager, doubter), 6) << "-4.6 truncates toward zero";
    EXPECT_EQ(five(player), (Five{23, 10, 15, 50, 11})) << "the player does not lead itself";
    EXPECT_EQ(five(stranger), (Five{10, 10, 10, 10, 10})) << "only party members follow";
    // The leader is looked up at each question, so the member loses its share at once although
    // none of its own components change.
    player = 0;
    EXPECT_EQ(five(member), (Five{10, 10, 10, 10, 10})) << "no player, no leader";
}

TEST_F(DerivedAttributes, MagicPowerDamageTotalsSneakingAndHearing)
{
    Statistics raceBonus;
    raceBonus.magicPower = 2, raceBonus.sneaking = 3, raceBonus.hearing = 4;
    addRace("test_mage", raceBonus);
    const int mage = spawn();
    makeMember(mage, "test_mage");
    // Dexterity, intelligence and willpower differ, so the sums below show what each value builds
    // on: magic power on half the intelligence, sneaking on dexterity, hearing on willpower.
    Statistics own = attributes(10, 10, 12, 15, 11);
    own.magicPower = 1, own.bleed = 1, own.poison = 2, own.burn = 3, own.frostbite = 4;
    own.sneaking = 5, own.hearing = 6;
    give(mage, own);
    Statistics ring;
    ring.magicPower = 10, ring.bleed = 10, ring.poison = 20, ring.burn = 30, ring.frostbite = 40;
    ring.sneaking = 7, ring.hearing = 8;
    equip(mage, EquipmentSlot::Ring2, ring);
    // The same values in a slot of the second weapon set; if they counted, the item's part would
    // double.
    equip(mage, EquipmentSlot::AltExtraWeapon1, ring);

    // This is an integer division, so intelligence gives 7 and the total is 20.
    EXPECT_EQ(getMagicPower(manager, mage), 15 / 2 + 2 + 1 + 10);
    EXPECT_EQ(getBleedTotal(manager, mage), 11);
    EXPECT_EQ(getPoisonTotal(manager, mage), 22);
    EXPECT_EQ(getBurnTotal(manager, mage), 33);
    EXPECT_EQ(getFrostbiteTotal(manager, mage), 44);
    EXPECT_EQ(getSneaking(manager, mage), 3 + 12 + 5 + 7);
    EXPECT_EQ(getHearing(manager, mage), 11 + 4 + 6 + 8);

    const int bare = spawn();
    EXPECT_EQ(getMagicPower(manager, bare), 5);
    // Damage totals have no base value, so without statistics they are 0, while the other three
    // start from an attribute of 10.
    EXPECT_EQ(getBleedTotal(manager, bare) + getPoisonTotal(manager, bare) + getBurnTotal(manager, bare) +
                  getFrostbiteTotal(manager, bare),
              0);
    EXPECT_EQ(getSneaking(manager, bare), 10);
    EXPECT_EQ(getHearing(manager, bare), 10);
}

TEST_F(DerivedAttributes, CarryAttributeFollowsPassivesAndTheRace)
{
    addPassive("dex", {passiveProperty(PK::CarryWeightStat, EffectValue::ofInt(1))});
    addPassive("end", {passiveProperty(PK::CarryWeightStat, EffectValue::ofInt(2))});
    addPassive("int", {passiveProperty(PK::CarryWeightStat, EffectValue::ofInt(3))});
    // Among an entity's own passives the last carry property decides, here willpower. For a race
    // it is the first one.
    addPassive("will_last", {passiveProperty(PK::CarryWeightStat, EffectValue::ofInt(1)),
                             passiveProperty(PK::CarryWeightStat, EffectValue::ofInt(4))});
    addPassive("other", {passiveProperty(PK::CarryWeightStat, EffectValue::ofInt(7))});
    addPassive("keen", {passiveProperty(PK::Sight, EffectValue::ofInt(1))});
    // keen has no carry property, so end is the first that counts and int after it is ignored.
    addRace("test_strong_back", {}, {"keen", "end", "int"});
    addRace("test_plain", {}, {"keen"});
    struct Case
    {
        const char* passive;
        // nullopt leaves the entity without a Humanoid, which is a different case from a Humanoid
        // with an empty race.
        std::optional<std::string> race;
        int expected;
    };
    // Strength 11, endurance 12, dexterity 13, intelligence 14, willpower 15.
    const Case cases[] = {
        {nullptr, std::nullopt, 11},     {"dex", std::nullopt, 13},       {"end", std::nullopt, 12},
        {"int", std::nullopt, 14},       {"will_last", std::nullopt, 15}, {"other", std::nullopt, 11},
        {"dex", std::string{}, 11},      // a person without a race carries by strength
        {"dex", "test_strong_back", 12}, // the race's first carry property wins
        {"int", "test_plain", 14},
    };
    for (const Case& c : cases) {
        const int entity = spawn();
        // Five different values, so the number returned tells which attribute was chosen.
        give(entity, attributes(11, 12, 13, 14, 15));
        if (c.passive)
            grantPassives(entity, {c.passive});
        if (c.race)
            makeMember(entity, *c.race);
        EXPECT_EQ(getCarryAttribute(manager, entity), c.expected)
            << (c.passive ? c.passive : "none") << " " << c.race.value_or("-");
    }
}

} // namespace
