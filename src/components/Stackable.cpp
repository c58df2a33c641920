/*
 * Saves a stack's unit count as a single integer field and reads it back.
 */
#include "components/Stackable.h"

#include "components/SaveText.h"

std::string Stackable::serialize() const
{
    return FieldWriter().addInt(count).str();
}

void Stackable::deserialize(std::string_view text)
{
    FieldReader in("Stackable", text);
    count = in.readInt("count");
}
