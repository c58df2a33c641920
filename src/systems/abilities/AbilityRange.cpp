/*
 * Finds an ability's reach by starting from its own range, or the weapon's when that is -1, and
 * then letting the amplifiers lengthen or replace it in their listed order.
 */
#include "systems/abilities/AbilityRange.h"

#include "components/Ability.h"
#include "components/Weapon.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"

int getAbilityRange(Manager& manager, const Ability& ability, int weapon)
{
    int range = ability.range;
    if (range == -1)
        range = weapon != 0 && manager.has<Weapon>(weapon) ? manager.getComponent<Weapon>(weapon).range : 1;
    const SkillDatabase& skills = SkillDatabase::instance();
    for (const std::string& id : ability.amplifiers) {
        const AbilityAmplifier& amplifier = skills.getAmplifier(id);
        // A range of 3 with an amplifier of 2 becomes 5, while a range of 1 stays a touch and
        // takes no additions.
        if (amplifier.range != 0 && range > 1)
            range += amplifier.range;
        // A fixed reach for touch abilities replaces theirs outright.
        if (amplifier.rangeMelee != 0 && range == 1)
            return amplifier.rangeMelee;
    }
    return range < 1 ? 1 : range;
}
