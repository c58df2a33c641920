// The crafting tab's craft and upgrade buttons, the orders they place with a partner, the work and
// result panels, the orders list and calling an order off: what the player pays and hands over, what
// the crafter takes, and what comes back.

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Craftable.h"
#include "components/Stamina.h"
#include "data/history/BuildingRegistry.h"
#include "ui/crafting/CraftingWorldSupport.h"

namespace {

// Key of the order list the tests use: addWorker makes it the partner's workplace, and
// storedOrders and storeOrder look under the same number.
constexpr unsigned kWorkshop = 41;
// 3000 plus the number of the tile sheet, 31, from which the button test takes the tile it
// expects.
constexpr std::uint32_t kButtons = 3000 + 31;
constexpr int kEscape = 27;

// Adds what orders need to the crafting world: a worker at a known workshop, access to the stored
// orders under the registry's lock, and counts of the player's pack. BuildingRegistry outlives a
// test, so its orders are cleared both before and after each one.
class CraftingOrdersTest : public CraftingWorldTest
{
  protected:
    void SetUp() override
    {
        CraftingWorldTest::SetUp();
        clearOrders();
        // A branch: an ingredient that does not stack.
        std::map<std::string, nlohmann::json> definitions = EntityDatabase::instance().definitions();
        // Copied from the log so that little but the component list differs. With no stack
        // component named there, three branches need three pack entries, which the cancelling test
        // counts.
        nlohmann::json branch = definitions.at("ct_log");
        branch["id"] = "ct_branch";
        branch["name"] = "Branch";
        branch["components"] = nlohmann::json::array({"name", "item", "resource"});
        definitions["ct_branch"] = branch;
        // Hands over the full set with the branch added, so the fixture's other items stay
        // defined.
        EntityDatabase::instance().loadDefinitions(definitions);
        assets.itemTileSheets["ct_branch"] = itemPictures();
        texts = {{479, "Order"}, {481, "Place in line"}, {482, "Ready"}, {549, "Something is missing."},
                 {564, "You cannot act."}, {573, "You cannot act."}, {623, "The crafter has left."},
                 {624, "Cancel the order for {}?"}, {625, "Cancel order"}, {627, "Cooling down."},
                 {179, "Confirm"}, {391, "Progress"}, {17, "Stamina"}, {617, ""}, {618, ""}};
        // The ids index the message table directly, so it must already reach 627, the highest id
        // in the list above.
        for (const auto& [id, text] : texts)
            messages.messages[static_cast<std::size_t>(id)] = Kelvane::TextLabel(text, Kelvane::Color(200, 200, 200, 255), 0);
    }

    void TearDown() override
    {
        clearOrders();
        CraftingWorldTest::TearDown();
    }

    // Writes under the exclusive lock, so a caller must not hold the registry's lock already.
    // Setting lastOrderId back to 0 makes each test number its orders from the same start.
    static void clearOrders()
    {
        BuildingRegistry& buildings = BuildingRegistry::instance();
        std::unique_lock guard(buildings.lock);
        buildings.orders.clear();
        buildings.lastOrderId = 0;
    }

    // The trading partner, working at the workshop, knowing every fixture recipe.
    int addWorker()
    {
        const int partner = addTradingPartner();
        // Orders are filed under the crafter's workplace; with a workplace of 0 commitCraft
        // refuses, as one of the cases below shows.
        manager.getComponent<Member>(partner).workplace = kWorkshop;
        Crafter crafter;
        crafter.knownRecipes = playerCrafter().knownRecipes;
        manager.addComponent(partner, crafter);
        // The worker needs a pack of its own, because an upgrade order moves the player's item
        // into it.
        manager.addComponent(partner, Equipment{});
        return partner;
    }

    // Gives the live component, so a test can put the worker into a state and later read what the
    // tab made of it.
    Crafter& crafterOf(int entity) { return manager.getComponent<Crafter>(entity); }

    // Returns a copy made under the shared lock, so a test holds a snapshot that later commits and
    // cancels do not touch. The lookup uses find, since indexing would add an empty list for the
    // workshop; no list gives an empty vector.
    std::vector<CraftingOrder> storedOrders()
    {
        BuildingRegistry& buildings = BuildingRegistry::instance();
        std::shared_lock guard(buildings.lock);
        const auto list = buildings.orders.find(kWorkshop);
        return list == buildings.orders.end() ? std::vector<CraftingOrder>{} : list->second;
    }

    // Logs in the pack, placed in the arrows' slot, for `amount` arrows at once.
    int placeLogsForArrows(int logs, int amount)
    {
        const int stack = carry(addIngredient("ct_log", logs));
        select("ct_arrows");
        tab->slots.ingredients[0] = stack;
        tab->amountSlider.value = amount;
        return stack;
    }

    // Counts units, not entries: a stack adds its count, a piece without Stackable adds one, and a
    // 0 entry is a free slot. A stack of ten logs gives 10 here and 1 in entitiesOf.
    int unitsOf(const std::string& definition)
    {
        int units = 0;
        for (std::uint32_t entry : playerEquipment().backpack)
            if (entry != 0 && manager.has<Name>(static_cast<int>(entry)) &&
                manager.getComponent<Name>(static_cast<int>(entry)).definitionId == definition)
                units += manager.has<Stackable>(static_cast<int>(entry))
                             ? manager.getComponent<Stackable>(static_cast<int>(entry)).count
                             : 1;
        return units;
    }

    // Counts pack entries whatever their stack size. Read beside unitsOf, it tells whether a
    // refund came back merged into one stack or as loose pieces.
    int entitiesOf(const std::string& definition)
    {
        return static_cast<int>(std::count_if(playerEquipment().backpack.begin(), playerEquipment().backpack.end(),
                                              [&](std::uint32_t entry) {
                                                  return entry != 0 && manager.has<Name>(static_cast<int>(entry)) &&
                                                         manager.getComponent<Name>(static_cast<int>(entry)).definitionId ==
                                                             definition;
                                              }));
    }

    // An order as the registry would hold it, placed by the player with the worker.
    int storeOrder(int worker, CraftingOrder order)
    {
        // Customer and crafter are overwritten here, so a test may leave them unset and store the
        // same record twice.
        order.customer = static_cast<unsigned>(player);
        order.crafter = static_cast<unsigned>(worker);
        BuildingRegistry& buildings = BuildingRegistry::instance();
        std::unique_lock guard(buildings.lock);
        // addOrder is called with the lock held; the id it returns is what cancel searches for.
        return buildings.addOrder(kWorkshop, order);
    }

