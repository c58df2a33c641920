// The slot model of the crafting tab: which slots a recipe has, which entity fits which slot, and how
// placements survive a change of recipe, a shrunk stack and a recipe asking for more than five slots.

#include <string>
#include <vector>

#include "components/Craftable.h"
#include "ui/crafting/CraftingTestSupport.h"

namespace {

class CraftingSlotModelTest : public CraftingTabTest
{
  protected:
    // An item of a definition without Resource (a trade good, type 16 or 17).
    int addGood(const std::string& definition) { return addItem(definition, 16, 3, 5); }
};

nlohmann::json recipeOf(const std::vector<std::pair<nlohmann::json, int>>& named,
                        const std::vector<std::pair<nlohmann::json, int>>& types, int magic)
{
    return craftingFixtureRecipe("ct_probe", "Probe", 13, craftingData(named, types, magic));
}

} // namespace

TEST_F(CraftingSlotModelTest, SlotsFollowTheRecipesOrderAndFitOnlyWhatTheyName)
{
    // "resources" lists B before A: B is slot 0, A slot 1, then the ore type.
    const CraftingSlotNeeds needs = slotNeedsOfRecipe(recipeOf({{"ct_ore", 1}, {"ct_log", 1}}, {{3, 1}}, 1));
    EXPECT_EQ(needs.definitions, (std::vector<std::string>{"ct_ore", "ct_log"}));
    EXPECT_EQ(needs.types, std::vector<int>{3});
    const int log = addIngredient("ct_log", 4);
    const int ore = addIngredient("ct_ore", 2);
    const int dust = addIngredient("ct_dust", 3);
    const int good = addGood("ct_ore");

    struct FitCase
    {
        const char* what;
        int entity;
        int slot;
        bool fits;
    };
    const FitCase cases[] = {
        {"a log on the ore's slot", log, 0, false},
        {"a log on its own slot", log, 1, true},
        {"ore on the ore type's slot", ore, 2, true},
        {"ore beyond the recipe's slots", ore, 3, false},
        {"an ore-named good without Resource on the named slot", good, 0, true},
        {"that good on the type slot", good, 2, false},
        {"nothing", 0, 1, false},
    };
    for (const FitCase& fit : cases)
        EXPECT_EQ(fitsIngredientSlot(manager, needs, fit.slot, fit.entity), fit.fits) << fit.what;
    EXPECT_TRUE(fitsMagicSlot(manager, dust));
    EXPECT_FALSE(fitsMagicSlot(manager, good));

    CraftingSlots slots;
    // Dropping an A on B's slot changes nothing; clicking it fills A's slot.
    EXPECT_FALSE(dropIntoSlot(manager, needs, false, 0, log, slots));
    EXPECT_EQ(slots.ingredients, (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_TRUE(placeInFirstFreeSlot(manager, needs, log, slots));
    EXPECT_EQ(slots.ingredients, (std::vector<int>{0, log, 0, 0, 0}));
    // A click never replaces; a drop does.
    const int otherLog = addIngredient("ct_log", 1);
    EXPECT_FALSE(placeInFirstFreeSlot(manager, needs, otherLog, slots));
    EXPECT_EQ(slots.ingredients[1], log);
    EXPECT_TRUE(dropIntoSlot(manager, needs, false, 1, otherLog, slots));
    EXPECT_EQ(slots.ingredients[1], otherLog);
    // A good offered by the picker fits only a slot naming it, never a type or magic slot.
    EXPECT_TRUE(placeInFirstFreeSlot(manager, needs, good, slots));
    EXPECT_FALSE(placeInFirstFreeSlot(manager, needs, addGood("ct_ore"), slots));
    EXPECT_TRUE(placeInFirstFreeSlot(manager, needs, dust, slots));
    EXPECT_EQ(slots.magic[0], dust);
}

TEST_F(CraftingSlotModelTest, PlacementsStayValidWhenTheRecipeChangesOrStacksShrink)
{
    const int log = addIngredient("ct_log", 3);
    const int ore = addIngredient("ct_ore", 1);
    const int dust = addIngredient("ct_dust", 1);
    CraftingSlots slots;
    slots.ingredients = {log, log, ore, 0, 0};
    slots.magic = {dust, dust, 0, 0, 0};
    // The ring asks for ore then a log: slot 0 no longer takes a log, slot 2 is gone, no magic slot.
    validateSlots(manager, slotNeedsOfRecipe(EntityDatabase::instance().getDefinitionJson("ct_ring")), slots);
    EXPECT_EQ(slots.ingredients, (std::vector<int>{0, log, 0, 0, 0}));
    EXPECT_EQ(slots.magic, (std::vector<int>{0, 0, 0, 0, 0}));

    // A stack of 3 placed four times keeps its first three placements.
    slots.ingredients = {log, log, log, 0, 0};
    slots.magic = {log, ore, ore, 0, 0};
    trimSlotsToStacks(manager, slots);
    EXPECT_EQ(slots.ingredients, (std::vector<int>{log, log, log, 0, 0}));
    EXPECT_EQ(slots.magic, (std::vector<int>{0, ore, 0, 0, 0}));
    EXPECT_EQ(countPlacedEntities(slots), (std::map<int, int>{{log, 3}, {ore, 1}}));
    EXPECT_EQ(chosenIngredientNames(manager, slots), (std::map<std::string, int>{{"ct_log", 3}, {"ct_ore", 1}}));
    // Each placement counts 1 and its quality 1.
    EXPECT_EQ(chosenIngredientQuality(manager, slots), 8);
}

TEST_F(CraftingSlotModelTest, ARecipeAskingForMoreThanFiveSlotsKeepsToFiveAndIsReportedOnce)
{
    LogCapture errors;
    nlohmann::json six = EntityDatabase::instance().getDefinitionJson("ct_six");
    six["id"] = "ct_six_reported_once";
    const CraftingSlotNeeds needs = slotNeedsOfRecipe(six);
    EXPECT_EQ(needs.ingredientSlots(), 5);
    EXPECT_EQ(needs.magicSlots, 5);
    slotNeedsOfRecipe(six);
    const std::string logged = errors.text();
    const std::size_t first = logged.find("ct_six_reported_once");
    EXPECT_NE(first, std::string::npos) << logged;
    EXPECT_EQ(logged.find("ct_six_reported_once", first + 1), std::string::npos) << logged;

    // Every ore goes somewhere within the five slots, the sixth is let go.
    CraftingSlots slots;
    std::vector<int> placed;
    for (int k = 0; k < 6; ++k)
        placed.push_back(placeInFirstFreeSlot(manager, needs, addIngredient("ct_ore", 1), slots) ? 1 : 0);
    EXPECT_EQ(placed, (std::vector<int>{1, 1, 1, 1, 1, 0}));
    for (int k = 0; k < 6; ++k)
        dropIntoSlot(manager, needs, true, k, addIngredient("ct_dust", 1), slots);
    EXPECT_EQ(slots.ingredients.size(), kCraftingSlotCount);
    EXPECT_EQ(slots.magic.size(), kCraftingSlotCount);

    // An item made by such a recipe names five of its ingredients, no more.
    const int charm = addItem("ct_six", 3, 1);
    Craftable made;
    made.ingredients = {{"ct_ore", 6}, {"ct_dust", 6}};
    manager.addComponent(charm, made);
    fillSlotsFromItem(manager, charm, slots);
    EXPECT_EQ(slots.upgradeIngredients, std::vector<std::string>(5, "ct_ore"));
    EXPECT_EQ(slots.upgradeMagic, std::vector<std::string>(5, "ct_dust"));
    EXPECT_EQ(slots.ingredients, (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST_F(CraftingSlotModelTest, AnUpgradedItemNamesWhatItWasMadeWithAndOnlyCraftablesAreOffered)
{
    const int club = addItem("ct_club", 13, 1);
    Craftable made;
    made.ingredients = {{"ct_log", 1}, {"ct_ore", 1}};
    manager.addComponent(club, made);
    CraftingSlots slots;
    slots.ingredients[0] = addIngredient("ct_log", 1);
    fillSlotsFromItem(manager, club, slots);
    // One log of two, the ore in the type slot, no magic ingredient: the other slots are open.
    EXPECT_EQ(slots.upgradeIngredients, (std::vector<std::string>{"ct_log", "", "ct_ore", "", ""}));
    EXPECT_EQ(slots.upgradeMagic, std::vector<std::string>(5));
    EXPECT_EQ(slots.ingredients, (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(chosenIngredientNames(manager, slots), (std::map<std::string, int>{{"ct_log", 1}, {"ct_ore", 1}}));

    const int worn = addItem("ct_ring", 12, 1);
    manager.addComponent(worn, Craftable{});
    const int stack = addItem("ct_arrows", 15, 1, 20);
    manager.addComponent(stack, Craftable{});
    const int material = addItem("ct_log", 16, 1);
    manager.addComponent(material, Craftable{});
    Equipment& equipment = playerEquipment();
    equipment.slots[12] = static_cast<std::uint32_t>(worn);
    equipment.backpack[0] = static_cast<std::uint32_t>(material);
    equipment.backpack[1] = static_cast<std::uint32_t>(stack);
    equipment.backpack[2] = static_cast<std::uint32_t>(club);
    equipment.slots[20] = static_cast<std::uint32_t>(club);
    EXPECT_EQ(listUpgradableItems(manager, equipment), (std::vector<int>{worn, club}));
}
