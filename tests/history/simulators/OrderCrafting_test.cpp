// Crafters work off the orders at their workplaces within a quarter of each day and hand the items
// they make to whoever ordered them.

#include "history/simulators/OrderCraftingSimulator.h"

#include <gtest/gtest.h>

#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Ownership.h"
#include "components/Stackable.h"
#include "data/history/HistoryItemRules.h"
#include "history/HistoryTestSupport.h"

namespace {

using historytest::HistoryInvariants;

// The one item type that the rule in SetUp gives a slot to; the others get -1 and go to the
// backpack.
constexpr int weaponType = 13;
constexpr auto weaponSlot = static_cast<int>(EquipmentSlot::TorsoArmor);

// Builds a definition that needs neither resources nor tools, so that time alone limits the
// crafting. The time is in minutes for one piece.
nlohmann::json craftableItem(const std::string& id, int itemType, double time, bool stackable = false)
{
    nlohmann::json components = nlohmann::json::array({"name", "item", "value", "craftable"});
    if (stackable)
        components.push_back("stackable");
    return {{"id", id},
            {"name", id},
            {"description", ""},
            {"components", components},
            {"item", {{"image", 0}, {"type", itemType}}},
            {"value", 10},
            {"craftable", {{"time", time}, {"resources", nlohmann::json::array()}, {"tools", nlohmann::json::array()}}}};
}

// A test places orders with order(), lets days pass with run() and reads the outcome back through
// orders(), made(), carries() and the crafter's own component.
class OrderCrafting : public historytest::HistoryWorld
{
  protected:
    void SetUp() override
    {
        HistoryWorld::SetUp();
        // The items are added to a copy of the shared definitions and loaded in one go, before the
        // family and its people are created.
        std::map<std::string, nlohmann::json> definitions = historytest::historyDefinitions();
        // At 360 working minutes a day one tunic, one cloak or a few arrows fit into a day, while
        // a banner takes exactly two.
        definitions["tunic"] = craftableItem("tunic", 8, 100);
        definitions["cloak"] = craftableItem("cloak", 10, 250);
        definitions["arrow"] = craftableItem("arrow", 15, 4, true);
        definitions["spear"] = craftableItem("spear", weaponType, 100);
        definitions["banner"] = craftableItem("banner", 16, 720);
        EntityDatabase::instance().loadDefinitions(definitions);
        // A quarter of 1440 gives each crafter the 360 minutes that the numbers in the tests rest
        // on.
        clock.minutesPerDay = 1440;
        HistoryItemRules rules = defaultHistoryItemRules();
        // Notes which ingredients the crafter's record held when the item was made, then empties
        // the record so that they cannot be counted for the next item.
        rules.setCraftable = [this](Manager&, int, Crafter& record, int item) {
            crafted[item] = record.ingredients;
            record.ingredients.clear();
        };
        rules.equipSlotForItem = [](Manager&, int, int itemType, const Equipment&) {
            return itemType == weaponType ? weaponSlot : -1;
        };
        setHistoryItemRules(rules);
        home = family(settlement());
        crafter = person(home, 1, 30);
        customer = person(home, 2, 30);
        WorldWriteLock guard(manager.mutex);
        // Only the crafter gets a Crafter component, while both get Equipment, since a made item
        // may end up with either.
        manager.getOrAdd<Crafter>(crafter);
        manager.getOrAdd<Equipment>(crafter);
        manager.getOrAdd<Equipment>(customer);
    }

    void TearDown() override
    {
        // The rules set above hold a pointer to this fixture, so they must be replaced before it
        // is destroyed.
        setHistoryItemRules(defaultHistoryItemRules());
        HistoryWorld::TearDown();
    }

    // Puts an order on the workplace's list and returns its id. A 0 for who or by means the
    // fixture's customer or crafter, since a default argument cannot name a member.
    int order(const std::string& item, int quantity = 1, int who = 0, unsigned workplace = 7, int by = 0)
    {
        WorldWriteLock guard(BuildingRegistry::instance().lock);
        CraftingOrder made;
        // An order without an item is of kind 2, an upgrade; the item it concerns is then named by
        // its result.
        made.kind = item.empty() ? 2 : 1;
        made.item = item;
        made.quantity = quantity;
        made.ingredients = {{"bone", 2}};
        made.customer = static_cast<unsigned>(who == 0 ? customer : who);
        made.crafter = static_cast<unsigned>(by == 0 ? crafter : by);
        return BuildingRegistry::instance().addOrder(workplace, made);
    }

