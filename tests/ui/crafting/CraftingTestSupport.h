#pragma once
// The crafting tab on the item screens' fixture: a handful of recipes and ingredients of its own (a club
// needing two logs, any ore and a magic slot, a ring, arrows that stack, a recipe asking for six of
// everything, and definitions that must never be listed), a player who crafts, and a host that drives
// the tab the way the in-game menu does: update, layout on the menu's content panel, drawing, input.

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Kelvane/log/LogCapture.h"
#include "components/Crafter.h"
#include "components/Resource.h"
#include "data/entities/EntityDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "ui/crafting/CraftingScreen.h"
#include "ui/items/ItemScreenTestSupport.h"
#include "ui/menu/MenuSound.h"

// Drives the crafting tab as the menu does.
using CraftingTabHost = MenuTabHost;

// A "resources" or "resource_types" list: each entry an id (a definition or a resource type) and an amount.
inline nlohmann::json craftingEntries(const std::vector<std::pair<nlohmann::json, int>>& entries)
{
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [id, amount] : entries) {
        nlohmann::json entry = nlohmann::json::object();
        entry["id"] = id;
        entry["amount"] = amount;
        list.push_back(entry);
    }
    return list;
}

// A craftable's data: its named ingredients, its resource types and its magic slots.
inline nlohmann::json craftingData(const std::vector<std::pair<nlohmann::json, int>>& resources,
                                   const std::vector<std::pair<nlohmann::json, int>>& types, int magic,
                                   const std::vector<int>& tools = {})
{
    nlohmann::json craftable = nlohmann::json::object();
    craftable["resources"] = craftingEntries(resources);
    craftable["resource_types"] = craftingEntries(types);
    craftable["magic_slots"] = magic;
    craftable["time"] = 30;
    craftable["tools"] = tools;
    return craftable;
}

inline nlohmann::json craftingFixtureRecipe(const std::string& id, const std::string& name, int itemType,
                                            nlohmann::json craftable, bool stacks = false)
{
    nlohmann::json definition = nlohmann::json::object();
    definition["id"] = id;
    definition["name"] = name;
    definition["description"] = "";
    definition["components"] = nlohmann::json::array({"item", "craftable"});
    if (stacks)
        definition["components"].push_back("stackable");
    definition["item"]["type"] = itemType;
    definition["item"]["image"] = 1;
    definition["craftable"] = std::move(craftable);
    return definition;
}

class CraftingTabTest : public ItemScreenTest
{
  protected:
    void SetUp() override
    {
        ItemScreenTest::SetUp();
        savedDefinitions = EntityDatabase::instance().definitions();
        std::map<std::string, nlohmann::json> byId;
        const auto add = [&](nlohmann::json definition) {
            const std::string id = definition.at("id").get<std::string>();
            byId[id] = std::move(definition);
        };
        const auto ingredient = [&](const std::string& id, const std::string& name, int type, int magic) {
            nlohmann::json definition = nlohmann::json::object();
            definition["id"] = id;
            definition["name"] = name;
            definition["description"] = "";
            definition["components"] = nlohmann::json::array({"name", "item", "resource", "stackable"});
            definition["item"]["type"] = 16;
            definition["item"]["image"] = 2;
            definition["resource"]["type"] = type;
            definition["resource"]["magic_ingredient"] = magic;
            definition["resource"]["quality"] = 1;
            add(definition);
        };
        ingredient("ct_log", "Ash Log", 11, 0);
        ingredient("ct_ore", "Copper Ore", 3, 0);
        ingredient("ct_dust", "Star Dust", 7, 2);
        add(craftingFixtureRecipe("ct_club", "Knotted Club", 13, craftingData({{"ct_log", 2}}, {{3, 1}}, 1)));
        add(craftingFixtureRecipe("ct_ring", "copper ring", 12, craftingData({{"ct_ore", 1}, {"ct_log", 1}}, {}, 0, {5})));
        add(craftingFixtureRecipe("ct_arrows", "Arrows", 15, craftingData({{"ct_log", 1}}, {}, 0), true));
        add(craftingFixtureRecipe("ct_apfel", "Äpfel", 20, craftingData({}, {}, 0)));
        add(craftingFixtureRecipe("ct_six", "Sixfold Charm", 3, craftingData({}, {{3, 6}}, 6)));
        // Known, but never listed: a building has no "item", a plain club is not craftable.
        nlohmann::json bench = craftingFixtureRecipe("ct_bench", "Bench", 0, craftingData({}, {}, 0));
        bench.erase("item");
        add(bench);
        nlohmann::json plain = craftingFixtureRecipe("ct_plain", "Plain Club", 13, craftingData({}, {}, 0));
        plain["components"] = nlohmann::json::array({"item"});
        add(plain);
        {
            LogCapture errors;
            EntityDatabase::instance().loadDefinitions(byId);
            EXPECT_EQ(errors.text(), "") << "the fixture's definitions load whole";
        }
        for (const auto& [id, definition] : byId)
            assets.itemTileSheets[id] = itemPictures();

        Crafter crafter;
        crafter.knownRecipes = {"ct_club", "ct_ring", "ct_arrows", "ct_apfel", "ct_six", "ct_bench", "ct_plain"};
        manager.addComponent(player, crafter);
        const std::pair<int, const char*> texts[] = {
            {51, "Upgrades"}, {106, "Craft"}, {131, "Recipes"}, {414, "Choose an item"}, {415, "Any material"},
            {478, "{}'s recipes"}, {480, "Orders"}, {501, "Improve"}, {597, "Same kind"}, {328, "Weapons"},
            {329, "Shields"}, {330, "Arrows"}, {331, "Jewellery"}, {332, "Clothing"}, {333, "Armour"},
            {334, "Goods"}, {335, "Materials"}};
        for (const auto& [id, text] : texts)
            messages.messages[static_cast<std::size_t>(id)] = Kelvane::TextLabel(text, Kelvane::Color(200, 200, 200, 255), 0);
        setMenuSoundHook([this](int type) { sounds.push_back(type); });
        tab = std::make_unique<CraftingScreen>(manager);
        host = std::make_unique<CraftingTabHost>(manager, *tab);
    }

    void TearDown() override
    {
        host.reset();
        tab.reset();
        setMenuSoundHook({});
        EntityDatabase::instance().loadDefinitions(savedDefinitions);
        ItemScreenTest::TearDown();
    }

    Crafter& playerCrafter() { return manager.getComponent<Crafter>(player); }

    // A stack of a fixture ingredient with its Resource, as the picker would offer it.
    int addIngredient(const std::string& definition, int count)
    {
        const nlohmann::json& data = EntityDatabase::instance().getDefinitionJson(definition);
        const int item = addItem(definition, 16, 2, count);
        Resource resource;
        resource.type = data.at("resource").at("type").get<int>();
        resource.magicIngredient = data.at("resource").at("magic_ingredient").get<int>();
        resource.quality = 1;
        manager.addComponent(item, resource);
        return item;
    }

    // One frame of the tab without input of its own: update, layout and drawing.
    void drawFrame()
    {
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        host->update(17.0f);
        host->drawUI(renderer);
    }

    void select(const std::string& recipe)
    {
        tab->refreshRecipeList();
        tab->selectedRecipeId = recipe;
        validateSlots(manager, tab->currentSlotNeeds(), tab->slots);
    }

    std::map<std::string, nlohmann::json> savedDefinitions;
    std::unique_ptr<CraftingScreen> tab;
    std::unique_ptr<CraftingTabHost> host;
    std::vector<int> sounds;
};
