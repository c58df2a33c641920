/*
 * Marries unattached men to women of other families in their own town. The first phase reads the
 * people in parallel, mends outdated spouse ties and returns a shuffled list of grooms; it also
 * fills noBride, which the second phase uses to pass over women quickly. The second phase takes
 * the wider set of locks and tries some of the grooms one by one. Each town's search for brides is
 * kept between grooms, so the families are walked once per run, and a woman found earlier is
 * tested again before she is offered to the next groom.
 */
#include "history/simulators/FamilyMarriageSimulator.h"

#include <algorithm>
#include <cstdint>

#include "Kelvane/ecs/StorageLists.h"
#include "Kelvane/util/ModuleRandom.h"
#include "components/Humanoid.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Persona.h"
#include "components/Position2D.h"
#include "components/Relations.h"
#include "core/RecentDate.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "data/history/HistoryLog.h"
#include "data/manager/PlayerEntity.h"
#include "history/HistoryContent.h"
#include "history/HistoryParallel.h"

namespace {

// Shared by the callers of shuffleIds, so each shuffle moves on the sequence that the next one
// draws from.
Kelvane::ModuleRandom marriageEngine;

constexpr int marriageEventKind = 3;
constexpr int marryingAge = 16;
// From this age a widowed person keeps the spouse entry, and with it stays out of later weddings.
constexpr int widowhoodAge = 40;
constexpr int olderBrideYears = 2;

// An entry with an empty list counts as no spouse.
bool hasSpouseEntry(const Relations& relations)
{
    const auto spouses = relations.relations.find(RelationKind::spouse);
    return spouses != relations.relations.end() && !spouses->second.empty();
}

using Marrying = Kelvane::View<Persona, Relations, Humanoid>;

// The relations are not const because pointers to them are handed on to the serial part, which
// mends them.
struct MarryingLists
{
    const Kelvane::StorageLists<const Persona>& personas;
    const Kelvane::StorageLists<Relations>& relations;
    const Kelvane::StorageLists<const Humanoid>& humanoids;
};

// What the walk asks of the serial part for a person: a groom to try, or ties to mend (an empty
// spouse entry, or one of someone gone, goes; a late spouse joins the late spouses).
struct MarriageStanding
{
    enum class Kind : std::uint8_t { Groom, Mended, Widowed };
    int entity;
    Kind kind;
    // Null when there is no spouse entry to remove, which is the usual case for a groom who has
    // never married.
    Relations* ties;
};

// Some tens of microseconds of reading.
constexpr std::size_t marryingPerChunk = 1024;

// The standings at places [begin, end) of the walk, in its order; who cannot be a bride this run is
// marked in `noBride` (by entity id, each piece marking only its own people). Reads all else.
void findStandings(const Manager& manager, const Marrying& people, const MarryingLists& lists, int year,
                   std::size_t begin, std::size_t end, std::vector<std::uint8_t>& noBride,
                   std::vector<MarriageStanding>& found)
{
    // The ids are walked from the back. With 5000 of them, place 1024 is index 3975, and the first
    // guess below comes to the same index.
    const std::vector<int>& ids = people.drivingIds();
    const int player = playerEntityId;
    const auto cannotMarry = [&noBride](int entity) {
        // An id beyond the table is left unmarked, which costs only time: marriageable tests her
        // in full later.
        if (static_cast<std::size_t>(entity) < noBride.size())
            noBride[static_cast<std::size_t>(entity)] = 1;
    };
    // The Persona list mostly drives the walk: the place after the range's is the first guess.
    std::size_t place = ids.size() - begin;
    for (std::size_t at = begin; at < end; ++at) {
        const int entity = ids[ids.size() - 1 - at];
        if (entity == player || !people.holdsAll(entity))
            continue;
        // The guess only speeds up the search; where the lists differ, placeOf still gives the
        // person's true place, which then serves as the guess for the other two lists.
        place = lists.personas.placeOf(entity, place - 1);
        const Persona& persona = lists.personas.components()[place];
        const int age = year - persona.birthYear;
        if (persona.dead || age < marryingAge) {
            cannotMarry(entity);
            continue;
        }
        // Not marked in noBride, since marriageable turns party members away itself. Their ties
        // are not mended while they travel.
        if (manager.has<Party>(entity))
            continue;
        Relations& relations = lists.relations.of(entity, place);
        const auto spouses = relations.relations.find(RelationKind::spouse);
        Relations* const entry = spouses != relations.relations.end() ? &relations : nullptr;
        if (!entry || spouses->second.empty()) {
            // Whoever is not of gender 2 is treated as a possible groom and can be ruled out as a
            // bride for good.
            if (lists.humanoids.of(entity, place).gender != 2) {
                cannotMarry(entity);
                // A man without a place cannot be looked at for a wedding: he is not asked at all.
                if (manager.has<Position2D>(entity)) {
                    found.push_back({entity, MarriageStanding::Kind::Groom, entry});
                    continue;
                }
            }
            if (entry)
                found.push_back({entity, MarriageStanding::Kind::Mended, entry});
            continue;
        }
        const int spouse = spouses->second.front();
        const bool spouseKnown = manager.has<Persona>(spouse);
        // At 39 with a dead spouse the tie is mended, at 40 it stays. A younger widow is not
        // marked, so once her tie is gone she can be a bride in this same run; a widower becomes a
        // groom only in a later one.
        if (age >= widowhoodAge || (spouseKnown && !manager.getComponent<Persona>(spouse).dead))
            cannotMarry(entity);
        else
            found.push_back({entity,
                             spouseKnown ? MarriageStanding::Kind::Widowed : MarriageStanding::Kind::Mended,
                             entry});
    }
}

} // namespace

