// The crafting tab of the core mod drawn by the real OpenGL backend under Xvfb and saved in the build
// folder: screenshots/crafting_tab.png, the recipes a new character knows with the club chosen, its two
// log slots, its ore slot and its magic slot; screenshots/crafting_work.png, the player's own work under
// way with its progress and stamina, and two orders with a smith in the orders list, one ready.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Stamina.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "ui/crafting/CraftingScreen.h"
#include "ui/items/CoreShotTest.h"

namespace {

constexpr unsigned kShotSmithy = 41;

class CraftingScreenshot : public CoreShotTest
{
  protected:
    ~CraftingScreenshot() override
    {
        {
            BuildingRegistry& buildings = BuildingRegistry::instance();
            WorldWriteLock guard(buildings.lock);
            buildings.orders.clear();
            buildings.lastOrderId = 0;
        }
        WorldWriteLock guard(FactionRegistry::instance().lock);
        FactionRegistry::instance().reset();
    }

    // The player with the recipes a new character knows.
    Crafter& giveBaseRecipes()
    {
        manager.addComponent(player, Equipment{});
        manager.addComponent(player, Name("player", "Maren", "", "", ""));
        Crafter crafter;
        const nlohmann::json character = coreShotFile("character.json");
        for (const nlohmann::json& recipe : character.at("base_recipes"))
            crafter.knownRecipes.insert(recipe.get<std::string>());
        manager.addComponent(player, crafter);
        return manager.getComponent<Crafter>(player);
    }

    bool drawn(const Kelvane::Rect& r) const
    {
        return gl->pixel(static_cast<int>(r.x() + r.width / 2.0f), static_cast<int>(r.y() + r.height / 2.0f)) !=
               Kelvane::Color(0, 0, 0, 255);
    }

    void shootTab(const std::string& name, CraftingScreen& tab)
    {
        shoot(name, [&](Kelvane::Renderer& renderer, float s) {
            const Kelvane::Rect content = menuContent(s);
            renderer.drawTexture(content, assets.getUiImage(143), 20.1f, Kelvane::WHITE);
            tab.layout(content, renderer, s);
            tab.drawUI(renderer);
        });
    }
};

} // namespace

TEST_F(CraftingScreenshot, TheBaseRecipesWithTheClubChosenThroughTheRealBackend)
{
    REQUIRE_DISPLAY_OR_SKIP();
    if (!openCoreShot())
        return;
    const Crafter& crafter = giveBaseRecipes();
    CraftingScreen tab(manager);
    tab.update(16.6f);
    // The first buildings a new character knows are built, not crafted: the tab lists the items.
    std::size_t items = 0;
    for (const std::string& id : crafter.knownRecipes)
        items += EntityDatabase::instance().getDefinitionJson(id).contains("item") ? 1 : 0;
    ASSERT_GT(items, 0u);
    ASSERT_EQ(tab.recipeList.size(), items);
    tab.selectedRecipeId = "core_2_Knotted_Club";
    // The input sets how many the slider offers: one club at a time.
    tab.input();
    shootTab("crafting_tab.png", tab);
    for (std::size_t k = 0; k < tab.recipeList.size(); ++k)
        EXPECT_TRUE(drawn(tab.gridCell(static_cast<int>(k)))) << "recipe cell " << k;
    for (int k = 0; k < 5; ++k) {
        EXPECT_TRUE(drawn(tab.ingredientSlot(k))) << "ingredient slot " << k;
        EXPECT_TRUE(drawn(tab.magicSlot(k))) << "magic slot " << k;
    }
    EXPECT_TRUE(drawn(tab.resultSlot()));
}

TEST_F(CraftingScreenshot, WorkUnderWayAProductAndTwoOrdersThroughTheRealBackend)
{
    REQUIRE_DISPLAY_OR_SKIP();
    if (!openCoreShot())
        return;
    Crafter& crafter = giveBaseRecipes();
    crafter.plannedItem = "core_2_Knotted_Club";
    crafter.progress = 62.0f;
    manager.getOrAdd<Stamina>(player, Stamina(100.0f, 100.0f, 0.0f)).stamina = 71.0f;

    // A smith of Oakford working at the smithy, with one order done and one waiting.
    int smith = 0;
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        factions.reset();
        Faction& town = factions.createSettlement("Oakford", 0, 500, "hearthfolk");
        smith = manager.createEntity();
        Faction& family = factions.createFamily({static_cast<unsigned>(smith)}, town.id, 40, "hearthfolk");
        Member member;
        member.family = family.id;
        member.workplace = kShotSmithy;
        manager.addComponent(smith, member);
    }
    manager.addComponent(smith, Name("core_2_Hearthfolk_Villager", "Brannoc", "", "", ""));
    manager.addComponent(smith, Crafter{});
    {
        BuildingRegistry& buildings = BuildingRegistry::instance();
        WorldWriteLock guard(buildings.lock);
        CraftingOrder order;
        order.kind = 1;
        order.customer = static_cast<unsigned>(player);
        order.crafter = static_cast<unsigned>(smith);
        order.item = "core_2_Iron_Dagger";
        order.quantity = 2;
        order.started = true;
        order.done = true;
        buildings.addOrder(kShotSmithy, order);
        order.item = "core_2_Iron_Helm";
        order.quantity = 1;
        order.started = false;
        order.done = false;
        buildings.addOrder(kShotSmithy, order);
    }

    CraftingScreen tab(manager);
    tab.update(16.6f);
    tab.refreshOrders();
    ASSERT_EQ(tab.playerOrders.size(), 2u);
    shootTab("crafting_work.png", tab);
    EXPECT_TRUE(drawn(tab.workSlot())) << "the club under way";
    for (int k = 0; k < 2; ++k)
        EXPECT_TRUE(drawn(tab.orderSlot(k))) << "order " << k;
}
