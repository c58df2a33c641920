/*
 * Builds an Ability from one parsed file: helpers read the nested sections, and the flat keys fill
 * the rest. Reads given a fallback accept a missing key, while those without one demand it. The
 * record is local until it is returned, so an exception from any step drops it whole and the
 * caller never sees a half-filled ability.
 */
#include "data/abilities/AbilityReader.h"

#include "data/abilities/AbilityEffectReaders.h"
#include "data/abilities/AbilityTarget.h"
#include "data/json/JsonRead.h"

using nlohmann::json;

namespace {

void readRequirements(const json& file, Ability& ability)
{
    // Absent and null are settled first, since readObject is given no fallback; both leave the two
    // lists as the record had them.
    const json* requirements = findMember(file, "requirements");
    if (!requirements || requirements->is_null())
        return;
    const json& object = readObject(file, "requirements");
    ability.requireOneOf = readIntList(object, "one_of", {});
    ability.requireAlways = readIntList(object, "always", {});
}

// Of several names that map to the same slot kind (every unknown name maps to 0), the first in key
// order counts.
void readSlots(const json& file, Ability& ability)
{
    const json* slots = findMember(file, "slots");
    if (!slots || slots->is_null())
        return;
    // try_emplace keeps what is already there: with {"bar": 2, "foo": 5} both names map to 0, so 2
    // stays and 5 is dropped. The count is converted before the insertion, so a malformed one
    // throws even where it would have been dropped.
    for (const auto& [name, count] : readObject(file, "slots").items())
        ability.slots.try_emplace(amplifierSlotFromName(name), jsonInt(count, name));
}

void readCost(const json& file, Ability& ability)
{
    // The cost section itself is required, and so are its health and stamina; ammo, item type and
    // item may be left out.
    const json& cost = readObject(file, "cost");
    ability.costAmmo = readInt(cost, "ammo", 0);
    ability.costItemType = readInt(cost, "item_type", 0);
    // The loader drops a numeric item; reading it as no item here gives the same.
    const json* item = findMember(cost, "item");
    if (item && !item->is_number())
        ability.costItem = readText(cost, "item", "");
    ability.costHealth = readInt(cost, "health");
    ability.costStamina = readInt(cost, "stamina");
}

void readNamedEffects(const json& file, Ability& ability)
{
    const json* keys = findMember(file, "effects_keys");
    // Unlike slots, a value here that is not an object counts as no named effects and raises no
    // error.
    if (!keys || !keys->is_object() || keys->empty())
        return;
    for (const auto& [key, value] : keys->items())
        ability.namedEffects.push_back(readNamedEffectValue(key, value));
}

} // namespace

Ability readAbility(const json& file)
{
    Ability ability;
    readRequirements(file, ability);
    readSlots(file, ability);
    readCost(file, ability);
    ability.cooldown = readFloat(file, "cooldown", 0.0f);
    ability.minRange = readInt(file, "min_range", 0);
    ability.image = readInt(file, "image", 0);
    ability.animation = readText(file, "animation", "");
    readNamedEffects(file, ability);
    // The key is optional. The context makes an error inside the list name "effects" as well as
    // the key that failed.
    const json* effects = findMember(file, "effects");
    if (effects)
        ability.effects = withContext("effects", [&] { return readAbilityEffectList(*effects); });
    ability.castTime = readFloat(file, "cast_time");
    ability.duration = readFloat(file, "duration");
    ability.range = readInt(file, "range");
    ability.target = abilityTargetFromName(readText(file, "target"));
    ability.skill = readId(file, "skill", "");
    ability.description = readText(file, "description");
    ability.name = readText(file, "name");
    ability.id = readId(file, "id");
    // Taken after the list is read. It counts entries, not keys: one other key and a neutralize
    // with two names give 3. Entries of kind None are included, named effects are not.
    ability.effectCount = static_cast<int>(ability.effects.size());
    return ability;
}
