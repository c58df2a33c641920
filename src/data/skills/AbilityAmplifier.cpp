/*
 * Reads one ability amplifier from its JSON object, field by field. Reach, duration, times, costs
 * and the description have fallbacks, so an entry needs to list only what it changes.
 */
#include "data/skills/AbilityAmplifier.h"

#include "data/abilities/AbilityEffectReaders.h"
#include "data/abilities/AbilityTarget.h"
#include "data/json/JsonRead.h"

using nlohmann::json;

AbilityAmplifier readAbilityAmplifier(const json& object)
{
    AbilityAmplifier amplifier;
    amplifier.id = readId(object, "id");
    amplifier.name = readText(object, "name");
    amplifier.image = readInt(object, "image");
    amplifier.description = readText(object, "description", "");
    amplifier.type = amplifierSlotFromName(readText(object, "type"));
    const json* bonuses = findMember(object, "bonuses");
    // Without bonuses the four effect containers stay empty. Otherwise addEffectEntries receives
    // the whole amplifier to fill, under the context "bonuses".
    if (bonuses)
        withContext("bonuses", [&] { addEffectEntries(*bonuses, amplifier); });
    amplifier.range = readInt(object, "range", 0);
    amplifier.rangeMelee = readInt(object, "range_melee", 0);
    amplifier.duration = readInt(object, "duration", 0);
    amplifier.castTime = readFloat(object, "cast_time", 0.0f);
    amplifier.cooldown = readFloat(object, "cooldown", 0.0f);
    amplifier.costStamina = readInt(object, "cost_stamina", 0);
    amplifier.costHealth = readInt(object, "cost_health", 0);
    return amplifier;
}
