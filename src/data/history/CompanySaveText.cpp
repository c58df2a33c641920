// "companies.sav": one line of pieces joined by "|", a record's fields by "*"; texts escaped.

#include <algorithm>
#include <fmt/format.h>
#include <limits>

#include "components/SaveText.h"
#include "data/history/CompanyRegistry.h"

namespace {

constexpr const char* companiesFile = "companies.sav";

FieldWriter writeCompany(const Company& company)
{
    // The text holds no field names, so this order is the format and readCompany must match it
    // step by step.
    FieldWriter out('*');
    out.addUInt(company.id).addInt(company.kind).addText(company.name).addUInt(company.leader);
    // Each list is preceded by its length, which is how the reader knows where the next field
    // begins.
    out.addCount(company.members.size());
    for (unsigned member : company.members)
        out.addUInt(member);
    out.addInt(company.settlementId).addInt(company.stateId).addInt(company.battleId).addInt(company.wealth);
    out.addCount(company.path.size());
    for (int region : company.path)
        out.addInt(region);
    out.addUInt(company.pathIndex);
    // Buildings come last because older texts lack them; a field added before them would shift
    // everything the reader expects.
    out.addCount(company.buildings.size());
    for (unsigned building : company.buildings)
        out.addUInt(building);
    return out;
}

Company readCompany(FieldReader& in)
{
    Company company;
    company.id = in.readUInt("id");
    company.kind = in.readInt("kind");
    company.name = in.readText("name");
    company.leader = in.readUInt("leader");
    const std::size_t memberCount = in.readCount("members", CountRule::Lenient);
    // Members form a set, so a repeated id is read but kept once.
    for (std::size_t i = 0; i < memberCount; ++i)
        company.members.insert(in.readUInt("member"));
    company.settlementId = in.readInt("settlementId");
    company.stateId = in.readInt("stateId");
    company.battleId = in.readInt("battleId");
    // Wealth is 64 bits wide, so it needs the wider read that the plain int fields do not.
    company.wealth = in.readInt64("wealth");
    const std::size_t pathCount = in.readCount("path", CountRule::Lenient);
    company.path.reserve(pathCount);
    for (std::size_t i = 0; i < pathCount; ++i)
        company.path.push_back(in.readInt("path region"));
    // Taken as stored, even past the end of the path. currentCell copes with that by using the
    // last element: index 9 on a path of 4 regions gives element 3.
    company.pathIndex = in.readUInt64("pathIndex");
    // Older saves end at the path index.
    if (in.hasMore()) {
        const std::size_t buildingCount = in.readCount("buildings", CountRule::Lenient);
        for (std::size_t i = 0; i < buildingCount; ++i)
            company.buildings.insert(in.readUInt("building"));
    }
    return company;
}

FieldWriter writeWar(const War& war)
{
    // All eleven fields are written even for a war still at its defaults, because readWar expects
    // each of them.
    FieldWriter out('*');
    out.addInt(war.id).addText(war.name).addInt(war.attackerStateId).addInt(war.defenderStateId);
    out.addInt(war.winnerStateId)
        .addInt(war.code)
        .addInt(war.score)
        .addInt(war.startYear)
        .addInt(war.startDay);
    out.addInt(war.endYear).addInt(war.endDay);
    return out;
}

War readWar(FieldReader& in)
{
    // No field is optional here, unlike the buildings of a company.
    War war;
    war.id = in.readInt("id");
    war.name = in.readText("name");
    war.attackerStateId = in.readInt("attackerStateId");
    war.defenderStateId = in.readInt("defenderStateId");
    war.winnerStateId = in.readInt("winnerStateId");
    war.code = in.readInt("code");
    war.score = in.readInt("score");
    war.startYear = in.readInt("startYear");
    war.startDay = in.readInt("startDay");
    war.endYear = in.readInt("endYear");
    war.endDay = in.readInt("endDay");
    return war;
}

FieldWriter writeBattle(const Battle& battle)
{
    FieldWriter out('*');
    out.addInt(battle.id).addText(battle.name).addInt(battle.warId).addInt(battle.attackerCompanyId);
    out.addInt(battle.defenderCompanyId).addInt(battle.winnerCompanyId).addInt(battle.regionIndex);
    // The siege flag closes the record; readBattle takes it as raw text.
    out.addInt(battle.year).addInt(battle.day).addFlag(battle.siege);
    return out;
}

Battle readBattle(FieldReader& in)
{
    Battle battle;
    battle.id = in.readInt("id");
    battle.name = in.readText("name");
    battle.warId = in.readInt("warId");
    battle.attackerCompanyId = in.readInt("attackerCompanyId");
    battle.defenderCompanyId = in.readInt("defenderCompanyId");
    battle.winnerCompanyId = in.readInt("winnerCompanyId");
    battle.regionIndex = in.readInt("regionIndex");
    battle.year = in.readInt("year");
    battle.day = in.readInt("day");
    // Only the exact text "1" gives true; any other value reads as false.
    battle.siege = in.readRaw("siege") == "1";
    return battle;
}

// The first record of an id stays; the counter rises to the largest id read.
template <class Map, class Read>
void readCompanyRecords(FieldReader& in, std::string_view kind, Map& records, int& counter, Read read)
{
    // Shared by the three kinds of record. It needs only an `id` field in the value and a map
    // keyed by that id.
    const std::size_t count = in.readCount(fmt::format("{} count", kind), CountRule::Lenient);
    for (std::size_t i = 0; i < count; ++i) {
        // Records are numbered from 1 in the label, so the first war is "war 1".
        FieldReader record = in.readRecord(fmt::format("{} {}", kind, i + 1), '*');
        auto value = read(record);
        // Compared in 64 bits because company ids are unsigned and war and battle ids are signed.
        // Counter 5 with ids 3 and 9 ends at 9, so the next new record gets 10; a company id of
        // 3000000000 stops the counter at 2147483647.
        const std::int64_t highest = std::max<std::int64_t>(counter, value.id);
        counter = static_cast<int>(std::min<std::int64_t>(highest, std::numeric_limits<int>::max()));
        records.try_emplace(value.id, std::move(value));
    }
}

} // namespace

