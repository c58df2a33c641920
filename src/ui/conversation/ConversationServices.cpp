/*
 * Works out what a conversation partner can teach or would cost to hire, and carries out training,
 * hiring and a family's move on the world's records. The changing functions ask the others first:
 * trainSkill charges what trainingPrice returns, and hireToParty goes through isFreeToHire,
 * partyIsFull and hirePrice before it takes gold. State lives in the entities' components and the
 * shared registries; between calls the code itself keeps only the set of data complaints already
 * logged. Both findTrainers and hireToParty take the company lock before the faction lock.
 */
#include "ui/conversation/ConversationServices.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "Kelvane/log/Logger.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Equipment.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Position2D.h"
#include "components/Skills.h"
#include "components/Statistics.h"
#include "components/Value.h"
#include "core/maps/RegionMap.h"
#include "data/character/CharacterDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/social/ConversationDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/Biome.h"
#include "data/world/RegionListLock.h"
#include "data/world/WrappedGrid.h"
#include "history/simulators/FamilyMoves.h"
#include "systems/crimes/Crimes.h"

namespace {

constexpr int kServicesSkillLevelBands = 5;
// The trainer search asks for a train step with this fixed phase, not with the world clock's, so
// the time of day passed in does not change who is listed.
constexpr int kServicesTrainerPhase = 6;

// Bad data on the drawing path is told once, not sixty times a second.
void reportServiceDataOnce(const std::string& what)
{
    // Both last as long as the program, and the text itself is the key: a message that carries a
    // skill id, as trainSkill's does, is logged once for each id.
    static std::mutex guard;
    static std::set<std::string> told;
    std::lock_guard lock(guard);
    if (told.insert(what).second)
        Kelvane::getLogger("errors.log")->error("Conversation: {}", what);
}

std::string serviceFullName(Manager& manager, int entity)
{
    return manager.has<Name>(entity) ? manager.getComponent<Name>(entity).getFullName() : std::string();
}

} // namespace

std::vector<std::string> teachableSkills(const Skills& partner, const Skills& player)
{
    std::vector<std::string> taught;
    // The partner's level is held against the player's potential, not the player's level: level 12
    // can be taught to a potential of 11, but not to one of 12.
    for (const auto& [skill, level] : partner.levels) {
        const auto potential = player.maxLevels.find(skill);
        if (potential == player.maxLevels.end() || level - potential->second >= 1)
            taught.push_back(skill);
    }
    return taught;
}

std::int64_t trainingPrice(int potential)
{
    const CharacterDatabase& characters = CharacterDatabase::instance();
    // The first match wins, so the result rests on the table's order. With thresholds 10 and 20, a
    // potential of 9 passes over 10, which is not above 9 + 1, and pays the price kept with 20; a
    // potential of 19 finds none and pays the default.
    for (const auto& [threshold, price] : characters.goldForPotential)
        if (threshold > potential + 1)
            return price;
    return characters.defaultGoldForPotential;
}

std::string skillLevelName(int level)
{
    const std::vector<std::string>& names = MessageDatabase::instance().skillLevels;
    // Rounds up to tens, then counts from zero: level 10 gives 19 / 10 - 1 = 0, level 11 gives 20
    // / 10 - 1 = 1, and level 70 is cut to 50 and gives 4. Level 0 would give -1, which the outer
    // max lifts to the first band.
    const int band = std::max(0, (std::min(level, 50) + 9) / 10 - 1);
    if (static_cast<int>(names.size()) < kServicesSkillLevelBands)
        reportServiceDataOnce("the message texts hold fewer than five \"skill_levels\"");
    if (names.empty())
        return "?";
    // With three names, band 4 is answered by index 2. The empty list has to be turned away above,
    // because size() - 1 would wrap round to a huge index.
    return names[std::min(static_cast<std::size_t>(band), names.size() - 1)];
}

std::int64_t hirePrice(Manager& manager, int partner)
{
    std::int64_t price = 0;
    if (manager.has<Statistics>(partner)) {
        const Statistics& stats = manager.getComponent<Statistics>(partner);
        price += stats.strength + stats.endurance + stats.dexterity + stats.intelligence + stats.willpower;
    } else {
        reportServiceDataOnce("a partner to hire has no statistics");
    }
    if (manager.has<Skills>(partner))
        for (const auto& [skill, level] : manager.getComponent<Skills>(partner).levels)
            price += level;
    if (manager.has<Equipment>(partner)) {
        const Equipment& equipment = manager.getComponent<Equipment>(partner);
        // Each item is divided on its own, so remainders are lost one by one: two items worth 150
        // add 1 each, not 3 together. An id of 0 is an empty place, and an item without a Value
        // adds nothing.
        auto addItem = [&](std::uint32_t item) {
            if (item != 0 && manager.has<Value>(static_cast<int>(item)))
                price += manager.getComponent<Value>(static_cast<int>(item)).price / 100;
        };
        for (std::uint32_t item : equipment.slots)
            addItem(item);
        for (std::uint32_t item : equipment.backpack)
            addItem(item);
    }
    return price;
}

