#include "history/simulators/FamilyTradingSimulator.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "components/Member.h"
#include "components/Persona.h"
#include "core/RecentDate.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "core/maps/WorldRoads.h"
#include "data/character/Race.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/CaravanRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "data/history/HistoryLog.h"
#include "data/history/RoadRegistry.h"
#include "data/history/StrictLookup.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "history/HistoryContent.h"

namespace {

constexpr double leastSoldStock = 5.0;
constexpr double offeredShare = 0.9;
// Poorer families sell whatever their settlement would take.
constexpr std::int64_t choosyFromWealth = 20;
// A family's store this large goes to its settlement's market, wanted or not: nothing spoils or sells
// from a family's own store, so a good its settlement has enough of would pile up there for ever, and
// the market's spoiling and sales keep what it takes in bounds.
constexpr double surplusStock = 500.0;
constexpr int caravanGoodsNeeded = 50;
constexpr int mostUnitsLoaded = 100;
constexpr std::size_t mostKindsLoaded = 4;
constexpr std::int64_t leastDestinationWealth = 10000;
constexpr int leastDestinationPopulation = 3;
constexpr int leastLeaderAge = 16;
constexpr int caravanEventKind = 5;

const std::set<std::string>& restrictionsOf(const std::string& raceId)
{
    static const std::set<std::string> none;
    const Race* race = findRace(raceId);
    return race ? race->tradeRestrictions : none;
}

// How many regions a family's caravan may travel, by the world's width.
int caravanRange(int width)
{
    if (width <= 17)
        return 6;
    if (width <= 26)
        return 8;
    if (width <= 37)
        return 10;
    if (width <= 65)
        return 12;
    if (width <= 128)
        return 14;
    return 24;
}

RangeGrid rangeGrid()
{
    WorldReadLock guard(regionListLock());
    const WorldRegions& world = RegionMap::instance().worldRegions;
    return {world.size, world.settings.horizontalWrap, world.settings.verticalWrap};
}

// What a run finds once of each good and of each settlement: every family asked the value table, and
// its settlement's stock and demand, for the same few goods by name. Nothing in a run removes an entry
// or a settlement, so an entry found stays where it is; one missing is made by the first sale into it
// and kept from there.
class TradeIndex
{
  public:
    struct Good
    {
        std::size_t slot;
        // Null for a good without value, which nobody buys.
        const int* value;
        bool food;
        // Read at the good's first sale.
        std::optional<PriceTraits> traits;
    };
    struct Entries
    {
        Faction::StockEntries entries;
        // Looked up, or made by a sale.
        bool found = false;
    };
    struct Market
    {
        // The settlement's id as the families name it.
        int id = 0;
        Faction* settlement = nullptr;
        // Selling changes neither the settlement's record nor its food statistics.
        std::optional<bool> needsFood;
        std::vector<Entries> entries;
    };

    Good& good(const std::string& resource);
    // Null for a settlement without a record or statistics: its families do not trade.
    Market* market(FactionRegistry& factions, int settlementId);
    // The market's entries of the good as they stand, not looked up yet where `found` is false.
    Entries& slot(Market& market, const Good& good);
    // The same, looked up.
    Faction::StockEntries& entries(Market& market, const Good& good, const std::string& resource);

  private:
    // A good's id by its length and its first and last eight bytes: a run asks for a thousand goods,
    // and hashing every byte of each cost more than the rest of the lookup.
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view id) const
        {
            std::uint64_t head = 0;
            std::uint64_t tail = 0;
            std::memcpy(&head, id.data(), std::min<std::size_t>(id.size(), sizeof head));
            if (id.size() > sizeof tail)
                std::memcpy(&tail, id.data() + id.size() - sizeof tail, sizeof tail);
            std::uint64_t mixed = (head ^ (tail * 0x9e3779b97f4a7c15ULL)) + id.size();
            mixed ^= mixed >> 31;
            mixed *= 0xbf58476d1ce4e5b9ULL;
            return static_cast<std::size_t>(mixed ^ (mixed >> 29));
        }
    };

    const NameTable& values_ = EntityDatabase::instance().valueNumbers();
    const NameTable& foods_ = EntityDatabase::instance().foodNumbers();
    std::unordered_map<std::string, Good, Hash, std::equal_to<>> goods_;
    // A market without its settlement stands for one whose families do not trade.
    std::unordered_map<int, Market> markets_;
    // A settlement's families mostly come one after another.
    int lastId_ = 0;
    Market* last_ = nullptr;
};

