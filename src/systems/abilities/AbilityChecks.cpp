// Whether a creature may use an ability now: silence, fear, costs, cooldown and what it holds.

#include "systems/abilities/AbilityChecks.h"

#include <algorithm>
#include <array>

#include "Kelvane/log/Logger.h"
#include "components/AbilityUser.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Stackable.h"
#include "components/Stamina.h"
#include "components/Weapon.h"
#include "core/maps/RegionMap.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "systems/items/ItemHelper.h"

namespace {

// Decides which abilities a creature can use now and ends a use that silence or fear forbids.
// filterCastableAbilities walks a list of action-bar slots and erases those that fail on stamina,
// health, cooldown, item cost or weapon requirements, in that order. The item checks only look and
// take nothing. The candidate list and its running index are shared with meetsAbilityRequirements,
// which erases a failed entry itself, whereas canPayItemCost leaves the erasing to the loop.
// Reasons for a refusal go to the debug log, and only silence and fear post a message to the
// player.
constexpr int kSilencedMessage = 285;
constexpr int kFrightenedMessage = 302;
constexpr std::size_t kAmmoSlot = 4;
constexpr int kShieldItemType = 14;
constexpr int kCheckCorpseItemType = 18;
constexpr std::array<int, 4> kHeldSlots{8, 7, 17, 16};

// Only the formatting is skipped when debug logging is off; the arguments are evaluated at the
// call either way, so they should stay cheap and free of side effects.
template <typename... Args> void checkLog(fmt::format_string<Args...> format, Args&&... args)
{
    if (debugLogging())
        Kelvane::getLogger("")->info(format, std::forward<Args>(args)...);
}

// The requirement ids of each weapon type, 0 to 11.
const std::array<std::vector<int>, 12>& weaponRequirementIds()
{
    // The position in the outer array is the weapon type. Types 5 and 7 give two ids each and
    // share id 6, so a requirement for 6 accepts both, while one for 11 or 12 accepts just one of
    // them. Types 6 and 9 both give 8.
    static const std::array<std::vector<int>, 12> ids{{{1}, {2}, {3}, {4}, {5}, {11, 6}, {8}, {12, 6}, {9}, {8}, {10}, {13}}};
    return ids;
}

// Stepping the index back lets the loop's increment land on the entry that moved into the gap;
// erasing at 0 leaves -1 for a moment. The result is false so that a failed check can return this
// call directly.
bool removeCandidate(std::vector<int>& candidates, int& index)
{
    candidates.erase(candidates.begin() + index);
    --index;
    return false;
}

} // namespace

// A true result also means the pending use has been cleared, so this is more than a query and the
// caller must not carry on with the use.
bool Manager::isSilenced(int entity, AbilityUser& user, float now)
{
    if (!getOrAddEffects(entity).hasEffectKind(EffectKind::Silence, now))
        return false;
    if (entity == playerEntityId)
        ItemHelper::postMessage(kSilencedMessage);
    user.clearUse();
    return true;
}

bool Manager::isFrightened(int entity, AbilityUser& user, float now)
{
    if (!getOrAddEffects(entity).hasEffectKind(EffectKind::Fear, now))
        return false;
    // Calming oneself stays possible while afraid.
    if (user.targetEntity == entity && user.currentAbility().hasEffect(EffectKind::Neutralize))
        return false;
    if (entity == playerEntityId)
        ItemHelper::postMessage(kFrightenedMessage);
    user.clearUse();
    return true;
}

std::vector<int> heldRequirementIds(Manager& manager, int held)
{
    if (manager.has<Weapon>(held)) {
        const int type = manager.getComponent<Weapon>(held).weaponType;
        // A type outside the table gives no ids instead of reading past its end. The weapon test
        // comes first, so something that is a weapon is not considered as a shield.
        if (type >= 0 && type < static_cast<int>(weaponRequirementIds().size()))
            return weaponRequirementIds()[static_cast<std::size_t>(type)];
        return {};
    }
    if (manager.has<Item>(held) && manager.getComponent<Item>(held).itemType == kShieldItemType)
        return {7};
    return {};
}

