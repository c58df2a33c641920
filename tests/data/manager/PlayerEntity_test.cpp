/*
 * Creates player entities through a Manager and checks the components, tags and ids they end up
 * with. The fixture puts a small race table and tag list into the shared CharacterDatabase and
 * gives the derived statistics their own services; since these and playerEntityId are shared by
 * the whole process, its destructor puts them back. Two tests follow a successful creation, and
 * the last one shows that a refused creation changes nothing.
 */
#include "data/manager/PlayerEntity.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "data/character/CharacterDatabase.h"
#include "data/character/CharacterTypes.h"
#include "data/manager/Manager.h"
#include "data/manager/RegisteredComponents.h"
#include "data/stats/DerivedStatistics.h"

namespace {

class PlayerCreation : public ::testing::Test
{
  protected:
    PlayerCreation() : savedRaces(characters.races), savedTagOptions(characters.tagOptions)
    {
        manager.registerComponents();
        // The player tag is found by its option, not by its position: "beasts" sorts first in the
        // map but carries no option, so "heroes" must be picked.
        characters.tagOptions = {{"beasts", {}}, {"heroes", {static_cast<int>(TagOption::PlayerTag)}}};
        Race folk;
        folk.id = "0";
        folk.tags = {"folk", "lowlanders"};
        characters.races["0"] = folk;
        // The first service reads playerEntityId when it is called, so it follows the id that a
        // test's creation sets later.
        setDerivedStatisticsServices({[] { return playerEntityId.load(); }, [] { return 0.0f; }});
    }

    ~PlayerCreation() override
    {
        characters.races = savedRaces;
        characters.tagOptions = savedTagOptions;
        playerEntityId = 0;
        setDerivedStatisticsServices({});
    }

    // Members are initialized in declaration order, so this reference must stay above the two
    // saved copies that are read through it.
    CharacterDatabase& characters = CharacterDatabase::instance();
    std::map<std::string, Race> savedRaces;
    std::map<std::string, std::vector<int>> savedTagOptions;
    Manager manager;
};

TEST_F(PlayerCreation, TheDefaultPlayerStandsAtTheOriginWithFullHealthAndTheGamesComponents)
{
    const int player = manager.createDefaultPlayer();

    EXPECT_EQ(playerEntityId, player);
    EXPECT_EQ(manager.getComponent<Position2D>(player).grid(), Kelvane::GridPosition(0, 0, 0));
    EXPECT_EQ(manager.getComponent<Name>(player).getFullName(), "Player");
    // Health from endurance 10: 50 + 5 x 10, whatever the 50 handed in.
    const Health& health = manager.getComponent<Health>(player);
    EXPECT_EQ(health.maximum, 100.0f);
    EXPECT_EQ(health.current, health.maximum);
    EXPECT_EQ(manager.getComponent<Statistics>(player).willpower, 10);
    // The race's tags come first in their own order, then the player tag.
    EXPECT_EQ(manager.getComponent<Tags>(player).tags,
              (std::vector<std::string>{"folk", "lowlanders", "heroes"}));
    EXPECT_TRUE(manager.getComponent<Sight>(player).fovDirty);
    EXPECT_EQ(manager.getComponent<Glyph>(player).getCurrentFrame().cell, 176);
    ASSERT_EQ(manager.getComponent<Dialogue>(player).pending.size(), 1u);
    EXPECT_EQ(manager.getComponent<Dialogue>(player).pending[0].kind, 7);

    // The full list of 26 type numbers is compared, so adding or dropping a component of the
    // default player means updating it.
    std::vector<int> types(manager.entities.at(player).begin(), manager.entities.at(player).end());
    EXPECT_EQ(types, (std::vector<int>{1,  2,  3,  9,  10, 11, 15, 17, 19, 20, 21, 22, 25,
                                       27, 29, 32, 41, 42, 49, 50, 51, 60, 61, 63, 64, 66}));
}

TEST_F(PlayerCreation, ARaceNobodyDefinedGivesOnlyThePlayerTag)
{
    Humanoid stranger;
    stranger.race = "no_such_race";
    const int player =
        manager.createPlayerEntity({4, 5, 1}, Name("", "Ana", "", "", ""), Statistics{}, AbilityUser{},
                                   Health{}, Sight(3, true), Equipment{}, Crafter{}, stranger);
    EXPECT_EQ(manager.getComponent<Tags>(player).tags, std::vector<std::string>{"heroes"});
    EXPECT_EQ(manager.getComponent<Position2D>(player).grid(), Kelvane::GridPosition(4, 5, 1));
}

TEST_F(PlayerCreation, WithoutAPlayerTagNothingIsMade)
{
    characters.tagOptions = {{"beasts", {}}};
    // A value other than the resting 0 shows that the failed call neither sets nor clears the id.
    playerEntityId = 9;
    const int counter = manager.entityCounter;
    LogCapture log;

    try {
        manager.createDefaultPlayer();
        ADD_FAILURE() << "a player was made";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "At least one tag must be marked as player tag");
    }
    EXPECT_NE(log.text().find("At least one tag must be marked as player tag"), std::string::npos);
    EXPECT_TRUE(manager.entities.empty());
    EXPECT_EQ(manager.entityCounter, counter);
    EXPECT_EQ(playerEntityId, 9);
}

} // namespace
