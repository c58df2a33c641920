#pragma once
// The crafting tab with a world round it: a partner whose family and market sell ingredients, and a
// settlement of the player's own on the player's region.

#include <vector>

#include "components/Member.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/maps/RegionMap.h"
#include "data/history/FactionRegistry.h"
#include "ui/crafting/CraftingTestSupport.h"

inline constexpr int kMarketId = 3;
inline constexpr int kFamilyId = 7;
inline constexpr int kOwnSettlementId = 9;
inline constexpr int kPlayerRegion = 2;

class CraftingWorldTest : public CraftingTabTest
{
  protected:
    void SetUp() override
    {
        CraftingTabTest::SetUp();
        resetFactions();
        savedRegions = RegionMap::instance().worldRegions.regions;
        RegionMap::instance().worldRegions.regions.assign(4, WorldRegion{});
        manager.getComponent<Position2D>(player).region = kPlayerRegion;
    }

    void TearDown() override
    {
        resetFactions();
        RegionMap::instance().worldRegions.regions = savedRegions;
        CraftingTabTest::TearDown();
    }

    // The entity factory takes its ids from the game's registry: it must hand out none the fixture
    // already gave its own entities, nor the few a test gives them after this call (whatever an
    // earlier test left the registry's counter at).
    void spawnAfterFixtureEntities()
    {
        constexpr int kFixtureEntitiesAhead = 1000;
        Manager& global = Manager::instance();
        std::unique_lock lock(global.mutex);
        global.entityCounter = std::max(global.entityCounter, manager.entityCounter + kFixtureEntitiesAhead);
    }

    static void resetFactions()
    {
        WorldWriteLock guard(FactionRegistry::instance().lock);
        FactionRegistry::instance().reset();
    }

    // A partner whose family holds ore and half a log, in a market that stocks logs, ore and dust.
    int addTradingPartner()
    {
        FactionRegistry& factions = FactionRegistry::instance();
        Faction market;
        market.id = kMarketId;
        market.kind = static_cast<int>(FactionKind::Settlement);
        market.resources = {{"ct_log", 4.0}, {"ct_ore", 3.0}, {"ct_dust", 1.0}};
        market.wealth = 500;
        factions.settlements[kMarketId] = market;
        Faction family;
        family.id = kFamilyId;
        family.kind = static_cast<int>(FactionKind::Family);
        family.parentId = kMarketId;
        family.resources = {{"ct_ore", 2.0}, {"ct_log", 0.5}};
        family.wealth = 40;
        factions.families[kFamilyId] = family;
        const int partner = addCreature({11, 10, 0}, 20.0f, 20.0f);
        manager.addComponent(partner, Name("ct_smith", "Brannoc", "", "", ""));
        Member member;
        member.family = kFamilyId;
        manager.addComponent(partner, member);
        manager.getComponent<Player>(player).orderPartner = partner;
        return partner;
    }

    // The settlement of the player's region, founded by the player, with logs in store.
    void addOwnSettlement(double logs)
    {
        Faction own;
        own.id = kOwnSettlementId;
        own.kind = static_cast<int>(FactionKind::Settlement);
        own.playerFounded = true;
        own.resources = {{"ct_log", logs}};
        FactionRegistry::instance().settlements[kOwnSettlementId] = own;
        RegionMap::instance().worldRegions.regions[kPlayerRegion].settlementId = kOwnSettlementId;
    }

    int carry(int item)
    {
        ItemHelper::putInContainer(manager, item, playerEquipment(), false, false);
        ItemHelper::recomputeCarriedWeight(manager, playerEquipment());
        return item;
    }

    std::vector<WorldRegion> savedRegions;
};