bool partyIsFull(Manager& manager, int player)
{
    // Counts every entity with a Party component; the player only sets the limit, through the
    // companion bonus. A count equal to the bonus is already full, so with a bonus of 0 nobody can
    // join.
    return manager.componentCount(Kelvane::componentTypeId<Party>) >= passiveCompanionBonus(manager, player);
}

bool isFreeToHire(Manager& manager, int partner)
{
    if (manager.has<Party>(partner))
        return false;
    if (!manager.has<Member>(partner))
        return true;
    const Member& member = manager.getComponent<Member>(partner);
    return member.caravan == 0 && member.values.empty();
}

int settlementAt(Manager& manager, int entity)
{
    if (entity == 0 || !manager.has<Position2D>(entity))
        return 0;
    const int region = manager.getComponent<Position2D>(entity).region;
    // Held until the return, since the list is read by reference and the range check is only worth
    // something while the list cannot change.
    WorldReadLock regionGuard(regionListLock());
    const std::vector<WorldRegion>& regions = RegionMap::instance().worldRegions.regions;
    if (region < 0 || static_cast<std::size_t>(region) >= regions.size())
        return 0;
    // A negative id becomes 0, so callers have a single value to test for "no settlement";
    // findTrainers answers it with an empty map.
    return std::max(0, regions[static_cast<std::size_t>(region)].settlementId);
}

bool regionTouchesSea(int region)
{
    WorldReadLock regionGuard(regionListLock());
    const WorldRegions& world = RegionMap::instance().worldRegions;
    if (!world.containsRegion(region))
        return false;
    const WrappedGrid grid(world.size, world.settings.horizontalWrap, world.settings.verticalWrap);
    const glm::ivec2 at = grid.position(region);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            // The grid follows the world's wrap settings, so the neighbour of an edge region may
            // lie on the far side of the map. The index has to pass containsRegion before its
            // biome is read.
            const int next = grid.index(at.x + dx, at.y + dy);
            if ((dx != 0 || dy != 0) && world.containsRegion(next) && isSeaBiome(world.getRegion(next).biome))
                return true;
        }
    return false;
}

std::string buildingDisplayName(unsigned buildingId)
{
    const BuildingRegistry& buildings = BuildingRegistry::instance();
    const auto found = buildings.buildings.find(buildingId);
    if (found == buildings.buildings.end())
        return std::string();
    // Returned as a copy, so the text stays good after the caller lets go of the building lock.
    return found->second.givenName.empty() ? found->second.name : found->second.givenName;
}

std::map<std::string, TrainerEntry> findTrainers(Manager& manager, int settlementId, int player)
{
    std::map<std::string, TrainerEntry> best;
    if (settlementId == 0)
        return best;
    // Only ids are copied out under the two read locks. They are released at the end of the block,
    // so the building lock further down is not taken on top of them.
    std::vector<int> candidates;
    {
        CompanyRegistry& companies = CompanyRegistry::instance();
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock companyGuard(companies.lock);
        WorldReadLock factionGuard(factions.lock);
        const FactionRegistry& view = factions;
        if (view.settlements.count(settlementId) != 0)
            for (int family : view.getSettlementFamilyIds(settlementId))
                for (unsigned member : view.getFamily(family).members)
                    candidates.push_back(static_cast<int>(member));
        if (companies.hasCompanyOfSettlement(settlementId))
            for (unsigned member : std::as_const(companies).findCompanyOfSettlement(settlementId).members)
                candidates.push_back(static_cast<int>(member));
    }
    const MessageDatabase& messages = MessageDatabase::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    // Someone listed by both a family and the company comes up twice; the second time their level
    // at best ties with the entry already there, and they are passed over.
    for (int candidate : candidates) {
        if (!manager.has<Skills>(candidate) || !manager.has<Member>(candidate))
            continue;
        const Skills& skills = manager.getComponent<Skills>(candidate);
        for (const auto& [skillId, skill] : SkillDatabase::instance().skills()) {
            if (skill.disabled)
                continue;
            const auto level = skills.levels.find(skillId);
            if (level == skills.levels.end() || level->second <= 0)
                continue;
            const auto known = best.find(skillId);
            if (known != best.end() && known->second.level >= level->second)
                continue;
            const std::string definition =
                manager.has<Name>(candidate) ? manager.getComponent<Name>(candidate).definitionId : std::string();
            // Asked before the entry is written, so a better teacher without a train step does not
            // shut out a lesser one: if the one at level 20 has no step, the one at level 15 gets
            // the place.
            if (!ConversationDatabase::instance().pickConversation(static_cast<int>(ConversationType::Train),
                                                                    definition, 0, 0, "", kServicesTrainerPhase))
                continue;
            std::string where;
            {
                // A write lock, because a workplace whose building no longer exists is reset to 0
                // here. The label then names no building, as "where" stays empty.
                WorldWriteLock buildingGuard(buildings.lock);
                Member& member = manager.getComponent<Member>(candidate);
                if (member.workplace != 0 && buildings.buildings.count(member.workplace) != 0)
                    where = Kelvane::safeFormat(messages.getMessage(582).text,
                                                Kelvane::escapeMarkup(buildingDisplayName(member.workplace)));
                else
                    member.workplace = 0;
            }
            TrainerEntry entry;
            entry.trainer = candidate;
            entry.level = level->second;
            const std::string levelName = Kelvane::escapeMarkup(skillLevelName(level->second));
            const std::string skillName = Kelvane::escapeMarkup(skill.name);
            entry.label = candidate == player
                              ? Kelvane::safeFormat(messages.getMessage(584).text, levelName, skillName)
                              : Kelvane::safeFormat(messages.getMessage(581).text,
                                                    Kelvane::escapeMarkup(serviceFullName(manager, candidate)),
                                                    levelName, skillName, where);
            best[skillId] = entry;
        }
    }
    return best;
}

