/*
 * Saves the target position and the opposite connector as text and reads them back.
 */
#include "components/MapConnector.h"

#include "components/SaveText.h"

std::string MapConnector::serialize() const
{
    return FieldWriter().addInt(target.x).addInt(target.y).addInt(target.z).addText(oppositeConnector).str();
}

void MapConnector::deserialize(std::string_view text)
{
    FieldReader in("MapConnector", text);
    // Collected first, so a read that throws cannot leave target with only some coordinates
    // replaced.
    Kelvane::GridPosition read;
    read.x = in.readInt("x");
    read.y = in.readInt("y");
    read.z = in.readInt("z");
    target = read;
    // Text that ends after z leaves oppositeConnector as it was.
    if (in.hasMore())
        oppositeConnector = in.readText("oppositeConnector");
}