    // Returns a copy taken under the lock, so a test must call it again after each run. A
    // workplace with no entry gives an empty list, just like one whose orders are all gone.
    std::vector<CraftingOrder> orders(unsigned workplace = 7)
    {
        WorldReadLock guard(BuildingRegistry::instance().lock);
        const auto found = BuildingRegistry::instance().orders.find(workplace);
        return found == BuildingRegistry::instance().orders.end() ? std::vector<CraftingOrder>{} : found->second;
    }

    // The items of the definition that exist.
    std::vector<int> made(const std::string& item)
    {
        WorldReadLock guard(manager.mutex);
        std::vector<int> found;
        // Compares the definition's id, not the name shown. Items that a test created itself are
        // counted too.
        for (const int entity : manager.getEntities(Kelvane::componentTypeId<Name>))
            if (manager.getComponent<Name>(entity).definitionId == item)
                found.push_back(entity);
        return found;
    }

    // Each call uses a fresh simulator, so whatever lasts from one run to the next has to be
    // stored in the Crafter component and the orders.
    void run(int days = 1)
    {
        OrderCraftingSimulator simulator;
        simulator.run(days);
    }

    bool carries(int entity, int item)
    {
        const Equipment equipment = component<Equipment>(entity);
        // Exactly one entry must hold the item: an item packed twice fails as well. Items worn in
        // a slot do not count.
        return std::count(equipment.backpack.begin(), equipment.backpack.end(), static_cast<std::uint32_t>(item)) == 1;
    }

