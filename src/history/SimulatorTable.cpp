#include "history/SimulatorTable.h"

#include "history/ResetSimulator.h"

namespace {

template <class Simulator> std::unique_ptr<SimulatorInterface> makeSimulator()
{
    return std::make_unique<Simulator>();
}

} // namespace

const std::array<SimulatorRow, 42> simulatorTable{{
    {HistoryGroup::Reset, "ResetSimulator", makeSimulator<ResetSimulator>},

    {HistoryGroup::Economy, "InheritanceSimulator", nullptr},
    {HistoryGroup::Economy, "BuildingAssignmentSimulator", nullptr},
    {HistoryGroup::Economy, "SettlementFoodPrioritySimulator", nullptr},
    {HistoryGroup::Economy, "SettlementBirthResourcePriority", nullptr},
    {HistoryGroup::Economy, "BuildingProductionSimulator", nullptr},
    {HistoryGroup::Economy, "FamilyTradingSimulator", nullptr},
    {HistoryGroup::Economy, "SettlementProductionSimulator", nullptr},
    {HistoryGroup::Economy, "TaxesSimulator", nullptr},
    {HistoryGroup::Economy, "CompanyWagesSimulator", nullptr},
    {HistoryGroup::Economy, "CaravanSimulator", nullptr},
    {HistoryGroup::Economy, "ConsumptionSimulator", nullptr},
    {HistoryGroup::Economy, "FamilyCreationSimulator", nullptr},
    {HistoryGroup::Economy, "BirthSimulator", nullptr},
    {HistoryGroup::Economy, "RitualBirthSimulator", nullptr},
    {HistoryGroup::Economy, "SettlementCreationSimulator", nullptr},
    {HistoryGroup::Economy, "BuildingPurchaseSimulator", nullptr},
    {HistoryGroup::Economy, "BuildingCreationSimulator", nullptr},
    {HistoryGroup::Economy, "SettlementRuinSimulator", nullptr},
    {HistoryGroup::Economy, "SettlementUpgradeSimulator", nullptr},
    {HistoryGroup::Economy, "FactionStatsSimulator", nullptr},
    {HistoryGroup::Economy, "SettlementStarvationSimulator", nullptr},
    {HistoryGroup::Economy, "StorageLimitationSimulator", nullptr},
    {HistoryGroup::Economy, "ResourcesToWealthSimulator", nullptr},
    {HistoryGroup::Economy, "DebugSettlementSimulator", nullptr},
    {HistoryGroup::Economy, "StateInfluenceGrowthSimulator", nullptr},

    {HistoryGroup::People, "NaturalDeathSimulator", nullptr},
    {HistoryGroup::People, "LeadershipChoiceSimulator", nullptr},
    {HistoryGroup::People, "OrderCraftingSimulator", nullptr},
    {HistoryGroup::People, "FamilyMarriageSimulator", nullptr},
    {HistoryGroup::People, "BountyReductionSimulator", nullptr},
    {HistoryGroup::People, "TrainingSimulator", nullptr},
    {HistoryGroup::People, "CleanupEntitiesSimulator", nullptr},

    {HistoryGroup::War, "BattleSimulator", nullptr},
    {HistoryGroup::War, "CompanyCreationSimulator", nullptr},
    {HistoryGroup::War, "WarEndSimulator", nullptr},
    {HistoryGroup::War, "WarStartSimulator", nullptr},
    {HistoryGroup::War, "BattleCreationSimulator", nullptr},
    {HistoryGroup::War, "CompanyMovementSimulator", nullptr},

    {HistoryGroup::Upkeep, "BackupSimulator", nullptr},
    {HistoryGroup::Upkeep, "RegionRemovalSimulator", nullptr},
    {HistoryGroup::Upkeep, "SpecialLocationSpawnSimulator", nullptr},
}};
