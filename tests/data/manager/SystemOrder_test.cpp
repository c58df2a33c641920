/*
 * Pins the table that fixes in which order the systems run and in which phases each one acts. The
 * helpers turn the table into plain name lists, which the tests compare with lists written out by
 * hand. A system that is moved, added or given another phase therefore has to be changed both in
 * the table and here.
 */
#include "data/manager/SystemOrder.h"

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Splits at whitespace. The expected lists are joined from adjacent string literals, so each piece
// except the last needs its trailing space or two names would merge into one.
std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;)
        result.push_back(word);
    return result;
}

// Filters without sorting, so the result keeps the order of the table and a comparison checks
// order as well as membership.
std::vector<std::string> actingIn(SystemPhase phase)
{
    std::vector<std::string> names;
    for (const SystemOrderEntry& entry : systemOrder()) {
        if (hasPhase(entry.phases, phase))
            names.emplace_back(entry.name);
    }
    return names;
}

// Counts from one, while systemOrderIndex counts from zero. An unknown name has index -1 and would
// give 0 here, which is no valid place.
int place(const std::string& name)
{
    return systemOrderIndex(name) + 1;
}

} // namespace

TEST(SystemOrder, HoldsEverySystemOnceWithTheKnownPlaces)
{
    // Repeated names collapse in the set, so 88 counts distinct names. The places below catch
    // shifts: a row inserted before "Conversing" would move it from 52 to 53.
    std::set<std::string_view> names;
    for (const SystemOrderEntry& entry : systemOrder())
        names.insert(entry.name);
    EXPECT_EQ(names.size(), 88u);

    EXPECT_EQ(place("AIFieldOfView"), 1);
    EXPECT_EQ(place("Conversing"), 52);
    EXPECT_EQ(place("FieldOfView"), 57);
    EXPECT_EQ(place("SoundQueue"), 61);
    EXPECT_EQ(place("MusicFader"), 76);
    EXPECT_EQ(place("Preserver"), 77);
    EXPECT_EQ(place("CheatConsole"), 88);
    EXPECT_EQ(systemOrderIndex("Unknown"), -1);
}

// Each phase's list, in execution order, written out independently of the per-system table.
TEST(SystemOrder, EachPhaseRunsItsSystemsInTheirOrder)
{
    struct Case
    {
        SystemPhase phase;
        std::string expected;
    };
    // A system may act in several phases and then stands in several lists, as TileTooltip does in
    // all three.
    const Case cases[] = {
        {SystemPhase::DrawWorld,
         "InputDrinking InputActions ZoomView Throw Tracking ProcessMoveAnimation ProgressEvents Talking "
         "EndingCredits DrawGlyph TileTooltip SoundQueue DrawTargeting AbilityAnimationProcessor "
         "DrawAnimatedDirectionMark DrawHealthBars DrawBuildingMenu DrawDamageNumbers "
         "DrawSkillLevelUpAnimation DrawPlayerActionSelection"},
        {SystemPhase::DrawUI,
         "AnnouncementProcessor Conversing TradingScreen StashingScreen EndingCredits TileTooltip "
         "DrawItemPickup DrawMinimap DrawExitMenu DrawActionIcons DrawActionBar DrawProgressBar "
         "DrawResourceBars DrawParty DrawBuildingMenu DrawMessageLog ConfirmOnEnter DrawPlayerActionSelection "
         "GameMenuSystem TutorialScreen SettingsScreen DrawDeathMessage DebugTilePosition CheatConsole"},
        {SystemPhase::Input,
         "InputPickup InputMovement InputRecoverStamina InputDrinking InputActions ZoomView Conversing "
         "TradingScreen StashingScreen EndingCredits DrawGlyph TileTooltip DrawItemPickup DrawTargeting "
         "DrawExitMenu DrawActionBar DrawParty DrawBuildingMenu DrawMessageLog DrawPlayerActionSelection "
         "GameMenuSystem TutorialScreen SettingsScreen DrawDeathMessage DebugCameraFollow CheatConsole"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.phase));
        EXPECT_EQ(actingIn(c.phase), words(c.expected));
    }
}

TEST(SystemOrder, UpdateSkipsOnlyTheSystemsThatNeverUpdate)
{
    const std::vector<std::string> skipping =
        words("InputRangedAttack InputPickup InputRecoverStamina InputDrinking InputActions Conversing "
              "TradingScreen StashingScreen TileTooltip DrawItemPickup DrawExitMenu DrawProgressBar "
              "DrawResourceBars DrawMessageLog ConfirmOnEnter TutorialScreen SettingsScreen "
              "DebugTilePosition DebugCameraFollow CheatConsole");
    const std::vector<std::string> updating = actingIn(SystemPhase::Update);

    // The 20 names above and these 68 make up the 88 systems. With none of the 20 found among the
    // 68, every other system must update.
    EXPECT_EQ(updating.size(), 68u);
    for (const std::string& name : skipping)
        EXPECT_EQ(std::count(updating.begin(), updating.end(), name), 0) << name;
    // InputRangedAttack keeps its place in the order although it acts in no phase at all.
    EXPECT_EQ(systemOrder()[static_cast<std::size_t>(systemOrderIndex("InputRangedAttack"))].phases,
              SystemPhase::None);
}
