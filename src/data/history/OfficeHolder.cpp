// Who leads a family, a settlement or a state: the record's leader and the leader's office map change
// together, so neither ever names the other wrongly.

#include "components/Member.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"

namespace {

Faction& ledRecord(FactionRegistry& factions, int office, int id)
{
    switch (office) {
    case 1:
        return factions.getFamily(id);
    case 2:
        return factions.getSettlement(id);
    default:
        return factions.getState(id);
    }
}

} // namespace

void Manager::setOfficeHolder(unsigned holder, Faction& record, int office)
{
    const int previous = static_cast<int>(record.leader);
    if (previous != 0 && has<Member>(previous))
        getComponent<Member>(previous).values.erase(office);
    record.leader = holder;
    if (office == 2) {
        // The settlement's leader leads its first company as well.
        CompanyRegistry& companies = CompanyRegistry::instance();
        companies.lock.assertExclusive();
        for (auto& [id, company] : companies.companies) {
            if (company.settlementId == record.id) {
                company.leader = holder;
                break;
            }
        }
    }
    const int entity = static_cast<int>(holder);
    if (entity == 0 || !has<Member>(entity))
        return;
    std::map<int, int>& offices = getComponent<Member>(entity).values;
    // One office of a kind: the record the holder led before is left without a leader.
    if (const auto led = offices.find(office); led != offices.end() && led->second != record.id)
        ledRecord(FactionRegistry::instance(), office, led->second).leader = 0;
    offices[office] = record.id;
}
