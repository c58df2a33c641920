/*
 * Saves and loads the single unsigned value, replacing the one held before.
 */
#include "components/Builder.h"

#include "components/SaveText.h"

std::string Builder::serialize() const
{
    return FieldWriter().addUInt(value).str();
}

void Builder::deserialize(std::string_view text)
{
    FieldReader in("Builder", text);
    value = in.readUInt("value");
}
