// The settlement questions that look at people: children and the player at home.

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "components/Humanoid.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "data/character/CharacterDatabase.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/SettlementQueries.h"
#include "data/history/StrictLookup.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/world/RegionListLock.h"
#include "data/world/WorldRegion.h"

namespace {

constexpr int childhoodStage = 0;

int childhoodEnd(const std::string& race)
{
    return strictAt(CharacterDatabase::instance().getRaceById(race).ages, childhoodStage);
}

// Members are mostly of their settlement's race: the age is looked up again only when it changes.
class ChildhoodEnds
{
  public:
    bool of(const std::string& race, int& end)
    {
        if (!last || *last != race) {
            end_ = childhoodEnd(race);
            last = &race;
        }
        end = end_;
        return true;
    }

  private:
    const std::string* last = nullptr;
    int end_ = 0;
};

// As ChildhoodEnds, but reading the races as they stand, for a walk that may neither log nor throw: an
// unknown race, or one without a childhood, stops the walk.
class KnownChildhoodEnds
{
  public:
    explicit KnownChildhoodEnds(const std::map<std::string, Race>& races) : races(races) {}

    bool of(const std::string& race, int& end)
    {
        if (!last || *last != race) {
            const auto known = races.find(race);
            if (known == races.end())
                return false;
            const auto childhood = known->second.ages.find(childhoodStage);
            if (childhood == known->second.ages.end())
                return false;
            end_ = childhood->second;
            last = &race;
        }
        end = end_;
        return true;
    }

  private:
    const std::map<std::string, Race>& races;
    const std::string* last = nullptr;
    int end_ = 0;
};

// Each member of the settlement's families, then of its company, as a child in `year` or not, while
// `classify` asks for more; members that no longer exist are handed to `leave` (family, member) all the
// same. A family member is a child younger than its race's childhood, a company member one no older.
// The company (`companyOf`, null for none) is asked for only when the families leave the question
// open. Reads only; false, with the walk cut short, when `ends` cannot tell a race.
template <class Ends, class CompanyOf, class Leave, class Classify>
bool classifySettlementPeople(const Manager& manager, const std::map<int, Faction>& families,
                              const Faction& settlement, CompanyOf&& companyOf, int year, Ends& ends,
                              Leave&& leave, Classify&& classify)
{
    bool more = true;
    int end = 0;
    for (const int familyId : settlement.childIds) {
        const auto family = families.find(familyId);
        if (family == families.end())
            continue;
        for (const unsigned member : family->second.members) {
            const int entity = static_cast<int>(member);
            if (member == 0 || !manager.has<Name>(entity)) {
                leave(familyId, member);
                more = more && classify(false);
                continue;
            }
            if (!more)
                continue;
            bool child = false;
            if (manager.has<Persona>(entity) && manager.has<Humanoid>(entity)) {
                const Persona& persona = manager.getComponent<Persona>(entity);
                const std::string& race = manager.getComponent<Humanoid>(entity).race;
                if (!persona.dead && !race.empty()) {
                    if (!ends.of(race, end))
                        return false;
                    child = year - persona.birthYear < end;
                }
            }
            more = classify(child);
        }
    }
    if (!more)
        return true;
    const Company* company = companyOf();
    if (!company)
        return true;
    for (const unsigned member : company->members) {
        const int entity = static_cast<int>(member);
        bool child = false;
        if (member != 0 && manager.has<Name>(entity) && manager.has<Persona>(entity) &&
            manager.has<Humanoid>(entity)) {
            const Persona& persona = manager.getComponent<Persona>(entity);
            if (!persona.dead) {
                if (!ends.of(manager.getComponent<Humanoid>(entity).race, end))
                    return false;
                child = year - persona.birthYear <= end;
            }
        }
        if (!classify(child))
            return true;
    }
    return true;
}

// The walk over the registries, taking the members that no longer exist out of their families.
template <class Classify>
void classifyAndDropLeavers(Manager& manager, int settlementId, int year, Classify&& classify)
{
    FactionRegistry& factions = FactionRegistry::instance();
    factions.lock.assertExclusive();
    std::vector<std::pair<int, unsigned>> gone;
    ChildhoodEnds ends;
    const auto companyOf = [settlementId] {
        return &std::as_const(CompanyRegistry::instance()).findCompanyOfSettlement(settlementId);
    };
    classifySettlementPeople(
        manager, factions.families, std::as_const(factions).getSettlement(settlementId), companyOf, year, ends,
        [&gone](int family, unsigned member) { gone.emplace_back(family, member); }, classify);
    dropLeavers(factions, gone);
}

} // namespace

void dropLeavers(FactionRegistry& factions, const std::vector<std::pair<int, unsigned>>& gone)
{
    for (const auto& [family, member] : gone)
        factions.getFamily(family).members.erase(member);
}

std::optional<int> countSettlementChildrenReading(const Manager& manager, const ChildrenSources& sources,
                                                  const Faction& settlement, const Company* company, int year,
                                                  std::vector<std::pair<int, unsigned>>& gone)
{
    int children = 0;
    KnownChildhoodEnds ends(sources.races);
    const bool known = classifySettlementPeople(
        manager, sources.families, settlement, [company] { return company; }, year, ends,
        [&gone](int family, unsigned member) { gone.emplace_back(family, member); },
        [&children](bool child) {
            children += child ? 1 : 0;
            return true;
        });
    if (!known)
        return std::nullopt;
    return children;
}

int Manager::countSettlementChildren(int settlementId, int year)
{
    int children = 0;
    classifyAndDropLeavers(*this, settlementId, year, [&children](bool child) {
        children += child ? 1 : 0;
        return true;
    });
    return children;
}

bool hasPeopleBeyondChildren(Manager& manager, int settlementId, int year)
{
    bool beyond = false;
    classifyAndDropLeavers(manager, settlementId, year, [&beyond](bool child) {
        beyond = !child;
        return !beyond;
    });
    return beyond;
}

bool Manager::isPlayerInOwnSettlement(const std::vector<WorldRegion>& regions)
{
    regionListLock().assertHeld();
    const int player = playerEntityId;
    if (player == 0 || !has<Player>(player) || getComponent<Player>(player).state != 6 || !has<Position2D>(player))
        return false;
    const int region = getComponent<Position2D>(player).region;
    if (region < 0 || static_cast<std::size_t>(region) >= regions.size())
        return false;
    const int settlementId = regions[static_cast<std::size_t>(region)].settlementId;
    if (settlementId < 1)
        return false;
    const FactionRegistry& factions = FactionRegistry::instance();
    const Faction& settlement = factions.getSettlement(settlementId);
    return settlement.race == factions.playerFactionName && settlement.level >= 2;
}
