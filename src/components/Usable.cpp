/*
 * Saves the ability, recipe and skill point texts in that order and reads them back, with an old
 * "-1" turned into an empty text.
 */
#include "components/Usable.h"

#include "components/SaveText.h"

namespace {

// Older saves wrote "-1" for no ability or recipe.
std::string orNone(std::string text)
{
    return text == "-1" ? std::string() : text;
}

} // namespace

std::string Usable::serialize() const
{
    return FieldWriter().addText(ability).addText(recipe).addText(skillPoint).str();
}

void Usable::deserialize(std::string_view text)
{
    FieldReader in("Usable", text);
    ability = orNone(in.readText("ability"));
    if (in.hasMore())
        recipe = orNone(in.readText("recipe"));
    // Not passed through orNone, so a "-1" here would stay as it is.
    if (in.hasMore())
        skillPoint = in.readText("skillPoint");
}
