/*
 * Saves who controls an entity and for how long. The floats are not truncated, because the largest
 * one marks endless control.
 */
#include "components/Controlled.h"

#include "components/SaveText.h"

std::string Controlled::serialize() const
{
    return FieldWriter().addInt(controller).addExact(remaining).addExact(lastUpdate).str();
}

void Controlled::deserialize(std::string_view text)
{
    FieldReader in("Controlled", text);
    controller = in.readInt("controller");
    remaining = in.readFloat("remaining");
    lastUpdate = in.readFloat("lastUpdate");
}
