// The skills tab on the item screens' fixture: its layout and clock, the skill list, the milestones,
// the unlocked panels and the amplifier slots, by direct frames and by SDL events through the engine.

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "SkillsTabTestSupport.h"
#include "SourceTree.h"
#include "ui/hud/ActionBarSlots.h"
#include "ui/skills/MilestoneCells.h"
#include "ui/skills/PanelGrid.h"

using SkillsScreenTest = SkillsTabTest;

TEST_F(SkillsScreenTest, TheLayoutKeepsRoomForTheSlotsAndIgnoresAnUnchangedContent)
{
    // The loop overwrites the settings' resolution, so the old value is kept and put back at the
    // end. The checks inside are EXPECT and not ASSERT, so a failure does not skip the restoring
    // line.
    const glm::ivec2 saved = settings.resolution;
    for (const auto& [index, resolution] : settings.resolutions) {
        settings.resolution = resolution;
        SCOPED_TRACE(std::to_string(resolution.x) + " x " + std::to_string(resolution.y));
        SkillsScreen screen(manager);
        screen.layout(MenuTabHost::menuContent(), renderer, settings.getUiScale());
        // The scale of the cells is rounded up to a whole number: a UI scale of 2 gives ceil(1.33)
        // = 2, and the slots panel then needs at least 120 pixels of height.
        const float c = std::ceil(settings.getUiScale() / 1.5f);
        EXPECT_GE(screen.abilitySlotsRect.height, 60.0f * c);
        EXPECT_GE(screen.abilitySlotsRect.y(), screen.contentRect.y());
        // A made-up rectangle serves as a marker. A second layout with the same content must leave
        // it alone, while a real one would replace the width of 3.
        screen.skillListRect = Kelvane::Rect(1.0f, 2.0f, 3.0f, 4.0f);
        screen.layout(MenuTabHost::menuContent(), renderer, settings.getUiScale());
        EXPECT_EQ(screen.skillListRect.width, 3.0f) << "the same content rectangle lays nothing out again";
    }
    settings.resolution = saved;
}

TEST_F(SkillsScreenTest, TheBarClockWrapsPastASecondAndAnEmptyDragEndsWithTheClick)
{
    // With a step of 20 ms, 990 becomes 1010 and wraps to 10, keeping the remainder; 980 lands on
    // exactly 1000 and stays; 520 is far from the limit.
    const std::pair<float, float> clocks[] = {{990.0f, 10.0f}, {980.0f, 1000.0f}, {500.0f, 520.0f}};
    for (const auto& [before, after] : clocks) {
        playerUser().barAnimationTime = before;
        tab->update(20.0f);
        EXPECT_EQ(playerUser().barAnimationTime, after) << before;
    }
    // Starting at exactly 1000 with no time passing changes nothing either, so the wrap happens
    // only above 1000.
    playerUser().barAnimationTime = 1000.0f;
    tab->update(0.0f);
    EXPECT_EQ(playerUser().barAnimationTime, 1000.0f);

    // Only the flag is set and the name stays empty. After 100 ms the drag still lives; the next
    // 60 ms bring it to 160, past the limit of 150, which ends it, plays the sound once and uses
    // up the button press.
    tab->amplifierDrag.dragging = true;
    input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
    tab->update(100.0f);
    EXPECT_TRUE(tab->amplifierDrag.dragging);
    EXPECT_TRUE(sounds.empty());
    tab->update(60.0f);
    EXPECT_FALSE(tab->amplifierDrag.dragging);
    EXPECT_EQ(sounds, std::vector<int>{33});
    EXPECT_FALSE(input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON));
}

