#include "components/Sight.h"

#include "components/SaveText.h"

Sight::Sight(int range, bool infravision) : range(range), infravision(infravision)
{
}

std::string Sight::serialize() const
{
    return FieldWriter()
        .addInt(value1)
        .addInt(value2)
        .addInt(range)
        .addFlag(infravision)
        .addFlag(threesixty)
        .addInt(value3)
        .addFlag(ignoreInfraPenalty)
        .str();
}

void Sight::deserialize(std::string_view text)
{
    FieldReader in("Sight", text, '|', NumberRule::Tolerant);
    value1 = in.readInt("value1");
    value2 = in.readInt("value2");
    if (value1 == 0 && value2 == 0)
        value1 = 1;
    value1Copy = value1;
    value2Copy = value2;
    range = in.readInt("range");
    infravision = in.readFlag("infravision");
    if (in.hasMore())
        threesixty = in.readFlag("threesixty");
    if (in.hasMore())
        value3 = in.readInt("value3");
    if (in.hasMore())
        ignoreInfraPenalty = in.readFlag("ignoreInfraPenalty");
    fovDirty = true;
}