void shuffleIds(std::vector<int>& ids)
{
    marriageEngine.shuffle(ids);
}

// Its lock is released on return, before run takes its own set, so nothing read here is relied on
// later without being tested again. The mending is done even if too few grooms are found for a
// wedding.
std::vector<int> FamilyMarriageSimulator::collectGrooms()
{
    WorldLockSet locks{{manager.mutex, LockMode::Exclusive}};
    std::vector<int> candidates;
    // The three lists keep one order while people come and go with all three, so each person's
    // records are read at the walk's place in them; nothing here adds or removes a record.
    const Kelvane::StorageLists<const Persona> personas(manager.getStorage<Persona>());
    const Kelvane::StorageLists relationLists(manager.getStorage<Relations>());
    const Kelvane::StorageLists<const Humanoid> humanoids(manager.getStorage<Humanoid>());
    // What each person is to the run is read on the pool's idle workers too, each piece marking those
    // of its people who cannot be a bride: it hangs on the person's own ties and her spouse's record,
    // which the mending below leaves as they are. The grooms and the mending follow in the walk's order.
    const Marrying people = manager.view<Persona, Relations, Humanoid>();
    const std::size_t places = people.drivingIds().size();
    // One list per chunk, rounded up: 2500 places make 3, and the chunk starting at 2048 writes to
    // list 2. Workers thus share no list, and reading them in order gives back the order of the
    // walk.
    std::vector<std::vector<MarriageStanding>> standings((places + marryingPerChunk - 1) / marryingPerChunk);
    // One byte per id, so workers can mark different people at the same time without touching each
    // other's entries.
    noBride.assign(static_cast<std::size_t>(std::max(manager.entityCounter, 0)) + 1, 0);
    history::forEachChunk(places, marryingPerChunk, [&](std::size_t begin, std::size_t end) {
        findStandings(manager, people, {personas, relationLists, humanoids}, clock.year, begin, end, noBride,
                      standings[begin / marryingPerChunk]);
    });
    for (const std::vector<MarriageStanding>& chunk : standings)
        for (const MarriageStanding& standing : chunk) {
            if (standing.kind == MarriageStanding::Kind::Groom)
                candidates.push_back(standing.entity);
            // Grooms can have ties to mend as well: an empty spouse entry is removed here after
            // they were listed.
            if (!standing.ties)
                continue;
            auto& ties = standing.ties->relations;
            if (standing.kind == MarriageStanding::Kind::Widowed) {
                // The late spouse is copied out before the entry is erased; the other order would
                // lose the id.
                const int late = ties.at(RelationKind::spouse).front();
                ties[RelationKind::lateSpouses].push_back(late);
            }
            ties.erase(RelationKind::spouse);
        }
    if (candidates.size() > 1)
        shuffleIds(candidates);
    return candidates;
}

