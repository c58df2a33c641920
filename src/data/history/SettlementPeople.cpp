// The settlement questions that look at people: children and the player at home.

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
    int of(const std::string& race)
    {
        if (!last || *last != race) {
            end = childhoodEnd(race);
            last = &race;
        }
        return end;
    }

  private:
    const std::string* last = nullptr;
    int end = 0;
};

// Each member of the settlement's families, then of its company, as a child in `year` or not, while
// `classify` asks for more; members that no longer exist leave their families all the same. A family
// member is a child younger than its race's childhood, a company member one no older.
template <class Classify>
void classifySettlementPeople(Manager& manager, int settlementId, int year, Classify&& classify)
{
    FactionRegistry& factions = FactionRegistry::instance();
    factions.lock.assertExclusive();
    ChildhoodEnds ends;
    bool more = true;
    for (const int familyId : factions.getSettlement(settlementId).childIds) {
        Faction& family = factions.getFamily(familyId);
        std::vector<unsigned> gone;
        for (const unsigned member : family.members) {
            const int entity = static_cast<int>(member);
            if (member == 0 || !manager.has<Name>(entity)) {
                gone.push_back(member);
                more = more && classify(false);
                continue;
            }
            if (!more)
                continue;
            bool child = false;
            if (manager.has<Persona>(entity) && manager.has<Humanoid>(entity)) {
                const Persona& persona = manager.getComponent<Persona>(entity);
                const std::string& race = manager.getComponent<Humanoid>(entity).race;
                child = !persona.dead && !race.empty() && year - persona.birthYear < ends.of(race);
            }
            more = classify(child);
        }
        for (const unsigned member : gone)
            family.members.erase(member);
    }
    if (!more)
        return;
    const Company& company = std::as_const(CompanyRegistry::instance()).findCompanyOfSettlement(settlementId);
    for (const unsigned member : company.members) {
        const int entity = static_cast<int>(member);
        bool child = false;
        if (member != 0 && manager.has<Name>(entity) && manager.has<Persona>(entity) &&
            manager.has<Humanoid>(entity)) {
            const Persona& persona = manager.getComponent<Persona>(entity);
            child = !persona.dead &&
                    year - persona.birthYear <= ends.of(manager.getComponent<Humanoid>(entity).race);
        }
        if (!classify(child))
            return;
    }
}

} // namespace

int Manager::countSettlementChildren(int settlementId, int year)
{
    int children = 0;
    classifySettlementPeople(*this, settlementId, year, [&children](bool child) {
        children += child ? 1 : 0;
        return true;
    });
    return children;
}

bool hasPeopleBeyondChildren(Manager& manager, int settlementId, int year)
{
    bool beyond = false;
    classifySettlementPeople(manager, settlementId, year, [&beyond](bool child) {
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
