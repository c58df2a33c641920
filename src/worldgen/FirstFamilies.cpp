/*
 * Gives each settlement in the faction registry its opening families, one family at a time: a
 * building is chosen and claimed, members are made and put to work in it, then they are related to
 * one another. Family and building are worked on as local copies, which createFirstFamilies stores
 * in the registries at the end of each round. An id of 0 means no building or no workplace, and a
 * family without a building still gets members. Locks are taken in the order company, faction,
 * region list, building; the last two are released before the manager's mutex is needed.
 */
#include "worldgen/FirstFamilies.h"

#include "data/world/RegionListLock.h"

#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "Kelvane/io/Files.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/util/ModuleRandom.h"
#include "Kelvane/util/Random.h"
#include "components/Actor.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Position2D.h"
#include "components/Relations.h"
#include "data/character/CharacterDatabase.h"
#include "data/character/CharacterTypes.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryNameParts.h"
#include "data/history/SettlementQueries.h"
#include "data/history/SettlementStart.h"
#include "data/history/StrictLookup.h"
#include "data/manager/Manager.h"

namespace {

// Not the world seed's engine: the choice among equal buildings stays apart from the world map's draws.
Kelvane::ModuleRandom familyBuildingEngine;

// Keys into Relations::relations, under which relateFamily files a member's relatives.
const int familyRelationSpouse = 1;
const int familyRelationSibling = 5;

// Family ids run on from 1 across settlements, so two settlements of ordinary races get 1 to 3 and
// 4 to 6. The settlement's id in parentId is how createFirstFamilies finds it again.
std::vector<Faction> makeFamilies(const FactionRegistry& factions)
{
    std::vector<Faction> families;
    for (const auto& [id, settlement] : factions.settlements) {
        const bool single = CharacterDatabase::instance().getRaceById(settlement.race).settlement.singleFamily;
        for (int n = single ? 1 : 3; n > 0; --n) {
            Faction family;
            family.id = static_cast<int>(families.size()) + 1;
            family.name = HistoryNameParts::instance().familyName(settlement.race);
            family.kind = static_cast<int>(FactionKind::Family);
            family.wealth = 50 + Kelvane::randomInt(0, 50);
            family.race = settlement.race;
            family.region = settlement.region;
            family.parentId = settlement.id;
            families.push_back(std::move(family));
        }
    }
    return families;
}

// Sorted keys give the counts a fixed order, which the hash map does not promise.
std::map<std::string, int> orderedCounts(const std::unordered_map<std::string, int>& counts)
{
    return {counts.begin(), counts.end()};
}

// Falls back step by step, each search running only when those before it found nothing: food
// producers, producers, food chain buildings, and last what the settlement can build from the
// registry's food list. Level and owned buildings are the settlement's, while the features are
// those of the family's region. The result may still be empty.
std::vector<std::string> familyBuildingCandidates(const WorldRegions& world, const Faction& settlement,
                                                  const Faction& family)
{
    const BuildingRegistry& registry = BuildingRegistry::instance();
    const NamedCountList& features = world.getRegion(family.region).features;
    const std::vector<std::string> available = features.availableNames();
    const std::unordered_map<std::string, int> owned = collectSettlementBuildings(settlement);
    const std::map<std::string, int> counts = orderedCounts(owned);
    std::vector<std::string> found = registry.findFoodProducers(family.race, settlement.level, counts, available);
    if (found.empty())
        found = registry.findProducers(family.race, settlement.level, counts, available);
    if (found.empty())
        found = registry.findFoodChainBuildings(family.race, settlement.level, counts, available);
    if (found.empty())
        found = listBuildableBuildings(settlement, world.regions, registry.foodList, 25, features.names(), owned);
    return found;
}

// A member needs these three, or the family steps would work on an entity that is not a person.
bool isPerson(const Manager& manager, int entity)
{
    // An id of 0 is ruled out first, so the component checks run only for an entity that was made.
    // The caller already holds the manager's mutex.
    return entity != 0 && manager.has<Persona>(entity) && manager.has<Name>(entity) &&
           manager.has<Position2D>(entity);
}

// Locks the manager's mutex itself. The place in `members` decides the role, and rejected entities
// are not in that list: if the first of four was rejected, the second and third become the couple.
// Relations a member already has are replaced as a whole.
void relateFamily(Manager& manager, const std::vector<int>& members, bool single)
{
    std::unique_lock guard(manager.mutex);
    for (std::size_t i = 0; i < members.size(); ++i) {
        Relations relations;
        // In a single family everyone is a sibling of all the others, so 8 members hold 7 entries
        // each.
        if (single) {
            for (std::size_t j = 0; j < members.size(); ++j)
                if (j != i)
                    relations.relations[familyRelationSibling].push_back(members[j]);
        } else if (i < 2 && members.size() >= 2) {
            // 1 - i pairs 0 with 1 and 1 with 0. The size check keeps members[1] in range; a lone
            // member ends with empty relations.
            relations.relations[familyRelationSpouse].push_back(members[1 - i]);
        } else if (i >= 2) {
            relations.relations[familyRelationSibling].push_back(members[1]);
        }
        manager.getOrAdd<Relations>(members[i]) = relations;
    }
}

} // namespace

