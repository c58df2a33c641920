/*
 * Saves the overlay colour as four integers and reads them back.
 */
#include "components/OverlayZone.h"

#include "components/SaveText.h"

std::string OverlayZone::serialize() const
{
    return FieldWriter().addInt(color.r).addInt(color.g).addInt(color.b).addInt(color.a).str();
}

void OverlayZone::deserialize(std::string_view text)
{
    FieldReader in("OverlayZone", text);
    // All four parts are read before color is replaced, so a throw keeps the old colour whole.
    const int red = in.readInt("red");
    const int green = in.readInt("green");
    const int blue = in.readInt("blue");
    const int alpha = in.readInt("alpha");
    color = Kelvane::Color(red, green, blue, alpha);
}
