/*
 * Saves a person's life data as text and reads it back by position. occupation is not written, so
 * loading leaves it alone.
 */
#include "components/Persona.h"

#include "components/SaveText.h"

// value7 comes before value6, after a placeholder that readers step over.
std::string Persona::serialize() const
{
    return FieldWriter()
        .addInt(birthYear)
        .addInt(birthDay)
        .addInt(value1)
        .addFlag(dead)
        .addInt(value2)
        .addInt(value3)
        .addInt(value4)
        .addInt(value5)
        .addRaw("-")
        .addInt(value7)
        .addInt(value6)
        .str();
}

void Persona::deserialize(std::string_view text)
{
    FieldReader in("Persona", text, '|', NumberRule::Tolerant);
    birthYear = in.readInt("birthYear");
    birthDay = in.readInt("birthDay");
    value1 = in.readInt("value1");
    dead = in.readFlag("dead");
    value2 = in.readInt("value2");
    value3 = in.readInt("value3");
    value4 = in.readInt("value4");
    value5 = in.readInt("value5");
    // Without this step value7 would take the "-" and value6 would take the piece meant for
    // value7.
    in.skip("placeholder");
    value7 = in.readInt("value7");
    // Text that ends after value7 leaves value6 as it was, 8 in a new component.
    if (in.hasMore())
        value6 = in.readInt("value6");
}
