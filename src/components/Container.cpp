/*
 * Saves a container's kind and capacity as two whole numbers, read back in the same order.
 */
#include "components/Container.h"

#include "components/SaveText.h"

std::string Container::serialize() const
{
    return FieldWriter().addInt(kind).addInt(capacity).str();
}

void Container::deserialize(std::string_view text)
{
    FieldReader in("Container", text);
    kind = in.readInt("kind");
    capacity = in.readInt("capacity");
}
