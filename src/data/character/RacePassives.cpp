#include "data/character/Race.h"
#include "data/skills/SkillDatabase.h"

PassiveProperty Race::findPassiveProperty(PassivePropertyKind kind) const
{
    const SkillDatabase& skills = SkillDatabase::instance();
    for (const std::string& id : passives) {
        for (const PassiveProperty& property : skills.getPassive(id).properties) {
            if (property.kind == kind)
                return property;
        }
    }
    return {};
}
