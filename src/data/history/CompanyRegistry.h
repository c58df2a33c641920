#pragma once
// The world's armed companies, the wars between states and the battles between companies. One per
// process; its lock guards everything in it. The operations take no lock: callers hold it (checked
// builds assert it). A missed lookup gives a reader the shared empty company and a changer an empty
// scratch company, emptied again at each miss.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "data/history/WorldLocks.h"

struct Company
{
    unsigned id = 0;
    // Every company the game raises is a settlement's army (2).
    int kind = 0;
    std::string name;
    unsigned leader = 0;
    std::set<unsigned> members;
    int settlementId = 0;
    int stateId = -1;
    // The last battle it was sent to; -1 never.
    int battleId = -1;
    // World regions of its march, the destination first.
    std::vector<int> path;
    std::uint64_t pathIndex = 0;
    std::int64_t wealth = 0;
    std::set<unsigned> buildings;

    bool operator==(const Company&) const = default;
};

// The region the company stands in; -1 for a company without a path.
inline int currentCell(const Company& company)
{
    if (company.path.empty())
        return -1;
    return company
        .path[company.pathIndex < company.path.size() ? company.pathIndex : company.path.size() - 1];
}

struct War
{
    int id = 0;
    std::string name;
    int attackerStateId = 0;
    int defenderStateId = 0;
    int winnerStateId = 0;
    int code = 0;
    // The attacker's advantage.
    int score = 0;
    int startYear = -1;
    int startDay = -1;
    int endYear = -1;
    int endDay = -1;

    bool operator==(const War&) const = default;
};

struct Battle
{
    int id = 0;
    std::string name;
    int warId = 0;
    int attackerCompanyId = 0;
    int defenderCompanyId = 0;
    int winnerCompanyId = 0;
    int regionIndex = -1;
    int year = 0;
    int day = 0;
    bool siege = false;

    bool operator==(const Battle&) const = default;
};

class CompanyRegistry
{
  public:
    static CompanyRegistry& instance();

    CompanyRegistry() = default;
    CompanyRegistry(const CompanyRegistry&) = delete;
    CompanyRegistry& operator=(const CompanyRegistry&) = delete;

    Kelvane::RankedSharedMutex lock = makeWorldLock(WorldLockRank::Company, "CompanyRegistry");

    Company& createCompany(const std::string& name);
    const Company& getCompany(unsigned id) const;
    Company& getCompany(unsigned id);
    // The lowest id of the settlement's companies.
    const Company& findCompanyOfSettlement(int settlementId) const;
    Company& findCompanyOfSettlement(int settlementId);
    bool hasCompanyOfSettlement(int settlementId) const;
    int countCompaniesOfState(int stateId) const;
    void removeCompany(unsigned id);
    War& createWar();
    Battle& createBattle();
    // Both insert a default record for an absent id.
    War& war(int id);
    Battle& battle(int id);

    // "companies.sav"; a refused text changes nothing (SaveTextError names file, record and field).
    std::string serialize() const;
    void deserialize(std::string_view text);

    void reset();

    int companyCounter = 0;
    int warCounter = 0;
    int battleCounter = 0;
    std::map<unsigned, Company> companies;
    std::map<int, War> wars;
    std::map<int, Battle> battles;

  private:
    Company& scratch();
    void swapContents(CompanyRegistry& other);

    const Company defaultCompany{};
    Company scratchCompany;
};
