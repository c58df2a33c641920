// The ingredient picker of the crafting tab: which carried items and which stock units it offers, what
// buying one unit changes (and that a refused purchase changes nothing at all), and picking a carried
// item up to drop it on a slot, as the player does it with the mouse.

#include <limits>
#include <string>
#include <vector>

#include "ui/crafting/CraftingWorldSupport.h"

namespace {

glm::vec2 pickerPoint(const Kelvane::Rect& rect)
{
    return {rect.x() + rect.width / 2.0f, rect.y() + rect.height / 2.0f};
}

// What the picker shows, one text per cell: "carried <definition> -<placed>" or "<source> <definition>".
std::vector<std::string> describePicker(const std::vector<PickerEntry>& entries)
{
    std::vector<std::string> shown;
    for (const PickerEntry& entry : entries) {
        switch (entry.source) {
        case PickerSource::Carried:
            shown.push_back("carried " + entry.definition + " -" + std::to_string(entry.placed));
            break;
        case PickerSource::PartnerFamily: shown.push_back("family " + entry.definition); break;
        case PickerSource::PartnerSettlement: shown.push_back("market " + entry.definition); break;
        case PickerSource::OwnSettlement:
            shown.push_back("own " + entry.definition + " " + std::to_string(entry.price));
            break;
        }
    }
    return shown;
}

using IngredientPickerTest = CraftingWorldTest;

TEST(WholeGoldCeil, RoundsHundredthsUpWithoutOverflow)
{
    const std::vector<std::pair<std::int64_t, std::int64_t>> cases{
        {0, 0}, {-250, 0}, {1, 1}, {300, 3}, {301, 4}, {std::numeric_limits<std::int64_t>::max(), 92233720368547759}};
    for (const auto& [hundredths, gold] : cases)
        EXPECT_EQ(wholeGoldCeil(hundredths), gold) << hundredths;
}

TEST_F(IngredientPickerTest, CarriedItemsAreOfferedWhileAUnitIsLeftAndTheFilterTakesThem)
{
    const int logs = carry(addIngredient("ct_log", 5));
    carry(addIngredient("ct_ore", 2));
    carry(addItem("ct_plank", 16, 3, 1));  // a material without a Resource
    carry(addItem("ct_sword", 13, 4));     // no ingredient at all
    select("ct_club");

    struct Case
    {
        const char* name;
        int type;
        std::string resource;
        int logSlots;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases{
        {"no filter", -1, "", 0, {"carried ct_log -0", "carried ct_ore -0", "carried ct_plank -0"}},
        {"resource type 3", 3, "", 0, {"carried ct_ore -0"}},
        {"one definition", -1, "ct_log", 0, {"carried ct_log -0"}},
        {"a stack of 5 in two slots", -1, "ct_log", 2, {"carried ct_log -2"}},
        {"a stack of 5 in five slots", -1, "ct_log", 5, {}},
    };
    for (const Case& c : cases) {
        tab->pickerResourceType = c.type;
        tab->pickerResource = c.resource;
        tab->slots = CraftingSlots{};
        for (int k = 0; k < c.logSlots; ++k)
            tab->slots.ingredients[static_cast<std::size_t>(k)] = logs;
        EXPECT_EQ(describePicker(tab->pickerEntries()), c.shown) << c.name;
    }
}

TEST_F(IngredientPickerTest, StocksAreOfferedByWhoSellsThem)
{
    carry(addIngredient("ct_log", 1));
    addOwnSettlement(2.0);
    // Without a partner: the pack and the player's own settlement, free of charge.
    EXPECT_EQ(describePicker(tab->pickerEntries()), (std::vector<std::string>{"carried ct_log -0", "own ct_log 0"}));

    // A partner's family sells its whole units; its market what the family holds no entry of, so the
    // half log shows nowhere and the market's logs and ore stay behind the family's entries.
    addTradingPartner();
    EXPECT_EQ(describePicker(tab->pickerEntries()),
              (std::vector<std::string>{"carried ct_log -0", "family ct_ore", "market ct_dust", "own ct_log 0"}));
    tab->pickerResourceType = 7;
    EXPECT_EQ(describePicker(tab->pickerEntries()), (std::vector<std::string>{"market ct_dust"}));
    tab->pickerResourceType = -1;

    // A settlement not founded by the player gives nothing away.
    FactionRegistry::instance().settlements[kOwnSettlementId].playerFounded = false;
    EXPECT_EQ(describePicker(tab->pickerEntries()),
              (std::vector<std::string>{"carried ct_log -0", "family ct_ore", "market ct_dust"}));

    // A partner whose family has no record sells nothing.
    FactionRegistry::instance().families.erase(kFamilyId);
    EXPECT_EQ(describePicker(tab->pickerEntries()), (std::vector<std::string>{"carried ct_log -0"}));
}

TEST_F(IngredientPickerTest, ABuyMovesOneUnitAndItsPriceOrNothingAtAll)
{
    struct Case
    {
        const char* name;
        std::int64_t gold;
        float carried;
        bool packFull;
        bool familyRecord;
        bool bought;
    };
    const std::vector<Case> cases{
        {"paid and carried", 10, 0.0f, false, true, true},
        {"one gold short", 4, 0.0f, false, true, false},
        {"at the carrying capacity", 10, 1000.0f, false, true, false},
        {"no room in the pack", 10, 0.0f, true, true, false},
        {"a family without a record", 10, 0.0f, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetFactions();
        addTradingPartner();
        if (!c.familyRecord)
            FactionRegistry::instance().families.erase(kFamilyId);
        Equipment& equipment = playerEquipment();
        equipment.backpack.assign(equipment.backpack.size(), 0u);
        if (c.packFull)
            for (std::uint32_t& entry : equipment.backpack)
                entry = static_cast<std::uint32_t>(addItem("ct_sword", 13, 4));
        if (c.carried > 0.0f)
            equipment.backpack[0] = static_cast<std::uint32_t>(addItem("ct_anvil", 13, 4, 0, c.carried));
        equipment.gold = c.gold;
        ItemHelper::recomputeCarriedWeight(manager, equipment);
        spawnAfterFixtureEntities();
        const ItemLedger before = takeItemLedger(manager);
        const std::size_t entities = manager.entities.size();
        sounds.clear();

        EXPECT_EQ(tab->buyIngredient("ct_ore", 5, PickerSource::PartnerFamily, kFamilyId), c.bought);

        const ItemLedger after = takeItemLedger(manager);
        EXPECT_TRUE(after.faults.empty());
        const std::string player = "entity " + std::to_string(playerEntityId);
        const std::string family = "family " + std::to_string(kFamilyId);
        EXPECT_EQ(after.units, before.units) << "a bought unit leaves the stock as it enters the pack";
        const auto goldOf = [&](const ItemLedger& ledger, const std::string& who) {
            const auto found = ledger.gold.find(who);
            return found == ledger.gold.end() ? std::int64_t{0} : found->second;
        };
        EXPECT_EQ(goldOf(after, player) + goldOf(after, family), goldOf(before, player) + goldOf(before, family));
        EXPECT_EQ(goldOf(after, player), c.bought ? c.gold - 5 : c.gold);
        if (c.familyRecord)
            EXPECT_EQ(FactionRegistry::instance().families[kFamilyId].consumed.count("ct_ore"), c.bought ? 1u : 0u);
        if (!c.bought) {
            EXPECT_EQ(manager.entities.size(), entities) << "no unit is left behind";
            EXPECT_TRUE(sounds.empty());
        } else {
            EXPECT_EQ(sounds, (std::vector<int>{58}));
        }
    }
}

TEST_F(IngredientPickerTest, TheLastUnitOfAStockGoesAndOwnStockCostsNothing)
{
    addOwnSettlement(1.0);
    playerEquipment().gold = 0;
    carry(addIngredient("ct_ore", 1));
    spawnAfterFixtureEntities();
    ASSERT_TRUE(tab->buyIngredient("ct_log", 0, PickerSource::OwnSettlement, kOwnSettlementId));
    EXPECT_FALSE(tab->buyIngredient("ct_log", 0, PickerSource::OwnSettlement, kOwnSettlementId))
        << "the stock is empty";
    EXPECT_EQ(playerEquipment().gold, 0);
    EXPECT_EQ(describePicker(tab->pickerEntries()), (std::vector<std::string>{"carried ct_ore -0", "carried ct_log -0"}))
        << "the bought log is carried and the stock offers no more";
}

TEST_F(IngredientPickerTest, TheMouseBuysFromAStockAndDragsACarriedLogOntoASlot)
{
    addTradingPartner();
    playerEquipment().gold = 100;
    const int logs = carry(addIngredient("ct_log", 3));
    spawnAfterFixtureEntities();
    ItemScreenInput driver(manager, renderer, {1920.0f, 1080.0f});
    driver.run(*host);
    select("ct_club");
    driver.frame();
    ASSERT_EQ(describePicker(tab->pickerEntries()),
              (std::vector<std::string>{"carried ct_log -0", "family ct_ore", "market ct_dust"}));

    // The family's ore: one unit bought into the pack.
    const std::int64_t price = tab->pickerEntries()[1].price;
    driver.click(pickerPoint(tab->pickerCell(1)));
    EXPECT_EQ(playerEquipment().gold, 100 - price);
    EXPECT_EQ(FactionRegistry::instance().families[kFamilyId].resources["ct_ore"], 1.0);

    // The carried logs, pressed in the picker and dragged onto the second log slot.
    driver.drag(pickerPoint(tab->pickerCell(0)), pickerPoint(tab->ingredientSlot(1)));
    EXPECT_EQ(tab->slots.ingredients[1], logs);
    EXPECT_EQ(tab->heldEntity, 0);
    // A click puts them into the first free slot they fit.
    driver.click(pickerPoint(tab->pickerCell(0)));
    EXPECT_EQ(tab->slots.ingredients[0], logs);
    EXPECT_EQ(describePicker(tab->pickerEntries()).front(), "carried ct_log -2");
}

} // namespace
