/*
 * Calls new battles for wars without a winner and sends two companies off to each. For a war, the
 * idle companies of both sides are gathered, one of each is drawn at random, and a region is
 * chosen: land of the defender on the way between them, or else its home settlement. prepareBattle
 * then records the battle, ties both companies to it and gives them their paths. Paths run
 * backwards, destination first, and the code here relies on that. The company and faction locks
 * are held for the whole pass, the region list's lock inside them for short stretches.
 */
#include "history/simulators/BattleCreationSimulator.h"

#include <string>

#include "Kelvane/map/PathFinding.h"
#include "Kelvane/util/ModuleRandom.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/history/HistoryNameParts.h"
#include "data/world/RegionListLock.h"

namespace {

constexpr int battleSearchLimit = 1000;
constexpr std::size_t fewestAttackers = 4;

Kelvane::ModuleRandom battleSides;

// The defender's own land nearest to it on the way to the attacker; -1 when the way crosses none.
int fieldRegion(const Company& attacker, const Company& defender, const WorldRegions& world)
{
    const int from = currentCell(defender);
    const int to = currentCell(attacker);
    const std::vector<int> path = marchPath(from, to);
    // Paths are stored destination first, so going from the back starts at the defender. If it
    // already stands on land whose value1 is its state, that very region is the field.
    for (auto cell = path.rbegin(); cell != path.rend(); ++cell)
        if (world.containsRegion(*cell) && world.getRegion(*cell).value1 == defender.stateId)
            return *cell;
    return -1;
}

// Calls at most one battle for the war, and none when a side has no fitting company. A company
// with a battleId above zero is passed over, and prepareBattle sets that field, which keeps a
// company from being sent to a second battle while it is bound to one.
void chooseBattle(CompanyRegistry& companies, const FactionRegistry& factions, const War& war)
{
    std::vector<unsigned> attackers;
    std::vector<unsigned> defenders;
    for (const auto& [id, company] : companies.companies) {
        // A company without a path stands nowhere and cannot be sent anywhere.
        if (company.battleId > 0 || company.path.empty() || company.path.size() >= 2)
            continue;
        if (company.stateId == war.attackerStateId) {
            if (company.members.size() >= fewestAttackers)
                attackers.push_back(id);
        } else if (company.stateId == war.defenderStateId && !company.members.empty()) {
            defenders.push_back(id);
        }
    }
    if (attackers.empty() || defenders.empty())
        return;
    battleSides.shuffle(attackers);
    battleSides.shuffle(defenders);
    Company& attacker = companies.getCompany(attackers.back());
    Company& defender = companies.getCompany(defenders.back());
    WorldReadLock regions(regionListLock());
    const WorldRegions& world = RegionMap::instance().worldRegions;
    // Multiplying before dividing matters, as 7 / 10 alone would be 0. Against 10 attackers the
    // limit is 7, so 8 defenders can take the field; against 4 it is 28 / 10 = 2, so 3 can. Weaker
    // defenders are besieged at home.
    if (defender.members.size() > attacker.members.size() * 7 / 10) {
        if (const int field = fieldRegion(attacker, defender, world); field >= 0) {
            // Released first because prepareBattle takes this lock itself.
            regions.unlock();
            BattleCreationSimulator::prepareBattle(attacker, defender, field, war.id);
            return;
        }
    }
    const auto home = factions.settlements.find(defender.settlementId);
    if (home == factions.settlements.end() || !world.containsRegion(home->second.region))
        return;
    const int siege = home->second.region;
    regions.unlock();
    BattleCreationSimulator::prepareBattle(attacker, defender, siege, war.id);
}

} // namespace

std::vector<int> marchPath(int from, int to)
{
    const WorldRegions& world = RegionMap::instance().worldRegions;
    if (!world.containsRegion(from) || !world.containsRegion(to))
        return {};
    const Kelvane::CellBiome biomeOf = [&world](int cell) {
        return world.containsRegion(cell) ? world.getRegion(cell).biome : 0;
    };
    std::vector<int> path;
    Kelvane::findGridPath(Kelvane::GridPathGraph{}, path, world.size, biomeOf, from, to,
                          world.settings.horizontalWrap, world.settings.verticalWrap, battleSearchLimit,
                          Kelvane::kLandCellsOnly);
    // Only a path that begins with the destination counts; anything else is treated as no way at
    // all.
    if (path.empty() || path.front() != to)
        return {};
    return path;
}

void sendCompany(Company& company, int from, int to)
{
    std::vector<int> path = from == to ? std::vector<int>{to} : marchPath(from, to);
    if (path.empty())
        path = {from};
    company.path = std::move(path);
    // The start is the last element, so a path of 5 cells begins at index 4 and a company that
    // stays put at index 0. The fallback to `from` above keeps the path from being empty, without
    // which size() - 1 would wrap.
    company.pathIndex = company.path.size() - 1;
}

void BattleCreationSimulator::run(int)
{
    CompanyRegistry& companies = CompanyRegistry::instance();
    const FactionRegistry& factions = FactionRegistry::instance();
    // Held for the whole pass, since companies and settlements are used by reference and
    // prepareBattle expects both locks.
    WorldLockSet locks{{companies.lock, LockMode::Exclusive},
                       {FactionRegistry::instance().lock, LockMode::Shared}};
    for (const auto& [id, war] : companies.wars)
        if (war.winnerStateId == 0)
            chooseBattle(companies, factions, war);
}

void BattleCreationSimulator::prepareBattle(Company& attacker, Company& defender, int region, int warId)
{
    CompanyRegistry& companies = CompanyRegistry::instance();
    const FactionRegistry& factions = FactionRegistry::instance();
    Battle& battle = companies.createBattle();
    battle.warId = warId;
    battle.attackerCompanyId = static_cast<int>(attacker.id);
    battle.defenderCompanyId = static_cast<int>(defender.id);
    battle.regionIndex = region;
    // Until the companies arrive the battle stands dated on the day it was called.
    const WorldClock& clock = WorldClock::instance();
    battle.year = clock.year;
    battle.day = clock.day;
    {
        WorldReadLock regions(regionListLock());
        const WorldRegion& place = RegionMap::instance().worldRegions.getRegion(region);
        const auto besieged = factions.settlements.find(place.settlementId);
        // The region decides, not the branch taken in chooseBattle: a field that happens to hold a
        // known settlement also becomes a siege.
        if (place.settlementId > 0 && besieged != factions.settlements.end()) {
            battle.name = "Siege of " + besieged->second.name;
            battle.siege = true;
        } else {
            battle.name = HistoryNameParts::instance().battleName(place.biome);
        }
        attacker.battleId = battle.id;
        sendCompany(attacker, currentCell(attacker), region);
        defender.battleId = battle.id;
        if (currentCell(defender) != region)
            sendCompany(defender, currentCell(defender), region);
    }
    settlementsLog()->info(
        "Battle [{}] {} prepared at position {} between [{}] {} (state {}) and [{}] {} (state {})", battle.id,
        loggedName(battle.name), region, attacker.id, loggedName(attacker.name), attacker.stateId,
        defender.id, loggedName(defender.name), defender.stateId);
}