// Both ways to fail come before createBuilding, so a return of 0 leaves no new building in the
// registry and no slots claimed in the region.
unsigned createFamilyBuilding(WorldRegions& world, const Faction& settlement, const Faction& family,
                              BuildingDefinition& record)
{
    std::vector<std::string> candidates = familyBuildingCandidates(world, settlement, family);
    if (candidates.empty())
        return 0;
    familyBuildingEngine.shuffle(candidates);
    const std::string& type = candidates.front();
    BuildingRegistry& registry = BuildingRegistry::instance();
    const std::vector<std::string> maps =
        registry.buildingMapsForResources(type, world.getRegion(family.region).features.names());
    if (maps.empty())
        return 0;
    const unsigned id = registry.createBuilding(type);
    // A copy: what the caller changes in it reaches the registry only when createFirstFamilies
    // writes it back.
    record = registry.getBuildingRecord(id);
    // The list is not empty here, so size() - 1 cannot wrap round to a huge unsigned value.
    const std::string& mapId = maps[static_cast<std::size_t>(Kelvane::randomUpTo(maps.size() - 1))];
    registry.registerBuilding(id, mapId, family.region, mapMaterials(registry.getBuildingMap(mapId), settlement));
    claimRegionSlots(record, world.regions, settlement.region);
    return id;
}

