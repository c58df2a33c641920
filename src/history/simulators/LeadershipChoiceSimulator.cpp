/*
 * Fills empty offices of settlements, states and families in one pass under exclusive locks on
 * companies, factions, entities and buildings. Settlements draw on families that already have a
 * leader, states draw on settlements that have one, and families choose among their own members.
 * Each choice goes through Manager::setOfficeHolder and is logged; those for settlements and
 * families are also recorded as history events. An office that finds nobody suitable stays at 0
 * and is looked at again in the next run.
 */
#include "history/simulators/LeadershipChoiceSimulator.h"

#include <vector>

#include "components/Humanoid.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Persona.h"
#include "core/RecentDate.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "data/history/HistoryLog.h"
#include "data/manager/PlayerEntity.h"
#include "history/HistoryContent.h"

namespace {

constexpr int settlementLeaderKind = 10;
constexpr int familyLeaderKind = 9;

// The family whose living leader is richest, by wealth above 0; the earlier one on equal wealth.
Faction* richestLedFamily(Manager& manager, FactionRegistry& factions, const Faction& settlement)
{
    Faction* picked = nullptr;
    for (const int id : settlement.childIds) {
        const auto family = factions.families.find(id);
        if (family == factions.families.end())
            continue;
        const int leader = static_cast<int>(family->second.leader);
        // A leader id whose entity has no Name is treated as gone. If no family passes these tests
        // the result is null and the settlement stays vacant.
        if (leader == 0 || !manager.has<Name>(leader) || family->second.wealth <= 0)
            continue;
        // The strict comparison keeps the earlier family on a tie: with wealth 300, 500 and 500 in
        // the order of childIds, the second is picked.
        if (!picked || family->second.wealth > picked->wealth)
            picked = &family->second;
    }
    return picked;
}

} // namespace

void LeadershipChoiceSimulator::run(int days)
{
    // A settlement's leader also leads its company: the company lock comes first.
    WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Exclusive},
                       {FactionRegistry::instance().lock, LockMode::Exclusive},
                       {manager.mutex, LockMode::Exclusive},
                       {BuildingRegistry::instance().lock, LockMode::Exclusive}};
    // The order matters. States come after settlements so that a settlement leader chosen now can
    // lead its state at once, and families come last so that an office emptied by
    // chooseSettlementLeaders is filled again in the same run. A family that gets its first leader
    // here can offer it to a settlement only in the next run.
    chooseSettlementLeaders(days, locks);
    chooseStateLeaders();
    chooseFamilyLeaders(days);
}

void LeadershipChoiceSimulator::chooseSettlementLeaders(int days, WorldLockSet& locks)
{
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    const auto log = settlementsLog();
    for (auto& [id, settlement] : factions.settlements) {
        if (settlement.leader != 0 || settlement.level == 0 || settlement.race == factions.playerFactionName)
            continue;
        Faction* family = richestLedFamily(manager, factions, settlement);
        if (!family)
            continue;
        // The family pays before anything else is asked.
        family->wealth = family->wealth * 4 / 5;
        const int leader = static_cast<int>(family->leader);
        // A dead leader cannot take the settlement. It is struck from the family and the family's
        // office is emptied for chooseFamilyLeaders to fill, while the settlement waits for a
        // later run. The payment stands all the same: a family with 1000 keeps 800.
        if (manager.has<Persona>(leader) && manager.getComponent<Persona>(leader).dead) {
            if (family->members.count(family->leader) != 0)
                factions.removeFamilyMember(family->leader, family->id);
            manager.setOfficeHolder(0, *family, 1);
            continue;
        }
        if (manager.has<Member>(leader)) {
            Member& member = manager.getComponent<Member>(leader);
            // Work is recorded on both sides, in the building's workerIds and in the member's
            // workplace, so both are cleared together. If the building has no record, the member's
            // side is still cleared.
            if (member.workplace != Member::noneId) {
                if (const auto building = buildings.buildings.find(member.workplace);
                    building != buildings.buildings.end())
                    building->second.workerIds.erase(family->leader);
                member.workplace = Member::noneId;
            }
        }
        // The race is copied, not referenced, because the manager is let go further down and the
        // component may not be relied on across that gap.
        const std::string race = manager.has<Humanoid>(leader) ? manager.getComponent<Humanoid>(leader).race : "";
        const std::string definition = raceBaseEntity(race, MemberType::Leader);
        if (!definition.empty()) {
            // Only the manager's mutex is let go, and only while the definition is applied; it is
            // held again once this block ends. The faction lock stays held, so the references to
            // family and settlement remain usable afterwards.
            const auto around = locks.releasedFrom(manager.mutex);
            EntityDatabase::instance().applyDefinition(manager, leader, definition);
        }
        // The last argument goes with the kind of office: 1 is passed with a family, 2 with a
        // settlement and 3 with a state.
        manager.setOfficeHolder(static_cast<unsigned>(leader), settlement, 2);
        const WorldDate date = recentDate(clock, days);
        HistoryEvent event;
        event.year = date.year;
        event.day = date.day;
        event.kind = settlementLeaderKind;
        event.subject = static_cast<unsigned>(leader);
        event.settlementId = id;
        HistoryEventLog::instance().recordEvent(event);
        log->info("Entity {} becomes the leader of [{}] {} settlement", leader, id, loggedName(settlement.name));
    }
}