TEST_F(SkillsScreenTest, TheListShowsEnabledSkillsInIdOrderWithoutGaps)
{
    drawFrame();
    ASSERT_EQ(tab->skillRows.size(), 3u) << "the disabled skill has no row";
    EXPECT_EQ(tab->skillRows[0].first, "archery");
    EXPECT_EQ(tab->skillRows[1].first, "blades");
    EXPECT_EQ(tab->skillRows[2].first, "cooking");
    // The y axis points up, so an earlier row has the larger y. Equal distances between the three
    // rows show that the disabled skill leaves no hole.
    const float pitch = tab->skillRows[0].second.y() - tab->skillRows[1].second.y();
    EXPECT_EQ(tab->skillRows[1].second.y() - tab->skillRows[2].second.y(), pitch);

    // Archery has no icon, yet its bar starts where the others' do.
    const std::vector<Kelvane::QueuedQuad> icons = quadsOfTexture(kSkillIcons);
    // Three rows but two icons, since archery has none.
    EXPECT_EQ(icons.size(), 2u);
    std::vector<float> barStarts;
    for (const Kelvane::QueuedQuad& quad : quadsOf(renderer, hudImage(164)))
        barStarts.push_back(quad.destination.x());
    ASSERT_EQ(barStarts.size(), 3u);
    EXPECT_EQ(barStarts[0], barStarts[1]);
    EXPECT_EQ(barStarts[1], barStarts[2]);
}

TEST_F(SkillsScreenTest, AClickOnARowSelectsItAndRewindsTheMilestones)
{
    drawFrame();
    // An offset equal to the range means the top of the list, so 20 of 120 is far down. The click
    // has to bring the offset back up to the range.
    tab->milestonesScroll.range = 120.0f;
    tab->milestonesScroll.offset = 20.0f;
    // A copy of the rectangle, because the frames drawn below may build the rows anew.
    const Kelvane::Rect blades = tab->skillRows[1].second;
    pointAt(blades.center(), true);
    drawFrame();
    EXPECT_EQ(tab->selectedSkill, "blades");
    EXPECT_EQ(sounds, std::vector<int>{33});
    EXPECT_FALSE(input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) << "the click is consumed";
    // The milestones were drawn after the click from their top.
    EXPECT_EQ(tab->milestonesScroll.offset, tab->milestonesScroll.range);
    pointAt(blades.center());
    drawFrame();
    EXPECT_FALSE(quadsOf(renderer, hudImage(154)).empty()) << "the selected frame shows even while hovered";
    EXPECT_TRUE(quadsOf(renderer, hudImage(153)).empty());
}

TEST_F(SkillsScreenTest, ARowScrolledOutOfThePanelAnswersNothing)
{
    // The "zz" ids sort after the three skills of the fixture, so archery remains row 0 while the
    // list grows long enough to scroll.
    for (int k = 0; k < 30; ++k)
        addSkill("zz" + std::to_string(100 + k), "Filler", 1, {});
    drawFrame();
    // The range must exceed the 60 pixels scrolled below, or the offset would fall outside it and
    // the test would prove nothing.
    ASSERT_GT(tab->skillListScroll.range, 200.0f);
    // Scrolled down by 60 pixels: the top of the first row is above the visible area.
    tab->skillListScroll.offset = tab->skillListScroll.range - 60.0f;
    drawFrame();
    const Kelvane::Rect row = tab->skillRows[0].second;
    // Two pixels under the upper edge of the row, which after the scroll lies above the visible
    // part of the panel.
    const glm::vec2 point(row.center().x, row.y() + row.height - 2.0f);
    const float visibleTop = tab->skillListRect.y() + tab->skillListRect.height - 12.0f * settings.getUiScale();
    // These two conditions make the case meaningful: the point is inside the row's rectangle, yet
    // higher than the visible area, which begins 12 scaled pixels under the panel's top. Only
    // clipping can then keep the click from selecting the row.
    ASSERT_TRUE(row.contains(point));
    ASSERT_GT(point.y, visibleTop);
    pointAt(point, true);
    drawFrame();
    EXPECT_TRUE(tab->selectedSkill.empty());
    EXPECT_TRUE(sounds.empty());
}

