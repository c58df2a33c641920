/*
 * Saves a person's race, subrace, gender and two numbers by position.
 */
#include "components/Humanoid.h"

#include "components/SaveText.h"

std::string Humanoid::serialize() const
{
    return FieldWriter().addText(race).addText(subrace).addUInt(value2).addInt(gender).addInt(value1).str();
}

void Humanoid::deserialize(std::string_view text)
{
    FieldReader in("Humanoid", text);
    race = in.readText("race");
    // "-1" stands for no subrace of its own: the present one stays.
    if (const std::string_view piece = in.readRaw("subrace"); piece != "-1")
        subrace = unescapeText(piece);
    // This field is required and comes before gender; the two behind it may be absent and then
    // keep their present values.
    value2 = in.readUInt("value2");
    if (in.hasMore())
        gender = in.readInt("gender");
    if (in.hasMore())
        value1 = in.readInt("value1");
}
