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
    const bool inParty = manager.hasComponent(entity, Kelvane::componentTypeId<Party>);
    const Tags* tags = manager.hasComponent(entity, Kelvane::componentTypeId<Tags>)
                           ? &manager.getComponent<Tags>(entity)
                           : nullptr;
    // Asked for every moving or looking creature: the ids are offered where they lie, never gathered
    // into a list first, and the property (which most passives lack) is asked before the tags. False
    // once the visit wants no more.
    const auto offer = [&](const std::string& id) {
        const auto found = passives_.find(id);
        if (found == passives_.end())
            return true;
        const Passive& passive = found->second;
        if (!passive.hasProperty(kind))
            return true;
        if (!passive.restrictWeaponTypes.empty() && !passive.restrictWeaponTypes.contains(weaponType))
            return true;
        if (passive.onlyParty && !inParty)
            return true;
        if (!passive.restrictTags.empty() && (!tags || !sharesTag(tags->tags, passive.restrictTags)))
            return true;
        return visit(passive);
    };
    for (const std::string& id : manager.getComponent<Skills>(entity).unlockedMilestones) {
        for (const MilestoneReward& reward : getMilestone(id).rewards) {
            if (!reward.passive.empty() && !offer(reward.passive))
                return;
        }
    }
    if (manager.hasComponent(entity, Kelvane::componentTypeId<Humanoid>) && services_.racePassives) {
        const std::string& race = manager.getComponent<Humanoid>(entity).race;
        if (!race.empty()) {
            for (const std::string& id : services_.racePassives(race)) {
                if (!offer(id))
                    return;
            }
        }
    }
}

const Passive& SkillDatabase::findPassiveWithEffect(Kelvane::Manager& manager, int entity,
                                                    PassivePropertyKind kind, int weaponType) const
{
    const Passive* first = &defaultPassive_;
    forEachPassiveInForce(manager, entity, kind, weaponType, [&first](const Passive& passive) {
        first = &passive;
        return false;
    });
    return *first;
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
