#include "components/RandomResource.h"

#include "components/SaveText.h"

// The minute is kept in thousandths.
std::string RandomResource::serialize() const
{
    FieldWriter out;
    out.addTruncated(lastSpawnMinute * 1000.0f);
    return out.addInt(lastSpawnDay).addInt(lastSpawnYear).str();
}

// Older texts carried more fields in front; the last three are always the spawn time.
void RandomResource::deserialize(std::string_view text)
{
    FieldReader in("RandomResource", text);
    while (in.remaining() > 3)
        in.skip("olderField");
    const float minute = static_cast<float>(in.readInt("lastSpawnMinute")) / 1000.0f;
    const int day = in.readInt("lastSpawnDay");
    lastSpawnYear = in.readInt("lastSpawnYear");
    lastSpawnMinute = minute;
    lastSpawnDay = day;
}
