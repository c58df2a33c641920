// Experience, level-ups and milestone unlocking on entities.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "components/AbilityUser.h"
#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/LightSource.h"
#include "components/Party.h"
#include "components/Sight.h"
#include "components/Skills.h"
#include "components/Statistics.h"
#include "components/Tags.h"
#include "components/Tool.h"
#include "data/abilities/GrantAbility.h"
#include "data/skills/SkillDatabase.h"

namespace {

// Adds in 64 bits and clamps to the int range, so 2147483647 plus 10 stays 2147483647 instead of
// wrapping to a negative number.
int saturatingAdd(int a, std::int64_t b)
{
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<int>(
        std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Plain ints, because they serve as keys of Equipment::extraWeaponSlots.
constexpr int kExtraHandSlot = static_cast<int>(EquipmentSlot::ExtraWeapon1);
constexpr int kSecondExtraHandSlot = static_cast<int>(EquipmentSlot::ExtraWeapon2);
// The value an ExtraEquipSlot property must carry to open a hand slot; not the 11 that
// weaponKindFromName gives "throw".
constexpr int kThrownItemType = 13;

} // namespace

bool SkillDatabase::addExperience(Kelvane::Manager& manager, int entity, int amount,
                                  const std::string& skillId, int levelCap)
{
    return addExperience(manager, entity, amount, Skills::keyOf(skillId), levelCap);
}

bool SkillDatabase::addExperience(Kelvane::Manager& manager, int entity, int amount, const SkillKey& skill,
                                  int levelCap)
{
    // The presence test must come first, as the component is fetched only when it succeeds.
    return manager.has<Skills>(entity) &&
           addExperience(manager, entity, manager.getComponent<Skills>(entity), amount, skill, levelCap);
}

bool SkillDatabase::addExperience(Kelvane::Manager& manager, int entity, Skills& skills, int amount,
                                  const SkillKey& skill, int levelCap)
{
    int* const levelEntry = skills.levels.find(skill);
    const int* const potentialEntry = skills.maxLevels.find(skill);
    // A skill the entity does not have gains nothing, like an entity without Skills.
    if (levelEntry == nullptr || potentialEntry == nullptr)
        return false;
    int& level = *levelEntry;
    const int potential = *potentialEntry;
    // The cap is compared with the level before the gain, and 0 or less means none. Inside the
    // loop below only the potential limits the climb.
    if (potential <= level || (levelCap > 0 && level >= levelCap))
        return false;

    int* const experienceEntry = skills.experience.find(skill);
    // A missing entry is created here even if the amount is 0, which is the case
    // nothingGainedChanges reports as a change.
    int& experience = experienceEntry != nullptr ? *experienceEntry : skills.experience[skill.id];
    experience = saturatingAdd(experience, amount);
    std::vector<int> levelsGained;
    int next = level + 1;
    int need = experienceForLevel(next);
    // One gain can pass several levels, each paid for in turn. From level 0 with no experience, a
    // gain of 50 at normal difficulty pays 21 and 22, ending at level 2 with 7 left, below the 23
    // that level 3 needs.
    while (experience >= need) {
        levelsGained.push_back(next);
        experience -= need;
        level = next;
        need = experienceForLevel(++next);
        // At full potential the remainder is dropped, so no experience waits to be spent should
        // the potential rise later.
        if (level >= potential) {
            experience = 0;
            break;
        }
    }
    if (levelsGained.empty())
        return false;

    const std::string skillId(skill.id);
    // Announced once for the whole gain, with the number of levels, and before the stat points and
    // milestones that follow from it.
    if (entity == playerEntity() && services_.announceLevelUp)
        services_.announceLevelUp(manager, entity, getSkill(skillId), static_cast<int>(levelsGained.size()));
    grantLevelStatPoints(manager, entity, skillId, levelsGained);
    // Must stay last: it can add Skills to party members, which may move `skills` and leave
    // `level` and `experience` dangling.
    checkMilestones(manager, entity);
    return true;
}

bool SkillDatabase::nothingGainedChanges(const Skills& skills, const SkillKey& skill) const
{
    const int* const level = skills.levels.find(skill);
    const int* const potential = skills.maxLevels.find(skill);
    if (level == nullptr || potential == nullptr || *potential <= *level)
        return false;
    const int* const experience = skills.experience.find(skill);
    // Mirrors addExperience with amount 0: either the entry would be created, or the stored
    // experience already pays for the next level, for example after the difficulty was changed.
    return experience == nullptr || *experience >= experienceForLevel(*level + 1);
}

// Walks every enabled skill and pays out once per matching source, so a skill with two matching
// sources gains twice.
void SkillDatabase::awardExperience(Kelvane::Manager& manager, int entity, ExpSourceKind source,
                                    int weaponType, const std::string& skillFilter,
                                    const std::string& productionFilter, int amount)
{
    for (const auto& [id, skill] : skills_) {
        if (skill.disabled)
            continue;
        for (const ExpSource& expSource : skill.expSources) {
            if (expSource.kind != source)
                continue;
            // The weapon type decides only when neither filter is given, and it is compared
            // exactly: kAnyWeaponType in a source matches only a caller that passes the same
            // number.
            if (skillFilter.empty() && productionFilter.empty() && expSource.weaponType != weaponType)
                continue;
            if (!skillFilter.empty() && skillFilter != id)
                continue;
            if (!productionFilter.empty() && productionFilter != expSource.productionAction)
                continue;
            // Multiplied in 64 bits, then narrowed by saturatingAdd; an amount of 3 at rate 5
            // gives 15.
            const std::int64_t gained = static_cast<std::int64_t>(amount) * expSource.rate;
            addExperience(manager, entity, saturatingAdd(0, gained), id, expSource.maxLevel);
        }
    }
}

void SkillDatabase::grantLevelStatPoints(Kelvane::Manager& manager, int entity, const std::string& skillId,
                                         const std::vector<int>& levelsGained)
{
    const auto skill = skills_.find(skillId);
    if (skill == skills_.end() || !manager.has<Statistics>(entity))
        return;
    const std::vector<int>& pointLevels = skill->second.statPoints;
    Statistics& statistics = manager.getComponent<Statistics>(entity);
    // With points at levels 5 and 10, gaining levels 4, 5 and 6 in one go grants a single point.
    // Checking only the final level would lose it.
    for (int level : levelsGained) {
        if (std::find(pointLevels.begin(), pointLevels.end(), level) != pointLevels.end())
            ++statistics.unspentStatPoints;
    }
}

// Unlocks by level for the player alone; other entities get milestones through applyMilestones or
// the party pass.
void SkillDatabase::checkMilestones(Kelvane::Manager& manager, int entity)
{
    if (entity != playerEntity() || !manager.has<Skills>(entity))
        return;
    Skills& skills = manager.getComponent<Skills>(entity);
    for (const auto& [id, milestone] : milestones_) {
        if (skills.unlockedMilestones.contains(id))
            continue;
        const auto level = skills.levels.find(milestone.skillId);
        if (level != skills.levels.end() && milestone.requiredLevel <= level->second)
            applyMilestone(manager, entity, skills, id);
    }
    // Runs even when nothing new was unlocked, so members who joined since the last check catch
    // up. It may move `skills`, which is not used after it.
    applyPartyMilestones(manager);
}

void SkillDatabase::applyMilestones(Kelvane::Manager& manager, int entity,
                                    const std::vector<std::string>& milestoneIds)
{
    if (!manager.has<Skills>(entity))
        return;
    Skills& skills = manager.getComponent<Skills>(entity);
    for (const std::string& id : milestoneIds) {
        const auto milestone = milestones_.find(id);
        // Unknown ids are skipped, and so is an id listed twice, because its first application has
        // put it among the unlocked ones.
        if (milestone == milestones_.end() || skills.unlockedMilestones.contains(id))
            continue;
        const auto level = skills.levels.find(milestone->second.skillId);
        if (level != skills.levels.end() && level->second >= milestone->second.requiredLevel)
            applyMilestone(manager, entity, skills, id);
    }
}

// Adding other components to the entity leaves `skills` where it is.
void SkillDatabase::applyMilestone(Kelvane::Manager& manager, int entity, Skills& skills,
                                   const std::string& milestoneId)
{
    // The level is not checked here; callers decide that. Recording the id is what keeps rewards
    // from being applied again, which matters for those that add up, such as Sight.
    skills.unlockedMilestones.insert(milestoneId);
    skills.milestoneEntries.erase(milestoneId);
    for (const MilestoneReward& reward : getMilestone(milestoneId).rewards) {
        // Each reward grants one thing only: the first field that is filled, in the order ability,
        // recipe, amplifier, passive.
        if (!reward.ability.empty()) {
            grantAbility(manager, entity, reward.ability);
        } else if (!reward.recipe.empty()) {
            manager.getOrAdd<Crafter>(entity).knownRecipes.insert(reward.recipe);
            if (entity == playerEntity() && services_.markNewRecipe)
                services_.markNewRecipe(manager, entity);
        } else if (!reward.amplifier.empty()) {
            manager.getOrAdd<AbilityUser>(entity).knownAmplifiers.insert(reward.amplifier);
        } else if (!reward.passive.empty()) {
            applyPassive(manager, entity, getPassive(reward.passive));
        }
    }
}

// The immediate effects of a passive; the others are asked for when they matter.
void SkillDatabase::applyPassive(Kelvane::Manager& manager, int entity, const Passive& passive)
{
    // The same party and tag conditions as in forEachPassiveInForce, but tested once at unlocking.
    // An immediate effect missed here is not made up for when the entity later gains the tag or
    // the party.
    if (passive.onlyParty && !manager.has<Party>(entity))
        return;
    if (!passive.restrictTags.empty() &&
        (!manager.has<Tags>(entity) ||
         !sharesTag(manager.getComponent<Tags>(entity).tags, passive.restrictTags)))
        return;
    // Services that are not set are skipped, so the passive is still held but triggers no
    // recalculation.
    const auto call = [&](const std::function<void(Kelvane::Manager&, int)>& service) {
        if (service)
            service(manager, entity);
    };
    for (const PassiveProperty& property : passive.properties) {
        switch (property.kind) {
        case PassivePropertyKind::ExtraEquipSlot:
            if (property.value.asInt() == kThrownItemType && manager.has<Equipment>(entity)) {
                auto& custom = manager.getComponent<Equipment>(entity).extraWeaponSlots;
                // The first such passive takes the first extra slot and the second the other; a
                // third finds both taken and changes nothing. The stored id tells which passive
                // opened the slot.
                if (!custom.contains(kExtraHandSlot))
                    custom[kExtraHandSlot] = passive.id;
                else if (!custom.contains(kSecondExtraHandSlot))
                    custom[kSecondExtraHandSlot] = passive.id;
            }
            break;
        case PassivePropertyKind::ExtraBackpackSlots:
            call(services_.updateBackpackSize);
            break;
        case PassivePropertyKind::HealthBonusPercent:
            call(services_.updateMaxHealth);
            break;
        case PassivePropertyKind::MaxStamina:
            call(services_.updateMaxStamina);
            break;
        case PassivePropertyKind::Sight:
            // Added to the present range, so it must run once per unlocking. An entity without
            // Sight is not given one.
            if (manager.has<Sight>(entity))
                manager.getComponent<Sight>(entity).range += property.value.asInt();
            break;
        case PassivePropertyKind::LightSource:
            // The constructor arguments matter only for a new component; the range is then
            // replaced, not added to.
            manager.getOrAdd<LightSource>(entity, LightSource(1, -1.0f, {}, -1)).range =
                property.value.asInt();
            break;
        case PassivePropertyKind::ToolType: {
            auto& qualities = manager.getOrAdd<Tool>(entity).qualities;
            const int level = property.secondaryValue.asInt();
            // The first value is the quality and the second its level, and the higher level wins:
            // holding 2, a passive with 3 raises it to 3, while one with 1 leaves it at 2.
            const auto [entry, added] = qualities.try_emplace(property.value.asInt(), level);
            if (!added && entry->second < level)
                entry->second = level;
            break;
        }
        default:
            break;
        }
    }
}

void SkillDatabase::applyPartyMilestones(Kelvane::Manager& manager)
{
    if (manager.componentCount(Kelvane::componentTypeId<Party>) == 0)
        return;
    const int player = playerEntity();
    // Ids are copied because adding Skills to members below may move the player's component. A
    // milestone with two party passives is listed twice, which the unlocked test further down
    // absorbs.
    std::vector<std::string> shared;
    if (manager.has<Skills>(player)) {
        for (const std::string& id : manager.getComponent<Skills>(player).unlockedMilestones) {
            for (const MilestoneReward& reward : getMilestone(id).rewards) {
                const auto passive = passives_.find(reward.passive);
                if (passive != passives_.end() && passive->second.onlyParty)
                    shared.push_back(id);
            }
        }
    }
    for (int member : manager.getEntities(Kelvane::componentTypeId<Party>)) {
        // Adding Skills may move other entities' Skills, so each member's is fetched afresh.
        Skills& skills = manager.getOrAdd<Skills>(member);
        for (const std::string& id : shared) {
            // Members receive the whole milestone with all its rewards, whatever their own skill
            // level. A player who is in the party already holds these ids and is passed over.
            if (!skills.unlockedMilestones.contains(id))
                applyMilestone(manager, member, skills, id);
        }
    }
}
