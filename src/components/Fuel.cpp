/*
 * Saves the burn time as a single field.
 */
#include "components/Fuel.h"

#include "components/SaveText.h"

std::string Fuel::serialize() const
{
    return FieldWriter().addInt(burnTime).str();
}

void Fuel::deserialize(std::string_view text)
{
    // Under the tolerant rule a piece that is no number reads as 0.
    FieldReader in("Fuel", text, '|', NumberRule::Tolerant);
    burnTime = in.readInt("burnTime");
}