TEST_F(SkillsScreenTest, TheProgressLineAndBarCountTowardsTheNextLevel)
{
    struct Case
    {
        int experience;
        int required;
        const char* line;
        // The fraction is not limited to 1: 300 of 200 gives 1.5. The limit is applied when the
        // bar is drawn, as the end of this test checks.
        float fraction;
    };
    const Case cases[] = {
        {50, 200, "Progress 50/200 (25.00%)", 0.25f},
        // A table asking for nothing shows an empty bar.
        {5, 0, "Progress 5/0 (0.00%)", 0.0f},
        {300, 200, "Progress 300/200 (150.00%)", 1.5f},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(skillProgressLine("Progress", test.experience, test.required), test.line);
        EXPECT_FLOAT_EQ(skillProgressFraction(test.experience, test.required), test.fraction);
    }

    // Level 4 to 5; at difficulty 0 a level asks twice as much.
    const int required = SkillDatabase::instance().experienceForLevel(5);
    // The same 50 points are read against the plain requirement at difficulty 1 and against twice
    // as much at difficulty 0. The line shows up only while the row is hovered, so one frame
    // places the rows and a second one draws with the pointer on the row.
    for (const auto& [level, shown] : {std::pair{1, required}, std::pair{0, 2 * required}}) {
        difficulty = level;
        drawFrame();
        pointAt(tab->skillRows[1].second.center());
        drawFrame();
        EXPECT_TRUE(anyTextHolds(skillProgressLine("Progress", 50, shown))) << "difficulty " << level;
    }
    difficulty = 1;

    // Far past the requirement the fill stops at the bar's inner width.
    playerSkills().experience["blades"] = 1000000;
    drawFrame();
    const float s = settings.getUiScale();
    float border = 0.0f;
    // The bars share one width, so it does not matter which of them the loop leaves in this
    // variable.
    for (const Kelvane::QueuedQuad& quad : quadsOf(renderer, hudImage(164)))
        border = quad.destination.width;
    float widest = 0.0f;
    for (const Kelvane::QueuedQuad& quad : quadsOf(renderer, hudImage(165)))
        widest = std::max(widest, quad.destination.width);
    // One scaled pixel is left free on each side: a frame 100 wide at scale 2 holds a fill of at
    // most 96.
    EXPECT_EQ(widest, std::floor(border - 2.0f * s));
}

TEST_F(SkillsScreenTest, ThePotentialTellsItsCapOnlyOverItsText)
{
    drawFrame();
    const float s = settings.getUiScale();
    const Kelvane::Rect& panel = tab->skillListRect;
    // A point inside the line of the potential: its baseline is 10 scaled pixels under the panel's
    // top, and 3 more pixels reach into the letters. The text ends 7 scaled pixels from the right
    // edge, so 3 pixels left of that is still over it.
    const float y = std::floor(panel.y() + panel.height - 10.0f * s) + 3.0f;
    const float right = std::floor(panel.x() + panel.width - 7.0f * s);
    pointAt({right - 3.0f, y});
    drawFrame();
    // 40 from the character data, 10 per enabled skill.
    EXPECT_TRUE(anyTextHolds("Potential cannot go above 70."));
    // The same height near the left edge of the panel, away from the potential, must not bring up
    // the cap.
    pointAt({panel.x() + 20.0f, y});
    drawFrame();
    EXPECT_FALSE(anyTextHolds("Potential cannot go above"));
}

