/*
 * Saves speed and the target tile as text and reads them back.
 */
#include "components/Moveable.h"

#include "components/SaveText.h"

std::string Moveable::serialize() const
{
    return FieldWriter().addHundredths(speed).addInt(x).addInt(y).addInt(z).str();
}

void Moveable::deserialize(std::string_view text)
{
    FieldReader in("Moveable", text);
    // Undoes the hundredths written by serialize(): a piece of 150 gives a speed of 1.5.
    speed = in.readFloat("speed") / 100.0f;
    x = in.readInt("x");
    y = in.readInt("y");
    z = in.readInt("z");
}
