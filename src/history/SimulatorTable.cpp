/*
 * Lists the steps of the world history as constant data, so that whoever runs the history needs
 * neither the concrete simulator classes nor their constructors. A row pairs a group and a name
 * with a function that makes the simulator; calling it yields a fresh object behind
 * SimulatorInterface, which is then driven through run with a number of days. Order matters: rows
 * of one group stand in the order they are to run, so moving a row changes which results of
 * earlier steps a later one finds. The table itself holds no simulator and no state that changes.
 */
#include "history/SimulatorTable.h"

#include "history/ResetSimulator.h"
#include "history/simulators/BackupSimulator.h"
#include "history/simulators/BattleCreationSimulator.h"
#include "history/simulators/BattleSimulator.h"
#include "history/simulators/BirthSimulator.h"
#include "history/simulators/BountyReductionSimulator.h"
#include "history/simulators/BuildingAssignmentSimulator.h"
#include "history/simulators/BuildingCreationSimulator.h"
#include "history/simulators/BuildingProductionSimulator.h"
#include "history/simulators/BuildingPurchaseSimulator.h"
#include "history/simulators/CaravanSimulator.h"
#include "history/simulators/CleanupEntitiesSimulator.h"
#include "history/simulators/CompanyCreationSimulator.h"
#include "history/simulators/CompanyMovementSimulator.h"
#include "history/simulators/CompanyWagesSimulator.h"
#include "history/simulators/ConsumptionSimulator.h"
#include "history/simulators/DebugSettlementSimulator.h"
#include "history/simulators/FactionStatsSimulator.h"
#include "history/simulators/FamilyCreationSimulator.h"
#include "history/simulators/FamilyMarriageSimulator.h"
#include "history/simulators/FamilyTradingSimulator.h"
#include "history/simulators/InheritanceSimulator.h"
#include "history/simulators/LeadershipChoiceSimulator.h"
#include "history/simulators/NaturalDeathSimulator.h"
#include "history/simulators/OrderCraftingSimulator.h"
#include "history/simulators/RegionRemovalSimulator.h"
#include "history/simulators/ResourcesToWealthSimulator.h"
#include "history/simulators/RitualBirthSimulator.h"
#include "history/simulators/SettlementBirthResourcePriority.h"
#include "history/simulators/SettlementCreationSimulator.h"
#include "history/simulators/SettlementFoodPrioritySimulator.h"
#include "history/simulators/SettlementProductionSimulator.h"
#include "history/simulators/SettlementRuinSimulator.h"
#include "history/simulators/SettlementStarvationSimulator.h"
#include "history/simulators/SettlementUpgradeSimulator.h"
#include "history/simulators/SpecialLocationSpawnSimulator.h"
#include "history/simulators/StateInfluenceGrowthSimulator.h"
#include "history/simulators/StorageLimitationSimulator.h"
#include "history/simulators/TaxesSimulator.h"
#include "history/simulators/TrainingSimulator.h"
#include "history/simulators/WarEndSimulator.h"
#include "history/simulators/WarStartSimulator.h"

namespace {

// Gives each simulator class a maker of one shared signature, which is what lets classes of
// different types sit in the same table column. An instantiation is a plain function without
// captures, so its address converts straight to SimulatorRow::make. Ownership passes to the
// caller, and deleting through the returned pointer reaches the right destructor because the one
// in SimulatorInterface is virtual.
template <class Simulator> std::unique_ptr<SimulatorInterface> makeSimulator()
{
    // The class must derive publicly from SimulatorInterface and be constructible without
    // arguments, or its row does not compile. BackupSimulator meets this through the defaults of
    // its constructor, so made from here it gets WorldClock::instance() and an empty FreeSpace. A
    // simulator that needs other arguments wants a maker of its own. Two calls give two separate
    // objects, so what one keeps in its members is not seen by the other.
    return std::make_unique<Simulator>();
}

} // namespace