// Up to three costs must be met together: ammunition, an item by name and an item by type. One
// item may meet both the name and the type, or two different items may share them.
bool Manager::canPayItemCost(int entity, const Ability& ability, std::string_view logName)
{
    const bool named = !ability.costItem.empty();
    const bool typed = ability.costItemType != 0;
    if (!named && !typed && ability.costAmmo < 1)
        return true;
    if (!has<Equipment>(entity)) {
        checkLog("{}: Ability {} can't be used due to lack of equipment to pay for ability cost", logName,
                 ability.name);
        return false;
    }
    const Equipment& equipment = getComponent<Equipment>(entity);
    if (ability.costAmmo >= 1) {
        const auto ammo = static_cast<int>(equipment.slots[kAmmoSlot]);
        // Ammunition without a Stackable passes whatever the amount asked. With one, a stack of 2
        // fails a cost of 3.
        if (ammo == 0 || (has<Stackable>(ammo) && getComponent<Stackable>(ammo).count < ability.costAmmo)) {
            checkLog("{}: Ability {} not enough ammo", logName, ability.name);
            return false;
        }
    }
    if (!named && !typed)
        return true;
    // A cost that is not asked for starts as met, so the search looks only for the rest. The flags
    // are passed by reference and tell afterwards which part was missing.
    bool nameMet = !named;
    bool typeMet = !typed;
    if (findItemCostInEquipment(ability.costItem, ability.costItemType, nameMet, typeMet, equipment))
        return true;
    if (!nameMet)
        checkLog("{}: Ability {} missing item cost {}", logName, ability.name, ability.costItem);
    if (!typeMet)
        checkLog("{}: Ability {} missing item type cost {}", logName, ability.name,
                 MessageDatabase::instance().getItemType(ability.costItemType).text);
    return false;
}

bool Manager::findItemCostInEquipment(const std::string& costName, int costItemType, bool& nameMet,
                                      bool& typeMet, const Equipment& equipment)
{
    const auto meets = [&](std::uint32_t held) {
        const auto item = static_cast<int>(held);
        // An item without a Name is passed over entirely, even when only its type is wanted.
        if (item == 0 || !has<Name>(item))
            return false;
        if (!nameMet && getComponent<Name>(item).definitionId == costName)
            nameMet = true;
        if (!typeMet && has<Item>(item) && getComponent<Item>(item).itemType == costItemType)
            typeMet = true;
        return nameMet && typeMet;
    };
    // The flags carry over from item to item and from the worn slots to the backpack, and the
    // search ends as soon as both are set.
    for (std::size_t slot = 0; slot < kWornSlotCount; ++slot) {
        if (meets(equipment.slots[slot]))
            return true;
    }
    return std::any_of(equipment.backpack.begin(), equipment.backpack.end(), meets);
}

// The flags come in by value, so whatever was met elsewhere can be handed in, but the caller
// learns only whether everything was found, not which part failed.
bool Manager::findItemCostOnTiles(int entity, const RegionMap& region,
                                  const std::vector<Kelvane::GridPosition>& positions, bool nameMet, bool typeMet,
                                  const std::string& costName, int costItemType)
{
    for (const Kelvane::GridPosition& position : positions) {
        for (const TileLayer& layer : region.tileAt(position)) {
            // The name is compared with the layer itself and needs no entity, whereas the type can
            // only be met by a layer that has one.
            if (!nameMet && layer.name == costName)
                nameMet = true;
            if (!typeMet && layer.entityId != 0) {
                if (has<Item>(layer.entityId) && getComponent<Item>(layer.entityId).itemType == costItemType)
                    typeMet = true;
                else if (costItemType == kCheckCorpseItemType && isCorpseFor(layer.entityId, entity))
                    typeMet = true;
            }
            if (nameMet && typeMet)
                return true;
        }
    }
    return false;
}

