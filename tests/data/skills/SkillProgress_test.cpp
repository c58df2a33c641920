#include <gtest/gtest.h>

#include "SkillTestSupport.h"

namespace {

using SkillProgress = SkillWorld;

TEST_F(SkillProgress, ExperienceRaisesLevelsAlongTheTableOfTheDifficulty)
{
    database.setSkill(skill("archery"));
    struct Case
    {
        int difficulty;
        int level;
        int experience;
    };
    for (const Case c : {Case{1, 2, 2}, Case{0, 1, 3}, Case{2, 2, 2}}) {
        SCOPED_TRACE(c.difficulty);
        difficulty = c.difficulty;
        giveSkill(other, "archery", 0, 10);
        skillsOf(other).experience["archery"] = 0;
        EXPECT_TRUE(database.addExperience(manager, other, 45, "archery", -1));
        EXPECT_EQ(skillsOf(other).levels["archery"], c.level);
        EXPECT_EQ(skillsOf(other).experience["archery"], c.experience);
    }
}

TEST_F(SkillProgress, NoExperienceAtThePotentialOrTheCapOrWithoutTheSkill)
{
    database.setSkill(skill("archery"));
    giveSkill(other, "archery", 4, 4);
    EXPECT_FALSE(database.addExperience(manager, other, 1000, "archery", -1));
    EXPECT_EQ(skillsOf(other).experience["archery"], 0);

    giveSkill(other, "archery", 3, 10);
    EXPECT_FALSE(database.addExperience(manager, other, 1000, "archery", 3));
    EXPECT_FALSE(database.addExperience(manager, other, 1000, "lore", -1));
    EXPECT_FALSE(database.addExperience(manager, manager.createEntity(), 1000, "archery", -1));
    for (int cap : {0, -1}) {
        giveSkill(other, "archery", 3, 10);
        EXPECT_TRUE(database.addExperience(manager, other, 30, "archery", cap)) << cap;
    }
}

TEST_F(SkillProgress, ReachingThePotentialDropsWhatIsLeftOver)
{
    database.setSkill(skill("archery"));
    giveSkill(other, "archery", 0, 2);
    EXPECT_TRUE(database.addExperience(manager, other, 1000, "archery", -1));
    EXPECT_EQ(skillsOf(other).levels["archery"], 2);
    EXPECT_EQ(skillsOf(other).experience["archery"], 0);
}

// The history's training passes a day without a point over by this check: it must tell exactly where
// a gain of nothing would still change the skill.
TEST_F(SkillProgress, NothingGainedChangesOnlyWhatAGainOfNothingChanges)
{
    database.setSkill(skill("archery"));
    const SkillKey archery = Skills::keyOf("archery");
    struct Case
    {
        const char* name;
        int difficulty;
        int level;
        int potential;
        // Below 0: no experience entry.
        int experience;
        bool laidOutAnew;
        bool changes;
    };
    // Level 4 takes 24 experience, 48 at difficulty 0.
    const Case cases[] = {
        {"short of the next level", 1, 3, 10, 23, false, false},
        {"at the next level", 1, 3, 10, 24, false, true},
        {"at it, where difficulty 0 doubles the need", 0, 3, 10, 24, false, false},
        {"no experience entry", 1, 3, 10, -1, false, true},
        {"at its potential", 1, 4, 4, 30, false, false},
        {"short, the table laid out anew", 1, 3, 10, 23, true, false},
        {"no entry, the table laid out anew", 1, 3, 10, -1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        difficulty = c.difficulty;
        const int entity = manager.createEntity();
        Skills& given = giveSkill(entity, "archery", c.level, c.potential);
        given.experience["archery"] = c.experience;
        if (c.experience < 0)
            given.experience.erase("archery");
        if (c.laidOutAnew)
            given.experience["bowyer"] = 0;
        const Skills before = given;

        EXPECT_EQ(database.nothingGainedChanges(before, archery), c.changes);
        database.addExperience(manager, entity, 0, archery, -1);
        EXPECT_EQ(!(skillsOf(entity) == before), c.changes);
    }
    const int without = manager.createEntity();
    giveSkill(without, "lore", 0, 10).levels.erase("archery");
    EXPECT_FALSE(database.nothingGainedChanges(skillsOf(without), archery)) << "a skill the entity lacks";
}

TEST_F(SkillProgress, HugeAwardsSaturateInsteadOfWrapping)
{
    database.setSkill(skill("archery", {source(ExpSourceKind::Attack, 1000)}));
    giveSkill(other, "archery", 0, 2000);
    skillsOf(other).experience["archery"] = 2000000000;
    database.awardExperience(manager, other, ExpSourceKind::Attack, 9, "", "", 2000000000);
    EXPECT_GT(skillsOf(other).levels["archery"], 300);
    EXPECT_GE(skillsOf(other).experience["archery"], 0);
}

TEST_F(SkillProgress, OnlyThePlayersLevelUpsAreAnnouncedButEveryoneGetsPoints)
{
    Skill lore = skill("lore");
    lore.statPoints = {5, 10};
    database.setSkill(lore);
    for (int entity : {player, other}) {
        manager.addComponent(entity, Statistics{});
        giveSkill(entity, "lore", 3, 10);
        // 24 + 25 reaches level 5 through level 4.
        EXPECT_TRUE(database.addExperience(manager, entity, 49, "lore", -1));
        EXPECT_EQ(skillsOf(entity).levels["lore"], 5);
        EXPECT_EQ(manager.getComponent<Statistics>(entity).unspentStatPoints, 1);
    }
    EXPECT_EQ(calls.levelUps, (std::vector<ServiceCalls::LevelUp>{{player, "lore", 2}}));
}

TEST_F(SkillProgress, AwardsGoToTheSourcesThatMatch)
{
    database.setSkill(
        skill("swords", {source(ExpSourceKind::Attack, 2, 1), source(ExpSourceKind::Parry, 1, 1)}));
    database.setSkill(skill("bows", {source(ExpSourceKind::Attack, 3, 5)}));
    Skill forge = skill("forge", {source(ExpSourceKind::Production, 4, 9, "smelt"),
                                  source(ExpSourceKind::Production, 1, 9, "hammer")});
    database.setSkill(forge);
    Skill off = skill("off", {source(ExpSourceKind::Attack, 100, 1)});
    off.disabled = true;
    database.setSkill(off);
    for (const char* id : {"swords", "bows", "forge", "off"})
        giveSkill(other, id, 0, 99);
    const auto experience = [this](const char* id) { return skillsOf(other).experience[id]; };

    database.awardExperience(manager, other, ExpSourceKind::Attack, 1, "", "", 5);
    EXPECT_EQ(experience("swords"), 10);
    EXPECT_EQ(experience("bows"), 0);
    EXPECT_EQ(experience("off"), 0);
    // A skill filter ignores the weapon type.
    database.awardExperience(manager, other, ExpSourceKind::Attack, 7, "bows", "", 5);
    EXPECT_EQ(experience("bows"), 15);
    database.awardExperience(manager, other, ExpSourceKind::Production, 0, "", "smelt", 2);
    EXPECT_EQ(experience("forge"), 8);
}

TEST_F(SkillProgress, MilestonesUnlockAtTheirLevelForThePlayerOnly)
{
    database.setSkill(skill("lore"));
    Milestone first;
    first.id = "first", first.skillId = "lore";
    Milestone atZero = first;
    atZero.id = "at_zero", atZero.requiredLevel = 0;
    Milestone atThree = first;
    atThree.id = "at_three", atThree.requiredLevel = 3;
    for (const Milestone& m : {first, atZero, atThree})
        database.setMilestone(m);

    giveSkill(player, "lore", 0, 10);
    giveSkill(other, "lore", 0, 10);
    database.checkMilestones(manager, player);
    database.checkMilestones(manager, other);
    EXPECT_EQ(skillsOf(player).unlockedMilestones, (std::set<std::string>{"at_zero"}));
    EXPECT_TRUE(skillsOf(other).unlockedMilestones.empty());

    skillsOf(player).milestoneEntries["first"] = {{1, 2, true}};
    EXPECT_TRUE(database.addExperience(manager, player, 21, "lore", -1));
    EXPECT_EQ(skillsOf(player).unlockedMilestones, (std::set<std::string>{"at_zero", "first"}));
    EXPECT_FALSE(skillsOf(player).milestoneEntries.contains("first"));

    database.applyMilestones(manager, other, {"at_three", "first", "undefined"});
    EXPECT_EQ(skillsOf(other).unlockedMilestones, (std::set<std::string>{}));
    skillsOf(other).levels["lore"] = 3;
    database.applyMilestones(manager, other, {"at_three", "first", "undefined"});
    EXPECT_EQ(skillsOf(other).unlockedMilestones, (std::set<std::string>{"at_three", "first"}));
}

TEST_F(SkillProgress, RewardsGiveAbilitiesRecipesAndAmplifiers)
{
    Ability bolt;
    bolt.id = "bolt", bolt.name = "Bolt";
    AbilityDatabase::instance().replaceAbilities({{"bolt", bolt}});
    Milestone milestone;
    milestone.id = "adept", milestone.skillId = "lore";
    milestone.rewards = {reward(&MilestoneReward::ability, "bolt"), reward(&MilestoneReward::recipe, "staff"),
                         reward(&MilestoneReward::amplifier, "focus"),
                         reward(&MilestoneReward::productionAction, "carve"), actionReward(41)};
    database.setMilestone(milestone);

    for (int entity : {player, other}) {
        giveSkill(entity, "lore", 1, 10);
        database.applyMilestone(manager, entity, skillsOf(entity), "adept");
        const AbilityUser& user = manager.getComponent<AbilityUser>(entity);
        ASSERT_EQ(user.abilities.size(), 1u);
        EXPECT_EQ(user.abilities[0].name, "Bolt");
        EXPECT_EQ(user.knownAmplifiers, (std::set<std::string>{"focus"}));
        EXPECT_TRUE(manager.getComponent<Crafter>(entity).knownRecipes.contains("staff"));
    }
    EXPECT_EQ(calls.newRecipes, 1);
    EXPECT_TRUE(database.hasMilestoneEntry(manager, other, "carve"));
    EXPECT_FALSE(database.hasMilestoneEntry(manager, other, "saw"));
    EXPECT_TRUE(database.hasMilestoneEntryOfKind(manager, other, 41));
    EXPECT_FALSE(database.hasMilestoneEntryOfKind(manager, other, 40));
    EXPECT_FALSE(database.hasMilestoneEntryOfKind(manager, manager.createEntity(), 41));
}

TEST_F(SkillProgress, PassiveRewardsTakeTheirImmediateEffects)
{
    Passive hands;
    hands.id = "extra_hands";
    hands.properties = {property(PassivePropertyKind::ExtraEquipSlot, EffectValue::ofInt(13)),
                        property(PassivePropertyKind::Sight, EffectValue::ofInt(2)),
                        property(PassivePropertyKind::LightSource, EffectValue::ofInt(4)),
                        property(PassivePropertyKind::ToolType, EffectValue::ofInt(9), EffectValue::ofInt(2)),
                        property(PassivePropertyKind::ExtraBackpackSlots),
                        property(PassivePropertyKind::HealthBonusPercent),
                        property(PassivePropertyKind::MaxStamina)};
    database.setPassive(hands);
    for (const char* id : {"m1", "m2", "m3"}) {
        Milestone m;
        m.id = id, m.skillId = "lore", m.rewards = {reward(&MilestoneReward::passive, "extra_hands")};
        database.setMilestone(m);
    }
    giveSkill(other, "lore", 1, 10);
    manager.addComponent(other, Equipment{});
    manager.addComponent(other, Sight(5, false));
    Tool tool;
    tool.qualities = {{9, 3}};
    manager.addComponent(other, tool);

    for (const char* id : {"m1", "m2", "m3"})
        database.applyMilestone(manager, other, skillsOf(other), id);
    EXPECT_EQ(manager.getComponent<Equipment>(other).extraWeaponSlots,
              (std::map<int, std::string>{{16, "extra_hands"}, {17, "extra_hands"}}));
    EXPECT_EQ(manager.getComponent<Sight>(other).range, 11);
    EXPECT_EQ(manager.getComponent<LightSource>(other).range, 4);
    EXPECT_EQ(manager.getComponent<LightSource>(other).litImage, -1);
    EXPECT_EQ(manager.getComponent<Tool>(other).qualities, (std::map<int, int>{{9, 3}}));
    EXPECT_EQ(calls.recomputed.size(), 9u);

    const int bare = manager.createEntity();
    giveSkill(bare, "lore", 1, 10);
    database.applyMilestone(manager, bare, skillsOf(bare), "m1");
    EXPECT_EQ(manager.getComponent<Tool>(bare).qualities, (std::map<int, int>{{9, 2}}));
    EXPECT_FALSE(manager.hasComponent(bare, Kelvane::componentTypeId<Equipment>));
}

TEST_F(SkillProgress, RestrictedPassivesTakeNoEffectWhereTheyDoNotCount)
{
    Passive party;
    party.id = "party", party.onlyParty = true;
    party.properties = {property(PassivePropertyKind::Sight, EffectValue::ofInt(1))};
    Passive tagged = party;
    tagged.id = "tagged", tagged.onlyParty = false, tagged.restrictTags = {"undead"};
    database.setPassive(party);
    database.setPassive(tagged);
    Milestone m;
    m.id = "m", m.skillId = "lore",
    m.rewards = {reward(&MilestoneReward::passive, "party"), reward(&MilestoneReward::passive, "tagged"),
                 reward(&MilestoneReward::passive, "none")};
    database.setMilestone(m);
    giveSkill(other, "lore", 1, 10);
    manager.addComponent(other, Sight(5, false));
    Tags tags;
    tags.tags = {"living"};
    manager.addComponent(other, tags);
    database.applyMilestone(manager, other, skillsOf(other), "m");
    EXPECT_EQ(manager.getComponent<Sight>(other).range, 5);
    manager.getComponent<Tags>(other).tags.push_back("undead");
    manager.addComponent(other, Party{});
    database.applyMilestone(manager, other, skillsOf(other), "m");
    EXPECT_EQ(manager.getComponent<Sight>(other).range, 7);
}

TEST_F(SkillProgress, PartyMembersShareThePlayersPartyPassives)
{
    database.setSkill(skill("lore"));
    Passive rally;
    rally.id = "rally", rally.onlyParty = true;
    database.setPassive(rally);
    Passive solo;
    solo.id = "solo";
    database.setPassive(solo);
    Milestone shared;
    shared.id = "shared", shared.skillId = "lore",
    shared.rewards = {reward(&MilestoneReward::passive, "rally"), reward(&MilestoneReward::passive, "rally")};
    Milestone own = shared;
    own.id = "own", own.rewards = {reward(&MilestoneReward::passive, "solo")};
    database.setMilestone(shared);
    database.setMilestone(own);

    giveSkill(player, "lore", 1, 10);
    manager.addComponent(other, Party{});
    const int ally = manager.createEntity();
    manager.addComponent(ally, Party{});
    giveSkill(ally, "lore", 0, 10);
    database.checkMilestones(manager, player);
    EXPECT_EQ(skillsOf(player).unlockedMilestones, (std::set<std::string>{"own", "shared"}));
    EXPECT_EQ(skillsOf(other).unlockedMilestones, (std::set<std::string>{"shared"}));
    EXPECT_EQ(skillsOf(ally).unlockedMilestones, (std::set<std::string>{"shared"}));
}

TEST_F(SkillProgress, MilestoneQueries)
{
    Skill salvage = skill("salvage", {source(ExpSourceKind::Salvage, 1)});
    database.setSkill(salvage);
    Skill lore = skill("lore");
    database.setSkill(lore);
    Skill off = skill("off");
    off.disabled = true;
    database.setSkill(off);
    const auto milestone = [](std::string id, std::string skillId, int level, std::string recipe) {
        Milestone m;
        m.id = std::move(id), m.skillId = std::move(skillId), m.requiredLevel = level;
        m.rewards = {reward(&MilestoneReward::recipe, std::move(recipe))};
        return m;
    };
    database.setMilestone(milestone("a", "lore", 4, "rope"));
    database.setMilestone(milestone("b", "salvage", 7, "rope"));
    database.setMilestone(milestone("c", "lore", 9, "net"));
    database.setMilestone(milestone("d", "off", 20, "hat"));
    database.setMilestone(milestone("e", "ghost", 3, "shoe"));

    EXPECT_EQ(database.highestMilestoneLevel("lore"), 9);
    EXPECT_EQ(database.highestMilestoneLevel("off"), 0);
    EXPECT_EQ(database.highestMilestoneLevel("ghost"), 0);
    EXPECT_EQ(database.findMilestoneSkill("rope"), "lore");
    EXPECT_EQ(database.findMilestoneSkill("boat"), "-1");
    EXPECT_EQ(database.findMilestoneSkillWithSource("rope"), "salvage");
    EXPECT_EQ(database.findMilestoneSkillWithSource("net"), "");
    EXPECT_EQ(database.findMilestoneSkillWithSource("shoe"), "");

    Skills skills;
    skills.maxLevels = {{"lore", 12}, {"off", 30}, {"ghost", 5}};
    // 12 spent (disabled and undefined skills do not count); 100 + 3 + 10 for each enabled skill.
    EXPECT_EQ(database.computePotential(manager, skills), (std::pair<int, int>{12, 123}));
}

TEST_F(SkillProgress, NewSkillsComponentsHoldEveryRegisteredSkill)
{
    database.setSkill(skill("lore"));
    database.setSkill(skill("archery"));
    const Skills fresh;
    EXPECT_EQ(fresh.levels, (std::map<std::string, int>{{"archery", 0}, {"lore", 0}}));
    EXPECT_EQ(fresh.maxLevels.at("lore"), 10);
}

// People are made from whichever skills were known then: a later mod's skill, or an id read from a
// save that no mod defines, moves the others along, and gains must still land on their own skill.
TEST_F(SkillProgress, GainsLandOnTheirSkillWhateverSkillsThePersonWasMadeWith)
{
    database.setSkill(skill("archery"));
    database.setSkill(skill("smithing"));
    const SkillKey oldSmithing = Skills::keyOf("smithing");
    const int madeBefore = manager.createEntity();
    manager.addComponent(madeBefore, Skills{});
    database.setSkill(skill("lore"));
    const SkillKey smithing = Skills::keyOf("smithing");
    const SkillKey lore = Skills::keyOf("lore");
    const int madeAfter = manager.createEntity();
    manager.addComponent(madeAfter, Skills{});
    const auto fromText = [](const std::string& text) {
        Skills read;
        read.deserialize(text);
        return read;
    };
    const int loaded = manager.createEntity();
    manager.addComponent(loaded, fromText("1|bowyer*1*10*0||0|"));
    const SkillKey unknown = Skills::keyOf("bowyer");

    struct Case
    {
        const char* name;
        int entity;
        SkillKey skill;
        bool gains;
        SkillTable levels;
    };
    // 45 experience is two levels from 0, and three from 1.
    const Case cases[] = {
        {"made before, moved skill", madeBefore, smithing, true, {{"archery", 0}, {"smithing", 2}}},
        {"made before, later skill", madeBefore, lore, false, {{"archery", 0}, {"smithing", 2}}},
        {"made after, old key", madeAfter, oldSmithing, true, {{"archery", 0}, {"lore", 0}, {"smithing", 2}}},
        {"made after, later skill", madeAfter, lore, true, {{"archery", 0}, {"lore", 2}, {"smithing", 2}}},
        {"loaded", loaded, smithing, true, {{"archery", 0}, {"bowyer", 1}, {"lore", 0}, {"smithing", 2}}},
        {"unknown id", loaded, unknown, true, {{"archery", 0}, {"bowyer", 3}, {"lore", 0}, {"smithing", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(database.addExperience(manager, c.entity, 45, c.skill, -1), c.gains);
        EXPECT_EQ(skillsOf(c.entity).levels, c.levels);
        // Reading starts from every known skill, so the later one is there too.
        SkillTable read = c.levels;
        read["lore"] += 0;
        EXPECT_EQ(fromText(skillsOf(c.entity).serialize()).levels, read);
    }
}

} // namespace
