#include <gtest/gtest.h>

#include "SkillTestSupport.h"

namespace {

class PassiveQueries : public SkillWorld
{
  protected:
    void SetUp() override
    {
        SkillWorld::SetUp();
        addPassive("archer", {5, 7}, false, {});
        addPassive("leader", {}, true, {});
        addPassive("ghoul", {}, false, {"undead"});
        addPassive("plain", {}, false, {});
        Milestone m;
        m.id = "m", m.skillId = "lore";
        for (const char* id : {"archer", "leader", "ghoul", "plain", "undefined"})
            m.rewards.push_back(reward(&MilestoneReward::passive, id));
        database.setMilestone(m);
        Milestone twice = m;
        twice.id = "twice", twice.rewards = {reward(&MilestoneReward::passive, "plain")};
        database.setMilestone(twice);
        elfPassives = {"elf_eyes", "not_defined"};
        addPassive("elf_eyes", {}, false, {});
        giveSkill(player, "lore", 1, 10).unlockedMilestones = {"m", "twice"};
    }

    void addPassive(std::string id, std::set<int> weapons, bool party, std::vector<std::string> tags)
    {
        Passive passive;
        passive.id = std::move(id);
        passive.restrictWeaponTypes = std::move(weapons);
        passive.onlyParty = party;
        passive.restrictTags = std::move(tags);
        passive.properties = {property(PassivePropertyKind::Sight, EffectValue::ofInt(1))};
        database.setPassive(passive);
    }

    std::vector<std::string> found(int weaponType)
    {
        std::vector<std::string> ids;
        for (const Passive& p :
             database.collectPassivesWithEffect(manager, player, PassivePropertyKind::Sight, weaponType))
            ids.push_back(p.id);
        return ids;
    }
};

TEST_F(PassiveQueries, RestrictionsDecideWhichPassivesCount)
{
    EXPECT_EQ(found(9), (std::vector<std::string>{"plain", "plain"}));
    EXPECT_EQ(found(5), (std::vector<std::string>{"archer", "plain", "plain"}));
    EXPECT_EQ(found(7), (std::vector<std::string>{"archer", "plain", "plain"}));

    manager.addComponent(player, Party{});
    Tags tags;
    manager.addComponent(player, tags);
    EXPECT_EQ(found(9), (std::vector<std::string>{"leader", "plain", "plain"}));
    manager.getComponent<Tags>(player).tags = {"undead"};
    EXPECT_EQ(found(9), (std::vector<std::string>{"leader", "ghoul", "plain", "plain"}));
}

TEST_F(PassiveQueries, RacePassivesFollowTheMilestonesAndUnknownOnesArePassedOver)
{
    Humanoid elf;
    elf.race = "elf";
    manager.addComponent(player, elf);
    EXPECT_EQ(found(9), (std::vector<std::string>{"plain", "plain", "elf_eyes"}));
    EXPECT_EQ(database.findPassiveWithEffect(manager, player, PassivePropertyKind::Sight, 5).id, "archer");
}

TEST_F(PassiveQueries, NothingFoundGivesTheDefaultPassive)
{
    const Passive none = database.findPassiveWithEffect(manager, player, PassivePropertyKind::Dodge, 9);
    EXPECT_TRUE(none.id.empty());
    EXPECT_TRUE(none.properties.empty());
    EXPECT_TRUE(database.collectPassivesWithEffect(manager, other, PassivePropertyKind::Sight, 9).empty());
    EXPECT_TRUE(database.getPassive("undefined").id.empty());
}

TEST(SharesTag, AnyCommonTextCounts)
{
    EXPECT_TRUE(sharesTag({"a", "b"}, {"c", "b"}));
    EXPECT_FALSE(sharesTag({"a"}, {"A"}));
    EXPECT_FALSE(sharesTag({}, {"a"}));
}

} // namespace
