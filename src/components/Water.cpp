/*
 * Saves as one flag whether the water can be swum in, and reads it back.
 */
#include "components/Water.h"

#include "components/SaveText.h"

std::string Water::serialize() const
{
    return FieldWriter().addFlag(swimming).str();
}

void Water::deserialize(std::string_view text)
{
    FieldReader in("Water", text, '|', NumberRule::Tolerant);
    swimming = in.readFlag("swimming");
}
