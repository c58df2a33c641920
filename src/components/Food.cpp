/*
 * Saves nutrition, two fixed zeros and the eating effect, four fields in all.
 */
#include "components/Food.h"

#include "components/SaveText.h"

std::string Food::serialize() const
{
    return FieldWriter().addInt(nutrition).addRaw("0").addRaw("0").addText(onEat).str();
}

// Older texts hold the nutrition alone.
void Food::deserialize(std::string_view text)
{
    FieldReader in("Food", text);
    nutrition = in.readInt("nutrition");
    // Two placeholders and the effect must all be there, otherwise onEat stays unchanged.
    if (in.remaining() >= 3) {
        in.skip("placeholder");
        in.skip("placeholder");
        onEat = in.readText("onEat");
    }
}