    // Takes the player's route: reads the orders into the tab, opens the popup on the matching one
    // and confirms. False means either that the tab does not list the id or that the popup
    // refused. It returns right after the cancel, so the loop never goes on over a list that may
    // have changed.
    bool cancel(int id)
    {
        tab->refreshOrders();
        for (const CraftingOrder& order : tab->playerOrders)
            if (order.id == id) {
                tab->cancelPopup.open(order, manager);
                return tab->cancelPopup.cancelOrder(manager);
            }
        return false;
    }

    // Message ids with the wording the tests rely on, so drawn texts can be compared exactly, as
    // in "Progress: 46%" built from id 391.
    std::vector<std::pair<int, const char*>> texts;
};

TEST_F(CraftingOrdersTest, ThePlayersOwnCraftTakesTheUnitsOfTheWholeBatchAndQueuesTheWork)
{
    const int logs = placeLogsForArrows(5, 3);
    // The second argument is the fee to pay, which is 0 for the player's own work.
    ASSERT_TRUE(tab->commitCraft(player, 0));
    EXPECT_EQ(manager.getComponent<Stackable>(logs).count, 2) << "one log an arrow, three arrows";
    EXPECT_EQ(playerCrafter().plannedItem, "ct_arrows");
    EXPECT_EQ(playerCrafter().batchCount, 3);
    const std::deque<Action>& queue = manager.getComponent<Actor>(player).actionQueue;
    // The action is only queued. Nothing in this test carries it out, so the work is still open
    // when the button is pressed a second time below.
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.front().type, ActionType::Creating);
    EXPECT_EQ(queue.front().name, "Crafting");
    EXPECT_EQ(tab->slots.ingredients[0], logs) << "two logs are left for the next go";
    EXPECT_FALSE(tab->commitCraft(player, 0)) << "a second press while the work goes on does nothing";
    EXPECT_EQ(manager.getComponent<Stackable>(logs).count, 2);
}

TEST_F(CraftingOrdersTest, APieceThatDoesNotStackIsUsedForOneProductOnly)
{
    const int logs = carry(addIngredient("ct_log", 5));
    const int branch = carry(addItem("ct_log", 16, 2));
    // This piece shares the log's id but is built by addItem and gets its resource type by hand.
    // What counts is that it has no stack to draw three arrows from.
    Resource resource;
    resource.type = 11;
    manager.addComponent(branch, resource);
    select("ct_arrows");
    tab->slots.ingredients[0] = branch;
    tab->amountSlider.value = 3;
    EXPECT_EQ(tab->batchAmount(), 1);
    // The slider's maximum is checked after a frame has been drawn and its input handled, not
    // straight after the slot was filled.
    drawFrame();
    host->input();
    EXPECT_EQ(tab->amountSlider.maximum, 1) << "the slider offers no more than one";
    tab->slots.ingredients[0] = logs;
    // Set again because the frame above ran with a maximum of 1. Five logs at one an arrow cover
    // the 3 asked for.
    tab->amountSlider.value = 3;
    EXPECT_EQ(tab->batchAmount(), 3);
}

TEST_F(CraftingOrdersTest, AnOrderIsPaidHandedOverAndTakenByAnIdlePartner)
{
    const int worker = addWorker();
    const int logs = placeLogsForArrows(5, 3);
    playerEquipment().gold = 20;
    // Read beforehand so that the check depends on the difference of 6 alone and not on the wealth
    // the fixture gives the family.
    const std::int64_t familyBefore = FactionRegistry::instance().families[kFamilyId].wealth;
    ASSERT_TRUE(tab->commitCraft(worker, 6));
    EXPECT_EQ(playerEquipment().gold, 14);
    EXPECT_EQ(FactionRegistry::instance().families[kFamilyId].wealth, familyBefore + 6);
    EXPECT_EQ(manager.getComponent<Stackable>(logs).count, 2);
    const std::vector<CraftingOrder> orders = storedOrders();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].kind, 1);
    EXPECT_EQ(orders[0].item, "ct_arrows");
    EXPECT_EQ(orders[0].quantity, 3);
    // The order records the ingredients of one piece, although three logs left the stack (5 - 3 =
    // 2). Whoever refunds or counts an order must multiply by its quantity.
    EXPECT_EQ(orders[0].ingredients, (std::map<std::string, int>{{"ct_log", 1}}));
    EXPECT_TRUE(orders[0].started) << "an idle partner takes it at once";
    EXPECT_EQ(crafterOf(worker).plannedItem, "ct_arrows");
    EXPECT_EQ(crafterOf(worker).orderId, orders[0].id);
    EXPECT_EQ(tab->playerOrders.size(), 1u);
    EXPECT_TRUE(manager.getComponent<Actor>(player).actionQueue.empty()) << "the player does no work";

    // Uses up the two logs left in the slot; the fee of 0 keeps gold out of this second order.
    tab->amountSlider.value = 2;
    ASSERT_TRUE(tab->commitCraft(worker, 0));
    const std::vector<CraftingOrder> waiting = storedOrders();
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_FALSE(waiting[1].started) << "a busy partner lets it wait";
    EXPECT_EQ(crafterOf(worker).orderId, orders[0].id);
}

