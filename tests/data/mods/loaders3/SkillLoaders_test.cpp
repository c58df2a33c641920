/*
 * Checks how skills, passives and milestones go from JSON files into SkillDatabase: defaults for
 * absent keys, conversion of names to numbers, and what is kept when an entry fails. Each test
 * writes files into a mod folder or installs a fixture, runs one or more loaders, and then reads
 * the database, the tile sheet maps and the log. Skills and passives are handled entry by entry
 * within one file, so a bad entry leaves its neighbours alone. Milestones have a file each and may
 * also be written back, so those tests compare file contents too. The tests count on an empty
 * database at their start.
 */
#include "data/mods/loaders3/Loaders3TestSupport.h"

#include <filesystem>
#include <string>

#include "data/abilities/DamageTypeNames.h"

namespace {

// Two of the four skills are meant to fail: "bows" gives combat_skill as a number, and "lore"
// lacks exp_sources. "axes" has no image, which is allowed for a skill, and "herbs" shows that a
// disabled skill is still stored.
const char* skillsFile = R"([
    {"id": "axes", "name": "Axes", "description": "Chopping.", "start_level": true,
     "exp_sources": [{"id": "attack", "rate": 2}, {"id": "Tame", "rate": 1, "weapon_type": 0, "max_level": 5,
                      "production_action": "chop"}],
     "starting_gear": [{"first": {"id": "core_2_Axe", "amount": 1}},
                       {"first": {"id": "core_2_Bread", "amount": 2}, "second": {"id": "core_2_Ale", "amount": 3}}]},
    {"id": "bows", "name": "Bows", "image": 0, "description": "Shooting.", "combat_skill": 1, "exp_sources": []},
    {"id": "lore", "name": "Lore", "image": 2, "description": "Knowing."},
    {"id": "herbs", "name": "Herbs", "image": 3, "description": "Picking.", "exp_sources": [],
     "stat_points": [5, 10], "disabled": true}
])";

// "p_strong" covers one effect for each kind of value, plus an unknown effect and one without a
// value. The last three entries fail for a value of the wrong type, a missing name and a missing
// image.
const char* passivesFile = R"([
    {"id": "p_strong", "name": "Strong", "image": 2, "restrict_weapon_type": "bow", "effects": [
        {"effect": "carry_capacity", "value": 15.7},
        {"effect": "regeneration", "value": 2},
        {"effect": "carry_weight_stat", "value": "willpower"},
        {"effect": "statistic_percent", "value": "strength"},
        {"effect": "spread_entity", "value": "core_2_Moss", "secondary_value": 0.25},
        {"effect": "on_damage_type_stack", "value": "burning", "secondary_value": "fire"},
        {"effect": "juggling", "value": 4},
        {"effect": "infravision"}]},
    {"id": "p_archer", "name": "Archer", "image": -1, "restrict_weapon_type": ["bow", "bow", "lute"],
     "restrict_shield": true, "restrict_tags": ["hunter"], "effects": []},
    {"id": "p_fast", "name": "Fast", "image": 0, "effects": [{"effect": "regeneration", "value": "quick"}]},
    {"id": "p_nameless", "image": 1, "effects": []},
    {"id": "p_pictureless", "name": "Pictureless", "effects": []}
])";

} // namespace

class SkillLoaders : public Loaders3Test
{
};