void FamilyMarriageSimulator::run(int days)
{
    std::vector<int> candidates = collectGrooms();
    if (candidates.size() < 2)
        return;
    WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Shared},
                       {FactionRegistry::instance().lock, LockMode::Exclusive},
                       {manager.mutex, LockMode::Exclusive},
                       {BuildingRegistry::instance().lock, LockMode::Exclusive}};
    // Lives for this run only, because the walks inside hold places in the registry's sets that
    // are valid just while the locks are held.
    Prospects prospects;
    std::size_t attempts = 0;
    while (!candidates.empty()) {
        const int groom = candidates.back();
        candidates.pop_back();
        marry(groom, days, locks, prospects);
        ++attempts;
        // Ends after about a third of the grooms, whether their attempts succeeded or not: of 10
        // grooms, 3 are tried, since after the third 7 remain and 7 / 2 is 3.
        if (attempts >= candidates.size() / 2)
            break;
    }
}

// Also ensures that the woman has the Name, Member, Persona and Humanoid that marry reads without
// testing.
bool FamilyMarriageSimulator::marriageable(int woman) const
{
    // Most members are men, children or wives: those are told first, by the fewest records.
    if (woman == 0 || !manager.has<Humanoid>(woman) || manager.getComponent<Humanoid>(woman).gender != 2 ||
        !manager.has<Persona>(woman))
        return false;
    const Persona& persona = manager.getComponent<Persona>(woman);
    if (persona.dead || clock.year - persona.birthYear < marryingAge ||
        (manager.has<Relations>(woman) && hasSpouseEntry(manager.getComponent<Relations>(woman))))
        return false;
    return woman != playerEntityId && manager.has<Name>(woman) && !manager.has<Party>(woman) &&
           manager.has<Member>(woman) && manager.getComponent<Member>(woman).company == 0;
}

// Moves the town's walk on to the next possible bride and appends her to found; false means the
// town has no more. It stops after each find, so families are read only as far as the grooms need.
// The town's child list must not change between calls, as the walk keeps an iterator into it.
bool FamilyMarriageSimulator::walkOn(const Faction& town, TownWalk& walk) const
{
    if (!walk.started) {
        walk.family = town.childIds.begin();
        walk.started = true;
    }
    const FactionRegistry& factions = FactionRegistry::instance();
    while (true) {
        if (walk.members) {
            // Resumes after the last id seen instead of from a stored iterator, because a wedding
            // may have erased that very member from the set in the meantime.
            for (auto member = walk.fromStart ? walk.members->begin() : walk.members->upper_bound(walk.after);
                 member != walk.members->end(); ++member) {
                walk.after = *member;
                walk.fromStart = false;
                const int woman = static_cast<int>(*member);
                // The table is only a quick refusal; a woman it does not rule out must still pass
                // the full test, which also sees weddings made during this run.
                if ((*member >= noBride.size() || !noBride[*member]) && marriageable(woman)) {
                    walk.found.push_back({woman, walk.membersOf});
                    return true;
                }
            }
            walk.members = nullptr;
        }
        if (walk.family == town.childIds.end())
            return false;
        const int familyId = *walk.family++;
        const auto family = factions.families.find(familyId);
        if (family == factions.families.end())
            continue;
        walk.members = &family->second.members;
        walk.membersOf = familyId;
        // Without this the id left from the previous family would count: after stopping at 90, a
        // family of 12 and 95 would lose 12.
        walk.fromStart = true;
    }
}

