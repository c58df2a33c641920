// The world's death bookkeeping: every death, in play or in the history, leaves the families, offices,
// companies, caravans, buildings and the chronicle in step.

#include "core/WorldDeath.h"

#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/Random.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Collidable.h"
#include "components/Consumer.h"
#include "components/Dialogue.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/ExperienceGainer.h"
#include "components/Fighter.h"
#include "components/Health.h"
#include "components/Humanoid.h"
#include "components/Member.h"
#include "components/MoveAnimation.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Persona.h"
#include "components/Position2D.h"
#include "components/Relations.h"
#include "components/Sight.h"
#include "components/Stamina.h"
#include "components/Statistics.h"
#include "components/Tags.h"
#include "core/LocationObjectives.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CaravanRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/DeathLocks.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "data/history/HistoryLog.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"

namespace {

constexpr int deathEventKind = 2;
constexpr int familyLeaderEventKind = 8;
constexpr int firstFamilyLeaderEventKind = 9;
constexpr int settlementLeaderEventKind = 10;
constexpr int stateLeaderEventKind = 11;
constexpr int noDamageType = 8;

// Takes the date from the persona, so the caller must have stored the year and day of death in
// value2 and value3 before.
void bookDeathEvent(int entity, const Persona& persona, int familyId, int settlementId)
{
    HistoryEvent event;
    event.year = persona.value2;
    event.day = persona.value3;
    event.kind = deathEventKind;
    event.subject = static_cast<unsigned>(entity);
    event.family = familyId;
    event.settlementId = settlementId;
    HistoryEventLog::instance().recordEvent(event);
}

// With the debug setting on, one line per death of a settlement's person.
void writeDeathsLog(Manager& manager, int entity, int settlementId, int cause)
{
    const FactionRegistry& factions = FactionRegistry::instance();
    const auto settlement = factions.settlements.find(settlementId);
    // A death outside any known settlement gets no line.
    if (settlement == factions.settlements.end())
        return;
    const std::map<int, std::string>& causes = MessageDatabase::instance().deathCauses;
    const auto text = causes.find(cause);
    // A cause without a text is reported as a gap, and the line below then prints its number
    // instead.
    if (text == causes.end())
        reportHistoryGap("death cause " + std::to_string(cause),
                         "Death cause " + std::to_string(cause) + " has no \"death_causes\" text");
    const Persona& persona = manager.getComponent<Persona>(entity);
    const std::string name = manager.has<Name>(entity) ? manager.getComponent<Name>(entity).getFullName() : "";
    Kelvane::getNamedLogger("settlements/deaths.log")
        ->info("[Year {}] Entity [{}] {} died in settlement [{}] {} from {} at age of {}",
               WorldClock::instance().year, entity, loggedName(name), settlementId,
               loggedName(settlement->second.name),
               text == causes.end() ? std::to_string(cause) : loggedName(text->second),
               persona.value2 - persona.birthYear);
}

// Office 1 is looked up among the families, 2 among the settlements and every other number among
// the states. The lookup never creates a record; the pointer stays good until that record is
// erased from its map.
Faction* ledRecordOrNull(FactionRegistry& factions, int office, int id)
{
    std::map<int, Faction>& records = office == 1   ? factions.families
                                      : office == 2 ? factions.settlements
                                                    : factions.states;
    const auto found = records.find(id);
    return found == records.end() ? nullptr : &found->second;
}

} // namespace

// Takes the entity out of its company and keeps the company valid: it either has members and a
// leader among them, or is removed. The caller must hold the company lock exclusively.
void leaveCompany(int entity, const Member& member)
{
    if (member.company == 0)
        return;
    CompanyRegistry& companies = CompanyRegistry::instance();
    companies.lock.assertExclusive();
    const auto found = companies.companies.find(member.company);
    if (found == companies.companies.end())
        return;
    Company& company = found->second;
    company.members.erase(static_cast<unsigned>(entity));
    // Tested before a new leader is drawn, since size() - 1 would wrap around to a huge number for
    // an empty set. The return matters too: the reference to the company must not be used once it
    // is removed.
    if (company.members.empty()) {
        companies.removeCompany(company.id);
        return;
    }
    if (company.leader == static_cast<unsigned>(entity)) {
        // The dead entity was erased above, so it cannot be drawn. With three members left the
        // step is 0 to 2.
        auto next = company.members.begin();
        std::advance(next, static_cast<std::ptrdiff_t>(Kelvane::randomUpTo(company.members.size() - 1)));
        company.leader = *next;
    }
}