std::string CompanyRegistry::serialize() const
{
    // Reading is all that happens here, so a shared hold of the lock is enough.
    lock.assertHeld();
    FieldWriter out('|');
    // All three counters stand before the first record, and deserialize reads them in the same
    // order.
    out.addInt(companyCounter).addInt(warCounter).addInt(battleCounter);
    out.addCount(companies.size());
    // Maps and sets are walked in ascending order, so equal contents give the same text.
    for (const auto& [id, company] : companies)
        out.addRecord(writeCompany(company));
    out.addCount(wars.size());
    for (const auto& [id, war] : wars)
        out.addRecord(writeWar(war));
    out.addCount(battles.size());
    for (const auto& [id, battle] : battles)
        out.addRecord(writeBattle(battle));
    return out.str();
}

void CompanyRegistry::deserialize(std::string_view text)
{
    lock.assertExclusive();
    // A separate registry collects the result, so an error in any record leaves the current
    // contents untouched.
    CompanyRegistry parsed;
    FieldReader in(companiesFile, text, '|');
    parsed.companyCounter = in.readInt("companyCounter");
    parsed.warCounter = in.readInt("warCounter");
    parsed.battleCounter = in.readInt("battleCounter");
    // Companies, wars and battles must be read in the order serialize writes them. Each call may
    // raise the counter just read, when a record has a larger id.
    readCompanyRecords(in, "company", parsed.companies, parsed.companyCounter, readCompany);
    readCompanyRecords(in, "war", parsed.wars, parsed.warCounter, readWar);
    readCompanyRecords(in, "battle", parsed.battles, parsed.battleCounter, readBattle);
    // Reached only when the whole text has been read. The former contents end up in `parsed` and
    // are destroyed on return.
    swapContents(parsed);
}
