// The readers of skills, milestones, passives and amplifiers.

#include <gtest/gtest.h>

#include "data/json/JsonRead.h"
#include "data/skills/AbilityAmplifier.h"
#include "data/skills/Milestone.h"
#include "data/skills/Passive.h"
#include "data/skills/Skill.h"

using nlohmann::json;

namespace {

// Feeds small JSON texts to the data readers and compares the result with values written out in
// full. The tests share no fixture. Most read a sparse object to pin down defaults, a full one to
// pin down conversions, and then broken ones that must raise DataReadError. Names of kinds come
// back as enum values or plain numbers, and those numbers are spelled out here, so renumbering a
// kind breaks these expectations.
TEST(SkillReaders, SkillsTakeTheirDefaultsAndGearSets)
{
    const Skill plain =
        readSkill(json::parse(R"({"id": "lore", "name": "Lore", "description": "Knowing things.",
        "exp_sources": [{"id": "location_discovery", "rate": 3}, {"id": "Tame", "rate": 1.9}]})"));
    EXPECT_EQ(plain.image, -1);
    EXPECT_EQ(plain.weaponType, 9);
    EXPECT_FALSE(plain.combatSkill);
    // The fields run kind, rate, weapon type, maximum level, production action. "Tame" with a
    // capital does not match the name "tame", so the source stays in the list with kind None
    // instead of being refused, and its rate 1.9 is cut to 1.
    EXPECT_EQ(plain.expSources, (std::vector<ExpSource>{{ExpSourceKind::LocationDiscovery, 3, 9, -1, ""},
                                                        {ExpSourceKind::None, 1, 9, -1, ""}}));

    const Skill full = readSkill(json::parse(R"({"id": 12, "name": "Smithing", "description": "d", "image": 4,
        "combat_skill": false, "start_level": true, "weapon_type": 2, "stat_points": [5, 10], "disabled": true,
        "exp_sources": [{"id": "production", "rate": 2, "weapon_type": 1, "max_level": 20,
                         "production_action": "smelt"}],
        "starting_gear": [{"first": {"id": "hammer", "amount": 1}},
                          {"first": {"id": "tongs", "amount": 1}, "second": {"id": "coal", "amount": 5}}]})"));
    // The id was written as the number 12 and comes back as text.
    EXPECT_EQ(full.id, "12");
    // start_level accepts a boolean: true is read as level 1.
    EXPECT_EQ(full.startLevel, 1);
    EXPECT_TRUE(full.disabled);
    EXPECT_EQ(full.statPoints, (std::vector<int>{5, 10}));
    EXPECT_EQ(full.expSources[0], (ExpSource{ExpSourceKind::Production, 2, 1, 20, "smelt"}));
    using Gear = std::vector<std::vector<std::pair<std::string, int>>>;
    // Each gear entry becomes one inner list: "first" alone gives one pair, while "first" with
    // "second" gives two, in that order.
    EXPECT_EQ(full.startingGear, (Gear{{{"hammer", 1}}, {{"tongs", 1}, {"coal", 5}}}));
}

TEST(SkillReaders, MalformedSkillsAreRefused)
{
    // In order, the texts lack an id, lack exp_sources, give combat_skill as a number, leave out a
    // source's rate, use a number as a source, and give gear without "first". They must stay
    // well-formed JSON, because the parse has to succeed before the reader is reached.
    for (
        const char* text : {
            R"({"name": "n", "description": "d", "exp_sources": []})",
            R"({"id": "a", "name": "n", "description": "d"})",
            R"({"id": "a", "name": "n", "description": "d", "exp_sources": [], "combat_skill": 1})",
            R"({"id": "a", "name": "n", "description": "d", "exp_sources": [{"id": "attack"}]})",
            R"({"id": "a", "name": "n", "description": "d", "exp_sources": [3]})",
            R"({"id": "a", "name": "n", "description": "d", "exp_sources": [], "starting_gear": [{"second": {}}]})",
        }) {
        // Names the offending text when an expectation in this loop fails.
        SCOPED_TRACE(text);
        EXPECT_THROW(readSkill(json::parse(text)), DataReadError);
    }
}

TEST(SkillReaders, NamesOfSourcesAndWeaponKinds)
{
    EXPECT_EQ(expSourceFromName("tame"), ExpSourceKind::Tame);
    EXPECT_EQ(expSourceFromName("production"), ExpSourceKind::Production);
    EXPECT_EQ(expSourceFromName(""), ExpSourceKind::None);
    EXPECT_EQ(weaponKindFromName("crossbow"), 7);
    EXPECT_EQ(weaponKindFromName("natural"), 10);
    // An unknown weapon name is not an error: it yields 9, the same number a skill without
    // weapon_type gets.
    EXPECT_EQ(weaponKindFromName("stick"), 9);
}

TEST(SkillReaders, MilestonesReadTheirLevelAndTheFirstRewardKeyOfEachReward)
{
    const Milestone none = readMilestone(json::parse(R"({"id": "a", "name": "A", "skill_id": "lore"})"));
    // The two defaults differ: without a requirements object the level is 1, but an object that
    // leaves out "skill" gives 0, as the next case shows.
    EXPECT_EQ(none.requiredLevel, 1);
    EXPECT_TRUE(none.rewards.empty());
    const Milestone empty =
        readMilestone(json::parse(R"({"id": "a", "name": "A", "skill_id": "lore", "requirements": {}})"));
    EXPECT_EQ(empty.requiredLevel, 0);

    // When a reward holds two keys, one wins by a precedence that is neither the written nor the
    // alphabetical order: passive beats action although action comes first both ways, and recipe
    // beats amplifier.
    const Milestone full = readMilestone(json::parse(R"({"id": "m", "name": "M", "skill_id": "lore",
        "requirements": {"skill": 4, "milestones": ["a", "b"]},
        "rewards": [{"ability": 12}, {"action": 41, "passive": "keen"}, {"recipe": "rope", "amplifier": "x"},
                    {"production_action": -3.7}, {"nothing": 1}, 5]})"));
    EXPECT_EQ(full.requiredLevel, 4);
    EXPECT_EQ(full.requiredMilestones, (std::vector<std::string>{"a", "b"}));
    // productionAction, action, passive, ability, recipe, amplifier
    const std::vector<MilestoneReward> rewards{{"", 0, "", "12", "", ""},
                                               {"", 0, "keen", "", "", ""},
                                               {"", 0, "", "", "rope", ""},
                                               {"-3", 0, "", "", "", ""},
                                               {},
                                               {}};
    // Six entries go in and six come out, since unusable ones (an unknown key, the bare number 5)
    // become blank rewards instead of being dropped. Numbers given as ids turn into text, 12 to
    // "12", and a fraction loses its decimals, -3.7 to "-3".
    EXPECT_EQ(full.rewards, rewards);

    EXPECT_THROW(readMilestone(json::parse(R"({"id": "a", "name": "A"})")), DataReadError);
    // A passive must be text, unlike an ability, where the number 12 was accepted above.
    EXPECT_THROW(readMilestone(json::parse(
                     R"({"id": "a", "name": "A", "skill_id": "s", "rewards": [{"passive": 3}]})")),
                 DataReadError);
}

TEST(SkillReaders, PassivePropertiesTakeTheFormOfTheirKind)
{
    // Pairs the JSON of one property with the whole value it must produce. The text also serves as
    // the trace message.
    struct Case
    {
        std::string effect;
        PassiveProperty expected;
    };
    using T = PassiveValueTag;
    using K = PassivePropertyKind;
    // Expected fields run kind, value, text, value tag, secondary value, secondary tag. The tag
    // tells how to understand the number: "fire" is stored as 1 under DamageType, while "throw" is
    // stored as 13 under ItemType. Kinds that keep a name, such as production_action, leave the
    // value blank and fill the text.
    const Case cases[] = {
        {R"({"effect": "sight", "value": 2})",
         {K::Sight, EffectValue::ofInt(2), "", T::Integer, {}, T::None}},
        {R"({"effect": "immunity", "value": "fear"})",
         {K::Immunity, EffectValue::ofKind(EffectKind::Fear), "", T::EffectKind, {}, T::None}},
        {R"({"effect": "dodge", "value": 0.25})",
         {K::Dodge, EffectValue::ofFloat(0.25f), "", T::Float, {}, T::None}},
        {R"({"effect": "target_resistance", "value": "fire", "secondary_value": 0.5})",
         {K::TargetResistance, EffectValue::ofInt(1), "", T::DamageType, EffectValue::ofFloat(0.5f),
          T::Float}},
        {R"({"effect": "extra_equip_slot", "value": "throw"})",
         {K::ExtraEquipSlot, EffectValue::ofInt(13), "", T::ItemType, {}, T::None}},
        {R"({"effect": "statistic_percent", "value": "willpower", "secondary_value": 10})",
         {K::StatisticPercent, EffectValue::ofInt(4), "", T::Attribute, EffectValue::ofFloat(10.0f),
          T::Float}},
        {R"({"effect": "bonus_crafting_unit", "value": 1.5, "secondary_value": 3})",
         {K::BonusCraftingUnit, EffectValue::ofFloat(1.5f), "", T::Float, EffectValue::ofInt(3),
          T::ItemType}},
        {R"({"effect": "tool_type", "value": 9, "secondary_value": 2})",
         {K::ToolType, EffectValue::ofInt(9), "", T::ToolType, EffectValue::ofInt(2), T::Integer}},
        {R"({"effect": "production_action", "value": "smelt"})",
         {K::ProductionAction, {}, "smelt", T::ProductionAction, {}, T::None}},
        {R"({"effect": "on_damage_type_stack", "value": "chill", "secondary_value": "frost"})",
         {K::OnDamageTypeStack, {}, "chill", T::TextName, EffectValue::ofInt(2), T::DamageType}},
        // A text-valued kind keeps its value kind when no text is given.
        {R"({"effect": "spread_entity", "value": 4})", {K::SpreadEntity, {}, "", T::EntityName, {}, T::None}},
        {R"({"effect": "production_action"})", {K::ProductionAction, {}, "", T::ProductionAction, {}, T::None}},
        {R"({"effect": "sight", "value": {}})", {K::Sight, {}, "", T::None, {}, T::None}},
        {R"({"effect": "sight", "value": null, "secondary_value": 3})",
         {K::Sight, {}, "", T::None, {}, T::None}},
        {R"({"effect": "see_stamina", "value": 5})", {K::SeeStamina, {}, "", T::None, {}, T::None}},
        {R"({"effect": "flying", "value": 5})", {}},
    };
    // The last rows cover input that is tolerated: a null or object value leaves both values blank
    // and untagged, see_stamina ignores its value, and the unknown effect "flying" gives a default
    // property without an error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        EXPECT_EQ(readPassiveProperty(json::parse(c.effect)), c.expected);
    }
    // Tolerance ends here: immunity needs the name of an effect, so a number is refused, and so is
    // a property without "effect".
    EXPECT_THROW(readPassiveProperty(json::parse(R"({"effect": "immunity", "value": 6})")), DataReadError);
    EXPECT_THROW(readPassiveProperty(json::parse(R"({"value": 6})")), DataReadError);
}