TEST_F(CraftingOrdersTest, NoOrderIsPlacedThatCouldNotBeWorkedOffOrPaidFor)
{
    struct Case
    {
        const char* what;
        // Breaks exactly one condition after worker, logs and gold are in place, so a refusal can
        // be put down to that condition.
        std::function<void(int worker, int logs)> spoil;
        // Passed to commitCraft as it is. It stays 0 where payment must not be the reason for the
        // refusal; 11 is one more than the 10 gold the player holds.
        std::int64_t fee;
    };
    const std::vector<Case> cases{
        {"a partner without a family", [&](int worker, int) { manager.removeComponent(worker, Kelvane::componentTypeId<Member>); }, 0},
        {"a family without a record", [&](int, int) { FactionRegistry::instance().families.erase(kFamilyId); }, 1},
        {"a partner working nowhere", [&](int worker, int) { manager.getComponent<Member>(worker).workplace = 0; }, 0},
        {"a fee above the player's gold", [&](int, int) {}, 11},
        {"logs no longer carried", [&](int, int logs) { ItemHelper::takeFromHolders(manager, logs); }, 0},
        {"too few logs left for the batch", [&](int, int logs) { manager.getComponent<Stackable>(logs).count = 2; }, 0},
    };
    for (const Case& test : cases) {
        // An earlier case may have erased the family record, so the factions are set up again for
        // each case.
        resetFactions();
        clearOrders();
        const int worker = addWorker();
        const int logs = placeLogsForArrows(5, 3);
        playerEquipment().gold = 10;
        test.spoil(worker, logs);
        // -1 stands for a missing record. contains has to be asked first, because indexing
        // families would create the very record whose absence is being tested.
        const std::int64_t wealth = FactionRegistry::instance().families.contains(kFamilyId)
                                        ? FactionRegistry::instance().families[kFamilyId].wealth
                                        : -1;
        EXPECT_FALSE(tab->commitCraft(worker, test.fee)) << test.what;
        EXPECT_TRUE(storedOrders().empty()) << test.what;
        EXPECT_EQ(playerEquipment().gold, 10) << test.what;
        if (wealth >= 0)
            EXPECT_EQ(FactionRegistry::instance().families[kFamilyId].wealth, wealth) << test.what;
        EXPECT_TRUE(crafterOf(worker).plannedItem.empty()) << test.what;
        // Indexing families for a partner without a family would leave an entry under id 0.
        EXPECT_FALSE(FactionRegistry::instance().families.contains(0)) << test.what << ": no default record was made";
        // The next case carries new logs and adds a new worker; leftovers of this one would still
        // sit in the player's pack.
        ItemHelper::takeFromHolders(manager, logs);
        manager.destroyEntity(worker);
    }
}

TEST_F(CraftingOrdersTest, AnUpgradeOrderMovesTheItemIntoTheCraftersPackInOneStep)
{
    const int worker = addWorker();
    const int club = carry(addItem("ct_club", 13, 1));
    const int ore = carry(addIngredient("ct_ore", 1));
    tab->mode = CraftingScreen::kUpgradingMode;
    tab->selectedItem = club;
    fillSlotsFromItem(manager, club, tab->slots);
    // Set after fillSlotsFromItem, which writes the slots from what the club is made of; the ore
    // is the piece to be added.
    tab->slots.ingredients[2] = ore;
    // Busy with an upgrade: a crafting order would be taken, an upgrade order waits.
    crafterOf(worker).plannedUpgrade = 999;
    ASSERT_TRUE(tab->commitUpgrade(worker, 0));
    const std::vector<CraftingOrder> orders = storedOrders();
    ASSERT_EQ(orders.size(), 1u);
    // Kind 2 marks an upgrade order, where the craft orders above have kind 1.
    EXPECT_EQ(orders[0].kind, 2);
    // An upgrade works on an existing entity, so the order names the club itself and not an item
    // definition.
    EXPECT_EQ(orders[0].result, static_cast<unsigned>(club));
    EXPECT_FALSE(orders[0].started);
    // A reference into the worker's Equipment, so it shows the pack as the commit left it. The two
    // searches below together prove a move: the club is in this pack and gone from the player's.
    const std::vector<std::uint32_t>& pack = manager.getComponent<Equipment>(worker).backpack;
    EXPECT_NE(std::find(pack.begin(), pack.end(), static_cast<std::uint32_t>(club)), pack.end());
    EXPECT_EQ(std::find(playerEquipment().backpack.begin(), playerEquipment().backpack.end(),
                        static_cast<std::uint32_t>(club)),
              playerEquipment().backpack.end());
    EXPECT_TRUE(playerEquipment().dropQueue.empty()) << "not over the ground";
    // The tab lets go of the club, which no longer belongs to the player's pack.
    EXPECT_EQ(tab->selectedItem, 0);

    const int ring = carry(addItem("ct_ring", 12, 1));
    const int moreOre = carry(addIngredient("ct_ore", 1));
    select("ct_ring");
    // The ring takes ore in the first slot and a log in the second, both filled after select has
    // chosen the recipe.
    tab->slots.ingredients[0] = moreOre;
    tab->mode = CraftingScreen::kCraftingMode;
    (void)ring;
    const int logs = carry(addIngredient("ct_log", 1));
    tab->slots.ingredients[1] = logs;
    ASSERT_TRUE(tab->commitCraft(worker, 0));
    EXPECT_TRUE(storedOrders().back().started);
    EXPECT_EQ(crafterOf(worker).plannedItem, "ct_ring");

    // No room in the crafter's pack, no upgrade order.
    std::fill(manager.getComponent<Equipment>(worker).backpack.begin(),
              manager.getComponent<Equipment>(worker).backpack.end(), 77u);
    const int second = carry(addItem("ct_club", 13, 1));
    tab->mode = CraftingScreen::kUpgradingMode;
    tab->selectedItem = second;
    fillSlotsFromItem(manager, second, tab->slots);
    EXPECT_FALSE(tab->commitUpgrade(worker, 0));
    // Still the club order and the ring order; the refused upgrade has added none.
    EXPECT_EQ(storedOrders().size(), 2u);
    // Takes the filler ids out again, so nothing later mistakes 77 for an item in this pack.
    std::fill(manager.getComponent<Equipment>(worker).backpack.begin(),
              manager.getComponent<Equipment>(worker).backpack.end(), 0u);
}

TEST_F(CraftingOrdersTest, TheCraftButtonRefusesACooldownAndForgetsItOnceRunOut)
{
    select("ct_club");
    // The cooldown is written into the tab's own copy of the recipe, after select, so the item
    // definitions stay as they were.
    for (nlohmann::json& entry : tab->recipeList)
        if (entry.at("id") == "ct_club")
            entry["craftable"]["cooldown"] = 60;
    clock.year = 1;
    clock.day = 5;
    clock.minute = 100.0f;
    // Runs out at minute 130 of day 5 in year 1, thirty minutes after the clock set above.
    playerCrafter().cooldowns["ct_club"] = CrafterEntry{130.0f, 5, 1};
    EXPECT_TRUE(tab->craftChecks(player).coolingDown);
    EXPECT_TRUE(playerCrafter().cooldowns.contains("ct_club"));
    clock.minute = 131.0f;
    // craftChecks is more than a query: asking it after minute 130 also removes the entry from the
    // crafter. At 131 the wait is over by one minute.
    EXPECT_FALSE(tab->craftChecks(player).coolingDown);
    EXPECT_FALSE(playerCrafter().cooldowns.contains("ct_club")) << "the entry goes once run out";
}

