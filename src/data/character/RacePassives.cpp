/*
 * Looks through a race's passive ids in their listed order and asks the skill registry about them.
 * One search answers whether a property kind is present, the other returns the first property of
 * that kind.
 */
#include "data/character/Race.h"

#include "data/skills/SkillDatabase.h"

bool Race::hasPassiveEffect(int kind) const
{
    const std::map<std::string, Passive>& known = SkillDatabase::instance().passives();
    for (const std::string& id : passives) {
        // Looked up with find, so an id the registry lacks is skipped and the search goes on.
        const auto found = known.find(id);
        if (found != known.end() && found->second.hasProperty(static_cast<PassivePropertyKind>(kind)))
            return true;
    }
    return false;
}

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
