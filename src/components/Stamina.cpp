/*
 * Saves stamina, fatigue and their limits as hundredths, in a field order that reading must
 * repeat.
 */
#include "components/Stamina.h"

#include "components/SaveText.h"

Stamina::Stamina(float maxStamina, float maxFatigue, float regeneration)
    : maxStamina(maxStamina), maxFatigue(maxFatigue), regeneration(regeneration)
{
}

std::string Stamina::serialize() const
{
    return FieldWriter()
        .addHundredths(stamina)
        .addHundredths(maxStamina)
        .addHundredths(fatigue)
        .addHundredths(maxFatigue)
        .addHundredths(regeneration)
        .str();
}

// The hundredths are read as floats, so a piece such as "12.5" keeps its fraction.
void Stamina::deserialize(std::string_view text)
{
    FieldReader in("Stamina", text);
    stamina = in.readFloat("stamina") / 100.0f;
    maxStamina = in.readFloat("maxStamina") / 100.0f;
    fatigue = in.readFloat("fatigue") / 100.0f;
    maxFatigue = in.readFloat("maxFatigue") / 100.0f;
    // Regeneration may be missing; a text that ends after maxFatigue leaves the current value in
    // place.
    if (in.hasMore())
        regeneration = in.readFloat("regeneration") / 100.0f;
    // Set last, once stamina holds its converted value: 1250 in the text gives 12.5 in both.
    previousStamina = stamina;
}
