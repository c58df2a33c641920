/*
 * Saves both weights as hundredths; a text that holds only the first leaves extraWeight as it was.
 */
#include "components/Weight.h"

#include "components/SaveText.h"

std::string Weight::serialize() const
{
    return FieldWriter().addHundredths(weight).addHundredths(extraWeight).str();
}

void Weight::deserialize(std::string_view text)
{
    FieldReader in("Weight", text);
    weight = in.readHundredths("weight");
    if (in.hasMore())
        extraWeight = in.readHundredths("extraWeight");
}
