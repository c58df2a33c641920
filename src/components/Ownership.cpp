/*
 * Writes owner, family and two flags as text and reads them back; the order of reading must match
 * the order of writing.
 */
#include "components/Ownership.h"

#include "components/SaveText.h"

std::string Ownership::serialize() const
{
    return FieldWriter().addInt(owner).addInt(family).addFlag(flag1).addFlag(alarm).str();
}

void Ownership::deserialize(std::string_view text)
{
    FieldReader in("Ownership", text, '|', NumberRule::Tolerant);
    owner = in.readInt("owner");
    family = in.readInt("family");
    flag1 = in.readFlag("flag1");
    alarm = in.readFlag("alarm");
}
