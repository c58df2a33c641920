#include "components/InProgress.h"

#include "components/SaveText.h"

std::string InProgress::serialize() const
{
    return FieldWriter().addHundredths(done).addHundredths(required).addUInt(number).str();
}

void InProgress::deserialize(std::string_view text)
{
    FieldReader in("InProgress", text);
    const float readDone = in.readHundredths("done");
    required = in.readHundredths("required");
    done = readDone;
    if (in.hasMore())
        number = in.readUInt("number");
}
