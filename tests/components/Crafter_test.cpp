#include "components/Crafter.h"

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"

namespace {

TEST(Crafter, WritesItsPartsInOrder)
{
    const Crafter crafter = with<Crafter>([](Crafter& c) {
        c.plannedItem = "axe", c.workplace = 3, c.progress = 0.1f, c.knownRecipes = {"axe", "saw"};
        c.ingredients = {{"iron", 2}}, c.plannedUpgrade = 9, c.batchCount = 1, c.cooldowns = {{"e", {2.2f, 3, 4}}};
    });
    EXPECT_EQ(crafter.serialize(), "axe|3|0.1|2|axe|saw|1|iron*2|9|1|1|e*3*3*4");
    EXPECT_EQ(Crafter{}.serialize(), "|0|0|0|0|0|1|0");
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
    crafter.deserialize("saw|2|1.5|1|plank|0");
    EXPECT_EQ(crafter.plannedItem, "saw");
    EXPECT_EQ(crafter.knownRecipes, (std::set<std::string>{"plank"}));
    EXPECT_EQ(crafter.plannedUpgrade, 5u);
    EXPECT_EQ(crafter.batchCount, 6);
    EXPECT_TRUE(crafter.cooldowns.empty());
}

} // namespace