// The size 42 is written here and in the header's extern declaration, and both must change with
// the number of rows: 1 for Reset, 25 for Economy, 7 for People, 6 for War and 3 for Upkeep. A row
// too many fails to compile, but a row too few compiles and leaves a last entry of zeros, which
// reads as group Reset with a null name and a null maker. That extern declaration also gives this
// const array external linkage; without the include it would be private to this file.
const std::array<SimulatorRow, 42> simulatorTable{{
    {HistoryGroup::Reset, "ResetSimulator", makeSimulator<ResetSimulator>},

    {HistoryGroup::Economy, "InheritanceSimulator", makeSimulator<InheritanceSimulator>},
    {HistoryGroup::Economy, "BuildingAssignmentSimulator", makeSimulator<BuildingAssignmentSimulator>},
    {HistoryGroup::Economy, "SettlementFoodPrioritySimulator", makeSimulator<SettlementFoodPrioritySimulator>},
    {HistoryGroup::Economy, "SettlementBirthResourcePriority", makeSimulator<SettlementBirthResourcePriority>},
    {HistoryGroup::Economy, "BuildingProductionSimulator", makeSimulator<BuildingProductionSimulator>},
    {HistoryGroup::Economy, "FamilyTradingSimulator", makeSimulator<FamilyTradingSimulator>},
    {HistoryGroup::Economy, "SettlementProductionSimulator", makeSimulator<SettlementProductionSimulator>},
    {HistoryGroup::Economy, "TaxesSimulator", makeSimulator<TaxesSimulator>},
    {HistoryGroup::Economy, "CompanyWagesSimulator", makeSimulator<CompanyWagesSimulator>},
    {HistoryGroup::Economy, "CaravanSimulator", makeSimulator<CaravanSimulator>},
    {HistoryGroup::Economy, "ConsumptionSimulator", makeSimulator<ConsumptionSimulator>},
    {HistoryGroup::Economy, "FamilyCreationSimulator", makeSimulator<FamilyCreationSimulator>},
    {HistoryGroup::Economy, "BirthSimulator", makeSimulator<BirthSimulator>},
    {HistoryGroup::Economy, "RitualBirthSimulator", makeSimulator<RitualBirthSimulator>},
    {HistoryGroup::Economy, "SettlementCreationSimulator", makeSimulator<SettlementCreationSimulator>},
    {HistoryGroup::Economy, "BuildingPurchaseSimulator", makeSimulator<BuildingPurchaseSimulator>},
    {HistoryGroup::Economy, "BuildingCreationSimulator", makeSimulator<BuildingCreationSimulator>},
    {HistoryGroup::Economy, "SettlementRuinSimulator", makeSimulator<SettlementRuinSimulator>},
    {HistoryGroup::Economy, "SettlementUpgradeSimulator", makeSimulator<SettlementUpgradeSimulator>},
    {HistoryGroup::Economy, "FactionStatsSimulator", makeSimulator<FactionStatsSimulator>},
    {HistoryGroup::Economy, "SettlementStarvationSimulator", makeSimulator<SettlementStarvationSimulator>},
    {HistoryGroup::Economy, "StorageLimitationSimulator", makeSimulator<StorageLimitationSimulator>},
    {HistoryGroup::Economy, "ResourcesToWealthSimulator", makeSimulator<ResourcesToWealthSimulator>},
    {HistoryGroup::Economy, "DebugSettlementSimulator", makeSimulator<DebugSettlementSimulator>},
    {HistoryGroup::Economy, "StateInfluenceGrowthSimulator", makeSimulator<StateInfluenceGrowthSimulator>},

    {HistoryGroup::People, "NaturalDeathSimulator", makeSimulator<NaturalDeathSimulator>},
    {HistoryGroup::People, "LeadershipChoiceSimulator", makeSimulator<LeadershipChoiceSimulator>},
    {HistoryGroup::People, "OrderCraftingSimulator", makeSimulator<OrderCraftingSimulator>},
    {HistoryGroup::People, "FamilyMarriageSimulator", makeSimulator<FamilyMarriageSimulator>},
    {HistoryGroup::People, "BountyReductionSimulator", makeSimulator<BountyReductionSimulator>},
    {HistoryGroup::People, "TrainingSimulator", makeSimulator<TrainingSimulator>},
    {HistoryGroup::People, "CleanupEntitiesSimulator", makeSimulator<CleanupEntitiesSimulator>},

    {HistoryGroup::War, "BattleSimulator", makeSimulator<BattleSimulator>},
    {HistoryGroup::War, "CompanyCreationSimulator", makeSimulator<CompanyCreationSimulator>},
    {HistoryGroup::War, "WarEndSimulator", makeSimulator<WarEndSimulator>},
    {HistoryGroup::War, "WarStartSimulator", makeSimulator<WarStartSimulator>},
    {HistoryGroup::War, "BattleCreationSimulator", makeSimulator<BattleCreationSimulator>},
    {HistoryGroup::War, "CompanyMovementSimulator", makeSimulator<CompanyMovementSimulator>},

    {HistoryGroup::Upkeep, "BackupSimulator", makeSimulator<BackupSimulator>},
    {HistoryGroup::Upkeep, "RegionRemovalSimulator", makeSimulator<RegionRemovalSimulator>},
    {HistoryGroup::Upkeep, "SpecialLocationSpawnSimulator", makeSimulator<SpecialLocationSpawnSimulator>},
}};