// The craft button's tooltip names what is lacking: each empty slot's ingredient or kind of material,
// then the missing tools, where one line for every case left the player to guess.
TEST_F(CraftingOrdersTest, TheCraftButtonNamesWhatTheRecipeStillLacks)
{
    // Message 778 is written by index, so the table must have at least 779 entries; max keeps a
    // longer table from being cut.
    messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 779));
    messages.messages[778] = Kelvane::TextLabel("Still needed: {}.", Kelvane::Color(200, 200, 200, 255), 0);
    // The type names are changed for this test alone and put back at its end.
    const auto savedTypes = std::make_pair(messages.resourceTypes, messages.toolTypes);
    messages.resourceTypes[3] = "Ore";
    messages.toolTypes[5] = "Fishing Tool";
    const int logs = carry(addIngredient("ct_log", 3));
    const int ore = carry(addIngredient("ct_ore", 2));
    struct Case
    {
        const char* recipe;
        std::vector<int> placed;
        const char* lacking;
    };
    // The club has two log slots and one for a kind of material. Both log slots empty read "Ash
    // Log x2"; with one filled the count is dropped. One stack of logs may stand in two slots. The
    // ring still lacks its tool once both slots are filled, and a recipe that lacks nothing gives
    // an empty text.
    const std::vector<Case> cases{
        {"ct_club", {}, "Ash Log x2, Ore"},
        {"ct_club", {logs}, "Ash Log, Ore"},
        {"ct_club", {logs, logs, ore}, ""},
        {"ct_ring", {}, "Copper Ore, Ash Log, Fishing Tool"},
        {"ct_ring", {ore, logs}, "Fishing Tool"},
        {"ct_apfel", {}, ""},
    };
    for (const Case& c : cases) {
        select(c.recipe);
        // Emptied after select, so no ingredient of the case before stays in a slot.
        tab->slots = CraftingSlots{};
        for (std::size_t i = 0; i < c.placed.size(); ++i)
            tab->slots.ingredients[i] = c.placed[i];
        EXPECT_EQ(tab->missingForCraft(tab->craftChecks(player)), c.lacking) << c.recipe << " with " << c.placed.size();
    }

    spawnAfterFixtureEntities();
    ItemScreenInput driver(manager, renderer, {1920.0f, 1080.0f});
    driver.run(*host);
    select("ct_ring");
    tab->slots = CraftingSlots{};
    tab->slots.ingredients[0] = ore;
    // A frame is run before the button is asked for its place, so the mouse aims at the panels as
    // they stand with this recipe.
    driver.frame();
    const Kelvane::Rect button = tab->craftButton(renderer);
    driver.moveTo({button.x() + button.width / 2.0f, button.y() + button.height / 2.0f});
    // Cleared after the mouse has moved, so only texts of the frame with the pointer on the button
    // are searched.
    renderer.texts.clear();
    driver.frame();
    EXPECT_TRUE(std::any_of(renderer.texts.begin(), renderer.texts.end(), [](const auto& text) {
        return text.text == "Still needed: Ash Log, Fishing Tool.";
    })) << "the tooltip over the button";
    std::tie(messages.resourceTypes, messages.toolTypes) = savedTypes;
}

TEST_F(CraftingOrdersTest, TheButtonFaceShowsWhetherAPressWouldBeTaken)
{
    const int worker = addWorker();
    placeLogsForArrows(5, 1);
    // Gold held and the tile expected: 4 gold just covers the fee of 4, 3 gold falls one short.
    const std::vector<std::pair<std::int64_t, int>> cases{{4, 1}, {3, 4}};
    for (const auto& [gold, tile] : cases) {
        playerEquipment().gold = gold;
        // The partner's list is built in the first frame; the price is put on it afterwards.
        drawFrame();
        // One in stock against one wanted leaves the price at the recipe's value; 301 then comes
        // to a fee of 4.
        FactionRegistry::instance().settlements[kMarketId].resources["ct_arrows"] = 1.0;
        FactionRegistry::instance().settlements[kMarketId].consumed["ct_arrows"] = 1;
        for (nlohmann::json& entry : tab->recipeList)
            if (entry.at("id") == "ct_arrows")
                entry["value"] = 301;
        // The second frame is the one that matters: it draws the button with the price in place.
        drawFrame();
        // A queued quad carries no tile number, so the tile is recognised by the corner of its
        // picture in the sheet.
        const Kelvane::Rect uv = assets.getTileSheet(31).tileUv(tile);
        bool found = false;
        for (const Kelvane::QueuedQuad& quad : quadsIn(kButtons, 20.29f, 20.31f))
            found = found || (quad.uv.x() == uv.x() && quad.uv.y() == uv.y());
        EXPECT_EQ(tab->craftingFee(worker), 4);
        EXPECT_TRUE(found) << "gold " << gold << " against a fee of 4 gives tile " << tile;
    }
}

