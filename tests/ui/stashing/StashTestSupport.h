#pragma once
// The stash overlay on the item screens' fixture: a settlement the player founded in the player's
// region with some gold, item definitions the stash makes entities of (a stackable food, a stackable
// ore that stashes as goods, a plain stone that does not stack), and the overlay itself with its
// sounds heard.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "components/Container.h"
#include "components/Craftable.h"
#include "components/Value.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/stats/DerivedStatistics.h"
#include "ui/items/ItemScreenTestSupport.h"
#include "ui/menu/MenuSound.h"
#include "ui/stashing/StashingScreen.h"

class StashTest : public ItemScreenTest
{
  protected:
    void SetUp() override
    {
        ItemScreenTest::SetUp();
        setMenuSoundHook([this](int type) { sounds.push_back(type); });
        defineItem("stash_biscuit", 20, 0.5f, true);
        defineItem("stash_ore", 16, 1.0f, true);
        defineItem("stash_stone", 3, 2.0f, false);
        defineItem("stash_arrow", 15, 0.1f, true);
        FactionRegistry& factions = FactionRegistry::instance();
        {
            WorldWriteLock guard(factions.lock);
            Faction& town = factions.createSettlement("Oakford", 0, 30, factions.playerFactionName);
            town.playerFounded = true;
            town.level = 2;
            settlementId = town.id;
            Faction& other = factions.createSettlement("Brindle", 1, 10, "human");
            otherSettlementId = other.id;
        }
        std::vector<WorldRegion>& regions = RegionMap::instance().worldRegions.regions;
        savedRegions = regions;
        regions.assign(2, WorldRegion{});
        regions[0].settlementId = settlementId;
        regions[1].settlementId = otherSettlementId;
        manager.getComponent<Position2D>(player).region = 0;
        screen = std::make_unique<StashingScreen>(manager);
    }

    void TearDown() override
    {
        screen.reset();
        RegionMap::instance().worldRegions.regions = savedRegions;
        {
            WorldWriteLock guard(FactionRegistry::instance().lock);
            FactionRegistry::instance().reset();
        }
        setMenuSoundHook({});
        ItemScreenTest::TearDown();
    }

    void defineItem(const std::string& id, int itemType, float weight, bool stackable)
    {
        nlohmann::json components = {"name", "position_2d", "item", "weight", "value"};
        if (stackable)
            components.push_back("stackable");
        EntityDatabase::instance().putDefinition({{"id", id},
                                                  {"name", id},
                                                  {"components", components},
                                                  {"item", {{"image", 2}, {"type", itemType}}},
                                                  {"value", 100},
                                                  {"weight", weight}});
        Weight templateWeight;
        templateWeight.weight = weight;
        EntityTemplates::instance().setWeight(id, templateWeight);
        assets.itemTileSheets[id] = itemPictures();
    }

    // Definitions spawn with ids of the game's Manager, which has not seen this test's entities: it
    // starts after them before each move that makes one.
    void spawnAfterOurEntities()
    {
        Manager& global = Manager::instance();
        global.entityCounter = std::max(global.entityCounter, manager.entityCounter);
    }
    void takeStock(const std::string& definition, bool whole)
    {
        spawnAfterOurEntities();
        screen->takeStockItem(definition, whole);
    }
    void takeStashed(int item, bool whole)
    {
        spawnAfterOurEntities();
        screen->takeStashedItem(item, whole);
    }
    void stashCarried(int owner, int item, bool whole)
    {
        spawnAfterOurEntities();
        screen->stashCarriedItem(owner, item, whole);
    }

    Faction& stash() { return FactionRegistry::instance().settlements.at(settlementId); }
    std::map<std::string, double>& stock() { return stash().resources; }
    int stackCount(int item) { return manager.getComponent<Stackable>(item).count; }

    // Into the first free entry of the player's backpack, with the load counted again.
    int carry(int item)
    {
        Equipment& equipment = playerEquipment();
        *std::find(equipment.backpack.begin(), equipment.backpack.end(), 0u) = static_cast<std::uint32_t>(item);
        ItemHelper::recomputeCarriedWeight(manager, equipment);
        return item;
    }
    int crafted(int item, const std::map<std::string, int>& ingredients)
    {
        Craftable made;
        made.ingredients = ingredients;
        manager.addComponent(item, made);
        manager.addComponent(item, Value{});
        return item;
    }
    // An item laid on the tile.
    int lay(int item, const Kelvane::GridPosition& at)
    {
        manager.addComponent(item, Position2D(at, 0));
        TileLayer layer;
        layer.entityId = item;
        layer.name = "item";
        layer.visible = true;
        map.pushLayer(layer, at);
        return item;
    }
    bool inBackpack(int item)
    {
        const std::vector<std::uint32_t>& backpack = playerEquipment().backpack;
        return std::find(backpack.begin(), backpack.end(), static_cast<std::uint32_t>(item)) != backpack.end();
    }
    // The units of a definition the player carries.
    int carriedUnits(const std::string& definition)
    {
        int units = 0;
        for (const std::uint32_t entry : playerEquipment().backpack) {
            const int item = static_cast<int>(entry);
            if (item != 0 && manager.has<Name>(item) && manager.getComponent<Name>(item).definitionId == definition)
                units += ItemHelper::stackCountOf(manager, item);
        }
        return units;
    }

    float capacity() { return ItemHelper::carryCapacity(manager, player, getCarryAttribute(manager, player)); }
    // A stone on the player that leaves the load `spare` short of the capacity (over it, when negative).
    void loadUpTo(float spare)
    {
        const int ballast = addItem("stash_ballast", 3, 9, 0, capacity() - spare - playerEquipment().carriedWeight);
        carry(ballast);
    }

    // A stash container next to the player and the "Stash" action on it at the front of the queue.
    int queueStashAt(const Kelvane::GridPosition& offset, int kind = 3)
    {
        const Kelvane::GridPosition at = manager.getComponent<Position2D>(player).grid();
        const int chest = manager.createEntity();
        manager.addComponent(chest, Position2D({at.x + offset.x, at.y + offset.y, at.z + offset.z}, 0));
        Container container;
        container.kind = kind;
        manager.addComponent(chest, container);
        manager.addComponent(chest, Glyph({GlyphFrame{0, Kelvane::Color(220, 220, 220, 255), 0}}, false));
        manager.getComponent<Actor>(player).actionQueue.push_front(Action(15, "Stash", chest));
        return chest;
    }
    void openStash()
    {
        queueStashAt({1, 0, 0});
        screen->input();
        ASSERT_EQ(state(), kStashingState);
    }
    int state() { return manager.getComponent<Player>(player).state; }

    std::unique_ptr<StashingScreen> screen;
    std::vector<int> sounds;
    int settlementId = 0;
    int otherSettlementId = 0;
    std::vector<WorldRegion> savedRegions;
};
