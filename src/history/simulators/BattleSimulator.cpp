/*
 * Fights out the battles that have no winner yet and writes the results into the world.
 * BattleState sorts both companies' members into ranged and melee lists and wears them down,
 * changing Health as it goes and collecting the dead. BattleOutcome then uses the winner and that
 * set of dead to move the war score, hand over land, send companies off and book deaths. The
 * company lock is held exclusively for the whole run, the entity mutex only for stretches inside
 * it. The winner must stand on the battle before the outcome is applied.
 */
#include "history/simulators/BattleSimulator.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Kelvane/util/ModuleRandom.h"
#include "Kelvane/util/Random.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "components/Member.h"
#include "components/Weapon.h"
#include "core/maps/RegionMap.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/DeathLocks.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/world/RegionListLock.h"
#include "history/simulators/BattleCreationSimulator.h"
#include "history/simulators/WarEndSimulator.h"

namespace {

constexpr int battleDeathCause = 3;
// A side none of whose fighters can die would hold the field for ever.
constexpr int longestBattle = 200;
// A war is decided once its score passes 9 either way. From 0, a siege won by the war's attacker
// gives 8 and is not enough; a field win on top makes 10 and ends it. Wins of the war's defender
// count 2 each, siege or not.
constexpr int siegeScore = 8;
constexpr int fieldScore = 2;
constexpr int warEndingScore = 9;

Kelvane::ModuleRandom retreatOrder;

enum class BattleSide { None, Attacker, Defender };

// One roll covers the whole weapon: entries of 1 to 4 and 2 to 3 give a single number from 3 to 7.
// An empty slot or an item that is no weapon gives 0, which strike raises to its least damage of
// 1.
int weaponDamageRoll(const Manager& manager, const Equipment& equipment, EquipmentSlot slot)
{
    const auto item = static_cast<int>(equipment.slot(slot));
    if (item == 0 || !manager.has<Weapon>(item))
        return 0;
    int lowest = 0;
    int highest = 0;
    for (const WeaponDamage& damage : manager.getComponent<Weapon>(item).damage) {
        lowest += damage.minimum;
        highest += damage.maximum;
    }
    return Kelvane::randomInt(std::min(lowest, highest), std::max(lowest, highest));
}

bool isRangedFighter(const Manager& manager, int entity)
{
    if (!manager.has<Equipment>(entity))
        return false;
    const Equipment& equipment = manager.getComponent<Equipment>(entity);
    // The first hand that holds a weapon decides, right before left: a melee weapon in the right
    // hand makes a melee fighter even with a ranged one in the left.
    for (const EquipmentSlot hand : {EquipmentSlot::RightHand, EquipmentSlot::LeftHand}) {
        const auto item = static_cast<int>(equipment.slot(hand));
        if (item != 0 && manager.has<Weapon>(item))
            return manager.getComponent<Weapon>(item).range > 1;
    }
    return false;
}

class BattleState
{
  public:
    explicit BattleState(Manager& manager) : manager(manager) {}

    void splitFighters(const std::set<unsigned>& members, bool attacking)
    {
        std::vector<int>& ranged = attacking ? attackerRanged : defenderRanged;
        std::vector<int>& melee = attacking ? attackerMelee : defenderMelee;
        for (const unsigned member : members)
            (isRangedFighter(manager, static_cast<int>(member)) ? ranged : melee)
                .push_back(static_cast<int>(member));
        (attacking ? attackersAtStart : defendersAtStart) = members.size();
    }

    BattleSide fight()
    {
        // The opening volley, in which only ranged fighters act. The dead are removed after both
        // exchanges, so the defenders shooting first does not cost the attackers their answer.
        exchange(defenderRanged, attackerMelee, attackerRanged);
        exchange(attackerRanged, defenderMelee, defenderRanged);
        removeDead();
        BattleSide winner = decide();
        for (int bout = 0; winner == BattleSide::None && bout < longestBattle; ++bout) {
            exchange(defenderRanged, attackerMelee, attackerRanged);
            exchange(attackerRanged, defenderMelee, defenderRanged);
            exchange(defenderMelee, attackerMelee, attackerRanged);
            exchange(attackerMelee, defenderMelee, defenderRanged);
            removeDead();
            winner = decide();
        }
        return winner == BattleSide::None ? BattleSide::Defender : winner;
    }

    // Ascending ids, each once whichever side it fought on.
    std::set<int> dead;

  private:
    // Strikes land on lists that change only between exchanges: one felled in this bout still strikes.
    void exchange(const std::vector<int>& acting, const std::vector<int>& primary,
                  const std::vector<int>& fallback)
    {
        // Held for the whole exchange, because strike changes Health without locking anything
        // itself. The caller must not hold this mutex.
        WorldWriteLock guard(manager.mutex);
        for (const int fighter : acting) {
            // Melee fighters screen the ranged ones: the fallback is hit only when the primary
            // list is empty. A fighter felled earlier in the bout is still listed, so a strike can
            // be spent on the dead.
            const std::vector<int>& targets = primary.empty() ? fallback : primary;
            if (targets.empty())
                return;
            const int target = targets[static_cast<std::size_t>(
                Kelvane::randomInt(0, static_cast<int>(targets.size()) - 1))];
            if (target == 0)
                return;
            strike(fighter, target);
        }
    }