TradeIndex::Good& TradeIndex::good(const std::string& resource)
{
    auto found = goods_.find(std::string_view(resource));
    if (found == goods_.end())
        found = goods_.emplace(resource, Good{goods_.size(), values_.find(resource), foods_.contains(resource), {}})
                    .first;
    return found->second;
}

TradeIndex::Market* TradeIndex::market(FactionRegistry& factions, int settlementId)
{
    if (last_ && lastId_ == settlementId)
        return last_;
    auto [known, added] = markets_.try_emplace(settlementId);
    Market& found = known->second;
    if (added) {
        const auto record = factions.settlements.find(settlementId);
        found.id = settlementId;
        if (record != factions.settlements.end() && factions.settlementStatistics.count(settlementId) != 0)
            found.settlement = &record->second;
    }
    if (!found.settlement)
        return nullptr;
    lastId_ = settlementId;
    last_ = &found;
    return last_;
}

TradeIndex::Entries& TradeIndex::slot(Market& market, const Good& good)
{
    if (market.entries.size() <= good.slot)
        market.entries.resize(goods_.size());
    return market.entries[good.slot];
}

Faction::StockEntries& TradeIndex::entries(Market& market, const Good& good, const std::string& resource)
{
    Entries& known = slot(market, good);
    if (!known.found) {
        known.entries = market.settlement->entriesOf(resource);
        known.found = true;
    }
    return known.entries;
}

void sellStock(FactionRegistry& factions, Faction& family, TradeIndex& index, TradeIndex::Market& market,
               spdlog::logger& log)
{
    Faction& settlement = *market.settlement;
    for (auto& [resource, amount] : family.resources) {
        if (amount < leastSoldStock)
            continue;
        TradeIndex::Good& good = index.good(resource);
        if (!good.value)
            continue;
        // A choosy family's question finds the entries its sale goes to.
        if (family.wealth >= choosyFromWealth && amount < surplusStock) {
            const Faction::StockEntries& entries = index.entries(market, good, resource);
            if (!market.needsFood)
                market.needsFood = factions.settlementNeedsFood(market.id);
            if (!factions.settlementWantsResource(*market.needsFood, resource, entries.stock, entries.demand) &&
                !(*market.needsFood && good.food)) {
                if (!log.should_log(spdlog::level::info))
                    continue;
                // A line for nearly every family and good each day: put together by hand.
                std::string line = "Family ";
                appendNamed(line, family.id, family.name);
                line += " didn't sell any of the ";
                appendAmount(line, amount);
                line += "x ";
                appendLoggedName(line, resource);
                line += " resource to settlement ";
                appendWhole(line, market.id);
                writeLine(log, spdlog::level::info, line += ", no demand.");
                continue;
            }
        }
        auto sold = static_cast<int>(amount * offeredShare);
        if (amount - sold < leastSoldStock)
            sold -= static_cast<int>(leastSoldStock);
        if (sold <= 0)
            continue;
        if (!good.traits)
            good.traits = PriceTraits::of(resource);
        // The sale makes whatever entry is missing.
        TradeIndex::Entries& entries = index.slot(market, good);
        const std::int64_t price =
            factions.sellToSettlement(settlement, resource, entries.entries, sold, *good.value, *good.traits, log);
        entries.found = true;
        if (log.should_log(spdlog::level::info)) {
            std::string line = "Family ";
            appendNamed(line, family.id, family.name);
            line += " sold ";
            appendWhole(line, sold);
            line += "x resource ";
            appendLoggedName(line, resource);
            line += " to settlement ";
            appendNamed(line, market.id, settlement.name);
            line += " for ";
            appendWhole(line, price);
            line += " wealth. Had ";
            appendAmount(line, amount);
            writeLine(log, spdlog::level::info, line += " units.");
        }
        amount -= sold;
        family.consumed[resource] -= sold;
        family.wealth += price;
    }
}

