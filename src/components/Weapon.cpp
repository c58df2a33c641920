/*
 * Saves a weapon as one run of fields: the fixed values, a damage count with three integers for
 * each entry, then fragile and criticalHit. Reading follows this order, which is not the order of
 * declaration.
 */
#include "components/Weapon.h"

#include "components/SaveText.h"

std::string Weapon::serialize() const
{
    FieldWriter out;
    out.addInt(weaponType)
        .addInt(range)
        .addHundredths(attackSpeed)
        .addInt(hitBonus)
        .addInt(parryBonus)
        .addInt(hands)
        .addText(attackAnimation)
        .addCount(damage.size());
    for (const WeaponDamage& entry : damage)
        out.addInt(entry.minimum).addInt(entry.maximum).addInt(entry.damageType);
    return out.addFlag(fragile).addHundredths(criticalHit).str();
}

void Weapon::deserialize(std::string_view text)
{
    FieldReader in("Weapon", text);
    weaponType = in.readInt("weaponType");
    range = in.readInt("range");
    attackSpeed = in.readHundredths("attackSpeed");
    hitBonus = in.readInt("hitBonus");
    parryBonus = in.readInt("parryBonus");
    hands = in.readInt("hands");
    attackAnimation = in.readText("attackAnimation");
    const std::size_t count = in.readCount("damageCount", CountRule::Standard, 3);
    // A new Weapon already holds one zero entry, which would otherwise stay in front of the
    // entries read here. With a count of 2, six integers follow.
    damage.clear();
    for (std::size_t i = 0; i < count; ++i) {
        WeaponDamage entry;
        entry.minimum = in.readInt("damageMinimum");
        entry.maximum = in.readInt("damageMaximum");
        entry.damageType = in.readInt("damageType");
        damage.push_back(entry);
    }
    // Both closing fields are optional; a text that ends after the damage entries leaves them
    // unchanged.
    if (in.hasMore())
        fragile = in.readFlag("fragile");
    if (in.hasMore())
        criticalHit = in.readHundredths("criticalHit");
}
