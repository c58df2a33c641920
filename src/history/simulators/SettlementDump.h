#pragma once
// What the debug setting keeps of a world year for whoever studies the history: a text report of every
// settlement and a JSON snapshot of the settlements, families and companies. Made under the year
// close's locks, written once they are let go.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/manager/Manager.h"

struct SettlementDump
{
    std::vector<std::string> reportLines;
    nlohmann::json snapshot;
};

// The caller holds the company, region list and building locks at least shared, the manager's lock
// shared and the faction lock exclusively: each settlement's available food is counted into its
// statistics. A building without a record and a member of a race without ages are left out, told once.
SettlementDump makeSettlementDump(Manager& manager, int year);

// "settlements/<tag>/settlements_<year>.log" and "settlement_dumps/<tag>/year_<year>.json" under
// `logsFolder`, each written whole; the tag is one folder name (settlementLogTag). False, logged, when
// either could not be written.
bool writeSettlementDump(const SettlementDump& dump, const std::string& logsFolder, const std::string& tag,
                         int year);