    void strike(int striker, int target)
    {
        int damage = 1;
        if (manager.has<Equipment>(striker)) {
            const Equipment& equipment = manager.getComponent<Equipment>(striker);
            // The better hand counts, not the sum: rolls of 5 and 3 do 5 damage. An unarmed
            // fighter does 1.
            damage = std::max({1, weaponDamageRoll(manager, equipment, EquipmentSlot::RightHand),
                               weaponDamageRoll(manager, equipment, EquipmentSlot::LeftHand)});
        }
        if (!manager.has<Health>(target))
            return;
        Health& health = manager.getComponent<Health>(target);
        health.current -= static_cast<float>(damage);
        // A target struck again after it fell passes here again: the set keeps it once, but killer
        // ends up as the last striker.
        if (health.current <= 0.0f) {
            health.killer = striker;
            dead.insert(target);
        }
    }

    void removeDead()
    {
        for (std::vector<int>* list : {&attackerRanged, &attackerMelee, &defenderRanged, &defenderMelee})
            std::erase_if(*list, [this](int fighter) { return dead.count(fighter) != 0; });
    }

    BattleSide decide() const
    {
        const std::size_t defenders = defenderRanged.size() + defenderMelee.size();
        const std::size_t attackers = attackerRanged.size() + attackerMelee.size();
        // Checked before the attackers, so when both sides are wiped out in one bout, or both came
        // with no fighters, the attacker wins.
        if (defenders == 0)
            return BattleSide::Attacker;
        if (attackers == 0)
            return BattleSide::Defender;
        // Between half and double the defenders' number the fight goes on. Outside that band the
        // attacker wins if less than a fifth of the defenders are left: 50 attackers against 19 of
        // 100 give a ratio of 2.6 and a share of 0.19. Attackers have no such threshold; they lose
        // only when none remain or the bouts run out.
        const double ratio = static_cast<double>(attackers) / static_cast<double>(defenders);
        if (ratio > 0.5 && ratio < 2.0)
            return BattleSide::None;
        if (static_cast<double>(defenders) / static_cast<double>(defendersAtStart) < 0.2)
            return BattleSide::Attacker;
        return BattleSide::None;
    }

    Manager& manager;
    std::size_t attackersAtStart = 0;
    std::size_t defendersAtStart = 0;
    std::vector<int> attackerRanged;
    std::vector<int> attackerMelee;
    std::vector<int> defenderRanged;
    std::vector<int> defenderMelee;
};

Company* findCompany(CompanyRegistry& companies, int id)
{
    const auto found = companies.companies.find(static_cast<unsigned>(id));
    return found == companies.companies.end() ? nullptr : &found->second;
}

class BattleOutcome
{
  public:
    BattleOutcome(Manager& manager, Battle& battle) : manager(manager), battle(battle) {}

    void apply(const BattleState& state)
    {
        CompanyRegistry& companies = CompanyRegistry::instance();
        const bool attackerWon = battle.winnerCompanyId == battle.attackerCompanyId;
        Company* attacker = findCompany(companies, battle.attackerCompanyId);
        Company* defender = findCompany(companies, battle.defenderCompanyId);
        const auto found = companies.wars.find(battle.warId);
        // A war that has ended keeps its score, end and winner, and the land stays as the peace left it.
        if (found != companies.wars.end() && found->second.winnerStateId == 0) {
            War& war = found->second;
            const Company* winner = attackerWon ? attacker : defender;
            const int winnerState =
                winner ? winner->stateId : (attackerWon ? war.attackerStateId : war.defenderStateId);
            // The sign follows the state, not the battle's roles: when the war's defending state
            // attacks and wins, the score still falls by 2.
            war.score +=
                winnerState == war.attackerStateId ? (battle.siege ? siegeScore : fieldScore) : -fieldScore;
            if (battle.siege)
                takeSettlement(winnerState, defender);
            if (war.score > warEndingScore || war.score < -warEndingScore) {
                war.winnerStateId = war.score > warEndingScore ? war.attackerStateId : war.defenderStateId;
                war.endYear = battle.year;
                war.endDay = battle.day;
                logWarEnd(war);
            }
        }
        // The attacker is sent home whether it won or lost, and also when the war is over or
        // unknown.
        if (attacker)
            marchHome(*attacker);
        bookDeaths(state);
    }

