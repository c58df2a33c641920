#pragma once
// A settlement on the small test level: work buildings in the building registry, beds, tools, fishing
// spots and the people who use them. The registry, the production actions and the product tables are
// emptied after each test.

#include <string>

#include "ai/AITestSupport.h"
#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Member.h"
#include "components/Ownership.h"
#include "components/Persona.h"
#include "components/Producer.h"
#include "components/RestingPlace.h"
#include "components/Stamina.h"
#include "components/Tool.h"
#include "components/Water.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/WorldLocks.h"

class SettlementWorld : public AIWorld
{
  protected:
    void SetUp() override
    {
        AIWorld::SetUp();
        {
            WorldWriteLock guard = registryLock();
            BuildingRegistry::instance().reset();
        }
        ProductionAction fish;
        fish.id = "4";
        fish.name = "Fish";
        fish.requiredTool = kRodTool;
        CharacterDatabase::instance().productionActions = {fish};
        ProductEntry catchEntry;
        catchEntry.id = "trout";
        EntityTemplates::instance().setProductTable("fishing_spot", {{"4", {catchEntry}}});
    }

    void TearDown() override
    {
        {
            WorldWriteLock guard = registryLock();
            BuildingRegistry::instance().reset();
        }
        CharacterDatabase::instance().productionActions.clear();
        EntityTemplates::instance().setProductTable("fishing_spot", {});
        AIWorld::TearDown();
    }

    static constexpr int kRodTool = 5;

    static WorldWriteLock registryLock() { return WorldWriteLock(BuildingRegistry::instance().lock); }

    // A placed building over the rectangle from (x, y), w by h tiles beyond the corner, whose map has
    // one level.
    unsigned building(int x, int y, int w, int h, int region = 0)
    {
        WorldWriteLock guard = registryLock();
        BuildingRegistry& registry = BuildingRegistry::instance();
        const unsigned id = static_cast<unsigned>(++registry.lastBuildingId);
        BuildingInstance placed;
        placed.id = id;
        placed.mapName = "workshop_map";
        placed.region = region;
        placed.position = {x, y, 0};
        placed.footprint = BuildingMapRect(x, y, w, h);
        registry.instances[id] = placed;
        registry.buildingMaps.emplace("workshop_map", BuildingMap(w + 1, h + 1));
        return id;
    }

    // A settler of the building, rested and carrying nothing.
    int worker(const Kelvane::GridPosition& at, unsigned workplace)
    {
        const int entity = creature(at, {"human"}, {});
        Member member;
        member.workplace = workplace;
        manager.addComponent(entity, member);
        manager.addComponent(entity, Crafter{});
        manager.addComponent(entity, Equipment{});
        manager.addComponent(entity, Stamina(100.0f, 100.0f, 1.0f));
        manager.addComponent(entity, Persona{});
        return entity;
    }

    int bed(const Kelvane::GridPosition& at, int owner = 0)
    {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Name("bed", "bed", "", "", ""));
        manager.addComponent(entity, Position2D(at, 0));
        manager.addComponent(entity, RestingPlace{});
        if (owner != 0) {
            Ownership ownership;
            ownership.owner = owner;
            manager.addComponent(entity, ownership);
        }
        placeLayer(entity, at, false);
        return entity;
    }

    // A workbench standing in the way, as tools do.
    int tool(const Kelvane::GridPosition& at, int type = 14)
    {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Name("workbench", "workbench", "", "", ""));
        manager.addComponent(entity, Position2D(at, 0));
        Tool tool;
        tool.qualities[type] = 1;
        manager.addComponent(entity, tool);
        placeLayer(entity, at, true);
        return entity;
    }

    int fishingSpot(const Kelvane::GridPosition& at)
    {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Name("fishing_spot", "fishing spot", "", "", ""));
        manager.addComponent(entity, Position2D(at, 0));
        manager.addComponent(entity, Producer{});
        manager.addComponent(entity, Water{});
        placeLayer(entity, at, false);
        return entity;
    }

    // A worker with the fishing behaviour and a rod in hand.
    int fisher(const Kelvane::GridPosition& at, unsigned workplace)
    {
        const int entity = worker(at, workplace);
        aiOf(entity).behaviors.insert(13);
        const int rod = manager.createEntity();
        manager.addComponent(rod, Name("rod", "rod", "", "", ""));
        Tool tool;
        tool.qualities[kRodTool] = 1;
        manager.addComponent(rod, tool);
        manager.addComponent(rod, Item(19, 0));
        manager.getComponent<Equipment>(entity).slot(EquipmentSlot::RightHand) =
            static_cast<std::uint32_t>(rod);
        return entity;
    }

    // The clock at the night rule's minute of the day (480 is the clock's minute 0).
    void setDayMinute(int dayMinute)
    {
        WorldClock& clock = WorldClock::instance();
        clock.minute = static_cast<float>((dayMinute - 480 + 1440) % 1440);
        clock.advance(0.0f);
    }
};