TEST_F(SkillLoaders, SkillsAreReadWithTheirSourcesAndGear)
{
    writeModFile("mod", "skills.json", skillsFile);
    loader.loadSkills("mod", modFolder("mod"));

    SkillDatabase& skills = SkillDatabase::instance();
    const Skill& axes = skills.getSkill("axes");
    // A missing image key gives -1, and with -1 no tile sheet is registered for the skill.
    EXPECT_EQ(axes.image, -1);
    // The file has true here; it is stored as the number 1.
    EXPECT_EQ(axes.startLevel, 1);
    ASSERT_EQ(axes.expSources.size(), 2u);
    // The file gives only the id and the rate. Weapon type 9, maximum level -1 and an empty
    // production action are the defaults.
    EXPECT_EQ(axes.expSources[0], (ExpSource{ExpSourceKind::Attack, 2, 9, -1, ""}));
    // "Tame" matches no source kind and becomes None, but the entry is kept with its other values.
    // Weapon type 0 is a real value and must not be mistaken for an absent one, which would be 9.
    EXPECT_EQ(axes.expSources[1], (ExpSource{ExpSourceKind::None, 1, 0, 5, "chop"}));
    ASSERT_EQ(axes.startingGear.size(), 2u);
    // A gear choice is a list of one or two items, depending on whether "second" is present.
    EXPECT_EQ(axes.startingGear[0].size(), 1u);
    EXPECT_EQ(axes.startingGear[1][1], std::make_pair(std::string("core_2_Ale"), 3));
    EXPECT_EQ(skills.getSkill("herbs").statPoints, (std::vector<int>{5, 10}));
    EXPECT_TRUE(skills.getSkill("herbs").disabled);
    EXPECT_FALSE(assets.skillTileSheets.contains("axes"));
    EXPECT_TRUE(assets.skillTileSheets.contains("herbs"));

    // A failed skill is not stored, though its picture was taken before the failure.
    EXPECT_FALSE(skills.skills().contains("bows"));
    EXPECT_TRUE(assets.skillTileSheets.contains("bows"));
    // The message uses the name of the skill, not its id.
    EXPECT_TRUE(logged("Unable to load skill Bows from file data/mods/mod/skills.json"));
    EXPECT_TRUE(logged("combat_skill"));
    EXPECT_FALSE(skills.skills().contains("lore"));
    EXPECT_TRUE(logged("Unable to load skill Lore"));
}

// Nothing is merged: the second entry leaves out the sources' contents, gear and start level, and
// all of these fall back to their defaults instead of keeping the first mod's values.
TEST_F(SkillLoaders, ALaterSkillOfTheSameIdReplacesTheWholeSkill)
{
    writeModFile("first", "skills.json", skillsFile);
    writeModFile("second", "skills.json",
                 R"([{"id": "axes", "name": "Hatchets", "description": "Small axes.", "exp_sources": []}])");
    loader.loadSkills("first", modFolder("first"));
    loader.loadSkills("second", modFolder("second"));
    const Skill& axes = SkillDatabase::instance().getSkill("axes");
    EXPECT_EQ(axes.name, "Hatchets");
    EXPECT_TRUE(axes.expSources.empty());
    EXPECT_TRUE(axes.startingGear.empty());
    EXPECT_EQ(axes.startLevel, 0);
}

// The object would be a valid skill inside a list, so the only cause of failure is the missing
// list around it.
TEST_F(SkillLoaders, ASkillFileThatIsNoListLoadsNothing)
{
    writeModFile("mod", "skills.json",
                 R"({"id": "axes", "name": "Axes", "description": "", "exp_sources": []})");
    loader.loadSkills("mod", modFolder("mod"));
    EXPECT_TRUE(SkillDatabase::instance().skills().empty());
    EXPECT_TRUE(logged("Unable to load skills from file data/mods/mod/skills.json"));
}