TEST_F(CraftingOrdersTest, CancellingGivesBackWhatWasHandedOver)
{
    struct Case
    {
        const char* what;
        // Amounts for one piece, as an order stores them.
        std::map<std::string, int> ingredients;
        int quantity;
        bool packFull;
        // Units expected back, the amounts above times the quantity: 1 log and 2 ore a piece for
        // three pieces make 3 logs and 6 ore.
        std::map<std::string, int> units;
        // Pack entries expected back. Three branches come as 3 entries, ten logs as a single one.
        std::map<std::string, int> entities;
    };
    const std::vector<Case> cases{
        {"a stack of ten", {{"ct_log", 10}}, 1, false, {{"ct_log", 10}}, {{"ct_log", 1}}},
        {"three that do not stack", {{"ct_branch", 3}}, 1, false, {{"ct_branch", 3}}, {{"ct_branch", 3}}},
        {"one a piece for three pieces", {{"ct_log", 1}, {"ct_ore", 2}}, 3, false, {{"ct_log", 3}, {"ct_ore", 6}},
         {{"ct_log", 1}, {"ct_ore", 1}}},
        {"a full pack", {{"ct_log", 4}}, 1, true, {}, {}},
    };
    spawnAfterFixtureEntities();
    for (const Case& test : cases) {
        clearOrders();
        // Any entry other than 0 takes up a slot, so filling with 88 leaves no room for the
        // refund.
        playerEquipment().backpack.assign(playerEquipment().backpack.size(), test.packFull ? 88u : 0u);
        const int worker = addWorker();
        CraftingOrder order;
        order.kind = 1;
        order.item = "ct_arrows";
        order.quantity = test.quantity;
        order.ingredients = test.ingredients;
        const int id = storeOrder(worker, order);
        spawnAfterFixtureEntities();
        ASSERT_TRUE(cancel(id)) << test.what;
        EXPECT_TRUE(storedOrders().empty()) << test.what;
        // The filler must go before the clean-up below, which destroys whatever entity a pack
        // entry names.
        if (test.packFull)
            playerEquipment().backpack.assign(playerEquipment().backpack.size(), 0u);
        for (const auto& [definition, units] : test.units)
            EXPECT_EQ(unitsOf(definition), units) << test.what << ": " << definition;
        for (const auto& [definition, entities] : test.entities)
            EXPECT_EQ(entitiesOf(definition), entities) << test.what << ": " << definition;
        if (test.packFull) {
            int onTile = 0;
            // The player stands at 10, 10. The counts of all log layers there are added up, so the
            // check holds whether the refund lies in one stack or in several.
            for (const TileLayer& layer : map.levelAt(0)->tiles[10][10])
                if (layer.entityId != 0 && manager.has<Name>(layer.entityId) &&
                    manager.getComponent<Name>(layer.entityId).definitionId == "ct_log")
                    onTile += manager.getComponent<Stackable>(layer.entityId).count;
            EXPECT_EQ(onTile, 4) << "on the player's tile";
        }
        // Refunded items are destroyed so that the next case counts from an empty pack.
        for (std::uint32_t& entry : playerEquipment().backpack)
            if (entry != 0)
                manager.destroyEntity(static_cast<int>(entry));
        playerEquipment().backpack.assign(playerEquipment().backpack.size(), 0u);
        manager.destroyEntity(worker);
    }
}

TEST_F(CraftingOrdersTest, CancellingLeavesFinishedOrdersAndOtherWorkAlone)
{
    spawnAfterFixtureEntities();
    const int worker = addWorker();
    CraftingOrder working;
    working.kind = 1;
    working.item = "ct_arrows";
    working.ingredients = {{"ct_log", 1}};
    working.started = true;
    const int workingId = storeOrder(worker, working);
    // Ties the worker to the first order by hand, as if it had taken the order and were 40 percent
    // through it.
    crafterOf(worker).orderId = workingId;
    crafterOf(worker).plannedItem = "ct_arrows";
    crafterOf(worker).progress = 40.0f;
    manager.getComponent<Actor>(worker).actionQueue.push_back(Action(ActionType::Creating, "Crafting"));
    // Stored from the same record, started flag included. What makes it other work is that the
    // crafter's orderId names the first order, and that is what must protect the plan, the
    // progress and the queue.
    const int waitingId = storeOrder(worker, working);

    ASSERT_TRUE(cancel(waitingId));
    EXPECT_EQ(crafterOf(worker).plannedItem, "ct_arrows") << "the work on the other order goes on";
    EXPECT_EQ(crafterOf(worker).progress, 40.0f);
    EXPECT_EQ(manager.getComponent<Actor>(worker).actionQueue.size(), 1u);

    // Finished since the tab read the list: the live record refuses.
    tab->refreshOrders();
    // Copied before the flag changes, so the popup is opened with a record that still says the
    // order is not done.
    const CraftingOrder copy = tab->playerOrders.front();
    {
        BuildingRegistry& buildings = BuildingRegistry::instance();
        std::unique_lock guard(buildings.lock);
        // Written under the exclusive lock; the block ends here so that the lock is free again
        // before the popup is used.
        buildings.findOrder(kWorkshop, workingId)->done = true;
    }
    tab->cancelPopup.open(copy, manager);
    EXPECT_FALSE(tab->cancelPopup.cancelOrder(manager));
    EXPECT_EQ(unitsOf("ct_log"), 1) << "only the waiting order's log came back";
    EXPECT_EQ(storedOrders().size(), 1u);
}

TEST_F(CraftingOrdersTest, CancellingAnUpgradeReturnsTheItemFromTheCrafterAndAllThatWasAdded)
{
    spawnAfterFixtureEntities();
    const int worker = addWorker();
    const int club = addItem("ct_club", 13, 1);
    Craftable made;
    // What the club already consists of. It holds one ore, as many as the order adds, so a refund
    // reckoned against the club's own make-up would come to nothing.
    made.ingredients = {{"ct_log", 2}, {"ct_ore", 1}};
    manager.addComponent(club, made);
    // Puts the club where placing an upgrade order would have moved it.
    ItemHelper::putInContainer(manager, club, manager.getComponent<Equipment>(worker), false, false);
    CraftingOrder order;
    order.kind = 2;
    order.result = static_cast<unsigned>(club);
    order.ingredients = {{"ct_ore", 1}};
    order.started = true;
    const int id = storeOrder(worker, order);
    crafterOf(worker).orderId = id;
    crafterOf(worker).plannedUpgrade = static_cast<std::uint32_t>(club);
    // The order and the crafter both name the same single ore. It must be given back once, so
    // exactly one unit is expected below and the crafter's share must be emptied.
    crafterOf(worker).ingredients = {{"ct_ore", 1}};

    ASSERT_TRUE(cancel(id));
    EXPECT_EQ(entitiesOf("ct_club"), 1);
    const std::vector<std::uint32_t>& pack = manager.getComponent<Equipment>(worker).backpack;
    EXPECT_EQ(std::find(pack.begin(), pack.end(), static_cast<std::uint32_t>(club)), pack.end())
        << "the crafter no longer holds it";
    EXPECT_EQ(crafterOf(worker).plannedUpgrade, 0u);
    EXPECT_TRUE(crafterOf(worker).ingredients.empty());
    EXPECT_EQ(unitsOf("ct_ore"), 1) << "the ore the club was first made of does not eat the refund";
}