// Nothing else gives a state its first leader, and without one its leadership could never pass to an
// heir: a state without a leader is led by the leader of its oldest settlement that has one.
void LeadershipChoiceSimulator::chooseStateLeaders()
{
    FactionRegistry& factions = FactionRegistry::instance();
    const auto log = settlementsLog();
    for (auto& [id, state] : factions.states) {
        if (state.leader != 0)
            continue;
        // The first settlement with a living leader decides, in the order getStateSettlementIds
        // returns them; if none has one, the state stays without a leader.
        for (const int settlementId : factions.getStateSettlementIds(id)) {
            const auto settlement = factions.settlements.find(settlementId);
            if (settlement == factions.settlements.end() || settlement->second.leader == 0)
                continue;
            const int leader = static_cast<int>(settlement->second.leader);
            // A settlement whose leader is dead or has no Persona is only passed over here; its
            // own office is not touched.
            if (!manager.has<Persona>(leader) || manager.getComponent<Persona>(leader).dead)
                continue;
            manager.setOfficeHolder(settlement->second.leader, state, 3);
            log->info("Entity {} becomes the leader of [{}] {} state", leader, id, loggedName(state.name));
            break;
        }
    }
}

void LeadershipChoiceSimulator::chooseFamilyLeaders(int days)
{
    FactionRegistry& factions = FactionRegistry::instance();
    const auto log = settlementsLog();
    const int player = playerEntityId;
    for (auto& [id, family] : factions.families) {
        if (family.leader != 0)
            continue;
        int candidate = 0;
        int candidateAge = 0;
        std::vector<unsigned> vanished;
        for (const unsigned member : family.members) {
            const int entity = static_cast<int>(member);
            // The player and anyone with a Party component are passed over, so a family made up
            // only of such members keeps its office empty.
            if (entity == player || manager.has<Party>(entity))
                continue;
            if (!manager.has<Persona>(entity)) {
                // Members without a Persona are gathered first and removed after the loop, because
                // removing them here would change the member set while it is being walked.
                vanished.push_back(member);
                continue;
            }
            const Persona& persona = manager.getComponent<Persona>(entity);
            if (persona.dead)
                continue;
            // The oldest wins, the lowest id among equals; a baby is never chosen.
            const int age = clock.year - persona.birthYear;
            // In year 1200, birth years 1170, 1148 and 1148 give ages 30, 52 and 52, and the first
            // 52 stays. Someone born in 1200 has age 0, which does not exceed the starting value
            // of 0.
            if (age > candidateAge) {
                candidate = entity;
                candidateAge = age;
            }
        }
        for (const unsigned member : vanished)
            factions.removeFamilyMember(member, id);
        if (candidate == 0)
            continue;
        manager.setOfficeHolder(static_cast<unsigned>(candidate), family, 1);
        const WorldDate date = recentDate(clock, days);
        HistoryEvent event;
        event.year = date.year;
        event.day = date.day;
        event.kind = familyLeaderKind;
        event.subject = static_cast<unsigned>(candidate);
        event.family = id;
        HistoryEventLog::instance().recordEvent(event);
        log->info("Entity {} becomes the leader of [{}] {} family", candidate, id, loggedName(family.name));
    }
}
