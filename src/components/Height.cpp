/*
 * Saves the height as a single whole number and reads it back.
 */
#include "components/Height.h"

#include "components/SaveText.h"

std::string Height::serialize() const
{
    return FieldWriter().addInt(value).str();
}

void Height::deserialize(std::string_view text)
{
    FieldReader in("Height", text);
    value = in.readInt("value");
}