// Gives the oldest living son among the relations of the given kind, or the oldest daughter if
// there is no son, or 0. A son of 12 therefore comes before a daughter of 30. Only members of the
// same family who belong to no company are considered.
int Manager::findHeir(const Relations& relations, int familyId, int kind)
{
    const auto list = relations.relations.find(kind);
    if (list == relations.relations.end())
        return 0;
    const int year = WorldClock::instance().year;
    int son = 0;
    int daughter = 0;
    int sonAge = 0;
    int daughterAge = 0;
    for (const int candidate : list->second) {
        // A relative who died may still be listed although removeLivingComponents took its Member
        // away, so each component is checked before it is read.
        if (candidate == 0 || !has<Persona>(candidate) || !has<Member>(candidate))
            continue;
        const Persona& persona = getComponent<Persona>(candidate);
        const Member& member = getComponent<Member>(candidate);
        if (persona.dead || member.family != familyId || member.company != 0)
            continue;
        const int age = year - persona.birthYear;
        // Without a Humanoid the gender is 0, which matches neither branch below, so such a
        // candidate cannot inherit.
        const int gender = has<Humanoid>(candidate) ? getComponent<Humanoid>(candidate).gender : 0;
        // The later of equally old candidates wins.
        if (gender == 1 && age >= sonAge) {
            son = candidate;
            sonAge = age;
        } else if (gender == 2 && age >= daughterAge) {
            daughter = candidate;
            daughterAge = age;
        }
    }
    return son != 0 ? son : daughter;
}

// Hands on each office the dead entity held. One heir is chosen for all of them, from the children
// first and from the siblings only if no child qualifies. With no heir a family or state office is
// set to holder 0.
void Manager::passOnOffices(int entity, const Member& member, int year, int day)
{
    if (member.values.empty())
        return;
    int heir = 0;
    if (has<Relations>(entity)) {
        const Relations relations = getComponent<Relations>(entity);
        heir = findHeir(relations, member.family, RelationKind::children);
        if (heir == 0)
            heir = findHeir(relations, member.family, RelationKind::siblings);
    }
    FactionRegistry& factions = FactionRegistry::instance();
    const auto log = settlementsLog();
    // The member comes from recordWorldDeath as its own copy, so the loop does not depend on what
    // setOfficeHolder does to the component.
    for (const auto& [office, id] : member.values) {
        Faction* record = ledRecordOrNull(factions, office, id);
        // A missing record is reported and skipped, so the remaining offices are still passed on.
        if (!record) {
            reportHistoryGap("office record " + std::to_string(office) + " " + std::to_string(id),
                             "Office " + std::to_string(office) + " of entity " + std::to_string(entity) +
                                 " names record " + std::to_string(id) + ", which does not exist");
            continue;
        }
        HistoryEvent event;
        event.year = year;
        event.day = day;
        event.subject = static_cast<unsigned>(heir);
        event.related = static_cast<unsigned>(entity);
        event.relatedFamily = id;
        if (office == 1) {
            setOfficeHolder(static_cast<unsigned>(heir), *record, 1);
            log->info("Entity {} succeeds {} as the leader of [{}] {} family.", heir, entity, id,
                      loggedName(record->name));
            event.kind = entity == 0 ? firstFamilyLeaderEventKind : familyLeaderEventKind;
            event.family = id;
        } else if (office == 2) {
            // A settlement's leadership stays vacant until the leadership choice fills it.
            setOfficeHolder(0, *record, 2);
            log->info("Settlement [{}] {} has empty leadership position.", id, loggedName(record->name));
            event.kind = settlementLeaderEventKind;
            event.settlementId = id;
        } else {
            setOfficeHolder(static_cast<unsigned>(heir), *record, office);
            log->info("Entity {} succeeds {} as the leader of [{}] {} state.", heir, entity, id,
                      loggedName(record->name));
            event.kind = stateLeaderEventKind;
            event.stateId = id;
        }
        // Without an heir the offices above are still updated, but the chronicle gets no
        // succession entry.
        if (heir != 0)
            HistoryEventLog::instance().recordEvent(event);
    }
}

// Strips what only a living entity needs and destroys the things it carried. Persona, Relations
// and Name are not among the components dropped, so the dead stay readable for the history.
void Manager::removeLivingComponents(int entity)
{
    const auto drop = [this, entity](int typeId) { removeComponentIfPresent(entity, typeId); };
    // recordWorldDeath does not call this for the player; in a direct call the player would still
    // keep its position and health.
    if (entity != playerEntityId) {
        drop(Kelvane::componentTypeId<Position2D>);
        drop(Kelvane::componentTypeId<Health>);
    }
    drop(Kelvane::componentTypeId<Party>);
    drop(Kelvane::componentTypeId<Member>);
    drop(Kelvane::componentTypeId<Moveable>);
    drop(Kelvane::componentTypeId<Actor>);
    drop(Kelvane::componentTypeId<ArtificialIntelligence>);
    drop(Kelvane::componentTypeId<Collidable>);
    drop(Kelvane::componentTypeId<Sight>);
    drop(Kelvane::componentTypeId<Stamina>);
    drop(Kelvane::componentTypeId<Consumer>);
    drop(Kelvane::componentTypeId<Statistics>);
    drop(Kelvane::componentTypeId<Tags>);
    drop(Kelvane::componentTypeId<MoveAnimation>);
    drop(Kelvane::componentTypeId<Effects>);
    drop(Kelvane::componentTypeId<Dialogue>);
    drop(Kelvane::componentTypeId<ExperienceGainer>);
    drop(Kelvane::componentTypeId<Fighter>);
    if (!has<Equipment>(entity))
        return;
    // A copy: destroying the things may move the storage that holds the equipment.
    const Equipment equipment = getComponent<Equipment>(entity);
    // Zero marks an empty place, and the entity itself is skipped so that it is never destroyed
    // through its own equipment.
    for (const std::uint32_t item : equipment.backpack)
        if (item != 0 && static_cast<int>(item) != entity)
            destroyEntity(static_cast<int>(item));
    for (const std::uint32_t item : equipment.slots)
        if (item != 0 && static_cast<int>(item) != entity)
            destroyEntity(static_cast<int>(item));
    drop(Kelvane::componentTypeId<Equipment>);
}

