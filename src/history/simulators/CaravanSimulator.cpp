/*
 * Moves the world's caravans along their paths for the days of the run, trades at the end of each
 * leg and removes those that cannot go on. run holds the faction, road and caravan locks and hands
 * the caravans one by one to a CaravanRun, which counts pathIndex down to 0, where the target
 * lies, then trades, swaps target and origin and reverses the path for the way back. Caravans that
 * give up are only noted during the walk and leave the registry after it. Entities and regions are
 * locked just for the short spans that need them.
 */
#include "history/simulators/CaravanSimulator.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "components/Member.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "core/maps/RegionMap.h"
#include "core/maps/WorldRoads.h"
#include "data/character/Race.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/CaravanRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/history/RoadRegistry.h"
#include "data/manager/Manager.h"
#include "history/HistoryContent.h"

namespace {

// The settlement of a region; 0 when there is none or the region is outside the world.
int settlementInRegion(int region)
{
    WorldReadLock guard(regionListLock());
    const WorldRegions& world = RegionMap::instance().worldRegions;
    return world.containsRegion(region) ? std::max(0, world.getRegion(region).settlementId) : 0;
}

// Lives for one run. It keeps references to the registries and value tables and relies on run
// holding the registries' locks.
class CaravanRun
{
  public:
    CaravanRun(FactionRegistry& factions, RoadRegistry& roads, Manager& manager)
        : factions(factions), roads(roads), manager(manager),
          values(EntityDatabase::instance().getValueTable()), foods(EntityDatabase::instance().getFoodTable())
    {
    }

    void travel(Caravan& caravan, int days)
    {
        const int target = caravan.targetRegion < 0 ? 0 : settlementInRegion(caravan.targetRegion);
        const auto seller = factions.settlements.find(target);
        // hasRoad comes last, so no road is searched for a caravan without a settlement to trade
        // with. Its success also leaves a path of at least one cell, which the size() - 1 below
        // needs.
        if (seller == factions.settlements.end() || seller->second.race.empty() || !hasRoad(caravan)) {
            disband(caravan);
            return;
        }
        // A saved index past the path stands at its start.
        caravan.pathIndex = std::min<std::uint64_t>(caravan.pathIndex, caravan.path.size() - 1);
        for (int day = 0; day < days;) {
            // The index is the number of steps left. From index 3, two steps use days 0 and 1, the
            // third reaches 0 and trades on day 2, and the turn uses day 3: a leg of 3 steps costs
            // 4 days. An index already at 0 trades at once.
            if (caravan.pathIndex > 0 && --caravan.pathIndex > 0) {
                ++day;
                continue;
            }
            trade(caravan);
            if (!caravan.carriesGoods() && caravan.coins <= 0) {
                disband(caravan);
                return;
            }
            // After the reversal the new target is again at index 0 and the caravan stands at the
            // last index. The same path serves both ways, so the return needs no search.
            std::swap(caravan.targetRegion, caravan.originRegion);
            std::reverse(caravan.path.begin(), caravan.path.end());
            caravan.pathIndex = caravan.path.size() - 1;
            // Turning round takes a day of its own.
            day += 2;
        }
    }

    const std::vector<unsigned>& disbanded() const { return disbanded_; }
    int searches = 0;

  private:
    // A caravan without a leg finds the road to its target and starts at the far end of it.
    bool hasRoad(Caravan& caravan)
    {
        if (!caravan.path.empty())
            return true;
        std::vector<int> route =
            roads.findRoute(roadWorldOf(RegionMap::instance().worldRegions), caravan.originRegion, caravan.targetRegion);
        // Added before the result is looked at, so searches that found no road count too.
        searches += roads.lastSearchCount;
        if (route.empty())
            return false;
        // travel counts down to the target, so it has to lie at index 0.
        if (route.front() != caravan.targetRegion)
            std::reverse(route.begin(), route.end());
        caravan.path = std::move(route);
        caravan.pathIndex = caravan.path.size() - 1;
        return true;
    }

    void trade(Caravan& caravan)
    {
        int family = 0;
        bool leaderAlive = false;
        {
            // Held only while the leader is read and released before goods change hands. A dead
            // leader still gives his family, so unloading goes on, but nothing new is loaded.
            WorldReadLock guard(manager.mutex);
            const int leader = static_cast<int>(caravan.leader);
            if (leader != 0 && manager.has<Member>(leader)) {
                family = manager.getComponent<Member>(leader).family;
                leaderAlive = manager.has<Name>(leader) && manager.has<Persona>(leader) &&
                              !manager.getComponent<Persona>(leader).dead;
            }
        }
        // Loading comes last, so that goods taken on for the next trip are not sold again at this
        // same stop.
        if (family != 0)
            caravan.unloadAtHome(factions, family);
        const int seller = settlementInRegion(caravan.targetRegion);
        const int home = settlementInRegion(caravan.homeRegion);
        caravan.sellGoods(factions, seller, values);
        caravan.buyGoods(factions, seller, home, values, foods, restrictionsOf(seller));
        if (leaderAlive && family != 0)
            caravan.loadTradeGoods(factions, home, values);
    }

    const std::set<std::string>& restrictionsOf(int settlementId)
    {
        // The set is returned by reference, so the empty one must outlive the call.
        static const std::set<std::string> none;
        const auto seller = factions.settlements.find(settlementId);
        if (seller == factions.settlements.end())
            return none;
        const Race* race = findRace(seller->second.race);
        return race ? race->tradeRestrictions : none;
    }

    void disband(Caravan& caravan)
    {
        {
            WorldWriteLock guard(manager.mutex);
            const int leader = static_cast<int>(caravan.leader);
            // The link is cleared only while it names this caravan; a leader who has since joined
            // another keeps that one.
            if (leader != 0 && manager.has<Member>(leader) && manager.getComponent<Member>(leader).caravan == caravan.id)
                manager.getComponent<Member>(leader).caravan = 0;
        }
        // Only noted here: run is still looping over the registry, and removing the entry now
        // would invalidate its iterator.
        disbanded_.push_back(caravan.id);
    }

    FactionRegistry& factions;
    RoadRegistry& roads;
    Manager& manager;
    const std::map<std::string, int>& values;
    const std::map<std::string, int>& foods;
    std::vector<unsigned> disbanded_;
};

} // namespace

void CaravanSimulator::run(int days)
{
    FactionRegistry& factions = FactionRegistry::instance();
    CaravanRegistry& caravans = CaravanRegistry::instance();
    RoadRegistry& roads = RoadRegistry::instance();
    // The road lock too: a caravan without a leg searches for its road.
    WorldLockSet locks{{factions.lock, LockMode::Exclusive},
                       {roads.lock, LockMode::Exclusive},
                       {caravans.lock, LockMode::Exclusive}};
    CaravanRun journeys(factions, roads, Manager::instance());
    for (auto& [id, caravan] : caravans.caravans)
        journeys.travel(caravan, days);
    const auto log = settlementsLog();
    for (const unsigned id : journeys.disbanded()) {
        caravans.removeCaravan(id);
        log->info("Caravan {} disbanded.", id);
    }
    routeSearches_ = journeys.searches;
    if (journeys.searches > 0)
        log->info("Caravans searched {} roads.", journeys.searches);
}
