/*
 * Saves a construction's progress as text fields and reads them back in the same order.
 */
#include "components/InProgress.h"

#include "components/SaveText.h"

std::string InProgress::serialize() const
{
    return FieldWriter().addHundredths(progress).addHundredths(required).addUInt(orderedBy).str();
}

void InProgress::deserialize(std::string_view text)
{
    FieldReader in("InProgress", text);
    // Kept aside until required is read too, so a throw there changes neither.
    const float readProgress = in.readHundredths("progress");
    required = in.readHundredths("required");
    progress = readProgress;
    // Text that ends after required leaves orderedBy as it was.
    if (in.hasMore())
        orderedBy = in.readUInt("orderedBy");
}