// Books one death under locks the caller already holds. An entity with both Persona and Member is
// a person and stays as a dead record, while anything else is destroyed, except the player. For a
// person the order matters: the persona gets its date first, then family, workplace, company,
// offices and caravan are settled, and the living components go last.
void Manager::recordWorldDeath(int entity, int year, int day, int cause)
{
    if (entity == 0 || !entities.contains(entity))
        return;
    DeathLocks::assertHeld(*this);
    // Booked already: a dead record is left as it is, not destroyed as a thing.
    if (has<Persona>(entity) && getComponent<Persona>(entity).dead)
        return;
    const bool person = has<Persona>(entity) && has<Member>(entity);
    int region = -1;
    if (has<Position2D>(entity)) {
        const Position2D& position = getComponent<Position2D>(entity);
        // Kept now because the objective check further down needs the region; it stays -1 for an
        // entity without a position.
        region = position.region;
        // A person of the history off every map stands on no tile.
        if (position.grid() != Kelvane::noPosition)
            RegionMap::instance().removeEntityAt(entity, position.grid());
    }
    if (!person) {
        if (has<Persona>(entity))
            getComponent<Persona>(entity).dead = true;
        // The player's character stays in the registry: the death screen and every system still read it.
        if (entity == playerEntityId)
            return;
        // Runs before the destruction, while the entity can still be looked up.
        completeLocationObjectiveLocked(*this, entity, region);
        destroyEntity(entity);
        return;
    }

    Persona& persona = getComponent<Persona>(entity);
    // Marks the death before anything else is changed, so a second call for this entity returns at
    // the check above.
    persona.dead = true;
    persona.value7 = cause;
    // These two must be set before the death event and the death log, which read the date and the
    // age at death from them. Born in 200 and dead in 250 gives an age of 50.
    persona.value2 = year;
    persona.value3 = day;
    // A copy, so the family, company, office and caravan ids stay readable whatever the steps
    // below do to the component.
    const Member member = getComponent<Member>(entity);
    FactionRegistry& factions = FactionRegistry::instance();
    const auto log = settlementsLog();

    // Stays -1 for someone without a known family; the event is then booked with -1 and the death
    // log is skipped.
    int settlementId = -1;
    if (member.family > 0) {
        if (factions.families.count(member.family) != 0) {
            log->info("Removing entity {} from family {}", entity, member.family);
            factions.removeFamilyMember(static_cast<unsigned>(entity), member.family);
            settlementId = factions.getFamilySettlementId(member.family);
        } else {
            reportHistoryGap("family " + std::to_string(member.family),
                             "Entity " + std::to_string(entity) + " died in family " +
                                 std::to_string(member.family) + ", which does not exist");
        }
    }
    if (member.workplace != Member::noneId) {
        BuildingRegistry& buildings = BuildingRegistry::instance();
        // No record is made for a workplace that has none.
        if (const auto building = buildings.buildings.find(member.workplace); building != buildings.buildings.end())
            building->second.workerIds.erase(static_cast<unsigned>(entity));
    }
    bookDeathEvent(entity, persona, member.family, settlementId);
    leaveCompany(entity, member);
    passOnOffices(entity, member, year, day);
    if (member.caravan != 0) {
        CaravanRegistry::instance().removeCaravan(member.caravan);
        log->info("Caravan {} disbanded - leader died.", member.caravan);
    }
    if (GlobalSettings::instance().debugEnabled && settlementId > 0)
        writeDeathsLog(*this, entity, settlementId, cause);
    if (has<Health>(entity)) {
        // Read before removeLivingComponents drops the Health. A killer of 0 or a damage type of
        // noDamageType leaves the persona's field as it was.
        const Health& health = getComponent<Health>(entity);
        // Fetched again, so this does not rely on the earlier reference surviving the calls in
        // between.
        Persona& dead = getComponent<Persona>(entity);
        if (health.killer != 0)
            dead.value5 = health.killer;
        if (health.killingDamageType != noDamageType)
            dead.value6 = health.killingDamageType;
    }
    // The player's character keeps all its components, equipment included, after its death is
    // booked.
    if (entity != playerEntityId)
        removeLivingComponents(entity);
}