// The core's title font is taller than 10s, so the list's title stands lower, inside the frame: the
// potential total beside it stayed at 10s under the top, across the frame's edge, in an ink that does
// not read on the core's dark panel.
TEST_F(SkillsScreenTest, ThePotentialStandsOnTheTitlesLineInTheTitlesColour)
{
    // Puts the taller font into slot 2 before drawing, so that the title is laid out with it.
    renderer.loadFont(2, (sourceRoot() / "data/mods/core_2/assets/fonts/romulus.ttf").string(), 32);
    drawFrame();
    // Both pointers refer to entries of the recorded texts. They hold only until that list
    // changes, so no frame may be drawn before the last check.
    const TextRecordingRenderer::DrawnText* title = nullptr;
    const TextRecordingRenderer::DrawnText* potential = nullptr;
    for (const auto& text : renderer.texts) {
        if (text.text == "Skills")
            title = &text;
        // The potential is told from the other texts by its slash together with alignment 2, under
        // which the position is the right end of the text.
        if (text.text.find('/') != std::string::npos && text.alignment == 2)
            potential = &text;
    }
    ASSERT_NE(title, nullptr);
    ASSERT_NE(potential, nullptr);
    const Kelvane::Rect& panel = tab->skillListRect;
    // Checks that the font really pushes the title below the usual height; otherwise an equal y
    // further down would not show that the potential follows the title.
    ASSERT_LT(title->position.y, std::floor(panel.y() + panel.height - 10.0f * settings.getUiScale()))
        << "the title font reaches into the frame at 10s";
    EXPECT_EQ(potential->position.y, title->position.y);
    EXPECT_EQ(potential->color, title->color);
    // The two margins mirror each other: the title starts as far from the left edge as the
    // potential ends from the right one.
    EXPECT_EQ(panel.x() + panel.width - potential->position.x, title->position.x - panel.x());
}

TEST_F(SkillsScreenTest, ASkillThePlayerLacksReadsAsZeroWithOneLogLine)
{
    // The skill stays enabled and registered and only the player's entry goes, so the row must
    // still be there.
    playerSkills().levels.erase("cooking");
    LogCapture errors;
    drawFrame();
    drawFrame();
    EXPECT_EQ(tab->skillRows.size(), 3u);
    const std::string text = errors.text();
    // Needed beside the next check: in a log without the word, find and rfind both return npos and
    // would compare equal. Together they demand exactly one mention over two frames.
    EXPECT_NE(text.find("cooking"), std::string::npos);
    EXPECT_EQ(text.find("cooking"), text.rfind("cooking")) << text;
}

TEST_F(SkillsScreenTest, MilestoneRowsRunFromLevelOneToTheHighestGroup)
{
    // Without a selection, or for a skill without groups, the panel keeps its range.
    for (const char* skill : {"", "archery"}) {
        tab->selectedSkill = skill;
        // An arbitrary range that has to survive the frame, showing that the panel returns before
        // it computes one of its own.
        tab->milestonesScroll.range = 33.0f;
        drawFrame();
        EXPECT_EQ(tab->milestonesScroll.range, 33.0f) << skill;
        EXPECT_TRUE(quadsOf(renderer, hudImage(147)).empty()) << skill;
    }

    tab->selectedSkill = "blades";
    drawFrame();
    // A level box and a reward box for each of levels 1, 2 (no group, a stat point) and 3.
    EXPECT_EQ(quadsOf(renderer, hudImage(147)).size(), 6u);
    EXPECT_EQ(quadsOf(renderer, hudSheet(55)).size(), 1u);

    // Level 3: the Alpha group's amplifier first, then the Zeta group's passive, in one row.
    std::vector<Kelvane::QueuedQuad> amplifiers;
    std::vector<Kelvane::QueuedQuad> passives;
    // The same icons are drawn in other panels too, so only those centred inside the milestones
    // panel are counted.
    for (const Kelvane::QueuedQuad& quad : quadsOfTexture(kAmplifierIcons))
        if (tab->milestonesRect.contains(quad.destination.center()))
            amplifiers.push_back(quad);
    for (const Kelvane::QueuedQuad& quad : quadsOfTexture(kPassiveIcons))
        if (tab->milestonesRect.contains(quad.destination.center()))
            passives.push_back(quad);
    ASSERT_EQ(amplifiers.size(), 1u);
    ASSERT_EQ(passives.size(), 1u);
    EXPECT_LT(amplifiers[0].destination.x(), passives[0].destination.x());

    // Level 1: the empty reward keeps its cell, so the production action sits in the third column.
    const float s = settings.getUiScale();
    const float c = std::ceil(s / 1.5f);
    // The left edge from which the reward cells are counted: 4 scaled pixels of margin, then 28
    // more for the level box, rounded down after each step.
    const float bx = std::floor(std::floor(tab->milestonesRect.x() + 4.0f * s) + 28.0f * s);
    bool found = false;
    for (const Kelvane::QueuedQuad& quad : quadsOf(renderer, hudSheet(3)))
        if (quad.destination.x() == std::floor((6.0f * s + std::floor(23.0f * c)) * 2.0f + 2.0f * s + bx + 1.5f * c))
            found = true;
    EXPECT_TRUE(found);
}

