/*
 * Writes the open flag as the only saved field and reads it back.
 */
#include "components/Openable.h"

#include "components/SaveText.h"

std::string Openable::serialize() const
{
    return FieldWriter().addFlag(open).str();
}

void Openable::deserialize(std::string_view text)
{
    FieldReader in("Openable", text);
    open = in.readFlag("open");
}
