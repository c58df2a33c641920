/*
 * Decides which women bear a child in this run and then makes the children. findProspects reads
 * the women in parallel chunks into Prospect lists; run walks those lists in a fixed order, where
 * RaceRules, birthOdds, a cap per settlement and a random draw leave BirthRecords; a second pass
 * turns the records into people with kin and portrait colours. The walk holds the entity mutex for
 * reading only, so changes to people wait for the second pass under an exclusive lock. The company
 * and faction locks are held across both passes, which guards the family and statistics pointers
 * in the prospects.
 */
#include "history/simulators/BirthSimulator.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Kelvane/util/Random.h"
#include "components/Actor.h"
#include "components/Glyph.h"
#include "components/Humanoid.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Position2D.h"
#include "components/Relations.h"
#include "core/RecentDate.h"
#include "data/character/Race.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "data/history/HistoryLog.h"
#include "data/manager/PlayerEntity.h"
#include "history/HistoryContent.h"
#include "history/HistoryParallel.h"
#include "history/simulators/Newborn.h"

namespace {

constexpr int birthEventKind = 1;
// Counted from the year of the last birth: a birth in year 100 allows the next from year 103.
constexpr int yearsBetweenBirths = 3;
constexpr std::int64_t wealthForMoreChildren = 20;
// A settlement with 0 to 3 children gets a chance of 1, whatever the family's wealth, the food or
// the woman's age within the fertile years.
constexpr int childrenBeforeRules = 4;

// Portrait part groups: whose colours a child takes, and which of its layers take them.
constexpr std::array<int, 1> skinSourceGroups{6};
constexpr std::array<int, 9> hairSourceGroups{3, 4, 5, 10, 11, 25, 26, 27, 28};
constexpr std::array<int, 6> skinTargetGroups{6, 9, 12, 14, 19, 23};
// No group stands in both target lists, so a layer takes the skin or the hair colour, never both.
constexpr std::array<int, 12> hairTargetGroups{3, 4, 5, 10, 11, 25, 26, 27, 28, 18, 21, 22};

template <std::size_t N> bool inGroups(const std::array<int, N>& groups, int group)
{
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// A birth decided in the walk and carried out in the second pass. It holds ids, not pointers,
// because the entity mutex is let go in between.
struct BirthRecord
{
    int family = 0;
    int settlement = 0;
    WorldDate date;
    // Mother first, then her husband; the second pass takes the front entry as the mother.
    std::vector<int> parents;
    double chance = 0.0;
};

// Whether the race's women have children at all, and from which age to which.
struct FertileAges
{
    bool known = false;
    int child = 0;
    int adult = 0;
};

FertileAges fertileAgesOf(const std::string& raceId)
{
    // A race without a record, with ritual birth or without one of the two ages ends with known
    // false, and the walk passes over its women without a line of its own.
    const Race* race = findRace(raceId);
    if (!race || hasRitualBirth(*race))
        return {};
    const std::optional<int> child = raceAge(raceId, childAgeStage);
    const std::optional<int> adult = raceAge(raceId, adultAgeStage);
    if (!child || !adult)
        return {};
    return {true, *child, *adult};
}

// The same for a race whose record and ages are all there, found telling nothing; none where
// fertileAgesOf would tell of a gap.
std::optional<FertileAges> wholeFertileAges(const std::string& raceId)
{
    const Race* race = definedRace(raceId);
    if (!race)
        return std::nullopt;
    // An empty result here is a firm no, while nullopt leaves the question open for RaceRules in
    // the ordered walk.
    if (hasRitualBirth(*race))
        return FertileAges{};
    const std::optional<int> child = definedRaceAge(*race, childAgeStage);
    const std::optional<int> adult = definedRaceAge(*race, adultAgeStage);
    if (!child || !adult)
        return std::nullopt;
    return FertileAges{true, *child, *adult};
}

// The rules of each race met in a run, looked up once. A world has a handful of races and its women
// come mostly in runs of one, so the last race met is asked first, then the few others in turn.
class RaceRules
{
  public:
    FertileAges of(const std::string& race)
    {
        if (last < met.size() && met[last].first == race)
            return met[last].second;
        for (last = 0; last < met.size(); ++last)
            if (met[last].first == race)
                return met[last].second;
        // The failed search left last equal to the old size, which is the new entry's index: with
        // two races met, last is 2 and the third lands at place 2, where the next call looks
        // first. Races without known ages are kept too, so they are looked up only once.
        met.emplace_back(race, fertileAgesOf(race));
        return met.back().second;
    }

  private:
    std::vector<std::pair<std::string, FertileAges>> met;
    std::size_t last = 0;
};

// The chance peaks at 0.25 at age 21 and falls by 0.02 for each year below and 0.01 for each year
// above: 0.15 at 16, 0.06 at 40. From 47 it is below zero, which any draw of zero or more in run
// turns down.
double ageChance(int age)
{
    if (age == 21)
        return 0.25;
    return age < 21 ? 0.25 - (21 - age) * 0.02 : 0.25 - (age - 21) * 0.01;
}

// The living spouse, or 0.
int livingSpouse(const Manager& manager, const Relations& relations)
{
    const auto spouses = relations.relations.find(RelationKind::spouse);
    if (spouses == relations.relations.end() || spouses->second.empty())
        return 0;
    // Only the first spouse in the list is looked at; if that one is dead or gone, a later one is
    // not tried.
    const int spouse = spouses->second.front();
    if (spouse == 0 || !manager.has<Name>(spouse) || !manager.has<Persona>(spouse) ||
        manager.getComponent<Persona>(spouse).dead)
        return 0;
    return spouse;
}

// Where the company stands now; its home's region while it has no march.
int companyRegion(const Company& company, const FactionRegistry& factions)
{
    if (company.pathIndex < company.path.size())
        return company.path[company.pathIndex];
    return factions.getSettlement(company.settlementId).region;
}

// A woman whom nothing the run changes keeps from a child, read before the run's own counts and
// draws decide: many are read side by side, and the walk in order takes them from here.
struct Prospect
{
    int woman = 0;
    int age = 0;
    int spouse = 0;
    int memberFamily = 0;
    int company = 0;
    // Points into the woman's Humanoid, so it may be read only while the read lock on people is
    // held.
    const std::string* race = nullptr;
    // Null when her family is gone or has no life left in it.
    const Faction* family = nullptr;
    // Null when her settlement has no statistics.
    FactionStatistics* statistics = nullptr;
};

using Women = Kelvane::View<Persona, Humanoid, Relations>;

// Some tens of microseconds of reading.
constexpr std::size_t womenPerChunk = 1024;

// The prospects at places [begin, end) of the walk, in its order. Reads only.
void findProspects(const Manager& people, const Women& women, FactionRegistry& factions, int year,
                   std::size_t begin, std::size_t end, std::vector<Prospect>& found)
{
    const std::vector<int>& ids = women.drivingIds();
    const int player = playerEntityId;
    // A handful of races, neighbours in the walk mostly of one: the last met is tried first.
    std::vector<std::pair<const std::string*, std::optional<FertileAges>>> met;
    std::size_t last = 0;
    for (std::size_t at = begin; at < end; ++at) {
        // Place 0 is the last id, so the walk runs backwards: of 10 ids, place 0 reads index 9 and
        // place 9 reads index 0. The later draws follow this order.
        const int woman = ids[ids.size() - 1 - at];
        if (woman == player || !women.holdsAll(woman))
            continue;
        const Humanoid& body = people.getComponent<Humanoid>(woman);
        if (body.gender != 2)
            continue;
        const Persona& persona = people.getComponent<Persona>(woman);
        // value4 holds the year of her last birth; run sets it in the second pass.
        if (persona.dead || year < persona.value4 + yearsBetweenBirths || !people.has<Member>(woman))
            continue;
        const Member& member = people.getComponent<Member>(woman);
        // Added before race, husband and family are checked: refusals that are logged, or that
        // note her company as gone, belong to the ordered walk and not to the parallel reading.
        Prospect& prospect = found.emplace_back();
        prospect.woman = woman;
        prospect.age = year - persona.birthYear;
        prospect.memberFamily = member.family;
        prospect.company = member.company;
        prospect.race = &body.race;
        if (last >= met.size() || *met[last].first != body.race) {
            for (last = 0; last < met.size() && *met[last].first != body.race; ++last) {
            }
            if (last == met.size())
                met.emplace_back(&body.race, wholeFertileAges(body.race));
        }
        const std::optional<FertileAges>& rules = met[last].second;
        // Refused for her race or age whatever the run holds: her husband and family are left unread.
        if (rules && (!rules->known || prospect.age < rules->child || prospect.age > rules->adult))
            continue;
        prospect.spouse = livingSpouse(people, people.getComponent<Relations>(woman));
        const auto family = factions.families.find(member.family);
        if (family == factions.families.end() || !isActiveFamily(factions, family->second))
            continue;
        prospect.family = &family->second;
        if (const auto statistics = factions.settlementStatistics.find(family->second.parentId);
            statistics != factions.settlementStatistics.end())
            prospect.statistics = &statistics->second;
    }
}

} // namespace

BirthOdds birthOdds(int age, const FactionStatistics& settlement, std::int64_t familyWealth)
{
    const int children = settlement.children;
    if (children < childrenBeforeRules)
        return {1.0, BirthRefusal::None};
    if (familyWealth < wealthForMoreChildren)
        return {0.0, BirthRefusal::LowWealth};
    const double produced = settlement.producedFood;
    const double consumed = settlement.consumedFood;
    // No production refuses even when nothing is consumed. With 100 produced, 75 consumed passes
    // and 76 does not.
    if (settlement.producedFood == 0 || consumed > 0.75 * produced)
        return {0.0, BirthRefusal::LowFood};
    // At a population of 100 the refusal starts at about 133 children. Exactly four children pass
    // whatever the population, so a tiny settlement is not stopped there.
    if (children > childrenBeforeRules && children >= 1.33 * settlement.population)
        return {0.0, BirthRefusal::TooManyChildren};
    double chance = ageChance(age);
    if (settlement.consumedFood > settlement.producedFood / 2)
        chance *= 0.5;
    // The halvings add up: a population of 350 passes 200 and 300, so 0.25 becomes 0.0625.
    for (const int crowd : {200, 300, 400})
        if (settlement.population > crowd)
            chance *= 0.5;
    // Replaces what was worked out above instead of scaling it, leaving a birth in a large
    // settlement at 1 in 100,000.
    if (settlement.population > 500)
        chance = 0.00001;
    return {chance, BirthRefusal::None};
}

void BirthSimulator::run(int days)
{
    CompanyRegistry& companies = CompanyRegistry::instance();
    FactionRegistry& factions = FactionRegistry::instance();
    // Factions are locked exclusively from the start because the walk itself raises the children
    // counts in the settlement statistics.
    WorldLockSet registries{{companies.lock, LockMode::Shared}, {factions.lock, LockMode::Exclusive}};
    const auto log = settlementsLog();
    const int year = clock.year;
    // The most births per settlement in one run, one for each ten days begun: 10 days give 1, 11
    // give 2.
    const int cap = (days + 9) / 10;
    std::vector<BirthRecord> records;
    std::map<int, int> birthsBySettlement;
    // Women whose company is gone: they leave it once the walk is over.
    std::vector<int> companyGone;

    // The walk only reads the people, beside the other groups' readers; what it marks on a woman is
    // written after it, and no woman is met twice. What stays fixed through the run is read first, on
    // the pool's idle workers too; the rules that hang on the births so far, and the draws, follow in
    // the walk's order.
    WorldReadLock people(manager.mutex);
    const Manager& walked = manager;
    const Women women = walked.view<Persona, Humanoid, Relations>();
    const std::size_t places = women.drivingIds().size();
    // One list per chunk, rounded up: 2,500 places give 3. Each chunk writes only to its own list,
    // so the workers share nothing they change, and reading the lists in turn restores the order
    // of the walk whichever chunk finished first.
    std::vector<std::vector<Prospect>> prospects((places + womenPerChunk - 1) / womenPerChunk);
    history::forEachChunk(places, womenPerChunk, [&](std::size_t begin, std::size_t end) {
        findProspects(walked, women, factions, year, begin, end, prospects[begin / womenPerChunk]);
    });
    RaceRules races;
    std::string line;
    for (const std::vector<Prospect>& chunk : prospects)
        for (const Prospect& prospect : chunk) {
            const int woman = prospect.woman;
            const int age = prospect.age;
            // Asked again although findProspects has read the rules: this lookup also settles the
            // races it left open, and tells of their gaps on one thread and in order.
            const FertileAges rules = races.of(*prospect.race);
            if (!rules.known)
                continue;
            if (age < rules.child || age > rules.adult) {
                if (log->should_log(spdlog::level::info)) {
                    line.assign("Birth from woman ");
                    appendWhole(line, woman);
                    line += " [family ";
                    appendWhole(line, prospect.memberFamily);
                    line += "], discarded due to age ";
                    appendWhole(line, age);
                    writeLine(*log, spdlog::level::info, line += ".");
                }
                continue;
            }
            if (prospect.spouse == 0)
                continue;
            // A woman in a company can bear a child only while it stands in its home region. If
            // the company is gone she is skipped in this run as well, and is freed of it only for
            // later ones.
            if (prospect.company != 0) {
                const auto company = companies.companies.find(prospect.company);
                if (company == companies.companies.end()) {
                    companyGone.push_back(woman);
                    continue;
                }
                if (companyRegion(company->second, factions) !=
                    factions.getSettlement(company->second.settlementId).region) {
                    log->info("Birth from woman {} [family {}], discarded due to being in company {} away "
                              "from settlement.",
                              woman, prospect.memberFamily, prospect.company);
                    continue;
                }
            }
            if (!prospect.family)
                continue;
            const Faction& family = *prospect.family;
            const int settlementId = family.parentId;
            if (const auto births = birthsBySettlement.find(settlementId);
                births != birthsBySettlement.end() && births->second >= cap)
                continue;
            // A settlement without statistics is handed a blank each time, as the registry does.
            FactionStatistics& statistics =
                prospect.statistics ? *prospect.statistics : factions.getSettlementStatistics(settlementId);
            // Uses counts that births earlier in this walk have already raised. In a settlement
            // with 3 children and a cap of 2, the first birth is certain if the draw is at most 1
            // and makes it 4, so the next woman has to meet the wealth and food rules.
            const BirthOdds odds = birthOdds(age, statistics, family.wealth);
            // A line for nearly every woman each day: put together by hand.
            const auto familyLine = [&](const char* opening) -> std::string& {
                line.assign(opening);
                appendNamed(line, family.id, family.name);
                return line;
            };
            const bool logged = log->should_log(spdlog::level::info);
            switch (odds.refusal) {
            case BirthRefusal::LowWealth:
                if (logged) {
                    familyLine("Birth in family ") += " discarded due to low wealth ";
                    appendWhole(line, family.wealth);
                    line += ", required ";
                    appendWhole(line, wealthForMoreChildren);
                    writeLine(*log, spdlog::level::info, line += ".");
                }
                continue;
            case BirthRefusal::LowFood:
                if (logged) {
                    familyLine("No birth in family ") += " at age ";
                    appendWhole(line, age);
                    line += ". Not enough food production ";
                    appendWhole(line, statistics.producedFood);
                    line += "/";
                    appendWhole(line, statistics.consumedFood);
                    line += " in settlement ";
                    appendWhole(line, settlementId);
                    line += ". Kids ";
                    appendWhole(line, statistics.children);
                    writeLine(*log, spdlog::level::info, line);
                }
                continue;
            case BirthRefusal::TooManyChildren:
                if (logged) {
                    familyLine("No birth in family ") += ". Too many kids in settlement ";
                    appendWhole(line, settlementId);
                    line += ". Kids ";
                    appendWhole(line, statistics.children);
                    line += ", Population ";
                    appendWhole(line, statistics.population);
                    writeLine(*log, spdlog::level::info, line);
                }
                continue;
            case BirthRefusal::None:
                // Leaves only the switch and goes on to the draw; the continue in the cases above
                // moves to the next woman.
                break;
            }
            // Drawn only for a woman who passed the checks above, so a change to one of them or to
            // the walk's order shifts the draws of those after her.
            if (Kelvane::randomDouble() > odds.chance) {
                if (logged) {
                    familyLine("No birth in family ") += ", settlement ";
                    appendWhole(line, settlementId);
                    line += " at age ";
                    appendWhole(line, age);
                    line += ". Chance ";
                    appendHundredths(line, odds.chance);
                    writeLine(*log, spdlog::level::info, line);
                }
                continue;
            }
            records.push_back({family.id,
                               settlementId,
                               dateDaysBefore(clock, clock.day - runDayFromStart(clock, days)),
                               {woman, prospect.spouse},
                               odds.chance});
            ++statistics.children;
            ++birthsBySettlement[settlementId];
        }
    // Has to go before the next line locks the same mutex exclusively. From here on the race
    // pointers in the prospects must not be followed.
    people.unlock();

    WorldLockSet locks{{manager.mutex, LockMode::Exclusive}};
    // The mutex was free for a moment, so each component is checked for again before it is
    // written.
    for (const int woman : companyGone)
        if (manager.has<Member>(woman))
            manager.getComponent<Member>(woman).company = 0;
    // The mother's last birth year, whatever becomes of the child.
    for (const BirthRecord& record : records)
        if (manager.has<Persona>(record.parents.front()))
            manager.getComponent<Persona>(record.parents.front()).value4 = year;

    for (const BirthRecord& record : records) {
        const int gender = Kelvane::randomDouble() > 0.5 ? 1 : 2;
        const auto found = factions.families.find(record.family);
        if (found == factions.families.end())
            continue;
        Faction& family = found->second;
        // The family's race decides what the child is, not the mother's.
        const std::string definition = raceBaseEntity(family.race, MemberType::Child);
        if (definition.empty())
            continue;
        const int child =
            makeNewborn(manager, locks, definition, family.race, family, record.date, record.settlement, gender);
        if (child == 0)
            continue;
        log->info("New person was born {}, at day {} year {} in family {}, settlement {}. Chance {:.2f}", child,
                  record.date.day, record.date.year, record.family, record.settlement, record.chance);
        HistoryEvent event;
        event.year = record.date.year;
        event.day = record.date.day;
        event.kind = birthEventKind;
        event.subject = static_cast<unsigned>(child);
        event.family = record.family;
        event.settlementId = record.settlement;
        HistoryEventLog::instance().recordEvent(event);

        std::vector<int> siblings;
        std::vector<Kelvane::Color> skins;
        std::vector<Kelvane::Color> hairs;
        for (const int parent : record.parents) {
            if (manager.has<Relations>(parent)) {
                std::vector<int>& children = manager.getComponent<Relations>(parent).relations[RelationKind::children];
                // Siblings come from the first parent with named children; the husband's list
                // counts only if the mother's gave none. They are gathered before the child is
                // added to the list, or it could become its own sibling.
                if (siblings.empty())
                    for (const int other : children)
                        if (other != 0 && manager.has<Name>(other))
                            siblings.push_back(other);
                children.push_back(child);
            } else {
                Relations relations;
                relations.relations[RelationKind::children] = {child};
                manager.addComponent(parent, relations);
            }
            if (!manager.has<Glyph>(parent))
                continue;
            // Each matching layer adds an entry, so a parent with three hair layers puts in three
            // entries against one from a parent with a single such layer.
            for (const PortraitLayer& layer : manager.getComponent<Glyph>(parent).layers) {
                if (inGroups(skinSourceGroups, layer.partType))
                    skins.push_back(layer.color);
                if (inGroups(hairSourceGroups, layer.partType))
                    hairs.push_back(layer.color);
            }
        }
        if (manager.has<Glyph>(child)) {
            // One skin and one hair colour are drawn for the whole portrait, each on its own, so
            // its layers match but skin and hair may come from different parents. Where the
            // parents offer no colour, the newborn's layers keep theirs.
            const std::optional<Kelvane::Color> skin =
                skins.empty() ? std::nullopt
                              : std::optional(skins[static_cast<std::size_t>(Kelvane::randomUpTo(skins.size() - 1))]);
            const std::optional<Kelvane::Color> hair =
                hairs.empty() ? std::nullopt
                              : std::optional(hairs[static_cast<std::size_t>(Kelvane::randomUpTo(hairs.size() - 1))]);
            for (PortraitLayer& layer : manager.getComponent<Glyph>(child).layers) {
                if (skin && inGroups(skinTargetGroups, layer.partType))
                    layer.color = *skin;
                if (hair && inGroups(hairTargetGroups, layer.partType))
                    layer.color = *hair;
            }
        }
        Relations& relations = manager.getOrAdd<Relations>(child);
        relations.relations[RelationKind::parents] = record.parents;
        relations.relations[RelationKind::siblings] = siblings;
        // Makes the tie mutual; siblings without Relations are left as they are.
        for (const int sibling : siblings)
            if (manager.has<Relations>(sibling))
                manager.getComponent<Relations>(sibling).relations[RelationKind::siblings].push_back(child);
    }
}