TEST_F(SkillsScreenTest, MilestonesAreSortedOnlyWhenTheSelectionOrTheRegistryChanges)
{
    tab->selectedSkill = "blades";
    // Five frames with the same selection may cost only one sort.
    for (int k = 0; k < 5; ++k)
        drawFrame();
    EXPECT_EQ(tab->milestoneSorts, 1);
    ASSERT_EQ(tab->selectedMilestones().size(), 3u);
    // Alpha comes before Zeta at the same level, so it stands second, after the group of level 1.
    EXPECT_EQ(tab->selectedMilestones()[1]->name, "Alpha");
    tab->selectedSkill = "cooking";
    drawFrame();
    drawFrame();
    EXPECT_EQ(tab->milestoneSorts, 2);
    // The selection stays at cooking and only the registry grows. The sorted list must notice
    // that, or the new group would stay out of the panel until another skill was picked.
    addMilestone("c2", "Stew", "cooking", 2, {reward("passive", "tough")});
    drawFrame();
    EXPECT_EQ(tab->milestoneSorts, 3);
    EXPECT_EQ(tab->selectedMilestones().size(), 2u);
}

TEST_F(SkillsScreenTest, TheStripeBrightensFromTheReachedLevel)
{
    assets.colors[3] = Kelvane::Color(10, 120, 30, 255);
    struct Case
    {
        int level;
        int reached;
        Kelvane::Color colour;
    };
    // Two things are told apart. Reaching the level switches from white to colour 3 and raises the
    // alpha by half, 40 to 60 and 20 to 30. Level 3 has twice the alpha of level 2 either way. The
    // last case has a reached level well above the row's own.
    const Case cases[] = {
        {3, 2, {255, 255, 255, 40}}, {2, 1, {255, 255, 255, 20}}, {3, 3, {10, 120, 30, 60}}, {2, 5, {10, 120, 30, 30}}};
    for (const Case& test : cases) {
        const Kelvane::Color colour = milestoneStripeColour(test.level, test.reached);
        EXPECT_EQ(colour.r, test.colour.r) << test.level << " " << test.reached;
        EXPECT_EQ(colour.a, test.colour.a) << test.level << " " << test.reached;
    }
    // With colour 3 gone from the table, the lookup falls back to colour 1.
    assets.colors.erase(3);
    EXPECT_EQ(milestoneStripeColour(3, 3).r, assets.getColor(1).r);
}

TEST_F(SkillsScreenTest, ARecipeWhoseGlyphCannotBeReadIsLoggedOnceAndDrawnAsTileZero)
{
    // The reward names a recipe that does not exist, in a group that gets a row once blades is
    // selected. The second frame meets the same failure and must stay quiet about it.
    addMilestone("b2", "Forging", "blades", 2, {reward("recipe", "no_such_recipe")});
    tab->selectedSkill = "blades";
    LogCapture errors;
    drawFrame();
    drawFrame();
    const std::string text = errors.text();
    const std::string line = "Unable to draw glyph of recipe no_such_recipe";
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find(line), text.rfind(line));
}