TEST_F(SkillLoaders, PassiveEffectsTakeTheValueKindOfTheirEffect)
{
    writeModFile("mod", "passives.json", passivesFile);
    loader.loadPassives("mod", modFolder("mod"));

    SkillDatabase& skills = SkillDatabase::instance();
    const Passive& strong = skills.getPassive("p_strong");
    // A single text is accepted in place of a list; "bow" becomes 5.
    EXPECT_EQ(strong.restrictWeaponTypes, (std::set<int>{5}));
    // All eight effects give a property, even the unknown "juggling", so positions here match
    // positions in the file.
    ASSERT_EQ(strong.properties.size(), 8u);
    using P = PassivePropertyKind;
    using V = PassiveValueTag;
    // An integer effect cuts off the fraction: 15.7 becomes 15, where rounding would give 16.
    EXPECT_EQ(strong.properties[0].value.asInt(), 15);
    EXPECT_EQ(strong.properties[0].valueTag, V::Integer);
    // The effect decides the type, not the JSON number: a whole 2 is stored as a float here.
    EXPECT_FLOAT_EQ(strong.properties[1].value.asFloat(), 2.0f);
    EXPECT_EQ(strong.properties[1].valueTag, V::Float);
    // An attribute name is stored as its number, 4 for "willpower" and 0 for "strength". Since 0
    // is also a valid result, the tag is needed to tell what the value means.
    EXPECT_EQ(strong.properties[2].value.asInt(), 4);
    EXPECT_EQ(strong.properties[2].valueTag, V::Attribute);
    EXPECT_EQ(strong.properties[3].value.asInt(), 0);
    const PassiveProperty& spread = strong.properties[4];
    EXPECT_EQ(spread.kind, P::SpreadEntity);
    // Entity names stay text and are kept outside the numeric value.
    EXPECT_EQ(spread.text, "core_2_Moss");
    EXPECT_EQ(spread.valueTag, V::EntityName);
    EXPECT_FLOAT_EQ(spread.secondaryValue.asFloat(), 0.25f);
    EXPECT_EQ(spread.secondaryTag, V::Float);
    const PassiveProperty& stack = strong.properties[5];
    EXPECT_EQ(stack.valueTag, V::TextName);
    EXPECT_EQ(stack.secondaryTag, V::DamageType);
    // Compared through the same name lookup, so the test does not depend on the number behind
    // "fire".
    EXPECT_EQ(stack.secondaryValue.asInt(), damageTypeFromName("fire"));
    // An unknown effect is neither an error nor dropped; its value 4 is left without a tag.
    EXPECT_EQ(strong.properties[6].kind, P::None);
    EXPECT_EQ(strong.properties[6].valueTag, V::None);
    EXPECT_EQ(strong.properties[7].kind, P::Infravision);
    EXPECT_EQ(strong.properties[7].valueTag, V::None);
    EXPECT_TRUE(assets.passiveTileSheets.contains("p_strong"));

    const Passive& archer = skills.getPassive("p_archer");
    // The repeated "bow" collapses in the set, and "lute", which is no known weapon type, becomes
    // 9, the same number a source without a weapon type gets.
    EXPECT_EQ(archer.restrictWeaponTypes, (std::set<int>{5, 9}));
    EXPECT_TRUE(archer.restrictShield);
    // An explicit -1 means no picture and is valid, whereas leaving the image key out makes a
    // passive fail.
    EXPECT_FALSE(assets.passiveTileSheets.contains("p_archer"));
}

TEST_F(SkillLoaders, AFailedPassiveIsSkippedAndTheOthersLoad)
{
    writeModFile("mod", "passives.json", passivesFile);
    loader.loadPassives("mod", modFolder("mod"));
    const auto& passives = SkillDatabase::instance().passives();
    EXPECT_TRUE(passives.contains("p_archer"));
    for (const char* failed : {"p_fast", "p_nameless", "p_pictureless"})
        EXPECT_FALSE(passives.contains(failed)) << failed;
    // As with skills, the failing entry is named by its name, and the cause gives the path inside
    // the entry, here the first effect's value.
    EXPECT_TRUE(logged("Unable to load passive Fast from file data/mods/mod/passives.json"));
    EXPECT_TRUE(logged("effects[0].value"));
    EXPECT_TRUE(logged("Unable to load passive Pictureless"));
}

