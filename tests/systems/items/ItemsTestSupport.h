#pragma once
// A small world for the item rules: the statistics world (registry, skills, player) plus two real level
// maps in the region map, the item definitions of tests/fixtures/entities/items.json, the core mod's
// message texts and a cleared message log. Everything shared is put back after each test.

#include <optional>
#include <string>
#include <vector>

#include "Kelvane/io/Files.h"
#include "Kelvane/log/LogCapture.h"
#include "SourceTree.h"
#include "components/Actor.h"
#include "components/Craftable.h"
#include "components/Durability.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "components/Stackable.h"
#include "components/Weapon.h"
#include "components/Weight.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/entities/EntityTestSupport.h"
#include "data/mods/ModTraces.h"
#include "data/stats/StatsTestSupport.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/MessageLog.h"
#include "systems/items/ItemHelper.h"

class ItemWorld : public StatsWorld
{
  protected:
    static constexpr int kLevelSide = 16;

    void SetUp() override
    {
        StatsWorld::SetUp();
        // Definitions spawn with ids of the game registry's counter; the test's own items stay clear of them.
        manager.entityCounter = 1000000;
        EntityServices services = defaultEntityServices();
        services.playerEntity = [this] { return player; };
        EntityDatabase::instance().setServices(services);
        LogCapture errors;
        const auto definitions = entityFixtures({"items.json"});
        EntityDatabase::instance().loadDefinitions(definitions);
        ASSERT_EQ(EntityDatabase::instance().definitions().size(), definitions.size()) << errors.text();
        RegionMap::instance().setLevelMap(LocalMap({kLevelSide, kLevelSide}), {0, 0, 0});
        RegionMap::instance().setLevelMap(LocalMap({kLevelSide, kLevelSide}), {0, 0, 1});
        MessageDatabase& messages = MessageDatabase::instance();
        savedTexts.emplace();
        messages.document = readJsonFixture(sourceRoot() / "data" / "mods" / "core_2" / "messages.json");
        messages.readSections(true);
        MessageLog::instance().lines.clear();
    }

    void TearDown() override
    {
        MessageLog::instance().lines.clear();
        RegionMap::instance().clearLevelMaps();
        EntityDatabase::instance().loadDefinitions({});
        EntityDatabase::instance().setServices(defaultEntityServices());
        CharacterDatabase::instance().customEqSlots.clear();
        savedTexts.reset();
        StatsWorld::TearDown();
    }

    // An actor with an empty inventory standing on a tile of level 0.
    int spawnActor(Kelvane::GridPosition tile = {3, 3, 0})
    {
        const int actor = spawn();
        give<Actor>(actor);
        give<Equipment>(actor);
        give(actor, Position2D(tile, 0));
        give(actor, Name("test_actor", "Tester", "", "", ""));
        return actor;
    }

    // A bare item of a type, with a weight and, for weapons, a weapon of `hands`.
    int makeItem(int itemType, float weight = 1.0f, int hands = 1)
    {
        const int item = spawn();
        give(item, Item(itemType, 0));
        Weight w;
        w.weight = weight;
        give(item, w);
        give(item, Name("item_" + std::to_string(itemType), "Item", "", "", ""));
        if (itemType == ItemHelper::kWeaponType) {
            Weapon weapon;
            weapon.weaponType = 1;
            weapon.hands = hands;
            give(item, weapon);
        }
        return item;
    }

    // An item made from a fixture definition, lying on the tile.
    int spawnDefined(const std::string& id, Kelvane::GridPosition tile = {3, 3, 0})
    {
        LogCapture errors;
        const int item = EntityDatabase::instance().createEntity(id, tile, manager, 0, 0);
        EXPECT_NE(item, 0) << id << ": " << errors.text();
        RegionMap::instance().pushLayer(makeTileEntry(manager, item), tile);
        return item;
    }

    Equipment& equipmentOf(int actor) { return manager.getComponent<Equipment>(actor); }

    void carry(int actor, int item, std::size_t entry)
    {
        equipmentOf(actor).backpack[entry] = static_cast<std::uint32_t>(item);
    }

    void wear(int actor, int item, int slot)
    {
        equipmentOf(actor).slots[static_cast<std::size_t>(slot)] = static_cast<std::uint32_t>(item);
    }

    std::string lastMessage() const
    {
        const auto& lines = MessageLog::instance().lines;
        return lines.empty() ? std::string() : lines.back().text;
    }

    std::string messageText(int id) const { return MessageDatabase::instance().getMessage(id).text; }

    bool onTile(int item, Kelvane::GridPosition tile) const
    {
        for (const TileLayer& layer : RegionMap::instance().tileAt(tile)) {
            if (layer.entityId == item)
                return true;
        }
        return false;
    }

  private:
    // The core's texts are read over whatever the suite before left; they go back when the test ends.
    std::optional<SavedModTexts> savedTexts;
};