TEST_F(SkillsScreenTest, UnlockedPassivesAndActionsEachTakeACell)
{
    playerSkills().unlockedMilestones = {"b3z", "c1"};
    drawFrame();
    int passiveCells = 0;
    // The passives panel is singled out by position, as the milestones can draw the same icons.
    for (const Kelvane::QueuedQuad& quad : quadsOfTexture(kPassiveIcons))
        passiveCells += tab->passivesRect.contains(quad.destination.center()) ? 1 : 0;
    EXPECT_EQ(passiveCells, 3) << "two groups and the race each give the passive a cell";

    // The reward holding a production action and an action shows the production action.
    const float s = settings.getUiScale();
    const float side = std::floor(20.0f * std::ceil(s / 1.5f));
    // Rebuilds the first cell of the actions panel from the drawing's own measures: a side of 20
    // cell units and a pitch 6 scaled pixels wider. Index 0 is the top left cell however many
    // columns there are, so passing 1 is enough.
    const PanelGridCell first = panelGridCell(tab->actionsRect, tab->actionsScroll.getOffset(), side,
                                              std::floor(side + 6.0f * s), 0, 1, s);
    pointAt(first.icon.center());
    drawFrame();
    EXPECT_TRUE(anyTextHolds("Fell Trees"));
}

TEST_F(SkillsScreenTest, DrawingSelectsTheFirstAbilityAndAHeldBarDragKeepsTheChoice)
{
    // Nothing has been chosen yet; the drawing itself picks ability 0.
    drawFrame();
    EXPECT_EQ(tab->selectedAbility, 0);
    const float s = settings.getUiScale();
    const float side = std::floor(23.0f * std::ceil(s / 1.5f));
    const float pitch = std::floor(side + 6.0f * s);
    // The column count leaves 10 scaled pixels of the panel's width out. It has to agree with the
    // panel's own, or index 1 would point at another cell.
    const int columns = panelGridColumns(tab->abilitiesRect.width - 10.0f * s, pitch);
    const PanelGridCell second =
        panelGridCell(tab->abilitiesRect, tab->abilitiesScroll.getOffset(), side, pitch, 1, columns, s);

    // A drag of ability 0 from the bar is in progress while the button goes down over the second
    // ability. The click is still heard, but neither the choice nor the dragged ability changes.
    playerUser().dragHeld = true;
    playerUser().draggedAbility = 0;
    pointAt(second.icon.center(), true);
    drawFrame();
    EXPECT_EQ(tab->selectedAbility, 0);
    EXPECT_EQ(playerUser().draggedAbility, 0);
    EXPECT_EQ(sounds, std::vector<int>{33});

    playerUser().dragHeld = false;
    playerUser().draggedAbility = -1;
    // Pressed anew once the bar drag is over: now the same cell is selected and its ability
    // becomes the dragged one.
    pointAt(second.icon.center(), true);
    drawFrame();
    EXPECT_EQ(tab->selectedAbility, 1);
    EXPECT_EQ(playerUser().draggedAbility, 1);
}

TEST_F(SkillsScreenTest, TheSlotsLieInOneLineAndAnUnnamedTypeShowsItsNumber)
{
    // Four amplifiers for five slots, so the line must show vacant slots too and not only the
    // occupied ones.
    playerUser().abilities[0].amplifiers = {"quick", "wide", "swift", "lucky"};
    drawFrame();
    ASSERT_EQ(tab->amplifierSlots.size(), 5u);
    for (std::size_t k = 1; k < tab->amplifierSlots.size(); ++k) {
        EXPECT_EQ(tab->amplifierSlots[k].y(), tab->amplifierSlots[0].y());
        EXPECT_GT(tab->amplifierSlots[k].x(), tab->amplifierSlots[k - 1].x());
    }
    EXPECT_EQ(amplifierSlotTypeName(2), "Defensive");
    // Type 3 has no name of its own, so its number stands in as text. The tooltip of the line's
    // last slot below shows the same.
    EXPECT_EQ(amplifierSlotTypeName(3), "3");
    pointAt(tab->amplifierSlots[4].center());
    drawFrame();
    EXPECT_TRUE(anyTextHolds("Slot: 3"));

    // An ability gone from the list, with none being cast, empties the panel and the choice.
    tab->selectedAbility = 7;
    drawFrame();
    EXPECT_TRUE(tab->amplifierSlots.empty());
    EXPECT_EQ(tab->selectedAbility, -1);
    drawFrame();
    EXPECT_EQ(tab->selectedAbility, 0) << "the next drawing chooses the first ability again";
}