// A false result means the candidate at index is already erased and index has stepped back, so the
// caller must neither erase again nor use index for this ability.
bool Manager::meetsAbilityRequirements(int entity, std::vector<int>& candidates, int& index,
                                       const Ability& ability, std::string_view logName)
{
    if (ability.requireOneOf.empty() && ability.requireAlways.empty())
        return true;
    std::vector<int> held;
    // With Equipment only the four held slots count. A creature without it is judged by its own
    // Weapon component.
    if (has<Equipment>(entity)) {
        const Equipment& equipment = getComponent<Equipment>(entity);
        for (const int slot : kHeldSlots) {
            const auto item = static_cast<int>(equipment.slots[static_cast<std::size_t>(slot)]);
            if (item == 0)
                continue;
            const std::vector<int> ids = heldRequirementIds(*this, item);
            held.insert(held.end(), ids.begin(), ids.end());
        }
    } else if (has<Weapon>(entity)) {
        held = heldRequirementIds(*this, entity);
    } else {
        checkLog("{}: no equipment, ability requires weapon", logName);
        return removeCandidate(candidates, index);
    }
    // Every "always" id needs a held id of its own: two of the same need two such things in hand.
    std::vector<int> always = ability.requireAlways;
    std::sort(always.begin(), always.end());
    std::vector<int> sortedHeld = held;
    std::sort(sortedHeld.begin(), sortedHeld.end());
    // Both lists must be sorted for this, and repeats are counted: {6, 6} is not met by {6, 11},
    // but is by {6, 6, 11, 12}. A single weapon of type 5 can meet {6, 11} alone, because it
    // brings both ids.
    if (!std::includes(sortedHeld.begin(), sortedHeld.end(), always.begin(), always.end())) {
        checkLog("{}: Missing ability {} 'always' requirements", logName, ability.name);
        return removeCandidate(candidates, index);
    }
    if (ability.requireOneOf.empty())
        return true;
    // This looks through the full held list, so an id that already served an "always" requirement
    // may serve here too.
    const bool any = std::any_of(ability.requireOneOf.begin(), ability.requireOneOf.end(), [&held](int id) {
        return std::find(held.begin(), held.end(), id) != held.end();
    });
    if (any)
        return true;
    checkLog("{}: Missing ability {} 'one of' requirement", logName, ability.name);
    return removeCandidate(candidates, index);
}

bool filterCastableAbilities(Manager& manager, int entity, AbilityUser& user, std::vector<int>& candidates,
                             float now, std::string_view logName, bool skipItemCost)
{
    // Stamina is counted as spent, rising towards the maximum. A creature without the component
    // counts as 0 of 100, so costs up to 100 pass.
    int used = 0;
    int maximum = 100;
    if (manager.has<Stamina>(entity)) {
        const Stamina& stamina = manager.getComponent<Stamina>(entity);
        used = static_cast<int>(stamina.stamina);
        maximum = static_cast<int>(stamina.maxStamina);
    }
    // Without Health this is 0, so any ability with a positive health cost is dropped.
    const int health = manager.has<Health>(entity) ? static_cast<int>(manager.getComponent<Health>(entity).current) : 0;
    for (int index = 0; index < static_cast<int>(candidates.size()); ++index) {
        const int slot = candidates[static_cast<std::size_t>(index)];
        // A copy: picking the weapon must not leave a reference into the list behind.
        const Ability ability = user.abilityInSlot(slot);
        // The slot is set first because the weapon pick receives only the entity and the user, and
        // can learn the slot from nowhere else.
        user.selectedSlot = slot;
        manager.pickAbilityWeapon(entity, user);
        checkLog("{}: Checking ability {}", logName, ability.name);
        const auto drop = [&] {
            candidates.erase(candidates.begin() + index);
            --index;
        };
        // With 80 spent of 100, a cost of 25 reaches 105 and fails, with 20 reported as available;
        // a cost of 20 just passes.
        if (used + ability.costStamina > maximum) {
            checkLog("{}: Ability {} stamina cost {} is too high [Available: {}]", logName, ability.name,
                     ability.costStamina, maximum - used);
            drop();
            continue;
        }
        if (health < ability.costHealth) {
            checkLog("{}: Ability {} health cost {} is too high [Available: {}]", logName, ability.name,
                     ability.costHealth, health);
            drop();
            continue;
        }
        const float ready = user.getCooldown(ability) + ability.cooldown;
        // An ability is usable at the very moment it becomes ready: a stored time of 10 and a
        // cooldown of 5 pass at 15.
        if (ready > now) {
            checkLog("{}: Ability {} is on cooldown {} [Time: {}]", logName, ability.name, ready, now);
            drop();
            continue;
        }
        if (!skipItemCost && !manager.canPayItemCost(entity, ability, logName)) {
            drop();
            continue;
        }
        // The result can be ignored since a failure has already erased the entry. It has to stay
        // the last check, because index may no longer point at this ability afterwards.
        manager.meetsAbilityRequirements(entity, candidates, index, ability, logName);
    }
    if (candidates.empty()) {
        checkLog("{}: No abilities available to be cast.", logName);
        return false;
    }
    checkLog("{}: {} abilities available for casting.", logName, candidates.size());
    return true;
}
