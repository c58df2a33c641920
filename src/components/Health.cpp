#include "components/Health.h"

#include <algorithm>

#include "components/SaveText.h"

// Current and regeneration are saved rounded up, the maximum rounded down.
std::string Health::serialize() const
{
    return FieldWriter()
        .addCeiling(current)
        .addTruncated(maximum)
        .addUInt(savedValue)
        .addCeiling(regeneration)
        .str();
}

void Health::deserialize(std::string_view text)
{
    FieldReader in("Health", text);
    current = in.readFloat("current");
    maximum = in.readFloat("maximum");
    savedValue = in.readUInt("savedValue");
    regeneration = in.readFloat("regeneration");
    // Rounding current up and the maximum down turns full health such as 20.9 of 20.9 into 21 of 20.
    current = std::min(current, maximum);
    previousCurrent = current;
}
