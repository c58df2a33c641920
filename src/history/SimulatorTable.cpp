#include "history/SimulatorTable.h"

#include "history/ResetSimulator.h"
#include "history/simulators/BirthSimulator.h"
#include "history/simulators/FamilyCreationSimulator.h"
#include "history/simulators/FamilyMarriageSimulator.h"
#include "history/simulators/InheritanceSimulator.h"
#include "history/simulators/LeadershipChoiceSimulator.h"
#include "history/simulators/NaturalDeathSimulator.h"
#include "history/simulators/RitualBirthSimulator.h"

namespace {

template <class Simulator> std::unique_ptr<SimulatorInterface> makeSimulator()
{
    return std::make_unique<Simulator>();
}

} // namespace

const std::array<SimulatorRow, 42> simulatorTable{{
    {HistoryGroup::Reset, "ResetSimulator", makeSimulator<ResetSimulator>},

    {HistoryGroup::Economy, "InheritanceSimulator", makeSimulator<InheritanceSimulator>},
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
    {HistoryGroup::Economy, "FamilyCreationSimulator", makeSimulator<FamilyCreationSimulator>},
    {HistoryGroup::Economy, "BirthSimulator", makeSimulator<BirthSimulator>},
    {HistoryGroup::Economy, "RitualBirthSimulator", makeSimulator<RitualBirthSimulator>},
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

    {HistoryGroup::People, "NaturalDeathSimulator", makeSimulator<NaturalDeathSimulator>},
    {HistoryGroup::People, "LeadershipChoiceSimulator", makeSimulator<LeadershipChoiceSimulator>},
    {HistoryGroup::People, "OrderCraftingSimulator", nullptr},
    {HistoryGroup::People, "FamilyMarriageSimulator", makeSimulator<FamilyMarriageSimulator>},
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
