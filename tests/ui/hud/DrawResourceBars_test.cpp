/*
 * Checks the panel with the character's name line and the bars for health and needs. One drawUI()
 * call reads the player's components and queues a box, a fill and a text per row; the helpers tell
 * these apart by image, depth and alignment. Difficulty and clock are shared with other tests and
 * are put back after use.
 */
#include "ui/hud/DrawResourceBars.h"

#include "components/Consumer.h"
#include "components/Humanoid.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "data/character/CharacterDatabase.h"
#include "data/character/GameDifficulty.h"
#include "ui/hud/HudTestSupport.h"

namespace {

// Scale 3: bars 12 x 300 in boxes of 308 x 20, rows 26 apart under the name line.
class DrawResourceBarsTest : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        Consumer needs;
        // The value and the shown value start out equal, so a bar has no difference between the
        // two to display unless a test makes one.
        needs.food = needs.shownFood = 50.0f;
        needs.water = needs.shownWater = 80.0f;
        manager.addComponent(player, needs);
        gameDifficulty = 0;
    }
    void TearDown() override
    {
        gameDifficulty = savedDifficulty;
        HudTest::TearDown();
    }

    // The narrow depth ranges pick out one layer of the panel each: fills lie near 5.2 and boxes
    // near 5.3, below the texts at 5.4.
    std::vector<Kelvane::QueuedQuad> bars() const { return quadsIn(hudImage(63), 5.15f, 5.25f); }
    std::vector<Kelvane::QueuedQuad> boxes() const { return quadsIn(hudImage(67), 5.25f, 5.35f); }
    std::vector<std::string> barTexts() const
    {
        std::vector<std::string> found;
        // Depth and alignment together single out the figures on the bars, and with them the rows
        // in drawing order.
        for (const auto& text : renderer.texts)
            if (std::abs(text.depth - 5.4f) < 1e-4f && text.alignment == 1)
                found.push_back(text.text);
        return found;
    }

    // Read while the fixture is being built, so it holds the value from before SetUp writes 0.
    const int savedDifficulty = gameDifficulty;
};

TEST_F(DrawResourceBarsTest, FourRowsUnderThePortraitWithTheirValues)
{
    manager.getComponent<Health>(player).current = 20.0f;
    manager.getComponent<Health>(player).previousCurrent = 30.0f;
    DrawResourceBars system(manager);
    system.drawUI(renderer);

    const auto rows = boxes();
    // Four rows and the two supply boxes.
    ASSERT_EQ(rows.size(), 6u);
    // The expected lower edge works out as 1080 - 156 - 48 + 195 - 36 - 24 = 1011.
    EXPECT_TRUE(rectNear(rows[0].destination, 213.0f, 1080.0f - 156.0f - 48.0f + 195.0f - 36.0f - 24.0f, 308.0f, 32.0f));
    EXPECT_EQ(barTexts(), (std::vector<std::string>{"20 / 40", "100 / 100", "50 / 100", "80 / 100"}));
    // Health: the solid part up to the current value, the trail on to the previous one.
    const auto fills = bars();
    ASSERT_GE(fills.size(), 2u);
    // A full bar is 300 wide for a maximum of 40, so 20 health gives 150. The trail covers the 10
    // points between 20 and the previous 30, which is 75, and begins where the solid part ends.
    EXPECT_EQ(fills[0].destination.width, 150.0f);
    EXPECT_EQ(fills[1].destination.width, 75.0f);
    EXPECT_EQ(fills[1].destination.x(), fills[0].destination.x() + 150.0f);
}

TEST_F(DrawResourceBarsTest, EdgeValuesOfTheBars)
{
    DrawResourceBars system(manager);
    Consumer& needs = manager.getComponent<Consumer>(player);
    needs.food = needs.shownFood = 2.0f;
    // A maximum of 2 or less draws an empty bar rather than dividing by nothing.
    needs.water = needs.shownWater = 1.0f;
    needs.maxWater = 2.0f;
    // The hiding effect replaces the current health with question marks, while the maximum of 40
    // remains readable.
    Effects effects;
    ActiveEffect masking;
    masking.ability.effects = {AbilityEffect{EffectKind::HideHealth, {}}};
    effects.activeEffects.push_back(masking);
    manager.addComponent(player, effects);
    manager.getComponent<Health>(player).current = 10.0f;
    system.drawUI(renderer);
    EXPECT_EQ(barTexts(), (std::vector<std::string>{"??? / 40", "100 / 100", "2 / 100", "1 / 2"}));
    // NaN compares unequal to everything, itself included, so a bad division has to be looked for
    // with isnan.
    for (const Kelvane::QueuedQuad& fill : bars())
        EXPECT_FALSE(std::isnan(fill.destination.width));
}

TEST_F(DrawResourceBarsTest, APlayerWithoutNeedsHasTwoRowsAndTheMenuHidesThePanel)
{
    manager.removeComponent(player, Kelvane::componentTypeId<Consumer>);
    DrawResourceBars system(manager);
    system.drawUI(renderer);
    // Food and water are the rows that come from Consumer; without it the other two remain.
    EXPECT_EQ(barTexts().size(), 2u);

    // The quads of the first draw must go, or the check for an empty list would fail on them.
    renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
    manager.getComponent<Player>(player).state = 31;
    system.drawUI(renderer);
    EXPECT_TRUE(renderer.queuedQuads().empty());
}

// The name line's age goes by the birthday still to come, and a dead character keeps the age it died at.
TEST_F(DrawResourceBarsTest, TheNameLineGivesTheAgeAtTheDateOrAtDeath)
{
    struct Case
    {
        const char* what;
        int birthDay;
        bool dead;
        int age;
    };
    // In year 120 on day 50, a birth in year 100 gives 20 years, less one while the birthday is
    // still ahead: day 60 gives 19 and day 40 gives 20. For the dead row value2 and value3 take
    // the place of the present year and day: 110 - 100 is 10, and day 50 comes before day 60, so
    // 9.
    const std::vector<Case> cases{
        {"the birthday still to come", 60, false, 19},
        {"the birthday passed", 40, false, 20},
        {"dead ten years after birth, long ago", 60, true, 9},
    };
    const WorldClock saved = clock;
    clock.year = 120;
    clock.day = 50;
    manager.addComponent(player, Name{});
    manager.getComponent<Name>(player).name = "Edda";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Persona persona;
        persona.birthYear = 100;
        persona.birthDay = c.birthDay;
        persona.dead = c.dead;
        persona.value2 = 110;
        persona.value3 = 50;
        manager.getOrAdd<Persona>(player) = persona;
        renderer.texts.clear();
        DrawResourceBars(manager).drawUI(renderer);
        std::string line;
        // Searching backwards from position 0 can match only at the very start, so this keeps the
        // text that begins with the name.
        for (const auto& text : renderer.texts)
            if (text.text.rfind("Edda, ", 0) == 0)
                line = text.text;
        ASSERT_FALSE(line.empty());
        // The age is the last word of the line, whatever words stand between it and the name.
        EXPECT_EQ(line.substr(line.rfind(' ') + 1), std::to_string(c.age)) << line;
    }
    clock = saved;
}

TEST(AgeTooltip, ABrokenFormatShowsAsItStands)
{
    EXPECT_EQ(formatAgeTooltip("{} {} +{} -{}/{}", "elder", "human", 3, 1, 2), "elder human +3 -1/2");
    // An integer format for a text argument makes formatting fail, and the format string itself is
    // returned in place of an error.
    EXPECT_EQ(formatAgeTooltip("{} {:d}", "elder", "human", 3, 1, 2), "{} {:d}");
}

} // namespace
