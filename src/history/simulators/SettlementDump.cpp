/*
 * Turns the year's settlements, families and companies into two forms, lines of readable text and
 * one JSON tree, and writes each to its own file. makeSettlementDump walks the registries and, for
 * each settlement, first refreshes the available food in the shared statistics, which both forms
 * then read. Writing is a separate step that works from the finished SettlementDump alone, so it
 * touches no registry and needs none of the locks held while gathering. Building lookups for both
 * forms go through one helper that reports a missing record and lets the caller carry on.
 */
#include "history/simulators/SettlementDump.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "Kelvane/io/ConfinedFiles.h"
#include "Kelvane/io/Files.h"
#include "components/Humanoid.h"
#include "components/Persona.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/history/SettlementQueries.h"
#include "history/HistoryContent.h"
#include "history/simulators/SettlementMembers.h"

namespace {

using nlohmann::json;

// Gives an empty string when the definition is not an object, has no name, or has a name that is
// not a string. The type check matters because get<std::string> throws on any other JSON type,
// which would end the whole dump over one bad entry.
std::string definitionName(const std::string& id)
{
    const json& definition = EntityDatabase::instance().getDefinitionJson(id);
    const auto name = definition.is_object() ? definition.find("name") : definition.end();
    return name != definition.end() && name->is_string() ? name->get<std::string>() : std::string();
}

// The pointer leads into the registry's own map, so it is good only while the building lock is
// held; callers copy what they need at once. Null means no record, and each caller must test for
// it.
const BuildingDefinition* dumpedBuilding(unsigned id)
{
    const BuildingRegistry& buildings = BuildingRegistry::instance();
    const auto record = buildings.buildings.find(id);
    if (record != buildings.buildings.end())
        return &record->second;
    // The same building can be looked up for the text and again for the snapshot. The first
    // argument carries the id, so gaps of different buildings stay apart.
    reportHistoryGap("building " + std::to_string(id),
                     "Building " + std::to_string(id) + " has no record: the year's dump leaves it out");
    return nullptr;
}

json buildingObjects(const std::set<unsigned>& ids)
{
    // Starting from an explicit array makes an empty set come out as [] rather than null, so
    // readers of the snapshot can always iterate.
    json list = json::array();
    for (const unsigned id : ids)
        if (const BuildingDefinition* building = dumpedBuilding(id))
            list.push_back({{"id", building->id},
                            {"name", building->name},
                            {"workers", building->workerIds.size()},
                            {"image", building->image}});
    return list;
}

json resourceObject(const std::string& id, double amount, const Faction& owner)
{
    // Looked up with find because the owner is const and may never have consumed this resource; a
    // missing entry counts as 0.
    const auto consumed = owner.consumed.find(id);
    return {{"id", id},
            {"amount", amount},
            {"name", definitionName(id)},
            {"consumed", consumed == owner.consumed.end() ? 0 : consumed->second}};
}

// The three groups need not add up to the settlement's population, since countAges passes over
// members it cannot place.
struct AgeCounts
{
    int kids = 0;
    int adults = 0;
    int elders = 0;
};

// Ages are worked out from the birth year against the dumped year. Each stage's number is the age
// at which that stage ends: with 12 for the child stage and 60 for the adult stage, an 11-year-old
// is a kid, a 12-year-old an adult and a 60-year-old an elder.
AgeCounts countAges(const Manager& manager, const FactionRegistry& factions, const Faction& settlement,
                    int year)
{
    AgeCounts counts;
    forEachSettlementMember(factions, settlement, [&](unsigned member) {
        const int entity = static_cast<int>(member);
        // Both components are read below, the race from one and the birth year from the other, so
        // a member lacking either is left uncounted.
        if (!manager.has<Persona>(entity) || !manager.has<Humanoid>(entity))
            return;
        const std::string& race = manager.getComponent<Humanoid>(entity).race;
        const int age = year - manager.getComponent<Persona>(entity).birthYear;
        const std::optional<int> child = raceAge(race, childAgeStage);
        if (!child)
            return;
        if (age < *child) {
            ++counts.kids;
            return;
        }
        // Asked for only once the member is past childhood, so a race with a child stage but no
        // adult stage still has its kids counted while its older members are left out.
        const std::optional<int> adult = raceAge(race, adultAgeStage);
        if (!adult)
            return;
        ++(age < *adult ? counts.adults : counts.elders);
    });
    return counts;
}

void addBuildingNames(std::vector<std::string>& lines, const std::set<unsigned>& ids)
{
    for (const unsigned id : ids)
        if (const BuildingDefinition* building = dumpedBuilding(id))
            lines.push_back(fmt::format("- {}", loggedName(building->name)));
}

// Appends one settlement's block in a fixed order: stock, natural resources, figures, families,
// food warning, buildings, closing line. It expects statistics.availableFood to be up to date
// already. Names go through loggedName here, while the snapshot takes them as they are and leaves
// escaping to the JSON writer.
void reportSettlement(std::vector<std::string>& lines, const FactionRegistry& factions,
                      const Faction& settlement, const FactionStatistics& statistics, const Company& company)
{
    const int id = settlement.id;
    const std::string name = loggedName(settlement.name);
    lines.push_back(fmt::format("Settlement [{}] {} resources:", id, name));
    for (const auto& [resource, amount] : settlement.resources)
        lines.push_back(
            fmt::format("- {}x [{}] {}", amount, loggedName(resource), loggedName(definitionName(resource))));
    lines.push_back(fmt::format("Settlement [{}] {} natural resources available:", id, name));
    const std::vector<WorldRegion>& regions = RegionMap::instance().worldRegions.regions;
    // The sign is tested before the cast because a negative region would turn into a huge unsigned
    // index. With a region outside the list the heading stands with nothing under it.
    if (settlement.region >= 0 && static_cast<std::size_t>(settlement.region) < regions.size())
        for (const NamedCount& entry : regions[static_cast<std::size_t>(settlement.region)].features.entries)
            lines.push_back(fmt::format("- {}/{} [{}] {}", entry.limit - entry.count, entry.limit,
                                        loggedName(entry.name), loggedName(definitionName(entry.name))));
    lines.push_back(fmt::format("Settlement [{}] {} stats:", id, name));
    lines.push_back(fmt::format(
        "- People: {}, Unemployed {}, Military {}, Available Food {}, Consumed Food {}, "
        "Produced Food {}, Wealth {}",
        statistics.population, statistics.unemployed, statistics.military, statistics.availableFood,
        statistics.consumedFood, statistics.producedFood, settlement.wealth));
    // Child ids are looked up rather than trusted to exist, so an id with no family is passed
    // over. The headcount is the size of the member set, not a figure from the statistics.
    for (const int familyId : settlement.childIds)
        if (const auto family = factions.families.find(familyId); family != factions.families.end())
            lines.push_back(fmt::format("-- Family [{}] {}: People: {}, Level: {}", familyId,
                                        loggedName(family->second.name), family->second.members.size(),
                                        family->second.level));
    // Both conditions must hold: 80 produced against 100 consumed gives the line with 499 food in
    // stock but not with 500, as a large store can carry a shortfall.
    if (statistics.producedFood < statistics.consumedFood && statistics.availableFood < 500)
        lines.push_back(fmt::format("Settlement [{}] {} is loosing food", id, name));
    lines.push_back(fmt::format("Settlement [{}] {} buildings family:", id, name));
    for (const int familyId : settlement.childIds)
        if (const auto family = factions.families.find(familyId); family != factions.families.end())
            addBuildingNames(lines, family->second.buildings);
    lines.push_back(fmt::format("Settlement [{}] {} buildings settlement:", id, name));
    // The settlement's own buildings and its company's share one heading, while those of the
    // families were listed under the heading before.
    addBuildingNames(lines, settlement.buildings);
    addBuildingNames(lines, company.buildings);
    lines.push_back(fmt::format("End of Settlement [{}] {}", id, name));
}

// Builds the settlement's entry in the snapshot. Buildings of all its families and of its company
// are flattened into one array, so an entry does not tell who owns it.
json settlementObject(const Manager& manager, const FactionRegistry& factions, const Faction& settlement,
                      const FactionStatistics& statistics, const Company& company, int year)
{
    json resources = json::array();
    for (const auto& [id, amount] : settlement.resources)
        resources.push_back(resourceObject(id, amount, settlement));
    json buildings = json::array();
    for (const int familyId : settlement.childIds)
        if (const auto family = factions.families.find(familyId); family != factions.families.end())
            for (json& building : buildingObjects(family->second.buildings))
                buildings.push_back(std::move(building));
    for (json& building : buildingObjects(company.buildings))
        buildings.push_back(std::move(building));
    const AgeCounts ages = countAges(manager, factions, settlement, year);
    // The JSON library reads a braced list as an object when every item is a pair starting with a
    // string, and as an array otherwise. An item added here must keep that pair shape or the whole
    // level changes type.
    return {{"id", settlement.id},
            {"name", settlement.name},
            {"race", settlement.race},
            {"level", settlement.level},
            {"wealth", settlement.wealth},
            {"stats",
             {{"population", statistics.population},
              {"unemployed", statistics.unemployed},
              {"military", statistics.military},
              {"available_food", statistics.availableFood},
              {"consumed_food", statistics.consumedFood},
              {"produced_food", statistics.producedFood},
              {"wealth_taxes", statistics.wealthTaxes},
              {"wealth_wages", statistics.wealthWages},
              {"wealth_sales", statistics.wealthSales},
              {"wealth_upgrade", statistics.wealthUpgrade},
              {"wealth_colonize", statistics.wealthColonize}}},
            {"resources", std::move(resources)},
            {"buildings", std::move(buildings)},
            {"age", {{"kids", ages.kids}, {"adults", ages.adults}, {"elders", ages.elders}}}};
}

json familyObject(FactionRegistry& factions, const Faction& family)
{
    json object{{"id", family.id}, {"name", family.name}, {"wealth", family.wealth}, {"level", family.level}};
    // A parent id of 0 means no settlement, and the key is then absent rather than empty.
    // std::as_const picks the const overload of getSettlement, as the registry arrives here
    // non-const.
    if (family.parentId != 0)
        object["settlement"] = std::as_const(factions).getSettlement(family.parentId).name;
    // The population is 0 for a family below level 1, even if statistics for it remain, and for a
    // family without statistics.
    const auto statistics = factions.familyStatistics.find(family.id);
    object["stats"] = {{"population", family.level < 1 || statistics == factions.familyStatistics.end()
                                          ? 0
                                          : statistics->second.population}};
    json resources = json::array();
    for (const auto& [id, amount] : family.resources)
        resources.push_back(resourceObject(id, amount, family));
    // What it used up of things it no longer holds.
    for (const auto& [id, used] : family.consumed) {
        const auto held = family.resources.find(id);
        if (held == family.resources.end() || held->second <= 0.0)
            resources.push_back(resourceObject(id, 0.0, family));
    }
    object["resources"] = std::move(resources);
    object["buildings"] = buildingObjects(family.buildings);
    return object;
}

json companyObject(const FactionRegistry& factions, const Company& company)
{
    // The population is the number of members held by the company itself; no statistics are
    // consulted.
    json object{{"id", company.id},
                {"name", company.name},
                {"wealth", company.wealth},
                {"stats", {{"population", company.members.size()}}},
                {"buildings", buildingObjects(company.buildings)}};
    if (company.settlementId != 0)
        object["settlement"] = factions.getSettlement(company.settlementId).name;
    return object;
}

// Local wall-clock time at the moment of the call, padded to two digits, as in "[07:05:09] [info]
// ". localtime_r fills the caller's own struct, so other threads using the C time functions cannot
// overwrite it.
std::string clockStamp()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    return fmt::format("[{:02}:{:02}:{:02}] [info] ", local.tm_hour, local.tm_min, local.tm_sec);
}

