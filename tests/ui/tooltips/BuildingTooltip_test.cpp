/*
 * Checks the detail lines of the building card: area and workers first, then the furniture the
 * building requires. Each case puts one requirement into the building, draws the card in a fresh
 * render pass and compares the text as a player sees it, split into lines. The fixture supplies
 * the furniture definitions and message texts the expected lines are made of.
 */
#include "ui/tooltips/BuildingTooltip.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CardTestSupport.h"
#include "components/ComponentCatalogue.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingDefinition.h"
#include "ui/hud/HudTestSupport.h"

namespace {

class BuildingTooltipTest : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        EntityDatabase::instance().putDefinition({{"id", "bt_cot"}, {"name", "Cot"}});
        EntityDatabase::instance().putDefinition({{"id", "bt_bedroll"}, {"name", "Bedroll"}});
        // Grows the table to reach index 672 and never shrinks a longer one.
        messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 673));
        messages.messages[100] = Kelvane::TextLabel("Unknown", Kelvane::Color(200, 200, 200, 255), 0);
        messages.messages[672] = Kelvane::TextLabel("Area {}, workers {}", Kelvane::Color(200, 200, 200, 255), 0);
        savedRestingName = messages.componentTypeNames[kResting];
        messages.componentTypeNames[kResting] = "Resting";
    }
    void TearDown() override
    {
        messages.componentTypeNames[kResting] = savedRestingName;
        HudTest::TearDown();
    }

    // Returns the lines of the drawn text that opens with "Area ", the start given to message 672
    // in SetUp; with no such text the list is empty.
    std::vector<std::string> detailLines(const BuildingDefinition& building)
    {
        // Each card in a pass of its own: a pass shows one hover card.
        renderer.end();
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        // Texts of the previous case would otherwise be found first.
        renderer.texts.clear();
        drawBuildingTooltip(renderer, building, Kelvane::Rect(100.0f, 500.0f, 32.0f, 32.0f), {}, true);
        for (const auto& text : renderer.texts) {
            const std::string shown = shownText(text.text);
            if (shown.rfind("Area ", 0) == 0) {
                std::vector<std::string> lines;
                std::size_t start = 0;
                // Each turn takes the text up to a line break and goes on after it. What follows
                // the last break is added below, so one break gives two lines.
                for (std::size_t end; (end = shown.find('\n', start)) != std::string::npos; start = end + 1)
                    lines.push_back(shown.substr(start, end - start));
                lines.push_back(shown.substr(start));
                return lines;
            }
        }
        return {};
    }

    // Key of the resting kind in componentTypeNames; a requirement with 0 in its place names no
    // kind.
    static constexpr int kResting = static_cast<int>(ComponentType::RestingPlace);
    std::string savedRestingName;
};

// The furniture a building needs reads as a list of choices: any of the named pieces, or anything that is
// a resting place; the kind of furniture is named once at the end, not after each piece.
TEST_F(BuildingTooltipTest, TheFurnitureLineNamesEachPieceOnceAndTheKindAtTheEnd)
{
    BuildingDefinition building;
    building.name = "Farm";
    building.minArea = 12;
    building.workers = {1, 3};
    struct Case
    {
        const char* what;
        BuildingRequirement requirement;
        const char* line;
    };
    const Case cases[] = {
        {"two pieces that rest", {{"bt_cot", "bt_bedroll"}, kResting, 2}, "- 2x Cot, Bedroll, Resting Place"},
        {"pieces of no kind", {{"bt_cot", "bt_bedroll"}, 0, 1}, "- 1x Cot, Bedroll"},
        {"an unknown piece", {{"bt_nothing"}, 0, 1}, "- 1x Unknown"},
    };
    for (const Case& c : cases) {
        building.requirements = {c.requirement};
        const std::vector<std::string> lines = detailLines(building);
        // Stops the test before lines[0] and lines[1] are read from a list that may be empty.
        ASSERT_EQ(lines.size(), 2u) << c.what;
        EXPECT_EQ(lines[0], "Area 12, workers 3") << c.what;
        EXPECT_EQ(lines[1], c.line) << c.what;
    }
}

} // namespace
