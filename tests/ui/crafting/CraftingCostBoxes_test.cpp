// The crafting tab's cost boxes: the fee a partner asks for a recipe, shown in the error colour when the
// player is short of it; the experience the player's own work gives; the gold and carried-weight boxes
// under the picker.

#include <algorithm>
#include <string>
#include <vector>

#include "ui/crafting/CraftingWorldSupport.h"

namespace {

constexpr std::uint32_t kCostIcons = 3000 + 25;

class CraftingCostBoxesTest : public CraftingWorldTest
{
  protected:
    // The club's market holds one club against a demand of one, so it asks the club's value as it is.
    void priceTheClubAt(int value)
    {
        Faction& market = FactionRegistry::instance().settlements[kMarketId];
        market.resources["ct_club"] = 1.0;
        market.consumed["ct_club"] = 1;
        select("ct_club");
        for (nlohmann::json& entry : tab->recipeList)
            if (entry.at("id") == "ct_club")
                entry["value"] = value;
    }

    std::vector<TextRecordingRenderer::DrawnText> textsAt(float depth) const
    {
        std::vector<TextRecordingRenderer::DrawnText> found;
        for (const auto& text : renderer.texts)
            if (std::abs(text.depth - depth) < 0.001f)
                found.push_back(text);
        return found;
    }
};

TEST_F(CraftingCostBoxesTest, APartnersFeeIsThePriceInWholeGoldTimesTheAmount)
{
    const int partner = addTradingPartner();
    priceTheClubAt(301);
    const std::vector<std::pair<int, std::int64_t>> cases{{0, 4}, {1, 4}, {3, 12}};
    for (const auto& [amount, fee] : cases) {
        tab->amountSlider.value = amount;
        EXPECT_EQ(tab->craftingFee(partner), fee) << "amount " << amount;
    }
    EXPECT_EQ(tab->craftingFee(player), 0) << "the player's own work is free";
    FactionRegistry::instance().families.erase(kFamilyId);
    EXPECT_EQ(tab->craftingFee(partner), 0) << "nobody could be paid";
    manager.removeComponent(partner, Kelvane::componentTypeId<Member>);
    EXPECT_EQ(tab->craftingFee(partner), 0);
}

TEST_F(CraftingCostBoxesTest, TheFeeTurnsToTheErrorColourAtOneGoldShort)
{
    const int partner = addTradingPartner();
    Crafter crafter;
    crafter.knownRecipes = {"ct_club"};
    manager.addComponent(partner, crafter);
    const AssetRegistry& assets = AssetRegistry::instance();
    for (const auto& [gold, colourType] : std::vector<std::pair<std::int64_t, int>>{{4, 1}, {3, 4}}) {
        playerEquipment().gold = gold;
        priceTheClubAt(301);
        renderer.texts.clear();
        drawFrame();
        const std::vector<TextRecordingRenderer::DrawnText> fee = textsAt(24.1f);
        ASSERT_EQ(fee.size(), 1u) << "gold " << gold;
        EXPECT_EQ(fee[0].text, "4");
        EXPECT_EQ(fee[0].color, assets.getColor(colourType)) << "gold " << gold;
        EXPECT_EQ(quadsIn(kCostIcons, 24.09f, 24.11f).size(), 1u);
    }
}

TEST_F(CraftingCostBoxesTest, ThePlayerSeesExperienceAndNoFeeAndTheBoxesShowGoldAndWeight)
{
    const int logs = addIngredient("ct_log", 2);
    ItemHelper::putInContainer(manager, logs, playerEquipment(), false, false);
    ItemHelper::recomputeCarriedWeight(manager, playerEquipment());
    playerEquipment().gold = 0;
    select("ct_club");
    tab->slots.ingredients[0] = logs;
    tab->slots.ingredients[1] = logs;
    renderer.texts.clear();
    drawFrame();
    std::vector<std::string> hints;
    for (const auto& text : textsAt(24.1f))
        hints.push_back(text.text);
    // Two logs of quality 1: two points each.
    EXPECT_EQ(hints, (std::vector<std::string>{"+4"}));
    std::vector<std::string> boxes;
    for (const auto& text : textsAt(20.8f))
        boxes.push_back(text.text);
    EXPECT_EQ(boxes, (std::vector<std::string>{"0", "2.0 / 20.0"}));
}

} // namespace