TEST_F(CraftingOrdersTest, ThePopupCancelsOnlyThroughItsConfirmButton)
{
    spawnAfterFixtureEntities();
    const int worker = addWorker();
    CraftingOrder order;
    order.kind = 1;
    order.item = "ct_arrows";
    order.ingredients = {{"ct_log", 2}};
    storeOrder(worker, order);
    tab->refreshOrders();
    ItemScreenInput driver(manager, renderer, {1920.0f, 1080.0f});
    driver.run(*host);
    driver.frame();
    tab->cancelPopup.open(tab->playerOrders.front(), manager);
    EXPECT_EQ(tab->cancelPopup.message, "Cancel the order for Arrows?");

    driver.tap(kEscape);
    EXPECT_FALSE(tab->cancelPopup.shown);
    EXPECT_EQ(storedOrders().size(), 1u) << "Escape cancels nothing";

    tab->cancelPopup.open(tab->playerOrders.front(), manager);
    // The corner of the window, well away from the confirm button, so Enter has nothing under the
    // pointer to press.
    driver.moveTo({5.0f, 5.0f});
    driver.tap(SDLK_RETURN);
    driver.frame();
    EXPECT_EQ(storedOrders().size(), 1u) << "Enter off the button cancels nothing";
    EXPECT_TRUE(tab->cancelPopup.shown);
    // takeEscape reports whether it used the key. With the popup open it closes it and returns
    // true; the next call finds nothing to close and returns false, which leaves Escape to the
    // menu.
    EXPECT_TRUE(tab->takeEscape()) << "the menu's Escape closes the popup first";
    EXPECT_FALSE(tab->cancelPopup.shown);
    EXPECT_FALSE(tab->takeEscape());

    // The confirm button, centred under the box in the middle of the window.
    tab->cancelPopup.open(tab->playerOrders.front(), manager);
    const GlobalSettings& settings = GlobalSettings::instance();
    const float s = settings.getUiScale();
    const Kelvane::Texture& box = assets.getUiImage(34);
    // The middle of the window less half the box. At scale 1, with a window 1080 high and a box of
    // 100, this is 540 - 50 = 490, and the click goes to 498 + 2 = 500, just inside the button's
    // edge.
    const float boxY = std::round(static_cast<float>(settings.resolution.y) / 2.0f - std::floor(box.height * s) / 2.0f);
    driver.click({static_cast<float>(settings.resolution.x) / 2.0f, std::floor(8.0f * s + boxY) + 2.0f});
    // One more frame after the click, since the closed popup and the tab's new list are both
    // checked below.
    driver.frame();
    EXPECT_TRUE(storedOrders().empty());
    EXPECT_FALSE(tab->cancelPopup.shown);
    EXPECT_EQ(unitsOf("ct_log"), 2);
    EXPECT_TRUE(tab->playerOrders.empty()) << "the list is read again";
}

TEST_F(CraftingOrdersTest, TheWorkPanelShowsProgressStaminaAndTheResumeButton)
{
    // Maxima of 0 draw empty parts instead of dividing by them.
    Stamina& stamina = manager.getOrAdd<Stamina>(player, Stamina{});
    stamina.maxStamina = 0.0f;
    stamina.maxFatigue = 0.0f;
    select("ct_club");
    playerCrafter().plannedItem = "ct_club";
    // Shown as a whole number, so 45.6 must read 46% and not 45%.
    playerCrafter().progress = 45.6f;
    ItemScreenInput driver(manager, renderer, {1920.0f, 1080.0f});
    driver.run(*host);
    driver.frame();
    const Kelvane::Rect slot = tab->workSlot();
    const float s = GlobalSettings::instance().getUiScale();
    // Just right of the work slot and a little above or below its middle, where hovering brings up
    // the progress tooltip. The offsets grow with the interface scale like the panel.
    driver.moveTo({slot.x() + slot.width + 10.0f * s, slot.y() + slot.height / 2.0f + 5.0f * s});
    renderer.texts.clear();
    driver.frame();
    bool progressShown = false;
    for (const auto& text : renderer.texts)
        progressShown = progressShown || text.text == "Progress: 46%";
    EXPECT_TRUE(progressShown);

    // Work is planned while the action queue is empty; that is the state in which the button is
    // offered.
    const Kelvane::Rect resume = tab->resumeButton(renderer);
    driver.click({resume.x() + 2.0f, resume.y() + 2.0f});
    // A reference to the live queue, so the count after the second click is current.
    const std::deque<Action>& queue = manager.getComponent<Actor>(player).actionQueue;
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.front().name, "Crafting");
    driver.click({resume.x() + 2.0f, resume.y() + 2.0f});
    EXPECT_EQ(queue.size(), 1u) << "no resume button while the queue holds an action";
}

TEST_F(CraftingOrdersTest, TheResultPanelShowsTheCraftersProductUntilDismissed)
{
    const int worker = addWorker();
    const int arrows = addItem("ct_arrows", 15, 1, 4);
    // Stands for a product the worker has just finished, without running the work.
    crafterOf(worker).lastItem = static_cast<std::uint32_t>(arrows);
    ItemScreenInput driver(manager, renderer, {1920.0f, 1080.0f});
    driver.run(*host);
    driver.frame();
    const Kelvane::Rect button = tab->resultButton(renderer);
    driver.click({button.x() + 2.0f, button.y() + 2.0f});
    // Pressing the panel's button writes to the worker's own component, so the product is not
    // shown again.
    EXPECT_EQ(crafterOf(worker).lastItem, 0u) << "the panel reads and clears the crafter's product";
}

TEST_F(CraftingOrdersTest, TheOrdersListNamesWhoMakesWhatAndHowFarItIs)
{
    spawnAfterFixtureEntities();
    const int worker = addWorker();
    FactionRegistry::instance().settlements[kMarketId].name = "Oakford";
    CraftingOrder order;
    order.kind = 1;
    order.item = "ct_arrows";
    order.quantity = 3;
    order.ingredients = {{"ct_log", 1}};
    order.started = true;
    order.done = true;
    storeOrder(worker, order);
    // The same record becomes a second, waiting order of a single piece, so the list shows one
    // finished and one waiting row.
    order.started = false;
    order.done = false;
    order.quantity = 1;
    storeOrder(worker, order);
    tab->refreshOrders();
    renderer.texts.clear();
    drawFrame();
    std::vector<std::string> shown;
    for (const auto& text : renderer.texts)
        shown.push_back(text.text);
    const auto has = [&](const std::string& text) { return std::find(shown.begin(), shown.end(), text) != shown.end(); };
    EXPECT_TRUE(has("3")) << "the count of a batch";
    EXPECT_TRUE(has("Ready")) << "started and done";
    // Searched as part of a text, because the row may join the place in line with other words.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [](const std::string& text) { return text.find("Place in line: 1") != std::string::npos; }));
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [](const std::string& text) { return text.find("Brannoc") == 0; }));

    // The tab's list is not read again here: the row looks at the crafter as it is drawn, so
    // losing Member is enough to change both orders.
    manager.removeComponent(worker, Kelvane::componentTypeId<Member>);
    renderer.texts.clear();
    drawFrame();
    int left = 0;
    for (const auto& text : renderer.texts)
        left += text.text == "The crafter has left." ? 1 : 0;
    EXPECT_EQ(left, 2);
}