// ---- By SDL events -------------------------------------------------------------------------------

class SkillsTabInputTest : public SkillsTabTest
{
  protected:
    void SetUp() override
    {
        // The base class goes first: the driver is built on its manager and renderer and runs its
        // host.
        SkillsTabTest::SetUp();
        driver = std::make_unique<ItemScreenInput>(manager, renderer, glm::vec2(1920.0f, 1080.0f));
        // The HUD's bar, whose update ages the bar drag, runs beside the tab as in the game.
        driver->run(*host);
        driver->run(barClock);
        // Frames are run before any test body, because the tests read rectangles, such as those of
        // the slots, that exist only once the tab has been drawn.
        driver->frame();
        driver->frame();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order, so the driver is gone before the base class cleans up
        // what it was built on.
        driver.reset();
        SkillsTabTest::TearDown();
    }

    // Gives the window position of the centre of a known amplifier's cell, counted from 0, at the
    // current scroll offset. Side and pitch repeat the measures of the panel: at scale 2 a cell is
    // 46 wide and the next one starts 58 further on.
    glm::vec2 amplifierCell(int index)
    {
        const float s = settings.getUiScale();
        const float side = std::floor(23.0f * std::ceil(s / 1.5f));
        const float pitch = std::floor(side + 6.0f * s);
        const int columns = panelGridColumns(tab->amplifiersRect.width - 10.0f * s, pitch);
        return panelGridCell(tab->amplifiersRect, tab->amplifiersScroll.getOffset(), side, pitch, index, columns, s)
            .icon.center();
    }

    // Ages the player's bar drag, as the HUD's bar does every step.
    class BarClock : public System
    {
      public:
        explicit BarClock(Manager& manager) : System(manager) {}
        int update(float elapsedMs) override
        {
            // Without a user who owns the bar there is no drag to age, and the step does nothing.
            if (const ActionBarOwner owner = actionBarOwner(*manager); owner.user != nullptr)
                owner.user->dragTime += elapsedMs;
            return 0;
        }
    };

    // Declared before the driver, which is given this clock to run: members are destroyed in
    // reverse order, so the clock outlives the driver.
    BarClock barClock{manager};
    std::unique_ptr<ItemScreenInput> driver;
};

TEST_F(SkillsTabInputTest, AmplifiersAreDraggedIntoFittingSlotsAndRightClickedOut)
{
    // knownAmplifiers in order: lucky, quick, swift, ward, wide.
    std::vector<std::string>& applied = playerUser().abilities[0].amplifiers;
    driver->drag(amplifierCell(1), tab->amplifierSlots[0].center());
    EXPECT_EQ(applied, std::vector<std::string>{"quick"});
    EXPECT_TRUE(tab->amplifierDrag.name.empty());

    // The wrong type ends the drag with the click and changes nothing.
    sounds.clear();
    driver->drag(amplifierCell(3), tab->amplifierSlots[1].center());
    EXPECT_EQ(applied, std::vector<std::string>{"quick"});
    EXPECT_TRUE(tab->amplifierDrag.name.empty());
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 33), 2) << "the pick and the refusal";

    // The same amplifier onto a second slot keeps dragging until the button comes up.
    driver->moveTo(amplifierCell(1));
    driver->press();
    driver->frame();
    for (int k = 0; k < 12; ++k) {
        driver->moveTo(tab->amplifierSlots[2].center());
        driver->frame();
    }
    // Another press without a release in between is what asks for the drop. The ability already
    // holds "quick", so the drag is kept and the list does not get a second copy.
    driver->press();
    driver->frame();
    EXPECT_EQ(tab->amplifierDrag.name, "quick");
    driver->release();
    driver->frame();
    EXPECT_EQ(applied, std::vector<std::string>{"quick"});
    EXPECT_TRUE(tab->amplifierDrag.name.empty());

    // A quick click picks up and lets go.
    driver->click(amplifierCell(2));
    EXPECT_TRUE(tab->amplifierDrag.name.empty());
    EXPECT_EQ(applied, std::vector<std::string>{"quick"});

    driver->moveTo(tab->amplifierSlots[0].center());
    // Button 3 is the right one in SDL. It empties the slot under the pointer without any drag.
    driver->press(3);
    driver->frame();
    driver->release(3);
    driver->frame();
    EXPECT_TRUE(applied.empty());
}