    // The ingredients by the id of the made item, as noted by the setCraftable rule.
    std::map<int, std::map<std::string, int>> crafted;
    int home = 0;
    int crafter = 0;
    int customer = 0;
};

TEST_F(OrderCrafting, ADayGivesACrafterAQuarterOfItsMinutes)
{
    struct Case
    {
        const char* name;
        const char* item;
        int quantity;
        // Read only when the order takes more than one run, so the first case's 0 is never
        // compared.
        float progressAfterOne;
        int runsToFinish;
    };
    for (const Case& c : {
             // Two tunics take 200 of the 360 minutes and are done in one run. Two cloaks or five
             // tunics take 500, so the first day brings 360 / 500 = 72 percent and the second has
             // 140 minutes left to do.
             Case{"2 of 100 minutes", "tunic", 2, 0.0f, 1},
             Case{"2 of 250 minutes", "cloak", 2, 72.0f, 2},
             Case{"5 of 100 minutes", "tunic", 5, 72.0f, 2},
         }) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        order(c.item, c.quantity);
        HistoryInvariants invariants;
        run();
        if (c.runsToFinish > 1) {
            EXPECT_TRUE(made(c.item).empty());
            // Progress is the percentage of the whole batch, not of a single piece.
            EXPECT_FLOAT_EQ(component<Crafter>(crafter).progress, c.progressAfterOne);
            EXPECT_TRUE(orders().at(0).started);
            run();
        }
        // One entity comes out of the order although it asks for two or five pieces.
        ASSERT_EQ(made(c.item).size(), 1u);
        EXPECT_TRUE(orders().empty()) << "a done order of another than the player leaves the list";
        // The finished task must leave nothing behind, or the next order would start with a false
        // credit.
        const Crafter free = component<Crafter>(crafter);
        EXPECT_TRUE(free.plannedItem.empty());
        EXPECT_FLOAT_EQ(free.progress, 0.0f);
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

TEST_F(OrderCrafting, AFinishedOrderIsMadeOnceAndOwnedAndCarriedByItsCustomer)
{
    order("tunic");
    HistoryInvariants invariants;
    run();
    // The second run would show an order that is carried out again after it is done.
    run();

    const std::vector<int> tunics = made("tunic");
    ASSERT_EQ(tunics.size(), 1u);
    const int tunic = tunics[0];
    EXPECT_EQ(component<Ownership>(tunic).owner, customer);
    EXPECT_TRUE(carries(customer, tunic));
    EXPECT_FALSE(carries(crafter, tunic));
    // at() throws if the setCraftable rule was never called for this item.
    EXPECT_EQ(crafted.at(tunic), (std::map<std::string, int>{{"bone", 2}})) << "the order's ingredients";
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

TEST_F(OrderCrafting, WhereTheMadeItemGoes)
{
    struct Case
    {
        const char* name;
        const char* item;
        bool forPlayer;
        bool packFull;
    };
    for (const Case& c : {
             Case{"a weapon into its slot", "spear", false, false},
             Case{"the player's order waits with the crafter", "tunic", true, false},
             Case{"no free carried entry", "tunic", false, true},
         }) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        int worn = 0;
        {
            WorldWriteLock guard(manager.mutex);
            // A bare entity is enough, as only its id is worn. It sits in the weapon slot in all
            // three cases, so the other two show that the slot is left alone.
            worn = manager.createEntity();
            manager.getComponent<Equipment>(customer).slots[weaponSlot] = static_cast<std::uint32_t>(worn);
            // Fills each entry with the same id, so that the customer has no free place for the
            // tunic.
            if (c.packFull)
                std::fill(manager.getComponent<Equipment>(customer).backpack.begin(),
                          manager.getComponent<Equipment>(customer).backpack.end(), static_cast<std::uint32_t>(worn));
        }
        // Set before the order is placed, which makes the player its customer.
        if (c.forPlayer)
            playerEntityId = customer;
        const int id = order(c.item);
        HistoryInvariants invariants;
        run();
        const std::vector<int> items = made(c.item);
        ASSERT_EQ(items.size(), 1u);
        const int item = items[0];
        // Ownership passes to the customer in all three cases, even where the item is not carried
        // by them.
        EXPECT_EQ(component<Ownership>(item).owner, customer);
        const Equipment equipment = component<Equipment>(customer);
        if (std::string(c.item) == "spear") {
            EXPECT_EQ(equipment.slots[weaponSlot], static_cast<std::uint32_t>(item));
            WorldReadLock guard(manager.mutex);
            EXPECT_FALSE(manager.entities.contains(worn)) << "what was worn there is gone";
        } else if (c.forPlayer) {
            // The order stays on the list, marked as done and naming the item, while the crafter
            // keeps the item in its own pack.
            EXPECT_TRUE(carries(crafter, item));
            const std::vector<CraftingOrder> left = orders();
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(left[0].id, id);
            EXPECT_TRUE(left[0].done);
            EXPECT_EQ(left[0].result, static_cast<unsigned>(item));
        } else {
            // With a full pack nobody carries the item: it exists and is owned, and nothing is
            // pushed out to make room.
            EXPECT_FALSE(carries(customer, item));
            EXPECT_FALSE(carries(crafter, item));
            EXPECT_EQ(equipment.slots[weaponSlot], static_cast<std::uint32_t>(worn));
        }
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

TEST_F(OrderCrafting, AStackIsOneItemOfTheOrderedCount)
{
    // Five arrows at 4 minutes each take 20 minutes, so one run is enough.
    order("arrow", 5);
    HistoryInvariants invariants;
    run();
    const std::vector<int> arrows = made("arrow");
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(component<Stackable>(arrows[0]).count, 5);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

TEST_F(OrderCrafting, ACrafterTakesUpItsNextOrderOnlyOnceTheLastIsMade)
{
    order("tunic");
    order("tunic");
    HistoryInvariants invariants;
    run();
    EXPECT_EQ(made("tunic").size(), 1u);
    ASSERT_EQ(orders().size(), 1u);
    // The first tunic leaves 260 of the day's 360 minutes, enough for the second, yet it is not
    // even started.
    EXPECT_FALSE(orders()[0].started) << "the finishing crafter waited for the run's end";
    run();
    EXPECT_EQ(made("tunic").size(), 2u);
    run(5);
    EXPECT_EQ(made("tunic").size(), 2u) << "no order made twice";
    EXPECT_TRUE(orders().empty());
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

TEST_F(OrderCrafting, AnOrderIsCreditedOnlyWithTheTimeOfItsOwnTask)
{
    // The crafter is halfway through a cloak of an order at a later workplace.
    const int cloakOrder = order("cloak", 2, 0, 9);
    order("tunic", 1, 0, 7);
    {
        WorldWriteLock guard(manager.mutex);
        Crafter& busy = manager.getComponent<Crafter>(crafter);
        // The task is written straight into the component, matching the order in item, count and
        // id. Half of the 500 minutes remain.
        busy.plannedItem = "cloak";
        busy.batchCount = 2;
        busy.orderId = cloakOrder;
        busy.progress = 50.0f;
    }
    HistoryInvariants invariants;
    run();
    // After the cloaks 110 minutes are left, which would cover the tunic's 100, but they are not
    // passed on to it.
    EXPECT_TRUE(made("tunic").empty()) << "the tunic waits for the cloak";
    EXPECT_EQ(made("cloak").size(), 1u) << "250 minutes left of the cloak, 360 to spend";
    run();
    EXPECT_EQ(made("tunic").size(), 1u);
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

TEST_F(OrderCrafting, ACrafterGoesOnWithItsTaskWhereverItsOrderIsListed)
{
    // The crafter's task, two cloaks, needs 500 minutes: more than a day's 360. A tunic is ordered
    // from it as well.
    enum class Task {
        EarlierWorkplace,
        LaterInTheList,
        // The crafter's order id matches no order, though a cloak order stands on the list.
        Gone,
        DoneForThePlayer,
        // A loaded task carries the order id 0, so only its item can tie it to an order.
        LoadedOfAnItemNoneOrders,
        LoadedListedFirst,
    };
    struct Case
    {
        const char* name;
        Task task;
        // Whether the crafter keeps the task, or drops it and takes up the tunic within the same
        // run.
        bool goesOn;
    };
    for (const Case& c : {
             Case{"its order at an earlier workplace", Task::EarlierWorkplace, true},
             Case{"its order listed after the tunic", Task::LaterInTheList, true},
             Case{"its order gone", Task::Gone, false},
             Case{"its order done and kept for the player", Task::DoneForThePlayer, false},
             Case{"loaded, of an item no order asks for", Task::LoadedOfAnItemNoneOrders, false},
             Case{"loaded, its item's order listed first", Task::LoadedListedFirst, true},
         }) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // A second crafter of the workplace, its banner listed first, spends its own 360 minutes.
        const int neighbour = person(home, 3, 30);
        {
            WorldWriteLock guard(manager.mutex);
            manager.getOrAdd<Crafter>(neighbour);
        }
        // Listed before the crafter's own orders, so minutes shared by the whole workplace would
        // be used up by the banner.
        order("banner", 1, 0, 7, neighbour);
        int taskOrder = 0;
        // The order of the calls is the order on the list, so each case places the cloaks before
        // or after the tunic on purpose.
        switch (c.task) {
        case Task::EarlierWorkplace:
            taskOrder = order("cloak", 2, 0, 5);
            order("tunic");
            break;
        case Task::LaterInTheList:
        case Task::Gone:
        case Task::LoadedOfAnItemNoneOrders:
            order("tunic");
            taskOrder = order("cloak", 2);
            break;
        case Task::DoneForThePlayer:
        case Task::LoadedListedFirst:
            taskOrder = order("cloak", 2);
            order("tunic");
            break;
        }
        if (c.task == Task::DoneForThePlayer) {
            playerEntityId = customer;
            // findOrder returns a pointer into the registry, so the lock is held until the last
            // write through it.
            WorldWriteLock guard(BuildingRegistry::instance().lock);
            CraftingOrder* kept = BuildingRegistry::instance().findOrder(7, taskOrder);
            kept->done = true;
            kept->result = static_cast<unsigned>(neighbour);
        }
        const bool loaded = c.task == Task::LoadedOfAnItemNoneOrders || c.task == Task::LoadedListedFirst;
        {
            WorldWriteLock guard(manager.mutex);
            Crafter& busy = manager.getComponent<Crafter>(crafter);
            busy.plannedItem = c.task == Task::LoadedOfAnItemNoneOrders ? "spear" : "cloak";
            busy.batchCount = 2;
            // Gives 0 for a loaded task, an id 100 too high for the order that is gone, and
            // otherwise the id of the real order.
            busy.orderId = loaded ? 0 : c.task == Task::Gone ? taskOrder + 100 : taskOrder;
        }
        HistoryInvariants invariants;
        run();
        const Crafter after = component<Crafter>(crafter);
        if (c.goesOn) {
            EXPECT_EQ(after.plannedItem, "cloak");
            // 360 of the 500 minutes are 72 percent, so no minute went to the tunic.
            EXPECT_FLOAT_EQ(after.progress, 72.0f);
            EXPECT_TRUE(made("tunic").empty()) << "the tunic waits for the cloaks";
        } else {
            EXPECT_TRUE(after.plannedItem.empty());
            // Dropping the task costs no day: the tunic's 100 minutes are spent in the same run.
            EXPECT_EQ(made("tunic").size(), 1u) << "the dropped task gives way to the tunic";
        }
        EXPECT_TRUE(made("cloak").empty());
        EXPECT_TRUE(made("spear").empty());
        // Each crafter has 360 minutes of its own, whatever the other one does.
        EXPECT_FLOAT_EQ(component<Crafter>(neighbour).progress, 50.0f) << "360 of the banner's 720 minutes";
        EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
    }
}

TEST_F(OrderCrafting, ACrafterWhoseTaskLostItsOrderTakesUpTheNextOne)
{
    order("tunic");
    {
        WorldWriteLock guard(manager.mutex);
        Crafter& busy = manager.getComponent<Crafter>(crafter);
        // The one order asks for a tunic, so neither the item nor the id of this task leads to an
        // order.
        busy.plannedItem = "cloak";
        busy.orderId = 40;
        // A single cloak at 90 percent lacks only 25 minutes, so it would be finished within the
        // day if the task were not dropped.
        busy.progress = 90.0f;
    }
    HistoryInvariants invariants;
    run();
    EXPECT_EQ(made("tunic").size(), 1u);
    EXPECT_TRUE(made("cloak").empty());
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

TEST_F(OrderCrafting, AnUpgradeIsTimedByItsItemAndMakesNothing)
{
    // The item to be upgraded has to exist beforehand; its 720 minutes set the time of the
    // upgrade.
    const int old = EntityDatabase::instance().createEntity("banner", Kelvane::noPosition, manager);
    ASSERT_NE(old, 0);
    const int id = order("");
    {
        WorldWriteLock guard(BuildingRegistry::instance().lock);
        // order() leaves the result unset, so the old item is entered afterwards, before the first
        // run sees the order.
        BuildingRegistry::instance().findOrder(7, id)->result = static_cast<unsigned>(old);
    }
    HistoryInvariants invariants;
    run();
    EXPECT_FLOAT_EQ(component<Crafter>(crafter).progress, 50.0f) << "360 of the banner's 720 minutes";
    run();
    // The one banner is the old one, so the upgrade has created no second.
    EXPECT_EQ(made("banner").size(), 1u);
    const std::vector<CraftingOrder> left = orders();
    ASSERT_EQ(left.size(), 1u);
    // After the full 720 minutes the order is still listed as started but not done, and it still
    // names the old item.
    EXPECT_FALSE(left[0].done);
    EXPECT_TRUE(left[0].started);
    EXPECT_EQ(left[0].result, static_cast<unsigned>(old));
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

TEST_F(OrderCrafting, AnOrderWhoseCrafterCannotCraftLosesItsCrafter)
{
    order("tunic");
    {
        WorldWriteLock guard(manager.mutex);
        // The order was placed while the crafter could still craft, so it names someone who has
        // lost the ability since.
        manager.removeComponentIfPresent(crafter, Kelvane::componentTypeId<Crafter>);
    }
    HistoryInvariants invariants;
    run();
    ASSERT_EQ(orders().size(), 1u);
    // The order itself survives with its crafter set to 0, the value for none.
    EXPECT_EQ(orders()[0].crafter, 0u);
    EXPECT_TRUE(made("tunic").empty());
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

} // namespace
