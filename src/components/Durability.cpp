/*
 * Saves an item's wear and works out the damage that wear adds. The last two fields may be missing
 * from the text and then keep their values.
 */
#include "components/Durability.h"

#include "components/SaveText.h"

std::string Durability::serialize() const
{
    return FieldWriter()
        .addInt(current)
        .addInt(maximum)
        .addFlag(unchangeableMaximum)
        .addInt(damagePerLostDurability)
        .str();
}

void Durability::deserialize(std::string_view text)
{
    FieldReader in("Durability", text, '|', NumberRule::Tolerant);
    current = in.readInt("current");
    maximum = in.readInt("maximum");
    if (in.hasMore())
        unchangeableMaximum = in.readFlag("unchangeableMaximum");
    if (in.hasMore())
        damagePerLostDurability = in.readInt("damagePerLostDurability");
}

int Durability::wearDamage() const
{
    // Also prevents both divisions by zero below. With current 5, maximum 8 and 10 percent per
    // point, 37.5 percent lost is cut to 37 and gives 3.
    if (damagePerLostDurability == 0 || maximum <= 0)
        return 0;
    const auto lost = static_cast<int>((1.0 - static_cast<double>(current) / static_cast<double>(maximum)) * 100.0);
    return lost / damagePerLostDurability;
}