TEST(SkillReaders, PassivesReadTheirRestrictions)
{
    // Splices the argument into the text as raw JSON, so callers supply their own quotes or
    // brackets. The closing brace is added after it.
    const auto weapons = [](const char* restriction) {
        return readPassive(json::parse(std::string(R"({"id": "p", "name": "P", "image": 1, "effects": [],
            "restrict_weapon_type": )") +
                                       restriction + "}"))
            .restrictWeaponTypes;
    };
    EXPECT_EQ(weapons(R"("sword")"), (std::set<int>{1}));
    // A bare name and a list of one name are equivalent.
    EXPECT_EQ(weapons(R"(["sword"])"), (std::set<int>{1}));
    // The repeated "bow" collapses because the result is a set, leaving 5 and 7.
    EXPECT_EQ(weapons(R"(["bow", "crossbow", "bow"])"), (std::set<int>{5, 7}));
    const Passive passive =
        readPassive(json::parse(R"({"id": "p", "name": "P", "image": -1, "only_party": true,
        "restrict_shield": true, "restrict_tags": ["undead"], "effects": [{"effect": "sight", "value": 1}]})"));
    EXPECT_TRUE(passive.onlyParty && passive.restrictShield);
    EXPECT_EQ(passive.restrictTags, (std::vector<std::string>{"undead"}));
    EXPECT_EQ(passive.properties.size(), 1u);
    // The first text lacks effects and the second lacks image. Both keys are required, although an
    // empty effects list and an image of -1 are accepted above.
    EXPECT_THROW(readPassive(json::parse(R"({"id": "p", "name": "P", "image": 0})")), DataReadError);
    EXPECT_THROW(readPassive(json::parse(R"({"id": "p", "name": "P", "effects": []})")), DataReadError);
}

