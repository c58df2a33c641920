#include "components/Ownership.h"

#include "components/SaveText.h"

std::string Ownership::serialize() const
{
    return FieldWriter().addInt(owner).addInt(ownerFamily).addFlag(flag1).addFlag(flag2).str();
}

void Ownership::deserialize(std::string_view text)
{
    FieldReader in("Ownership", text, '|', NumberRule::Tolerant);
    owner = in.readInt("owner");
    ownerFamily = in.readInt("ownerFamily");
    flag1 = in.readFlag("flag1");
    flag2 = in.readFlag("flag2");
}
