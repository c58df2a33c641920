/*
 * Decides which deeds count as crimes in the settlement the player's map is in, records them as
 * entries of the criminal's Bounty, and later clears them. The tests and the recording start from
 * a snapshot of that settlement and its owner. Witnesses are found by a contest of hearing against
 * sneaking. Clearing a settlement's entries pardons its people, while corruption turns a single
 * entity to its master's side and makes the others forget it. Registry data is read under the
 * registry's own lock.
 */
#include "systems/crimes/Crimes.h"

#include <algorithm>
#include <array>

#include "Kelvane/log/Logger.h"
#include "Kelvane/map/GridShapes.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/Random.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Bounty.h"
#include "components/Health.h"
#include "components/Member.h"
#include "components/Persona.h"
#include "components/Position2D.h"
#include "components/Tags.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryPardon.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/combat/BaseAttack.h"
#include "systems/combat/CombatSupport.h"
#include "systems/items/ItemHelper.h"

namespace {

constexpr int kCrimeSound = 68;
constexpr int kForbiddenMessage = 543;
constexpr int kCrimeMessage = 554;
constexpr int kWitnessRadius = 5;

// The keys of the crime tables, by crime type.
constexpr std::array<const char*, 8> kCrimeKeys{"",        "pickpocket", "robbery",   "vandalism",
                                                "assault", "murder",     "forbidden", "stealing"};

// A copy of what the crime rules need from the faction registry, so that callers can go on using
// it once the lock is released.
struct SettlementView
{
    int id = 0;
    // The race that owns it; empty when none.
    std::string owner;
    std::string playerFaction;
};

// Outside a settlement the id is 0 and the owner stays empty, but the player's faction is filled
// in regardless.
SettlementView currentSettlement()
{
    SettlementView view;
    view.id = currentSettlementId();
    WorldReadLock lock(FactionRegistry::instance().lock);
    const FactionRegistry& factions = FactionRegistry::instance();
    view.playerFaction = factions.playerFactionName;
    if (view.id != 0)
        view.owner = factions.getSettlement(view.id).race;
    return view;
}

// Needs a settlement with a known owner other than the player's faction; wilderness and ownerless
// places are not foreign, so the forbidden-action and attack rules do not apply there.
bool isForeign(const SettlementView& settlement)
{
    return settlement.id != 0 && !settlement.owner.empty() && settlement.owner != settlement.playerFaction;
}

void playCrimeSound()
{
    AssetRegistry::instance().playSoundAtVolume(
        kCrimeSound, std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
}

// A missing text is logged and replaced by the table key, so the message can still be posted: type
// 3 becomes "vandalism", while 8 is past the end of the table and becomes "8".
std::string crimeName(int crimeType)
{
    const auto& names = MessageDatabase::instance().crimes;
    const auto found = names.find(crimeType);
    if (found != names.end())
        return found->second;
    Kelvane::getLogger("errors.log")
        ->error("Crimes: no name for crime type {} in the message texts.", crimeType);
    return crimeType >= 0 && crimeType < static_cast<int>(kCrimeKeys.size())
               ? kCrimeKeys[static_cast<std::size_t>(crimeType)]
               : std::to_string(crimeType);
}

// Compares by the narrowest thing known: the victim if there is one, else the family, else the
// settlement. A second assault on victim 40 is a duplicate even in another settlement, because the
// settlement is not looked at once a victim is given. With victim 0 and family 12, an earlier
// assault on any recorded member of family 12 matches.
bool isDuplicate(const Bounty& bounty, int crimeType, int victim, int family, int settlement)
{
    return std::any_of(bounty.entries.begin(), bounty.entries.end(), [&](const BountyEntry& entry) {
        if (entry.crimeType != crimeType)
            return false;
        if (victim != 0)
            return entry.victim == static_cast<std::uint32_t>(victim);
        if (family != 0)
            return entry.victimFamily == family;
        return entry.settlement == settlement;
    });
}

// Only x and y are tested against the footprints, so the level does not matter. Building ids that
// the registry does not hold are passed over.
bool insideFamilyBuilding(int family, const Kelvane::GridPosition& position)
{
    std::set<unsigned> buildings;
    {
        WorldReadLock lock(FactionRegistry::instance().lock);
        const FactionRegistry& factions = FactionRegistry::instance();
        // The ids are copied so that the faction lock is released before the building lock is
        // taken; this function does not hold both at once.
        buildings = factions.getFamily(family).buildings;
    }
    WorldReadLock lock(BuildingRegistry::instance().lock);
    const BuildingRegistry& registry = BuildingRegistry::instance();
    for (unsigned id : buildings) {
        const auto found = registry.instances.find(id);
        if (found != registry.instances.end() && found->second.footprint.contains(position.x, position.y))
            return true;
    }
    return false;
}

void dropFrom(std::set<std::uint32_t>& ids, int entity)
{
    ids.erase(static_cast<std::uint32_t>(entity));
}

} // namespace

// The region index can lie outside the list, for instance when negative; the answer is then 0,
// which the callers treat as no settlement.
int currentSettlementId()
{
    const RegionMap& map = RegionMap::instance();
    const WorldRegions& world = map.worldRegions;
    if (map.regionIndex < 0 || map.regionIndex >= static_cast<int>(world.regions.size()))
        return 0;
    return world.getRegion(map.regionIndex).settlementId;
}

// Returns true only when a new entry was written. Vandalism is turned away at once, and a repeated
// deed adds nothing, so the amount is not charged twice.
bool addBounty(Manager& manager, int crimeType, int criminal, int victim, int family, bool silent)
{
    if (crimeType == static_cast<int>(CrimeType::Vandalism))
        return false;
    const SettlementView settlement = currentSettlement();
    // This exemption is for the player alone: other criminals get their entry in ownerless places
    // and in settlements of the player's faction too.
    if (criminal == playerEntityId.load() &&
        (settlement.owner.empty() || settlement.owner == settlement.playerFaction))
        return false;
    // Adding the component before the duplicate test leaves no empty Bounty behind: a new one has
    // no entries, so nothing can match and the entry below is written.
    Bounty& bounty = manager.getOrAdd<Bounty>(criminal);
    if (isDuplicate(bounty, crimeType, victim, family, settlement.id))
        return false;
    BountyEntry entry;
    entry.crimeType = crimeType;
    entry.victim = static_cast<std::uint32_t>(victim);
    entry.settlement = settlement.id;
    entry.victimFamily = family;
    // When the caller names no family, the victim's own is stored. A later call that knows only
    // the family can then be matched against this entry by isDuplicate.
    if (family < 1) {
        if (const auto* member = Combat::componentOrNull<Member>(manager, victim))
            entry.victimFamily = member->family;
    }
    entry.amount = CharacterDatabase::instance().crimeBounty(crimeType, settlement.owner);
    playCrimeSound();
    bounty.entries.push_back(entry);
    if (!silent)
        ItemHelper::postMessage(kCrimeMessage, crimeName(crimeType));
    return true;
}

// The owner's race must forbid the action. Even then, a member of a family may do it inside one of
// that family's buildings.
bool isCrimeAt(Manager& manager, const std::string& productionAction, int actor,
               const Kelvane::GridPosition& position)
{
    const SettlementView settlement = currentSettlement();
    if (!isForeign(settlement))
        return false;
    const CharacterDatabase& characters = CharacterDatabase::instance();
    // The owner cannot be empty here, since isForeign has ruled that out.
    const Race& race = characters.getRaceById(settlement.owner);
    if (std::find(race.forbiddenActions.begin(), race.forbiddenActions.end(), productionAction) ==
        race.forbiddenActions.end())
        return false;
    const auto* member = Combat::componentOrNull<Member>(manager, actor);
    if (characters.crimeBounty(static_cast<int>(CrimeType::Forbidden), settlement.owner) <= 0 || !member)
        return true;
    // Family 0 means no family, so there is no building that could excuse the deed.
    if (member->family == 0)
        return true;
    return !insideFamilyBuilding(member->family, position);
}

// Unlike addBounty, this keeps one entry per settlement whatever the action: a second forbidden
// action in the same place adds neither entry, message nor sound. The entry names no victim and no
// family.
void commitForbiddenAction(Manager& manager, int actor, const std::string& productionAction,
                           const Kelvane::GridPosition& position)
{
    Bounty& bounty = manager.getOrAdd<Bounty>(actor);
    if (!isCrimeAt(manager, productionAction, actor, position))
        return;
    const SettlementView settlement = currentSettlement();
    const int forbidden = static_cast<int>(CrimeType::Forbidden);
    for (const BountyEntry& entry : bounty.entries) {
        if (entry.crimeType == forbidden && entry.settlement == settlement.id)
            return;
    }
    BountyEntry entry;
    entry.crimeType = forbidden;
    entry.settlement = settlement.id;
    entry.amount = CharacterDatabase::instance().crimeBounty(forbidden, settlement.owner);
    bounty.entries.push_back(entry);
    ItemHelper::postMessage(kForbiddenMessage,
                            CharacterDatabase::instance().getProductionAction(productionAction).name);
    playCrimeSound();
}

// In a foreign settlement an attack on a target with a Persona is a crime. Something that has
// Health but is no Actor counts only if the owner sets a bounty on vandalism.
bool isAttackCrime(Manager& manager, int target)
{
    const SettlementView settlement = currentSettlement();
    if (!isForeign(settlement))
        return false;
    if (manager.has<Persona>(target))
        return true;
    return CharacterDatabase::instance().crimeBounty(static_cast<int>(CrimeType::Vandalism),
                                                     settlement.owner) != 0 &&
           manager.has<Health>(target) && !manager.has<Actor>(target);
}

// Looks at the top layer of each tile within the radius, so an actor lying beneath another layer
// is not considered. Without a position for the actor there are no witnesses.
std::vector<int> findWitnesses(Manager& manager, int actor)
{
    std::vector<int> witnesses;
    const auto* position = Combat::componentOrNull<Position2D>(manager, actor);
    if (!position)
        return witnesses;
    const RegionMap& map = RegionMap::instance();
    const bool deaf = map.worldChanges.hearingDisabled;
    for (const Kelvane::GridPosition& tile : Kelvane::discPositions(position->grid(), kWitnessRadius)) {
        // Sorts out the tiles that hold neither an obstacle nor an actor before the component
        // lookups. An obstacle can still pass, which is why the candidate is tested for Actor
        // below.
        if (!map.blocksLineOrActor(manager, tile))
            continue;
        const int candidate = map.topLayerAt(tile).entityId;
        // The actor stands in its own disc; it never witnesses its own deed.
        if (candidate == actor || !manager.has<Actor>(candidate))
            continue;
        int perception = getHearing(manager, candidate) + Kelvane::randomInt(1, 10);
        // With hearing switched off, a candidate witnesses the deed only if the stealth total is 0
        // or less.
        if (deaf)
            perception = 0;
        // Stealth is rolled anew against each candidate, so one may notice what another misses. A
        // tie goes to the witness: hearing 12 with a roll of 4 equals sneaking 10 with a roll of
        // 6.
        const int stealth = getSneaking(manager, actor) + Kelvane::randomInt(1, 10);
        if (perception >= stealth)
            witnesses.push_back(candidate);
    }
    return witnesses;
}

// Removes the settlement's entries from the list and pardons its members, those of its families
// and those of its company. Entries of other settlements stay.
void clearSettlementBounty(Manager& manager, std::vector<BountyEntry>& entries, int settlement)
{
    for (auto entry = entries.begin(); entry != entries.end();) {
        // An amount of -1 marks an entry that this clearing leaves in place, and for which nobody
        // is pardoned.
        if (entry->settlement != settlement || entry->amount == -1) {
            ++entry;
            continue;
        }
        // The ids are gathered under the locks and the pardons follow after their release, so no
        // registry lock taken here is held while components are changed.
        std::vector<unsigned> people;
        {
            WorldReadLock lock(FactionRegistry::instance().lock);
            const FactionRegistry& factions = FactionRegistry::instance();
            const Faction& record = factions.getSettlement(settlement);
            people.assign(record.members.begin(), record.members.end());
            for (int family : record.childIds) {
                const Faction& members = factions.getFamily(family);
                people.insert(people.end(), members.members.begin(), members.members.end());
            }
        }
        {
            WorldReadLock lock(CompanyRegistry::instance().lock);
            const CompanyRegistry& companies = CompanyRegistry::instance();
            const Company& company = companies.findCompanyOfSettlement(settlement);
            people.insert(people.end(), company.members.begin(), company.members.end());
        }
        for (unsigned person : people)
            pardonEntity(manager, static_cast<int>(person));
        // erase returns the entry after the removed one, so the iterator must not be advanced as
        // well.
        entry = entries.erase(entry);
    }
    const int player = playerEntityId.load();
    // An empty Bounty is not kept on the player. If the list passed in is the one inside that
    // component, the caller must not use it after this call.
    if (entries.empty() && player != 0 && manager.has<Bounty>(player))
        manager.removeComponent(player, Kelvane::componentTypeId<Bounty>);
}

// Ends the entity's quarrel with the player: its queued actions go, the player leaves its sets of
// seen and hostile entities, and its health is filled up. Each part is skipped when the entity
// lacks the component, so an id with none of them is left unchanged.
void pardonEntity(Manager& manager, int entity)
{
    const int player = playerEntityId.load();
    if (auto* actor = Combat::componentOrNull<Actor>(manager, entity))
        actor->actionQueue.clear();
    if (auto* mind = Combat::componentOrNull<ArtificialIntelligence>(manager, entity)) {
        dropFrom(mind->visibleEnemies, player);
        dropFrom(mind->hostile, player);
        dropFrom(mind->visible, player);
    }
    if (auto* health = Combat::componentOrNull<Health>(manager, entity))
        health->current = health->maximum;
}

// Passes pardonEntity to the history code as a callback. The lambda captures nothing, so it
// depends on no object's lifetime.
void installHistoryPardon()
{
    setHistoryPardon([](Manager& manager, int person) { pardonEntity(manager, person); });
}

// Changes sides in three steps: the entity takes over its master's loyalties and gets a target,
// then the other minds drop it as an enemy, and last its own queued actions are cleared.
void corruptEntity(Manager& manager, int master, int entity)
{
    if (auto* mind = Combat::componentOrNull<ArtificialIntelligence>(manager, entity)) {
        mind->visibleFriends = {static_cast<std::uint32_t>(master)};
        mind->visibleEnemies.clear();
        mind->hostile.clear();
        const auto* tags = Combat::componentOrNull<Tags>(manager, master);
        const std::vector<std::string> masterTags = tags ? tags->tags : std::vector<std::string>{};
        // Only the master's tags are struck from the enemies; other enmities remain. With enemies
        // "wolf" and "human" and a master tagged "human", "wolf" stays an enemy and "human"
        // becomes the only ally.
        for (const std::string& tag : masterTags)
            std::erase(mind->enemies, tag);
        mind->allies = masterTags;
        const auto* at = Combat::componentOrNull<Position2D>(manager, entity);
        // The target is chosen by who is hostile to the master, not to the entity, but the search
        // starts from where the entity stands.
        mind->target = nearestEntityHostileTo(manager, master, at ? at->grid() : Kelvane::noPosition);
    }
    const std::vector<int>& minds = manager.getStorage<ArtificialIntelligence>().direct;
    for (auto it = minds.rbegin(); it != minds.rend(); ++it) {
        const int other = *it;
        auto& mind = manager.getComponent<ArtificialIntelligence>(other);
        dropFrom(mind.visibleEnemies, entity);
        dropFrom(mind.hostile, entity);
        // A mind that was after the entity also loses its whole action queue, since the queued
        // actions may still be aimed at it. Minds with another target keep theirs.
        if (mind.target == entity) {
            mind.target = 0;
            if (auto* actor = Combat::componentOrNull<Actor>(manager, other))
                actor->actionQueue.clear();
        }
    }
    // Stands outside the first block so that an Actor without ArtificialIntelligence loses its
    // orders too.
    if (auto* actor = Combat::componentOrNull<Actor>(manager, entity)) {
        actor->actionQueue.clear();
        Kelvane::getLogger("")->info("Clearing target {} actions due to corruption.", entity);
    }
}

// Adds up every companion property of the collected passives, unlike the salvage chance, where the
// first one decides.
unsigned passiveCompanionBonus(Manager& manager, int entity)
{
    int sum = 0;
    for (const Passive& passive : SkillDatabase::instance().collectPassivesWithEffect(
             manager, entity, PassivePropertyKind::Companion, 9)) {
        for (const PassiveProperty& property : passive.properties) {
            // The kind is tested again because a passive found for this effect may carry other
            // properties as well.
            if (property.kind == PassivePropertyKind::Companion)
                sum += property.value.asInt();
        }
    }
    // Negative values can pull the sum below zero: 2 and -5 give -3. It is raised to 0 before the
    // cast, which would otherwise turn it into a huge unsigned number.
    return static_cast<unsigned>(std::max(sum, 0));
}
