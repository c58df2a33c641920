/*
 * Writes the position as seven whole numbers and reads them back purely by order, so writeFields
 * and deserialize must change together.
 */
#include "components/Position2D.h"

#include "components/SaveText.h"

std::string Position2D::serialize() const
{
    return fieldTextOf(*this);
}

void Position2D::writeFields(FieldWriter& out) const
{
    // Truncation goes toward zero: 3.7 is saved as 3, -3.7 as -3.
    out.addTruncated(savedX).addTruncated(savedY).addInt(x).addInt(y).addInt(z).addInt(region).addInt(
        lastValue);
}

void Position2D::deserialize(std::string_view text)
{
    FieldReader in("Position2D", text);
    savedX = in.readFloat("savedX");
    savedY = in.readFloat("savedY");
    x = in.readInt("x");
    y = in.readInt("y");
    z = in.readInt("z");
    region = in.readInt("region");
    lastValue = in.readInt("lastValue");
}
