/*
 * Turns the attributes and bonuses into a run of fields and back. The writer adds no names, so a
 * value is known by its position alone: both methods must keep the same order, and a new field can
 * only join at the end.
 */
#include "components/Statistics.h"

#include "components/SaveText.h"

// unspentStatPoints is written after sneaking, not in declared order; frostbite is not written.
std::string Statistics::serialize() const
{
    return FieldWriter()
        .addInt(strength)
        .addInt(endurance)
        .addInt(dexterity)
        .addInt(intelligence)
        .addInt(willpower)
        .addInt(hearing)
        .addInt(sneaking)
        .addInt(unspentStatPoints)
        .addInt(magicPower)
        .addHundredths(healthRegen)
        .addHundredths(healthRegenTick)
        .addInt(bleed)
        .addInt(poison)
        .addInt(burn)
        .str();
}

void Statistics::deserialize(std::string_view text)
{
    FieldReader in("Statistics", text, '|', NumberRule::Tolerant);
    // These five are read without asking hasMore, so a text has to hold them all.
    strength = in.readInt("strength");
    endurance = in.readInt("endurance");
    dexterity = in.readInt("dexterity");
    intelligence = in.readInt("intelligence");
    willpower = in.readInt("willpower");
    // The rest joined the text one field at a time; older texts stop early.
    if (in.hasMore())
        hearing = in.readInt("hearing");
    // A field the text lacks keeps the value it had: a text of six fields sets hearing and leaves
    // sneaking and the rest alone.
    if (in.hasMore())
        sneaking = in.readInt("sneaking");
    if (in.hasMore())
        unspentStatPoints = in.readInt("unspentStatPoints");
    if (in.hasMore())
        magicPower = in.readInt("magicPower");
    // Written with addHundredths, so it needs the matching reader, unlike the integers around it.
    if (in.hasMore())
        healthRegen = in.readHundredths("healthRegen");
    if (in.hasMore())
        healthRegenTick = in.readHundredths("healthRegenTick");
    if (in.hasMore())
        bleed = in.readInt("bleed");
    if (in.hasMore())
        poison = in.readInt("poison");
    if (in.hasMore())
        burn = in.readInt("burn");
}
