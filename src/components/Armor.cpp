/*
 * Builds, saves and loads ten resistances in one fixed alphabetical order. The saved text holds
 * bare numbers, so writer and reader must keep that order.
 */
#include "components/Armor.h"

#include "components/SaveText.h"

// Ten ints in a row: two swapped arguments still compile and put the values on the wrong
// resistances.
Armor::Armor(int acid, int death, int electricity, int fire, int frost, int holy, int parry, int physical,
             int poison, int thorns)
    : acid(acid), death(death), electricity(electricity), fire(fire), frost(frost), holy(holy),
      parry(parry), physical(physical), poison(poison), thorns(thorns)
{
}

std::string Armor::serialize() const
{
    return FieldWriter()
        .addInt(acid)
        .addInt(death)
        .addInt(electricity)
        .addInt(fire)
        .addInt(frost)
        .addInt(holy)
        .addInt(parry)
        .addInt(physical)
        .addInt(poison)
        .addInt(thorns)
        .str();
}

// Thorns came later: older texts hold nine values.
void Armor::deserialize(std::string_view text)
{
    // A text of nine values leaves thorns as it was, which is 0 on a new component.
    FieldReader in("Armor", text, '|', NumberRule::Tolerant);
    acid = in.readInt("acid");
    death = in.readInt("death");
    electricity = in.readInt("electricity");
    fire = in.readInt("fire");
    frost = in.readInt("frost");
    holy = in.readInt("holy");
    parry = in.readInt("parry");
    physical = in.readInt("physical");
    poison = in.readInt("poison");
    if (in.hasMore())
        thorns = in.readInt("thorns");
}