TEST_F(CraftingOrdersTest, ALogDraggedFromThePickerOntoItsSlotIsCraftedByTheButton)
{
    const int logs = carry(addIngredient("ct_log", 3));
    spawnAfterFixtureEntities();
    ItemScreenInput driver(manager, renderer, {1920.0f, 1080.0f});
    driver.run(*host);
    select("ct_arrows");
    driver.frame();
    const auto centre = [](const Kelvane::Rect& r) { return glm::vec2(r.x() + r.width / 2.0f, r.y() + r.height / 2.0f); };
    // The logs are the only thing carried that fits, and they stand in the first picker cell. The
    // frame before has laid out the cells the drag aims at.
    driver.drag(centre(tab->pickerCell(0)), centre(tab->ingredientSlot(0)));
    ASSERT_EQ(tab->slots.ingredients[0], logs);
    driver.click(centre(tab->craftButton(renderer)));
    const std::deque<Action>& queue = manager.getComponent<Actor>(player).actionQueue;
    ASSERT_FALSE(queue.empty());
    EXPECT_EQ(queue.front().name, "Crafting");
    EXPECT_EQ(playerCrafter().plannedItem, "ct_arrows");
}

// Buying, crafting, ordering and calling orders off in any order keep every unit somewhere: in a pack,
// a stock, a tile, or held for the work (an order not yet taken, or the crafter's work, each once and
// for the whole batch); fees and prices only move gold between the player and the sellers.
TEST_F(CraftingOrdersTest, UnitsAndGoldAreKeptThroughBuyingCraftingOrderingAndCancelling)
{
    const int worker = addWorker();
    playerEquipment().gold = 400;
    carry(addIngredient("ct_log", 6));
    {
        Faction& family = FactionRegistry::instance().families[kFamilyId];
        // Stock for the buying steps, in addition to the six logs the player starts with.
        family.resources["ct_log"] = 5.0;
    }
    spawnAfterFixtureEntities();
    // Takes the ledger by value and returns it corrected. Three arrows at one log each are counted
    // as 1 by the ledger, so 1 x (3 - 1) = 2 are added to reach the 3 really held. max keeps an
    // unset count of 0 from subtracting a piece.
    const auto heldForWork = [&](ItemLedger ledger) {
        // The ledger counts what is held for one piece; a batch holds it once per piece.
        for (const int entity : manager.getStorage<Crafter>().direct) {
            const Crafter& craft = manager.getComponent<Crafter>(entity);
            for (const auto& [definition, amount] : craft.ingredients)
                ledger.units[definition] += static_cast<double>(amount) * (std::max(1, craft.batchCount) - 1);
        }
        // Orders already started are left out because their material is counted with the crafter;
        // adding it here too would count it twice.
        for (const auto& [building, orders] : BuildingRegistry::instance().orders)
            for (const CraftingOrder& order : orders)
                if (!order.started && !order.done)
                    for (const auto& [definition, amount] : order.ingredients)
                        ledger.units[definition] += static_cast<double>(amount) * (std::max(1, order.quantity) - 1);
        return ledger;
    };
    const auto goldSum = [](const ItemLedger& ledger) {
        // The 64-bit start value sets the type of the sum; a plain 0 would add up in int.
        return std::accumulate(ledger.gold.begin(), ledger.gold.end(), std::int64_t{0},
                               [](std::int64_t sum, const auto& entry) { return sum + entry.second; });
    };
    // Gives 0 when no logs are left. The step then commits with an empty slot, which must change
    // nothing.
    const auto firstLogs = [&] {
        for (std::uint32_t entry : playerEquipment().backpack)
            if (entry != 0 && manager.has<Name>(static_cast<int>(entry)) &&
                manager.getComponent<Name>(static_cast<int>(entry)).definitionId == "ct_log" &&
                manager.getComponent<Stackable>(static_cast<int>(entry)).count > 0)
                return static_cast<int>(entry);
        return 0;
    };

    std::map<std::string, int> done;
    // The fixed seed makes each run take the same steps, so a failing step number can be found
    // again. The remainder is used instead of a standard distribution, whose results differ
    // between libraries.
    std::mt19937 engine(90);
    for (int step = 0; step < 60; ++step) {
        const ItemLedger before = heldForWork(takeItemLedger(manager));
        // 0 buys, 1 crafts for the player, 2 orders from the worker and 3 cancels.
        const int choice = static_cast<int>(engine() % 4);
        std::string what;
        if (choice == 0) {
            what = "buy";
            select("ct_arrows");
            for (const PickerEntry& entry : tab->pickerEntries())
                if (entry.source != PickerSource::Carried) {
                    done[what] += tab->buyIngredient(entry.definition, entry.price, entry.source, entry.sellerId) ? 1 : 0;
                    // One purchase a step, from the first entry the player does not carry already.
                    break;
                }
        } else if (choice == 3) {
            what = "cancel";
            tab->refreshOrders();
            if (!tab->playerOrders.empty()) {
                // A copy, so it does not depend on playerOrders while the order is being called
                // off.
                const CraftingOrder order = tab->playerOrders[engine() % tab->playerOrders.size()];
                tab->cancelPopup.open(order, manager);
                done[what] += tab->cancelPopup.cancelOrder(manager) ? 1 : 0;
            }
        } else {
            const int who = choice == 1 ? player : worker;
            what = choice == 1 ? "own craft" : "order";
            select("ct_arrows");
            tab->slots = CraftingSlots{};
            tab->slots.ingredients[0] = firstLogs();
            tab->amountSlider.value = 1 + static_cast<int>(engine() % 3);
            // Pays what the tab asks of this crafter, which is 0 for the player. A refused commit
            // adds nothing to done, yet it is still held to the unchanged totals below.
            done[what] += tab->commitCraft(who, tab->craftingFee(who)) ? 1 : 0;
            // The player's own work is put aside so that the next one can start: what it holds stays held.
            if (choice == 1 && engine() % 2 == 0)
                manager.getComponent<Actor>(player).actionQueue.clear();
        }
        const ItemLedger after = heldForWork(takeItemLedger(manager));
        // Compared after each single step, so a loss is reported with the step and the kind of
        // action that caused it.
        EXPECT_EQ(after.units, before.units) << "step " << step << ": " << what;
        EXPECT_EQ(goldSum(after), goldSum(before)) << "step " << step << ": " << what;
        EXPECT_TRUE(after.faults.empty()) << "step " << step << ": " << what;
        EXPECT_GE(playerEquipment().gold, 0);
    }
    // done counts successes only. Without this check a run in which some kind of step was refused
    // each time would pass with nothing moved.
    for (const char* kind : {"buy", "own craft", "order", "cancel"})
        EXPECT_GT(done[kind], 0) << "the run tried every kind of step: " << kind;
}

