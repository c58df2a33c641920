/*
 * Writes an item's type, picture and rarity as three integers and reads them back in that order.
 */
#include "components/Item.h"

#include "components/SaveText.h"

std::string Item::serialize() const
{
    return FieldWriter().addInt(itemType).addInt(image).addInt(rarity).str();
}

void Item::deserialize(std::string_view text)
{
    FieldReader in("Item", text, '|', NumberRule::Tolerant);
    itemType = in.readInt("itemType");
    image = in.readInt("image");
    rarity = in.readInt("rarity");
}
