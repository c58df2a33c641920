/*
 * Saves the party id as a single integer field and reads it back.
 */
#include "components/Party.h"

#include "components/SaveText.h"

std::string Party::serialize() const
{
    return FieldWriter().addInt(partyId).str();
}

void Party::deserialize(std::string_view text)
{
    FieldReader in("Party", text);
    partyId = in.readInt("partyId");
}