  private:
    // The battle region's settlement falls unless the winner's state holds it already.
    void takeSettlement(int winnerState, Company* defender)
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldRegions& world = RegionMap::instance().worldRegions;
        int fallen = 0;
        {
            // The block ends this exclusive lock before the shared one on the same regions is
            // taken below; holding both at once could block the run against itself.
            WorldWriteLock regions(regionListLock());
            if (!world.containsRegion(battle.regionIndex))
                return;
            const WorldRegion& place = world.getRegion(battle.regionIndex);
            // In this code value1 is the state that holds a region and value2 the settlement it
            // belongs to. A siege won by the state that already holds the place changes no land
            // and moves no defender.
            if (place.value1 == winnerState || place.settlementId <= 0)
                return;
            fallen = place.settlementId;
            for (WorldRegion& region : world.regions)
                if (region.value2 == fallen)
                    region.value1 = winnerState;
        }
        WorldLockSet locks{{factions.lock, LockMode::Exclusive}, {regionListLock(), LockMode::Shared}};
        if (factions.settlements.count(fallen) != 0 && factions.states.count(winnerState) != 0)
            factions.moveSettlementToState(fallen, winnerState);
        if (!defender)
            return;
        // Read after the move, so refuges are picked from the list as the move leaves it. A state
        // no longer recorded gives an empty list too, which breaks the company up.
        const auto loser = factions.states.find(defender->stateId);
        std::vector<int> refuges;
        if (loser != factions.states.end())
            refuges.assign(loser->second.childIds.begin(), loser->second.childIds.end());
        if (refuges.empty()) {
            disbanded = defender->id;
            return;
        }
        retreatOrder.shuffle(refuges);
        const auto refuge = factions.settlements.find(refuges.front());
        if (refuge != factions.settlements.end())
            sendCompany(*defender, battle.regionIndex, refuge->second.region);
    }

    void marchHome(Company& attacker)
    {
        const FactionRegistry& factions = FactionRegistry::instance();
        WorldLockSet locks{{FactionRegistry::instance().lock, LockMode::Shared},
                           {regionListLock(), LockMode::Shared}};
        const auto home = factions.settlements.find(attacker.settlementId);
        if (home != factions.settlements.end())
            sendCompany(attacker, battle.regionIndex, home->second.region);
    }

    // Under the company lock the run holds already.
    void bookDeaths(const BattleState& state)
    {
        DeathLocks locks(manager, DeathLocks::CompanyLockHeld{});
        for (const int fallen : state.dead)
            manager.recordWorldDeath(fallen, battle.year, battle.day, battleDeathCause);
        CompanyRegistry& companies = CompanyRegistry::instance();
        Company* homeless = disbanded == 0 ? nullptr : findCompany(companies, static_cast<int>(disbanded));
        if (!homeless)
            return;
        // A company whose state has no settlement left to fall back to breaks up; its survivors go back
        // to the families they were recruited from.
        FactionRegistry& factions = FactionRegistry::instance();
        // The company is removed only after this loop, which walks its own member set. A soldier
        // whose family or family statistics are gone still leaves the company but is added to no
        // family.
        for (const unsigned member : homeless->members) {
            const auto entity = static_cast<int>(member);
            if (!manager.has<Member>(entity))
                continue;
            Member& soldier = manager.getComponent<Member>(entity);
            soldier.company = 0;
            if (factions.families.count(soldier.family) != 0 &&
                factions.familyStatistics.count(soldier.family) != 0)
                factions.addFamilyMember(member, soldier.family);
        }
        companies.removeCompany(disbanded);
    }

    Manager& manager;
    Battle& battle;
    // Set by takeSettlement and acted on by bookDeaths, the last step, because apply still uses
    // company pointers in between. 0 means that no company breaks up.
    unsigned disbanded = 0;
};

} // namespace

void BattleSimulator::run(int)
{
    CompanyRegistry& companies = CompanyRegistry::instance();
    WorldWriteLock guard(companies.lock);
    const auto log = settlementsLog();
    for (auto& [id, battle] : companies.battles) {
        // Battles are picked by the missing winner alone; neither their date nor the days of the
        // run are looked at.
        if (battle.winnerCompanyId != 0)
            continue;
        const Company* attacker = findCompany(companies, battle.attackerCompanyId);
        const Company* defender = findCompany(companies, battle.defenderCompanyId);
        // Copied now, as the outcome may remove the defending company before the log line is
        // written.
        const std::string attackerName = attacker ? attacker->name : std::string();
        const std::string defenderName = defender ? defender->name : std::string();
        BattleState state(manager);
        {
            // Must be released before fight, whose exchanges take the same mutex exclusively. A
            // missing company brings no fighters and so loses to a side that has some.
            WorldReadLock fighters(manager.mutex);
            state.splitFighters(attacker ? attacker->members : std::set<unsigned>{}, true);
            state.splitFighters(defender ? defender->members : std::set<unsigned>{}, false);
        }
        const BattleSide winner = state.fight();
        battle.winnerCompanyId =
            winner == BattleSide::Attacker ? battle.attackerCompanyId : battle.defenderCompanyId;
        BattleOutcome(manager, battle).apply(state);
        log->info("Battle [{}] {} between [{}] {} and [{}] {} ended with victory by {}. Casualties: {}", id,
                  loggedName(battle.name), battle.attackerCompanyId, loggedName(attackerName),
                  battle.defenderCompanyId, loggedName(defenderName), battle.winnerCompanyId,
                  state.dead.size());
    }
}