// The track button marks the order's crafter for the minimap; any order of the same crafter takes the
// mark off again, and a player away from the loaded region marks nobody.
TEST_F(CraftingOrdersTest, TheTrackButtonMarksAndUnmarksTheCrafterOnlyInTheLoadedRegion)
{
    spawnAfterFixtureEntities();
    const int worker = addWorker();
    CraftingOrder order;
    order.kind = 1;
    order.item = "ct_arrows";
    storeOrder(worker, order);
    // Two orders with one crafter, so the second press goes through another row than the first.
    storeOrder(worker, order);
    tab->refreshOrders();
    ASSERT_EQ(tab->playerOrders.size(), 2u);
    Player& state = manager.getComponent<Player>(player);
    // 0 means that nobody is marked.
    state.markedEntity = 0;
    ItemScreenInput driver(manager, renderer, {1920.0f, 1080.0f});
    driver.run(*host);
    driver.frame();
    const auto press = [&](int index) {
        const Kelvane::Rect button = tab->orderTrackButton(index);
        driver.click({button.x() + button.width / 2.0f, button.y() + button.height / 2.0f});
    };
    // The region index belongs to a shared registry, so it is saved here and put back at the end.
    const int savedIndex = RegionMap::instance().regionIndex;
    RegionMap::instance().regionIndex = manager.getComponent<Position2D>(player).region;
    press(0);
    EXPECT_EQ(state.markedEntity, worker);
    press(1);
    EXPECT_EQ(state.markedEntity, 0) << "the same crafter, through another of its orders";

    // One more than the player's region is sure to differ from it, whichever region the fixture
    // uses.
    RegionMap::instance().regionIndex = manager.getComponent<Position2D>(player).region + 1;
    press(0);
    EXPECT_EQ(state.markedEntity, 0) << "the player stands in another region";
    EXPECT_EQ(tab->playerOrders.size(), 2u) << "no order was cancelled by a track press";
    RegionMap::instance().regionIndex = savedIndex;
}

// The work under way, a product waiting and six orders with a crafter of a long name: every quad in
// the window and every text inside its panel at every resolution.
TEST_F(CraftingOrdersTest, TheWorkResultAndOrdersPanelsKeepTheirTextsInsideAtEveryResolution)
{
    spawnAfterFixtureEntities();
    const int worker = addWorker();
    // Forty of a wide letter make a name far longer than a row is likely to hold.
    manager.getComponent<Name>(worker).name = std::string(40, 'W');
    FactionRegistry::instance().settlements[kMarketId].name = "Oakford upon the Long Water";
    select("ct_club");
    playerCrafter().plannedItem = "ct_club";
    playerCrafter().progress = 99.5f;
    playerCrafter().lastItem = static_cast<std::uint32_t>(addItem("ct_arrows", 15, 1, 40));
    manager.getOrAdd<Stamina>(player, Stamina(100.0f, 100.0f, 0.0f)).fatigue = 60.0f;
    CraftingOrder order;
    order.kind = 1;
    order.item = "ct_arrows";
    order.ingredients = {{"ct_log", 1}};
    for (int k = 0; k < 6; ++k) {
        // Quantities run 1, 41, 81 up to 201, so the rows hold counts of one to three digits. The
        // first order is finished, the second under way and the other four wait, which covers each
        // kind of row.
        order.quantity = 1 + 40 * k;
        order.started = k < 2;
        order.done = k == 0;
        storeOrder(worker, order);
    }
    expectTextsInBoxesAtEveryResolution(
        [&](Kelvane::Renderer& measuring, glm::vec2 window) {
            // A new screen for each resolution, so no layout or scroll state of the last one is
            // carried along.
            CraftingScreen screen(manager);
            screen.update(16.6f);
            screen.selectedRecipeId = "ct_club";
            screen.refreshOrders();
            // ASSERT returns from the enclosing function, which works here because this lambda
            // returns nothing; the one below returns a vector and could not use it.
            ASSERT_EQ(screen.playerOrders.size(), 6u);
            screen.layout(CraftingTabHost::menuContent(), measuring, GlobalSettings::instance().getUiScale());
            screen.drawUI(measuring);
            expectQuadsInWindow(measuring, window);
        },
        [&](glm::vec2) {
            CraftingScreen screen(manager);
            MeasuringRenderer measuring;
            measuring.loadFont(0, dejaVuPath, 12);
            // Must lay out with the same content area and scale as the drawing above, or the texts
            // would be measured against other boxes than the ones they were drawn in.
            screen.layout(CraftingTabHost::menuContent(), measuring, GlobalSettings::instance().getUiScale());
            // The date beside the sundial stands in the header above the panels.
            const Kelvane::Rect content = CraftingTabHost::menuContent();
            // y grows upward here, so the header reaches from the upper edge of the list panel to
            // the upper edge of the content. With a panel from 100 to 700 and content ending at
            // 780, the header is 80 high.
            const float headerBottom = screen.listPanel.y() + screen.listPanel.height;
            const Kelvane::Rect header(content.x(), headerBottom, content.width,
                                       content.y() + content.height - headerBottom);
            return std::vector<Kelvane::Rect>{screen.modeButton(), screen.searchFrame, screen.listPanel,
                                              screen.slotsPanel,   screen.pickerPanel, screen.ordersPanel,
                                              screen.goldBox(),    screen.carriedWeightBox(), header};
        });
}

} // namespace