// `name` in the folder `folder` below the log folder, made when missing; nothing below the log folder
// is reached through a link.
bool writeReportFile(const std::string& logsFolder, const std::string& folder, const std::string& name,
                     std::string_view text)
{
    // This overload reports failure through the error code instead of throwing. The code is not
    // looked at because the outcome is judged by the confined calls that follow.
    std::error_code ignored;
    std::filesystem::create_directories(logsFolder, ignored);
    // The file is attempted only once its folder is in place, and the same result variable carries
    // both steps, so the reason logged belongs to the step that failed.
    Kelvane::ConfinedResult result = Kelvane::makeConfinedFolder(logsFolder, folder);
    if (result)
        result = Kelvane::writeConfinedFile(logsFolder, folder + "/" + name, text);
    if (!result)
        Kelvane::logError(fmt::format("Unable to write the settlement report {}", result.reason));
    return static_cast<bool>(result);
}

} // namespace

// Fills both parts of the dump in one pass over the settlements, then adds families and companies
// to the snapshot only.
SettlementDump makeSettlementDump(Manager& manager, int year)
{
    FactionRegistry& factions = FactionRegistry::instance();
    const CompanyRegistry& companies = CompanyRegistry::instance();
    const NameTable& foods = EntityDatabase::instance().foodNumbers();
    SettlementDump dump;
    json settlements = json::array();
    for (const auto& [id, settlement] : factions.settlements) {
        FactionStatistics& statistics = factions.getSettlementStatistics(id);
        // Must come before the two calls that follow, since the report's food warning and the
        // snapshot both read the figure it stores.
        computeAvailableFood(foods, statistics, settlement);
        const Company& company = companies.findCompanyOfSettlement(id);
        reportSettlement(dump.reportLines, factions, settlement, statistics, company);
        settlements.push_back(settlementObject(manager, factions, settlement, statistics, company, year));
    }
    json families = json::array();
    for (const auto& [id, family] : factions.families)
        families.push_back(familyObject(factions, family));
    json companyList = json::array();
    for (const auto& [id, company] : companies.companies)
        companyList.push_back(companyObject(factions, company));
    dump.snapshot = {{"year", year},
                     {"settlements", std::move(settlements)},
                     {"families", std::move(families)},
                     {"companies", std::move(companyList)}};
    return dump;
}

bool writeSettlementDump(const SettlementDump& dump, const std::string& logsFolder, const std::string& tag,
                         int year)
{
    // Taken once, so every line of a report bears the time of writing, whichever settlement it
    // tells of.
    const std::string stamp = clockStamp();
    std::string report;
    for (const std::string& line : dump.reportLines)
        report += stamp + line + "\n";
    // Each result is stored before the two are combined, so a report that fails does not stop the
    // snapshot from being written.
    const bool reportWritten =
        writeReportFile(logsFolder, "settlements/" + tag, fmt::format("settlements_{}.log", year), report);
    // Indents with one tab per level and leaves non-ASCII text as UTF-8. The replace handler puts
    // a replacement character where a name holds invalid UTF-8; the default handler would throw
    // and lose the snapshot.
    const std::string snapshot = dump.snapshot.dump(1, '\t', false, json::error_handler_t::replace);
    const bool snapshotWritten =
        writeReportFile(logsFolder, "settlement_dumps/" + tag, fmt::format("year_{}.json", year), snapshot);
    return reportWritten && snapshotWritten;
}