TEST_F(SkillsTabInputTest, AnAbilityDraggedOntoTheTabsBarLandsInThatSlot)
{
    const float s = settings.getUiScale();
    const float side = std::floor(23.0f * std::ceil(s / 1.5f));
    const float pitch = std::floor(side + 6.0f * s);
    const int columns = panelGridColumns(tab->abilitiesRect.width - 10.0f * s, pitch);
    // The cell of the second ability, index 1, found with the same measures that the panel uses.
    const glm::vec2 from =
        panelGridCell(tab->abilitiesRect, tab->abilitiesScroll.getOffset(), side, pitch, 1, columns, s).icon.center();
    // The bar is scaled by s / 1.5 as it is, whereas the cells round that value up. Index 3 is the
    // fourth slot.
    const glm::vec2 to = actionBarSlotSquares(tab->actionBarRect, s / 1.5f, 3).inner.center();
    driver->drag(from, to);
    EXPECT_EQ(playerUser().slots[3], 1);
    EXPECT_EQ(playerUser().draggedAbility, -1);
    // The press that starts the drag also selects the ability, and dropping it on the bar does not
    // undo that.
    EXPECT_EQ(tab->selectedAbility, 1);
}

TEST_F(SkillsScreenTest, LongNamesAndLargeFiguresStayInsideTheirBoxesAtEveryResolution)
{
    // Fills each enabled skill with the widest content: forty wide letters and three-digit levels.
    // The changed skill is also handed to the database, since editing the fixture's own map may
    // not reach what the screen reads.
    for (auto& [id, skill] : skills)
        if (!skill.disabled) {
            skill.name = std::string(40, 'W');
            SkillDatabase::instance().setSkill(skill);
            playerSkills().levels[id] = 999;
            playerSkills().maxLevels[id] = 333;
        }
    // The services are copied and one function is replaced, so the others go on working as the
    // fixture set them.
    SkillServices services = SkillDatabase::instance().services();
    services.maxSkillPotential = [] { return 969; };
    SkillDatabase::instance().setServices(services);
    playerUser().abilities[0].amplifiers = {"quick", "lucky"};
    playerSkills().unlockedMilestones = {"b1", "b3z", "c1"};

    // Shared by the two functions below: the first draws and fills it, the second hands it out for
    // the check. It therefore has to live outside both.
    std::vector<Kelvane::Rect> boxes;
    expectTextsInBoxesAtEveryResolution(
        [&](Kelvane::Renderer& measuring, glm::vec2 window) {
            // A new screen for each call, so no layout, scroll offset or selection carries over
            // from the resolution before.
            SkillsScreen screen(manager);
            screen.selectedSkill = "blades";
            screen.layout(MenuTabHost::menuContent(), measuring, settings.getUiScale());
            screen.drawUI(measuring);
            expectQuadsInWindow(measuring, window);
            // The rows hold the names, levels and potentials; the panels their titles, the milestone
            // numbers and the potential total; the bar its key labels.
            boxes.clear();
            for (const auto& [id, row] : screen.skillRows)
                boxes.push_back(row);
            // The pointers lead into the local screen, so the rectangles are copied into the list
            // before the screen is destroyed at the end of the call.
            for (const Kelvane::Rect* panel :
                 {&screen.skillListRect, &screen.milestonesRect, &screen.passivesRect, &screen.actionsRect,
                  &screen.abilitiesRect, &screen.amplifiersRect, &screen.abilitySlotsRect, &screen.actionBarRect})
                boxes.push_back(*panel);
        },
        [&](glm::vec2) { return boxes; });
}
