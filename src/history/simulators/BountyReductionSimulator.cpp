/*
 * Lowers the amounts of bounties over the days of a run. The entities with a Bounty are walked
 * from the last stored to the first: fadeRate gives each one's daily share, and the loops over
 * days and entries take it off. An entry used up goes to forgive, which erases entries from the
 * very vector being walked and pardons the settlement's people. The locks taken at the start of
 * run cover all of this, so forgive takes none itself.
 */
#include "history/simulators/BountyReductionSimulator.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <utility>

#include "components/Bounty.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryPardon.h"
#include "data/history/WorldLocks.h"
#include "data/skills/Passive.h"
#include "data/skills/SkillDatabase.h"

namespace {

// A smaller share skips the entity altogether, so the minimum loss of 1 a day never applies to it.
constexpr float slowestFade = 0.01f;
// Passives of every weapon type count.
constexpr int anyWeaponType = 9;

// Just the exact value -1 marks a lasting entry, not negative amounts in general.
bool fades(const BountyEntry& entry)
{
    return entry.amount != -1;
}

} // namespace

float BountyReductionSimulator::fadeRate(int entity) const
{
    const Passive passive = SkillDatabase::instance().findPassiveWithEffect(
        manager, entity, PassivePropertyKind::BountyReduce, anyWeaponType);
    float rate = 0.0f;
    // Several such properties are not added up, the last one counts: 0.1 followed by 0.2 gives
    // 0.2.
    for (const PassiveProperty& property : passive.properties)
        if (property.kind == PassivePropertyKind::BountyReduce)
            rate = property.value.asFloat();
    return rate;
}

void BountyReductionSimulator::forgive(std::vector<BountyEntry>& entries, int settlement)
{
    std::erase_if(entries,
                  [&](const BountyEntry& entry) { return entry.settlement == settlement && fades(entry); });
    const FactionRegistry& factions = FactionRegistry::instance();
    // A set, so someone who is both a family member and a soldier is pardoned once.
    std::set<unsigned> people;
    if (const auto found = factions.settlements.find(settlement); found != factions.settlements.end()) {
        people.insert(found->second.members.begin(), found->second.members.end());
        for (const int familyId : found->second.childIds)
            if (const auto family = factions.families.find(familyId); family != factions.families.end())
                people.insert(family->second.members.begin(), family->second.members.end());
    }
    const std::set<unsigned>& soldiers =
        std::as_const(CompanyRegistry::instance()).findCompanyOfSettlement(settlement).members;
    people.insert(soldiers.begin(), soldiers.end());
    const HistoryPardon& pardon = historyPardon();
    for (const unsigned person : people)
        if (manager.entities.contains(static_cast<int>(person)))
            pardon(manager, static_cast<int>(person));
}

void BountyReductionSimulator::run(int days)
{
    CompanyRegistry& companies = CompanyRegistry::instance();
    FactionRegistry& factions = FactionRegistry::instance();
    // The pardon reads who belongs to a settlement: those records are locked before the manager.
    WorldLockSet locks{{companies.lock, LockMode::Shared},
                       {factions.lock, LockMode::Shared},
                       {manager.mutex, LockMode::Exclusive}};
    // A copy, because removeComponent below changes the storage while the owners are still being
    // walked.
    const std::vector<int> wanted = manager.getStorage<Bounty>().direct;
    for (auto owner = wanted.rbegin(); owner != wanted.rend(); ++owner) {
        const int entity = *owner;
        const float rate = fadeRate(entity);
        if (rate < slowestFade)
            continue;
        std::vector<BountyEntry>& entries = manager.getComponent<Bounty>(entity).entries;
        for (int day = 0; day < days && !entries.empty(); ++day) {
            for (std::size_t at = 0; at < entries.size();) {
                BountyEntry& entry = entries[at];
                if (!fades(entry)) {
                    ++at;
                    continue;
                }
                // At a rate of 0.1 an amount of 250 falls to 225, then to 203; an amount of 5
                // would lose 0 after truncation and loses 1 instead.
                entry.amount -= std::max(1, static_cast<int>(static_cast<float>(entry.amount) * rate));
                if (entry.amount > 0) {
                    ++at;
                    continue;
                }
                // The walk goes on with the entry that now stands where this one stood.
                const int settlement = entry.settlement;
                // Counted before forgive erases them: with settlements 7, 3, 7 and the last entry
                // used up, one 7 stands in front, so the position drops from 2 to 1.
                const auto before = std::count_if(
                    entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(at),
                    [&](const BountyEntry& other) { return other.settlement == settlement && fades(other); });
                at -= static_cast<std::size_t>(before);
                forgive(entries, settlement);
            }
        }
        if (entries.empty())
            manager.removeComponent(entity, Kelvane::componentTypeId<Bounty>);
    }
}