// The first grown member out of work, caravan and company, marked as the leader of the caravan
// `startCaravan` makes for it (its id); 0, and no caravan made, when there is none.
template <class StartCaravan>
unsigned chooseLeader(Manager& manager, const Faction& family, StartCaravan startCaravan)
{
    WorldWriteLock guard(manager.mutex);
    const int player = playerEntityId;
    const int year = WorldClock::instance().year;
    for (const unsigned id : family.members) {
        const int entity = static_cast<int>(id);
        if (entity == 0 || entity == player || !manager.has<Member>(entity))
            continue;
        Member& member = manager.getComponent<Member>(entity);
        // Most are at work: their Persona, elsewhere in memory, is not reached.
        if (member.workplace != Member::noneId || member.caravan != 0 || member.company != 0 ||
            !manager.has<Persona>(entity))
            continue;
        const Persona& persona = manager.getComponent<Persona>(entity);
        if (persona.dead || year - persona.birthYear < leastLeaderAge)
            continue;
        member.caravan = startCaravan();
        return id;
    }
    return 0;
}

void releaseLeader(Manager& manager, unsigned leader, unsigned caravanId)
{
    WorldWriteLock guard(manager.mutex);
    const int entity = static_cast<int>(leader);
    if (manager.has<Member>(entity) && manager.getComponent<Member>(entity).caravan == caravanId)
        manager.getComponent<Member>(entity).caravan = 0;
}

// The caravan's id goes back when it was the last handed out.
void dropCaravan(CaravanRegistry& caravans, unsigned id)
{
    caravans.removeCaravan(id);
    if (static_cast<int>(id) == caravans.caravanCounter)
        --caravans.caravanCounter;
}

class DestinationSearch
{
  public:
    DestinationSearch(FactionRegistry& factions, RoadRegistry& roads, const RangeGrid& grid, const Faction& family)
        : factions(factions), roads(roads), family(family), grid(grid), restricted(restrictionsOf(family.race))
    {
    }

    // The first settlement, in id order, that wants some of the family's goods and has a road from the
    // family's region; the caravan is given the goods, the road and the target.
    bool choose(Caravan& caravan)
    {
        const int range = caravanRange(grid.width);
        for (const auto& [id, settlement] : factions.settlements) {
            if (settlement.level == 0 || settlement.region == family.region ||
                settlement.wealth < leastDestinationWealth ||
                factions.getSettlementStatistics(id).population < leastDestinationPopulation ||
                grid.distance(family.region, settlement.region) > range || settlement.race.empty() ||
                settlement.race == factions.playerFactionName)
                continue;
            caravan.goods = wantedGoods(id);
            if (caravan.goods.empty())
                continue;
            std::vector<int> route = roadTo(settlement.region);
            if (route.empty()) {
                caravan.goods.clear();
                continue;
            }
            caravan.path = std::move(route);
            caravan.pathIndex = caravan.path.size() - 1;
            caravan.targetRegion = settlement.region;
            destination = id;
            return true;
        }
        return false;
    }

    int destination = 0;
    int searches = 0;

  private:
    std::map<std::string, int> wantedGoods(int settlementId) const
    {
        std::map<std::string, int> goods;
        for (const auto& [resource, amount] : family.resources) {
            if (goods.size() >= mostKindsLoaded)
                break;
            if (amount < caravanGoodsNeeded || restricted.count(resource) ||
                !factions.settlementWantsResource(settlementId, resource))
                continue;
            goods[resource] = std::min(static_cast<int>(amount), mostUnitsLoaded);
        }
        return goods;
    }

    // Destination first, the family's region last; empty when no road joins the two.
    std::vector<int> roadTo(int region)
    {
        std::vector<int> route = roads.findRoute(roadWorldOf(RegionMap::instance().worldRegions), family.region, region);
        searches += roads.lastSearchCount;
        if (route.size() < 2)
            return {};
        if (route.front() == family.region)
            std::reverse(route.begin(), route.end());
        if (route.back() != family.region || route.front() != region)
            return {};
        return route;
    }

    FactionRegistry& factions;
    RoadRegistry& roads;
    const Faction& family;
    const RangeGrid& grid;
    const std::set<std::string>& restricted;
};

} // namespace

int RangeGrid::distance(int a, int b) const
{
    if (width <= 0)
        return 0;
    const auto along = [this](int from, int to, bool wraps) {
        const int d = std::abs(from - to);
        return wraps ? std::min(d, width - d) : d;
    };
    return along(a % width, b % width, wrapHorizontally) + along(a / width, b / width, wrapVertically);
}

