/*
 * Combines a creature's sight flags with those of the items it wears. For the player the result is
 * rebuilt and stored in its own Sight, so it has to be worked out again when equipment or race
 * changes. hasEquippedSightFlag stores nothing and looks at the worn items on the spot.
 */
#include "core/PlayerSight.h"

#include <span>

#include "components/Equipment.h"
#include "components/Humanoid.h"
#include "components/Sight.h"
#include "data/character/CharacterDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/Passive.h"

namespace {

// The worn slots; the second weapon set is not worn.
std::span<const std::uint32_t> wornSlots(const Equipment& equipment)
{
    return std::span<const std::uint32_t>(equipment.slots.data(), kWornSlotCount);
}

// The Sight of the item in the slot; null for an empty slot or an item without one.
const Sight* slotSight(Kelvane::Manager& manager, std::uint32_t item)
{
    const int entity = static_cast<int>(item);
    // A slot holds an entity id, with 0 for empty. An id that the manager no longer knows counts
    // as an empty slot.
    if (entity == 0 || !manager.entities.contains(entity) || !manager.has<Sight>(entity))
        return nullptr;
    return &manager.getComponent<Sight>(entity);
}

} // namespace

void Manager::updatePlayerSightFlags()
{
    const int player = playerEntityId;
    if (player == 0 || !has<Sight>(player))
        return;
    Sight& sight = getComponent<Sight>(player);
    // Cleared first, because the steps below only switch flags on: without this, the flag of an
    // item taken off would stay.
    sight.infravision = false;
    sight.threesixty = false;
    sight.ignoreInfraPenalty = false;
    if (has<Equipment>(player)) {
        for (std::uint32_t item : wornSlots(getComponent<Equipment>(player))) {
            const Sight* worn = slotSight(*this, item);
            if (worn == nullptr)
                continue;
            sight.infravision = sight.infravision || worn->infravision;
            sight.threesixty = sight.threesixty || worn->threesixty;
            sight.ignoreInfraPenalty = sight.ignoreInfraPenalty || worn->ignoreInfraPenalty;
        }
    }
    // The race comes after the items and can add infravision or full sight but never take them
    // away. It has no say in ignoreInfraPenalty.
    if (has<Humanoid>(player)) {
        const Race& race = CharacterDatabase::instance().getRaceById(getComponent<Humanoid>(player).race);
        if (race.hasPassiveEffect(static_cast<int>(PassivePropertyKind::Infravision)))
            sight.infravision = true;
        if (race.hasPassiveEffect(static_cast<int>(PassivePropertyKind::FullSight)))
            sight.threesixty = true;
    }
}

bool hasEquippedSightFlag(int entity, Kelvane::Manager& manager)
{
    if (!manager.has<Sight>(entity))
        return false;
    // The entity's own flag settles it without a look at the slots. For the player this flag
    // already sums up the items worn at the last updatePlayerSightFlags.
    if (manager.getComponent<Sight>(entity).ignoreInfraPenalty)
        return true;
    if (!manager.has<Equipment>(entity))
        return false;
    for (std::uint32_t item : wornSlots(manager.getComponent<Equipment>(entity))) {
        const Sight* worn = slotSight(manager, item);
        if (worn != nullptr && worn->ignoreInfraPenalty)
            return true;
    }
    return false;
}