// Members join the current building until it has workers[1] of them, then the next building is
// taken from the stack. With a single building whose workers[1] is 2, the first two of four
// members work there; the other two are still made from its occupation but get no workplace.
void createFirstFamilyMembers(Manager& manager, const Faction& settlement, Faction& family,
                              std::map<unsigned, BuildingDefinition>& buildings)
{
    const Race& race = CharacterDatabase::instance().getRaceById(settlement.race);
    const bool single = race.settlement.singleFamily;
    const int count = single ? Kelvane::randomInt(8, 14) : 4;
    // Filled in ascending id order and emptied from the back, so the building with the highest id
    // is staffed first.
    std::vector<unsigned> stack;
    for (const auto& [id, record] : buildings)
        stack.push_back(id);
    unsigned workplace = 0;
    if (!stack.empty()) {
        workplace = stack.back();
        stack.pop_back();
    }

    std::vector<int> members;
    for (int k = 0; k < count; ++k) {
        const std::string definition = workplace != 0 ? strictAt(buildings, workplace).occupation
                                                      : strictAt(race.baseEntities, static_cast<int>(MemberType::Adult));
        const int entity = EntityDatabase::instance().createEntity(definition, Kelvane::noPosition, manager, 0,
                                                                   family.region, k % 2 == 0 ? 1 : 2);
        // Held for the rest of this pass only; relateFamily locks the same mutex after the loop.
        std::unique_lock guard(manager.mutex);
        if (!isPerson(manager, entity)) {
            // An entity that was made but is no person would otherwise live on outside the family.
            // No replacement is made, so the family ends up smaller.
            if (entity != 0)
                manager.destroyEntity(entity);
            Kelvane::logError(fmt::format("A first family of race {} cannot have a member of definition {}: it "
                                          "is missing or is no person",
                                          settlement.race, definition));
            continue;
        }
        Persona& persona = manager.getComponent<Persona>(entity);
        // Makes the member ages[0] years old in year 25: with ages[0] = 18 the birth year is 7.
        persona.birthYear = 25 - strictAt(race.ages, 0);
        persona.birthDay = Kelvane::randomInt(0, 100);
        persona.value1 = settlement.id;
        manager.removeComponentIfPresent(entity, Kelvane::componentTypeId<Actor>);

        // Replaces whatever Member the definition brought. It has to come before the workplace is
        // set below, which it would wipe.
        Member fresh;
        fresh.family = family.id;
        manager.getOrAdd<Member>(entity) = fresh;
        // The last even-numbered member leads.
        if (k % 2 == 0)
            manager.setOfficeHolder(static_cast<unsigned>(entity), family, 1);
        manager.getComponent<Name>(entity).suffix = family.name;
        manager.getComponent<Position2D>(entity).region = family.region;
        Kelvane::getLogger("")->debug("Created first family {} with entity {}", family.id, entity);

        Member& member = manager.getComponent<Member>(entity);
        if (workplace != 0 && static_cast<int>(strictAt(buildings, workplace).workerIds.size()) <
                                  strictAt(buildings, workplace).workers[1]) {
            buildings[workplace].workerIds.insert(static_cast<unsigned>(entity));
            member.workplace = workplace;
        } else if (!stack.empty()) {
            workplace = stack.back();
            stack.pop_back();
            buildings[workplace].workerIds.insert(static_cast<unsigned>(entity));
            member.workplace = workplace;
        }
        family.members.insert(static_cast<unsigned>(entity));
        members.push_back(entity);
    }
    relateFamily(manager, members, single);
}

void createFirstFamilies(WorldRegions& world, Manager& manager)
{
    // The settlement's company counts among its owners when buildings are chosen.
    WorldWriteLock companyGuard(CompanyRegistry::instance().lock);
    FactionRegistry& factions = FactionRegistry::instance();
    WorldWriteLock factionGuard(factions.lock);
    BuildingRegistry& registry = BuildingRegistry::instance();
    // The loop runs over copies made beforehand, so adding a family to the registry does not
    // disturb it. The settlement, by contrast, is changed in place.
    for (Faction& family : makeFamilies(factions)) {
        Faction& settlement = factions.getSettlement(family.parentId);
        std::map<unsigned, BuildingDefinition> buildings;
        {
            // Choosing and claiming a building's slots reads and changes the region list.
            WorldWriteLock regionGuard(regionListLock());
            WorldWriteLock buildingGuard(registry.lock);
            BuildingDefinition record;
            const unsigned id = createFamilyBuilding(world, settlement, family, record);
            if (id != 0) {
                family.buildings.insert(id);
                record.givenName = makeBuildingName(record.id, family.name, "");
                buildings.emplace(id, record);
            }
        }
        createFirstFamilyMembers(manager, settlement, family, buildings);
        {
            WorldWriteLock buildingGuard(registry.lock);
            // Until now the given name and the worker ids exist only in the local copies; without
            // this step the registry's buildings would lack them.
            for (const auto& [id, record] : buildings)
                strictAt(registry.buildings, id) = record;
        }
        settlement.childIds.insert(family.id);
        // Stored last, once its building and members are filled in.
        factions.putFamily(family);
    }
}