bool trainSkill(Manager& manager, int player, const std::string& skillId, std::int64_t& pricePaid, int& newPotential)
{
    // Each refusal comes before the first change, so on false this function has taken no gold,
    // raised nothing and left both out parameters as they were.
    if (!manager.has<Skills>(player) || !manager.has<Equipment>(player))
        return false;
    Skills& skills = manager.getComponent<Skills>(player);
    const auto potential = skills.maxLevels.find(skillId);
    if (potential == skills.maxLevels.end()) {
        reportServiceDataOnce("the player's skills lack " + skillId);
        return false;
    }
    Equipment& equipment = manager.getComponent<Equipment>(player);
    const std::int64_t price = trainingPrice(potential->second);
    if (equipment.gold < price)
        return false;
    // A sum equal to the cap already refuses the raise, however much gold the player has.
    const auto [sum, cap] = SkillDatabase::instance().computePotential(manager, skills);
    if (sum >= cap)
        return false;
    ++potential->second;
    equipment.gold -= price;
    pricePaid = price;
    newPotential = potential->second;
    return true;
}

bool hireToParty(Manager& manager, int player, int partner)
{
    // Has to be asked before the Party component is added: afterwards isFreeToHire would refuse
    // this partner and the party count would include it.
    if (!manager.has<Equipment>(player) || !isFreeToHire(manager, partner) || partyIsFull(manager, player))
        return false;
    Equipment& equipment = manager.getComponent<Equipment>(player);
    const std::int64_t price = hirePrice(manager, partner);
    if (equipment.gold < price)
        return false;
    equipment.gold -= price;
    manager.addComponent(partner, Party{});
    SkillDatabase::instance().applyPartyMilestones(manager);
    if (!manager.has<Member>(partner))
        return true;
    CompanyRegistry& companies = CompanyRegistry::instance();
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    // Company before faction, as in findTrainers: two threads taking them in opposite orders could
    // each wait for the other for good.
    WorldWriteLock companyGuard(companies.lock);
    WorldWriteLock factionGuard(factions.lock);
    WorldWriteLock buildingGuard(buildings.lock);
    Member& member = manager.getComponent<Member>(partner);
    const auto id = static_cast<unsigned>(partner);
    if (member.family > 0) {
        factions.removeFamilyMember(id, member.family);
        member.family = 0;
    }
    // The field says which building to look in, so it is cleared after the lookup. It is cleared
    // even if the building is not found, which leaves no stale id behind; the company below is
    // handled alike.
    if (member.workplace != 0) {
        if (auto building = buildings.buildings.find(member.workplace); building != buildings.buildings.end())
            building->second.workerIds.erase(id);
        member.workplace = 0;
    }
    if (member.company != 0) {
        if (auto company = companies.companies.find(member.company); company != companies.companies.end())
            company->second.members.erase(id);
        member.company = 0;
    }
    return true;
}

void moveFamily(Manager& manager, int familyId, int toSettlement)
{
    // Made before the first lookup and handed on to the move, so the records found below are used
    // while it exists.
    FamilyMoveLocks locks(manager);
    FactionRegistry& factions = FactionRegistry::instance();
    const auto family = factions.families.find(familyId);
    const auto to = factions.settlements.find(toSettlement);
    if (family == factions.families.end() || to == factions.settlements.end())
        return;
    // The family's parent is the settlement it lives in now. Moving to that same one stops here,
    // or its buildings would be sold although nobody leaves.
    const auto from = factions.settlements.find(family->second.parentId);
    if (from == factions.settlements.end() || from == to)
        return;
    // The buildings stay behind with the settlement, which pays the family for them.
    sellFamilyBuildingsToSettlement(from->second, family->second);
    moveFamilyToSettlement(manager, from->second, to->second, family->second, 0, locks);
}
