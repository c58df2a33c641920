#pragma once
// The trading overlay on the item screens' fixture: a family "Ashgrove" of the settlement "Millbrook"
// with gold, stock and items of its own, a partner of that family the player trades with, a few trade
// goods (biscuits that stack, planks that do not, arrows and swords made by crafting), and a second,
// player-founded settlement to send bought goods to.

#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "components/Achievements.h"
#include "components/Craftable.h"
#include "components/Member.h"
#include "components/Player.h"
#include "components/Value.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/FactionRegistry.h"
#include "data/texts/MessageLog.h"
#include "ui/items/ItemScreenTestSupport.h"
#include "ui/menu/MenuSound.h"
#include "ui/trading/TradingScreen.h"

class TradingTest : public ItemScreenTest
{
  protected:
    static constexpr int kFamily = 1;
    static constexpr int kSettlement = 1;
    static constexpr int kOwnSettlement = 2;

    void SetUp() override
    {
        ItemScreenTest::SetUp();
        setMenuSoundHook([](int) {});
        messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 560));
        const auto text = [&](int id, const std::string& words) {
            messages.messages[static_cast<std::size_t>(id)] =
                Kelvane::TextLabel(words, Kelvane::Color(200, 200, 200, 255), 0);
        };
        text(27, "{} lies at your feet.");
        text(36, "Backpack");
        text(449, "family");
        text(282, "Name");
        text(528, "Price");
        text(529, "Amount");
        text(469, "Trade");
        text(167, "To me");
        text(551, "Stolen goods sold.");

        EntityDatabase& definitions = EntityDatabase::instance();
        savedDefinitions = definitions.definitions();
        good("tr_biscuit", "Biscuit", 20, 250, true, false, 0.5);
        good("tr_plank", "Plank", 16, 100, false, false, 2.0);
        good("tr_arrow", "Arrow", 15, 10, true, true, 0.1);
        good("tr_sword", "Sword", 13, 5000, false, true, 3.0);
        good("tr_anvil", "Anvil", 16, 1, false, false, 100000.0);
        good("tr_staff", "Staff", 13, 500, false, true, 1.5);
        std::map<std::string, nlohmann::json> all = savedDefinitions;
        all.insert(fixtureGoods.begin(), fixtureGoods.end());
        // Loaded, not merely put, so spawned goods take their value and weight from them.
        definitions.loadDefinitions(all);

        FactionRegistry& factions = FactionRegistry::instance();
        {
            WorldWriteLock guard(factions.lock);
            factions.reset();
        }
        Faction settlement;
        settlement.id = kSettlement;
        settlement.kind = static_cast<int>(FactionKind::Settlement);
        settlement.name = "Millbrook";
        settlement.resources = {{"tr_biscuit", 40.0}, {"tr_plank", 30.0}};
        settlement.childIds = {kFamily};
        factions.settlements[kSettlement] = settlement;
        Faction own;
        own.id = kOwnSettlement;
        own.kind = static_cast<int>(FactionKind::Settlement);
        own.name = "Newstead";
        own.playerFounded = true;
        factions.settlements[kOwnSettlement] = own;
        Faction family;
        family.id = kFamily;
        family.kind = static_cast<int>(FactionKind::Family);
        family.name = "Ashgrove";
        family.parentId = kSettlement;
        family.wealth = 1000;
        family.resources = {{"tr_biscuit", 20.0}, {"tr_plank", 10.0}};
        factions.families[kFamily] = family;

        partner = addCreature({11, 10, 0}, 40.0f, 40.0f);
        Member member;
        member.family = kFamily;
        manager.addComponent(partner, member);
        playerEquipment().gold = 500;
        manager.getComponent<Player>(player).state = PlayerState::Trading;
        manager.getComponent<Player>(player).interactionTarget = partner;
        MessageLog::instance().lines.clear();
        syncIds();
    }

    // The factory hands out the game registry's ids: it is told of the ids this fixture's own
    // registry gave, so the two never hand out one id twice.
    void syncIds()
    {
        Manager& global = Manager::instance();
        std::unique_lock lock(global.mutex);
        global.entityCounter = std::max(global.entityCounter, manager.entityCounter);
    }

    void TearDown() override
    {
        {
            WorldWriteLock guard(FactionRegistry::instance().lock);
            FactionRegistry::instance().reset();
        }
        EntityDatabase::instance().loadDefinitions(savedDefinitions);
        setMenuSoundHook({});
        ItemScreenTest::TearDown();
    }

    // A trade good's definition, loaded with the others at the end of SetUp.
    void good(const std::string& id, const std::string& name, int itemType, int value, bool stacks, bool crafted,
              double weight)
    {
        nlohmann::json components = {"name", "position_2d", "item", "weight", "value"};
        if (stacks)
            components.push_back("stackable");
        if (crafted)
            components.push_back("craftable");
        nlohmann::json definition = {{"id", id},
                                     {"name", name},
                                     {"description", ""},
                                     {"components", components},
                                     {"item", {{"image", 2}, {"type", itemType}}},
                                     {"weight", weight},
                                     {"value", value}};
        if (crafted)
            definition["craftable"] = {{"backgrounds", nlohmann::json::array()}, {"biomes", nlohmann::json::array()},
                                       {"cooldown", 0},  {"magic_slots", 0},
                                       {"resource_types", nlohmann::json::array()},
                                       {"resources", nlohmann::json::array()},
                                       {"time", 5},      {"tools", nlohmann::json::array()}};
        if (itemType == 20) {
            definition["components"].push_back("food");
            definition["food"] = {{"nutrition", 20}, {"on_eat", ""}, {"raw", false}};
        }
        fixtureGoods[id] = definition;
        assets.itemTileSheets[id] = itemPictures();
    }

    // An item of a trade good as the game makes it, `count` units when it stacks.
    int make(const std::string& id, int count = 1)
    {
        syncIds();
        const int item = EntityDatabase::instance().createEntity(id, {-10000000, -10000000, -10000000}, manager);
        EXPECT_NE(item, 0) << id;
        if (count > 1 || manager.has<Stackable>(item))
            manager.getOrAdd<Stackable>(item).count = count;
        return item;
    }
    int carry(const std::string& id, int count = 1, int owner = 0)
    {
        const int item = make(id, count);
        Equipment& equipment = manager.getComponent<Equipment>(owner == 0 ? player : owner);
        *std::find(equipment.backpack.begin(), equipment.backpack.end(), 0u) = static_cast<std::uint32_t>(item);
        ItemHelper::recomputeCarriedWeight(manager, equipment);
        return item;
    }

    Faction& family() { return FactionRegistry::instance().families.at(kFamily); }
    Faction& settlement(int id = kSettlement) { return FactionRegistry::instance().settlements.at(id); }
    Player& playerState() { return manager.getComponent<Player>(player); }

    // One frame of the overlay drawn, so the deal is priced as the player sees it.
    void drawFrame(TradingScreen& screen, Kelvane::Renderer* on = nullptr)
    {
        Kelvane::InputManager input;
        Kelvane::InputManager* saved = manager.inputManager;
        if (saved == nullptr)
            manager.inputManager = &input;
        screen.drawUI(on != nullptr ? *on : renderer);
        manager.inputManager = saved;
    }

    int partner = 0;
    std::map<std::string, nlohmann::json> savedDefinitions;
    std::map<std::string, nlohmann::json> fixtureGoods;
};
