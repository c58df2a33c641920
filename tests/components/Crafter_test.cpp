/*
 * Pins the crafter's save text from both sides: the exact pieces written, and how older or shorter
 * texts are read. Some reading cases fill fields beforehand, so the checks can tell a value that
 * was replaced from one the text left alone.
 */
#include "components/Crafter.h"

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"

namespace {

TEST(Crafter, WritesItsPartsInOrder)
{
    const Crafter crafter = with<Crafter>([](Crafter& c) {
        c.plannedItem = "axe", c.progress = 0.1f, c.knownRecipes = {"axe", "saw"};
        c.ingredients = {{"iron", 2}}, c.plannedUpgrade = 9, c.batchCount = 1, c.cooldowns = {{"e", {2.2f, 3, 4}}};
    });
    // The cooldown time 2.2 is written as 3, while progress keeps its fraction. Counts precede the
    // recipes, ingredients and cooldowns.
    EXPECT_EQ(crafter.serialize(), "axe|0|0.1|2|axe|saw|1|iron*2|9|1|1|e*3*3*4");
    EXPECT_EQ(Crafter{}.serialize(), "|0|0|0|0|0|1|0");
}

// The second piece was once the workplace, which the membership holds now; saves keep reading and
// come back as they were written.
TEST(Crafter, LinesOfOlderSavesReadAndComeBackUnchanged)
{
    for (const char* line : {"axe|0|0.1|2|axe|saw|1|iron*2|9|1|1|e*3*3*4", "|0|0|0|0|0|1|0", "saw|0|1.5|1|plank|0|7|2|0"}) {
        Crafter crafter;
        crafter.deserialize(line);
        EXPECT_EQ(crafter.serialize(), line);
    }
    Crafter employed;
    employed.deserialize("saw|12|1.5|1|plank|0");
    EXPECT_EQ(employed.knownRecipes, (std::set<std::string>{"plank"}));
    EXPECT_FLOAT_EQ(employed.progress, 1.5f);
    // The second piece is still parsed as a number: 12 is accepted above and x throws.
    EXPECT_THROW(Crafter{}.deserialize("saw|x|1.5|1|plank|0"), std::exception);
}

TEST(Crafter, OldNoPlannedItemMarkersReadEmpty)
{
    for (const char* text : {"0|0|0|0|0", "-1|0|0|0|0"}) {
        Crafter crafter;
        crafter.plannedItem = "axe";
        crafter.deserialize(text);
        EXPECT_EQ(crafter.plannedItem, "") << text;
    }
}

TEST(Crafter, TailFieldsAreReadOnlyWhenPresent)
{
    Crafter crafter;
    crafter.plannedUpgrade = 5;
    crafter.batchCount = 6;
    crafter.knownRecipes = {"old"};
    // The text ends after the ingredient count of 0, so upgrade 5 and batch 6 stay, while the
    // recipe list is replaced.
    crafter.deserialize("saw|2|1.5|1|plank|0");
    EXPECT_EQ(crafter.plannedItem, "saw");
    EXPECT_EQ(crafter.knownRecipes, (std::set<std::string>{"plank"}));
    EXPECT_EQ(crafter.plannedUpgrade, 5u);
    EXPECT_EQ(crafter.batchCount, 6);
    EXPECT_TRUE(crafter.cooldowns.empty());
}

} // namespace