TEST(SkillReaders, AmplifiersReadTheirBonusesAndChanges)
{
    const AbilityAmplifier amplifier = readAbilityAmplifier(json::parse(R"({"id": "wide", "name": "Wide",
        "type": "offensive", "image": 2, "range": 1, "range_melee": 2, "duration": 3, "cast_time": -0.5,
        "cooldown": 1.5, "cost_stamina": 4, "cost_health": 5,
        "bonuses": [{"effect": "aoe_range", "value": 1}, {"effect": "summon", "value": "wolf", "secondary_value": 2}]})"));
    EXPECT_EQ(amplifier.type, 1);
    // Bonuses are split by the form of their value: the numeric aoe_range lands in effects, and
    // summon, whose value is a name, lands in namedEffects.
    EXPECT_EQ(amplifier.effects, (std::vector<AbilityEffect>{{EffectKind::AoeRange, EffectValue::ofInt(1)}}));
    EXPECT_EQ(amplifier.namedEffects, (std::vector<NamedAbilityEffect>{{EffectKind::Summon, "wolf"}}));
    // Secondary values sit in a map keyed by effect kind, apart from the bonus itself. The 2 was
    // written as an integer but is held as a float.
    EXPECT_EQ(amplifier.secondaryValues.at(EffectKind::Summon), EffectValue::ofFloat(2.0f));
    EXPECT_EQ(amplifier.castTime, -0.5f);
    EXPECT_EQ(amplifier.costHealth, 5);
    const AbilityAmplifier odd =
        readAbilityAmplifier(json::parse(R"({"id": "x", "name": "X", "type": "Offensive", "image": -1})"));
    // Type names are case-sensitive: "offensive" gives 1, while "Offensive" falls back to 0.
    // Leaving the type out altogether is refused below.
    EXPECT_EQ(odd.type, 0);
    EXPECT_TRUE(odd.effects.empty());
    EXPECT_THROW(readAbilityAmplifier(json::parse(R"({"id": "x", "name": "X", "image": 1})")), DataReadError);
}

} // namespace