// Returns without a wedding when the groom is not free to marry or no bride fits. The locks are
// passed in so that the manager's can be let go for a moment.
void FamilyMarriageSimulator::marry(int groom, int days, WorldLockSet& locks, Prospects& prospects)
{
    CompanyRegistry& companies = CompanyRegistry::instance();
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    if (!manager.has<Member>(groom) || !manager.has<Persona>(groom) || !manager.has<Humanoid>(groom))
        return;
    Member& groomMember = manager.getComponent<Member>(groom);
    if (groomMember.company != 0) {
        const auto company = companies.companies.find(groomMember.company);
        if (company == companies.companies.end()) {
            // The company no longer exists, so the groom is released from it, but he has to wait
            // for another run to marry.
            groomMember.company = 0;
            return;
        }
        const Company& march = company->second;
        const int home = factions.getSettlement(march.settlementId).region;
        // A groom on the march can marry only while his company's current step is its home region,
        // or once its path is used up.
        if (march.pathIndex < march.path.size() && march.path[march.pathIndex] != home)
            return;
    }
    const auto groomFamily = factions.families.find(groomMember.family);
    if (groomFamily == factions.families.end() || !isActiveFamily(factions, groomFamily->second))
        return;
    Faction& family = groomFamily->second;
    const auto town = factions.settlements.find(family.parentId);
    if (town == factions.settlements.end())
        return;
    const int groomAge = clock.year - manager.getComponent<Persona>(groom).birthYear;
    // Copied rather than referenced, since it is needed again after the bride's records have been
    // changed.
    const std::string race = manager.getComponent<Humanoid>(groom).race;
    int bride = 0;
    int brideFamily = 0;
    TownWalk& walk = prospects[town->first];
    // Brides found for earlier grooms are tried first; the walk goes on only when they run out.
    for (std::size_t at = 0; at < walk.found.size() || walkOn(town->second, walk); ++at) {
        const Prospect prospect = walk.found[at];
        // An earlier groom may have married her since she was found, so the test is repeated.
        if (prospect.family == family.id || !marriageable(prospect.woman))
            continue;
        const int woman = prospect.woman;
        // A groom of 20 can marry a woman of 22 but not of 23. There is no limit on how much
        // younger she may be beyond the marrying age.
        if (clock.year - manager.getComponent<Persona>(woman).birthYear > groomAge + olderBrideYears ||
            manager.getComponent<Humanoid>(woman).race != race)
            continue;
        bride = woman;
        brideFamily = prospect.family;
        break;
    }
    if (bride == 0)
        return;

    // From here on marriageable refuses her, even if the walk meets her again in her new family.
    manager.getOrAdd<Relations>(bride).relations[RelationKind::spouse] = {groom};
    // Value 1 names a family she leads; she gives up that office before moving, or just loses the
    // value if the family is gone.
    if (const auto led = manager.getComponent<Member>(bride).values.find(1);
        led != manager.getComponent<Member>(bride).values.end()) {
        if (const auto ledFamily = factions.families.find(led->second); ledFamily != factions.families.end())
            manager.setOfficeHolder(0, ledFamily->second, 1);
        else
            manager.getComponent<Member>(bride).values.erase(1);
    }
    const auto brideId = static_cast<unsigned>(bride);
    factions.addFamilyMember(brideId, family.id);
    factions.removeFamilyMember(brideId, brideFamily);
    Member& brideMember = manager.getComponent<Member>(bride);
    brideMember.family = family.id;
    if (brideMember.workplace != Member::noneId) {
        // Both sides of the job are cleared, so the building does not keep a worker who has moved
        // away.
        if (const auto building = buildings.buildings.find(brideMember.workplace); building != buildings.buildings.end())
            building->second.workerIds.erase(brideId);
        brideMember.workplace = Member::noneId;
    }
    const std::string adult = raceBaseEntity(race, MemberType::Adult);
    if (!adult.empty()) {
        // Only the manager's lock is released, until the end of this block. Her Name and the
        // groom's Relations are therefore fetched anew below.
        const auto around = locks.releasedFrom(manager.mutex);
        EntityDatabase::instance().applyDefinition(manager, bride, adult);
    }
    manager.getComponent<Name>(bride).suffix = family.name;
    const auto log = settlementsLog();
    log->info("Assigned member family {} to entity {} after marriage", family.id, bride);
    // The tie is written on both sides; with only one, the other partner would still count as
    // free.
    manager.getOrAdd<Relations>(groom).relations[RelationKind::spouse] = {bride};
    const WorldDate date = recentDate(clock, days);
    HistoryEvent event;
    event.year = date.year;
    event.day = date.day;
    event.kind = marriageEventKind;
    event.subject = static_cast<unsigned>(groom);
    event.related = brideId;
    // Keeps the family she came from, which her own record no longer shows.
    event.relatedFamily = brideFamily;
    event.family = family.id;
    HistoryEventLog::instance().recordEvent(event);
    log->info("Marriage between entity {} and entity {}. Family [{}] {} in settlement [{}] {} grows with {}!", groom,
              bride, family.id, loggedName(family.name), town->first, loggedName(town->second.name), bride);
}
