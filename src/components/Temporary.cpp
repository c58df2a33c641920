/*
 * Saves the minute at which the entity's life ends, as hundredths, and reads it back.
 */
#include "components/Temporary.h"

#include "components/SaveText.h"

std::string Temporary::serialize() const
{
    return FieldWriter().addHundredths(endTime).str();
}

void Temporary::deserialize(std::string_view text)
{
    FieldReader in("Temporary", text);
    endTime = in.readHundredths("endTime");
}
