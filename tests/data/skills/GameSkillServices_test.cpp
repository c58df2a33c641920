#include <gtest/gtest.h>

#include "SkillTestSupport.h"
#include "components/Position2D.h"
#include "data/character/GameDifficulty.h"
#include "data/manager/Manager.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/MessageLog.h"

namespace {

class GameSkillServices : public SkillWorld
{
  protected:
    void SetUp() override
    {
        SkillWorld::SetUp();
        manager.registerComponentType<Position2D>();
        SkillServices services = gameSkillServices();
        services.playerEntity = [this] { return player; };
        database.setServices(std::move(services));
        savedMessages = MessageDatabase::instance().messages;
        MessageDatabase::instance().messages.resize(400);
        MessageDatabase::instance().messages[362] =
            Kelvane::TextLabel("You gained {} level(s) in {}!", Kelvane::Color(1, 2, 3, 255), 0);
    }
    void TearDown() override
    {
        MessageDatabase::instance().messages = savedMessages;
        gameDifficulty = 1;
        SkillWorld::TearDown();
    }

    std::vector<Kelvane::TextLabel> savedMessages;
};

TEST_F(GameSkillServices, ThePlayersLevelUpIsNoticedAndLogged)
{
    Skill lore = skill("lore");
    lore.name = "Lore [old]";
    database.setSkill(lore);
    giveSkill(player, "lore", 0, 10);
    manager.addComponent(player, Position2D({4, 5, 1}, 7));
    const std::size_t noticesBefore = Manager::instance().progressNotices.size();

    EXPECT_TRUE(database.addExperience(manager, player, 43, "lore", -1));
    ASSERT_EQ(Manager::instance().progressNotices.size(), noticesBefore + 1);
    const ProgressNotice notice = Manager::instance().progressNotices.back();
    Manager::instance().progressNotices.pop_back();
    EXPECT_EQ(notice.skillName, "Lore [old]");
    EXPECT_EQ(notice.amount, 2);
    EXPECT_EQ(notice.tile, (Kelvane::GridPosition{4, 5, 1}));
    EXPECT_EQ(notice.region, 7);
    const Kelvane::TextLabel& line = MessageLog::instance().lines.back();
    EXPECT_EQ(line.color, Kelvane::Color(1, 2, 3, 255));
    EXPECT_EQ(line.text.rfind("You gained 2 level(s) in Lore ", 0), 0u) << line.text;
}

TEST_F(GameSkillServices, DifficultyZeroDoublesWhatALevelNeeds)
{
    EXPECT_EQ(database.experienceForLevel(1), 21);
    gameDifficulty = 0;
    EXPECT_EQ(database.experienceForLevel(1), 42);
}

} // namespace
