// The passives in force for an entity: those of its unlocked milestones, then those of its race.

#include "components/Humanoid.h"
#include "components/Party.h"
#include "components/Skills.h"
#include "components/Tags.h"
#include "data/skills/SkillDatabase.h"

template <class Visit>
void SkillDatabase::forEachPassiveInForce(Kelvane::Manager& manager, int entity, PassivePropertyKind kind,
                                          int weaponType, Visit visit) const
{
    if (!manager.hasComponent(entity, Kelvane::componentTypeId<Skills>))
        return;
    std::vector<std::string> candidates;
    for (const std::string& id : manager.getComponent<Skills>(entity).unlockedMilestones) {
        for (const MilestoneReward& reward : getMilestone(id).rewards) {
            if (!reward.passive.empty())
                candidates.push_back(reward.passive);
        }
    }
    if (manager.hasComponent(entity, Kelvane::componentTypeId<Humanoid>) && services_.racePassives) {
        const std::string& race = manager.getComponent<Humanoid>(entity).race;
        if (!race.empty()) {
            for (std::string& id : services_.racePassives(race))
                candidates.push_back(std::move(id));
        }
    }
    const bool inParty = manager.hasComponent(entity, Kelvane::componentTypeId<Party>);
    const Tags* tags = manager.hasComponent(entity, Kelvane::componentTypeId<Tags>)
                           ? &manager.getComponent<Tags>(entity)
                           : nullptr;
    for (const std::string& id : candidates) {
        const auto found = passives_.find(id);
        if (found == passives_.end())
            continue;
        const Passive& passive = found->second;
        if (!passive.restrictWeaponTypes.empty() && !passive.restrictWeaponTypes.contains(weaponType))
            continue;
        if (passive.onlyParty && !inParty)
            continue;
        if (!passive.restrictTags.empty() && (!tags || !sharesTag(tags->tags, passive.restrictTags)))
            continue;
        if (passive.hasProperty(kind) && !visit(passive))
            return;
    }
}

Passive SkillDatabase::findPassiveWithEffect(Kelvane::Manager& manager, int entity, PassivePropertyKind kind,
                                             int weaponType) const
{
    Passive first = defaultPassive_;
    forEachPassiveInForce(manager, entity, kind, weaponType, [&first](const Passive& passive) {
        first = passive;
        return false;
    });
    return first;
}

std::vector<Passive> SkillDatabase::collectPassivesWithEffect(Kelvane::Manager& manager, int entity,
                                                              PassivePropertyKind kind, int weaponType) const
{
    std::vector<Passive> all;
    forEachPassiveInForce(manager, entity, kind, weaponType, [&all](const Passive& passive) {
        all.push_back(passive);
        return true;
    });
    return all;
}
