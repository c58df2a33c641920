/*
 * Creates, finds and removes companies, wars and battles, each kind in its own map with its own id
 * counter. Lookups of companies never insert, while war and battle add a record for an unknown id.
 * Replacing the whole contents, on reset or after loading a text, goes through swapContents, which
 * exchanges the maps together with their counters.
 */
#include "data/history/CompanyRegistry.h"

#include <utility>

CompanyRegistry& CompanyRegistry::instance()
{
    static CompanyRegistry registry;
    return registry;
}

Company& CompanyRegistry::scratch()
{
    // Cleared at each miss so that nothing written after an earlier miss shows up again. All
    // misses share this one object, so a reference from an earlier miss is emptied too.
    scratchCompany = Company{};
    return scratchCompany;
}

Company& CompanyRegistry::createCompany(const std::string& name)
{
    lock.assertExclusive();
    // Ids start at 1, which leaves 0 to mean no company.
    const auto id = static_cast<unsigned>(++companyCounter);
    Company company;
    company.id = id;
    company.name = name;
    return companies.insert_or_assign(id, std::move(company)).first->second;
}

const Company& CompanyRegistry::getCompany(unsigned id) const
{
    lock.assertHeld();
    const auto it = companies.find(id);
    return it == companies.end() ? defaultCompany : it->second;
}

Company& CompanyRegistry::getCompany(unsigned id)
{
    lock.assertExclusive();
    const auto it = companies.find(id);
    return it == companies.end() ? scratch() : it->second;
}

const Company& CompanyRegistry::findCompanyOfSettlement(int settlementId) const
{
    lock.assertHeld();
    // The map runs by ascending id, so the first match is the lowest.
    for (const auto& [id, company] : companies) {
        if (company.settlementId == settlementId)
            return company;
    }
    return defaultCompany;
}

Company& CompanyRegistry::findCompanyOfSettlement(int settlementId)
{
    lock.assertExclusive();
    for (auto& [id, company] : companies) {
        if (company.settlementId == settlementId)
            return company;
    }
    return scratch();
}

bool CompanyRegistry::hasCompanyOfSettlement(int settlementId) const
{
    // A miss returns the default company, whose id is 0.
    return findCompanyOfSettlement(settlementId).id != 0;
}

int CompanyRegistry::countCompaniesOfState(int stateId) const
{
    lock.assertHeld();
    int count = 0;
    for (const auto& [id, company] : companies)
        count += company.stateId == stateId ? 1 : 0;
    return count;
}

void CompanyRegistry::removeCompany(unsigned id)
{
    lock.assertExclusive();
    // An unknown id changes nothing. The counter stays, so the id is not handed out again by the
    // next createCompany.
    companies.erase(id);
}

War& CompanyRegistry::createWar()
{
    lock.assertExclusive();
    const int id = ++warCounter;
    War& created = wars[id];
    // war() can have inserted this id without raising the counter; the assignment gives a fresh
    // record either way.
    created = War{};
    created.id = id;
    return created;
}

Battle& CompanyRegistry::createBattle()
{
    lock.assertExclusive();
    const int id = ++battleCounter;
    Battle& created = battles[id];
    created = Battle{};
    created.id = id;
    return created;
}

War& CompanyRegistry::war(int id)
{
    lock.assertExclusive();
    const auto [it, inserted] = wars.try_emplace(id);
    if (inserted)
        it->second.id = id;
    return it->second;
}

Battle& CompanyRegistry::battle(int id)
{
    lock.assertExclusive();
    const auto [it, inserted] = battles.try_emplace(id);
    if (inserted)
        it->second.id = id;
    return it->second;
}

void CompanyRegistry::reset()
{
    lock.assertExclusive();
    CompanyRegistry empty;
    // The old contents move into the local registry and are destroyed with it.
    swapContents(empty);
}

void CompanyRegistry::swapContents(CompanyRegistry& other)
{
    // The lock is deliberately not part of the exchange: the caller goes on holding this
    // registry's lock.
    std::swap(companyCounter, other.companyCounter);
    std::swap(warCounter, other.warCounter);
    std::swap(battleCounter, other.battleCounter);
    companies.swap(other.companies);
    wars.swap(other.wars);
    battles.swap(other.battles);
}