TEST_F(SkillLoaders, MilestonesAreReadAndWrittenBackNormalised)
{
    installFixture("milestones", "milestones");
    // Read before loading, because the loader may rewrite milestone files in place.
    const std::string levels = readModFile("milestones", "milestones/combat/d_levels.json");
    loader.loadMilestones("milestones", modFolder("milestones"));

    SkillDatabase& skills = SkillDatabase::instance();
    const Milestone& axe = skills.getMilestone("m_axe");
    ASSERT_EQ(axe.rewards.size(), 3u);
    // Ids are held as text, also when they look like numbers.
    EXPECT_EQ(axe.rewards[0].ability, "12");
    // Apart from the passive, every field compares equal to an empty text or 0.
    EXPECT_EQ(axe.rewards[1], (MilestoneReward{"", 0, "p_grip", "", "", ""}));
    EXPECT_EQ(axe.rewards[2].recipe, "7");
    // The file of this milestone, shown in full below, has no level key, so 1 is the default. The
    // next milestone has level 0, which must survive and not be replaced by that default.
    EXPECT_EQ(axe.requiredLevel, 1);
    EXPECT_EQ(skills.getMilestone("m_levels").requiredLevel, 0);
    EXPECT_EQ(skills.getMilestone("m_plain").requiredLevel, 4);
    EXPECT_EQ(skills.getMilestone("m_plain").requiredMilestones, (std::vector<std::string>{"m_axe"}));
    EXPECT_TRUE(skills.getMilestone("m_first").rewards.empty());

    // The written form has tab indents, sorted keys and no newline at the end. Ids under "ability"
    // and "recipe" are texts, while the number under "action" stays a number.
    EXPECT_EQ(readModFile("milestones", "milestones/combat/a_numeric.json"),
              "{\n\t\"id\": \"m_axe\",\n\t\"name\": \"Axe Work\",\n\t\"rewards\": "
              "[\n\t\t{\n\t\t\t\"ability\": \"12\"\n"
              "\t\t},\n\t\t{\n\t\t\t\"action\": 3,\n\t\t\t\"passive\": "
              "\"p_grip\"\n\t\t},\n\t\t{\n\t\t\t\"recipe\": "
              "\"7\"\n\t\t}\n\t],\n\t\"skill_id\": \"axes\"\n}");
    // This file comes out byte for byte as it was before the load.
    EXPECT_EQ(readModFile("milestones", "milestones/combat/d_levels.json"), levels);
    EXPECT_TRUE(logged("is not a directory"));
    EXPECT_TRUE(logged("Found 2 milestones in group data/mods/milestones/milestones/craft."));
}

// A file that parses may be written back even if its milestone is refused. A file that does not
// parse has no content to write, so its text must stay as the user left it.
TEST_F(SkillLoaders, AFailedMilestoneFileIsWrittenBackOnlyWhenItParsed)
{
    installFixture("milestones", "milestones");
    const std::string broken = readModFile("milestones", "milestones/combat/c_broken.json");
    loader.loadMilestones("milestones", modFolder("milestones"));

    EXPECT_FALSE(SkillDatabase::instance().milestones().contains("m_bad"));
    EXPECT_TRUE(logged("Unable to load milestone Lost Skill from file "
                       "data/mods/milestones/milestones/combat/b_no_skill.json"));
    const nlohmann::json rewritten =
        nlohmann::json::parse(readModFile("milestones", "milestones/combat/b_no_skill.json"));
    EXPECT_TRUE(rewritten.contains("skill_id"));
    // The key is present with a null value, which is not the same as a missing key; hence both
    // checks.
    EXPECT_TRUE(rewritten["skill_id"].is_null());

    // The broken file is reported and left exactly as it was, not filled with the file read before it.
    EXPECT_FALSE(SkillDatabase::instance().milestones().contains("m_cut"));
    EXPECT_EQ(readModFile("milestones", "milestones/combat/c_broken.json"), broken);
    EXPECT_TRUE(logged("Unable to load file data/mods/milestones/milestones/combat/c_broken.json"));
}

// A mod need not have any of these files. Their absence is logged at most as a note and must not
// count as an error.
TEST_F(SkillLoaders, MissingFilesChangeNothing)
{
    loader.loadSkills("empty", modFolder("empty"));
    loader.loadPassives("empty", modFolder("empty"));
    loader.loadMilestones("empty", modFolder("empty"));
    EXPECT_TRUE(SkillDatabase::instance().skills().empty());
    EXPECT_TRUE(logged("Missing milestones directory, nothing to load."));
    EXPECT_FALSE(loggedErrors()) << logText();
}