bool FamilyTradingSimulator::hasCaravanGoods(const Faction& family, const FactionStatistics& statistics) const
{
    if (statistics.unemployed == 0)
        return false;
    const std::set<std::string>& restricted = restrictionsOf(family.race);
    std::int64_t total = 0;
    for (const auto& [resource, amount] : family.resources) {
        if (restricted.count(resource) || amount <= 0.0)
            continue;
        total += static_cast<std::int64_t>(amount);
        if (total >= caravanGoodsNeeded)
            return true;
    }
    const auto log = runLog();
    if (!log->should_log(spdlog::level::info))
        return false;
    // A line for most families each day: put together by hand.
    std::string line = "Caravan for family ";
    appendNamed(line, family.id, family.name);
    line += " could not be created, no resource count above ";
    appendWhole(line, caravanGoodsNeeded);
    writeLine(*log, spdlog::level::info, line += ".");
    return false;
}

void FamilyTradingSimulator::createFamilyCaravan(Faction& family, int days)
{
    FactionRegistry& factions = FactionRegistry::instance();
    CaravanRegistry& caravans = CaravanRegistry::instance();
    Manager& manager = Manager::instance();
    const auto log = runLog();
    // Most families asked have nobody to lead: the caravan is made only once a leader is found.
    Caravan* started = nullptr;
    const unsigned leader = chooseLeader(manager, family, [&] {
        started = &caravans.createCaravan();
        return started->id;
    });
    if (leader == 0) {
        // The id the caravan would have drawn and handed back, and with it whatever was kept under it.
        const auto id = static_cast<unsigned>(caravans.caravanCounter + 1);
        caravans.removeCaravan(id);
        if (log->should_log(spdlog::level::info))
            log->info("Caravan {} for family [{}] {} could not be created, no leader found.", id, family.id,
                      loggedName(family.name));
        return;
    }
    Caravan& caravan = *started;
    caravan.originRegion = family.region;
    caravan.homeRegion = family.region;
    caravan.leader = leader;
    const unsigned id = caravan.id;
    DestinationSearch search(factions, RoadRegistry::instance(), grid_, family);
    const bool found = search.choose(caravan);
    routeSearches_ += search.searches;
    if (!found) {
        releaseLeader(manager, caravan.leader, id);
        log->info("Caravan {} for family [{}] {} could not be created, no settlement found in range.", id, family.id,
                  loggedName(family.name));
        dropCaravan(caravans, id);
        return;
    }
    int units = 0;
    for (const auto& [resource, amount] : caravan.goods) {
        family.resources[resource] -= amount;
        units += amount;
    }
    const Race* race = findRace(family.race);
    caravans.startTravel(id, race ? race->settlement.caravanImage : 0);
    const int destination = search.destination;
    const WorldDate date = recentDate(WorldClock::instance(), days);
    HistoryEvent event;
    event.year = date.year;
    event.day = date.day;
    event.kind = caravanEventKind;
    event.subject = caravan.leader;
    event.family = family.id;
    event.settlementId = factions.getFamilySettlementId(family.id);
    event.targetSettlementId = destination;
    HistoryEventLog::instance().recordEvent(event);
    log->info("Caravan {} for family [{}] {} created with leader {}, going to settlement [{}] {} with {} resources.", id,
              family.id, loggedName(family.name), caravan.leader, destination,
              loggedName(factions.getSettlement(destination).name), units);
}

void FamilyTradingSimulator::run(int days)
{
    FactionRegistry& factions = FactionRegistry::instance();
    WorldLockSet locks{{factions.lock, LockMode::Exclusive},
                       {RoadRegistry::instance().lock, LockMode::Exclusive},
                       {CaravanRegistry::instance().lock, LockMode::Exclusive}};
    routeSearches_ = 0;
    grid_ = rangeGrid();
    log_ = settlementsLog();
    TradeIndex index;
    // The statistics are kept by family id, as the families are: found walking along beside them.
    auto counted = factions.familyStatistics.begin();
    const auto uncounted = factions.familyStatistics.end();
    for (auto& [id, family] : factions.families) {
        while (counted != uncounted && counted->first < id)
            ++counted;
        const FactionStatistics* statistics =
            counted != uncounted && counted->first == id ? &counted->second : nullptr;
        if (!isActiveFamily(family, statistics))
            continue;
        TradeIndex::Market* market = index.market(factions, family.parentId);
        if (!market)
            continue;
        sellStock(factions, family, index, *market, *log_);
        if (hasCaravanGoods(family, *statistics))
            createFamilyCaravan(family, days);
    }
    if (routeSearches_ > 0)
        log_->info("Family caravans searched {} roads.", routeSearches_);
    log_.reset();
}

std::shared_ptr<spdlog::logger> FamilyTradingSimulator::runLog() const
{
    return log_ ? log_ : settlementsLog();
}
