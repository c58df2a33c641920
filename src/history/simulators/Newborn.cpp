/*
 * Creates a person from an entity definition and turns it into a child of a family. The caller's
 * lock set must include the manager's mutex, which is let go only while the entity factory runs.
 * The result is then checked before anything is written, so a failed birth leaves no trace in the
 * family.
 */
#include "history/simulators/Newborn.h"

#include "components/Actor.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/manager/Manager.h"

int makeNewborn(Manager& manager, WorldLockSet& locks, const std::string& definition, const std::string& race,
                Faction& family, const WorldDate& born, int settlement, int gender)
{
    int child = 0;
    {
        const auto around = locks.releasedFrom(manager.mutex);
        child = EntityDatabase::instance().createEntity(definition, Kelvane::noPosition, manager, 0, family.region,
                                                        gender);
    }
    // Made while the manager was let go: it must still be there.
    if (child == 0 || !manager.entities.contains(child))
        return 0;
    if (!manager.has<Persona>(child) || !manager.has<Name>(child)) {
        reportHistoryGap("definition " + definition + " person",
                         "Entity definition \"" + definition + "\" of race " + race +
                             " makes no person (Persona and Name): nobody is born of it");
        // The entity exists but is unusable as a person, so it is destroyed before 0 is returned;
        // otherwise it would stay in the world without a family.
        manager.destroyEntity(child);
        return 0;
    }
    Member fresh;
    fresh.family = family.id;
    // Any Member record the definition brought along is overwritten whole, so no workplace or
    // other family carries over from it. The registry's own member list is filled separately by
    // the next call.
    manager.getOrAdd<Member>(child) = fresh;
    FactionRegistry::instance().addFamilyMember(static_cast<unsigned>(child), family.id);
    manager.getComponent<Name>(child).suffix = family.name;
    Persona& persona = manager.getComponent<Persona>(child);
    persona.birthYear = born.year;
    persona.birthDay = born.day;
    persona.value1 = settlement;
    manager.removeComponentIfPresent(child, Kelvane::componentTypeId<Actor>);
    return child;
}
