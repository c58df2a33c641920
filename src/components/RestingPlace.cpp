/*
 * Saves and loads the component as a single integer; a read that throws leaves value unchanged.
 */
#include "components/RestingPlace.h"

#include "components/SaveText.h"

std::string RestingPlace::serialize() const
{
    return FieldWriter().addInt(value).str();
}

void RestingPlace::deserialize(std::string_view text)
{
    FieldReader in("RestingPlace", text);
    value = in.readInt("value");
}
