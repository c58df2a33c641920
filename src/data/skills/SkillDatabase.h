#pragma once
// The registry of skills, milestones, ability amplifiers and passives, with the experience table and
// the operations that level skills and unlock milestones on entities. Filled on the main thread while
// the mods load and only read afterwards, so it takes no lock.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Kelvane/ecs/Manager.h"
#include "data/skills/AbilityAmplifier.h"
#include "data/skills/Milestone.h"
#include "data/skills/Passive.h"
#include "data/skills/Skill.h"
#include "data/skills/SkillServices.h"

struct SkillKey;
struct Skills;

// The experience table stops growing here, so that doubling it at difficulty 0 still fits 32 bits.
inline constexpr int kMaxExperienceForLevel = 1073741823;
inline constexpr int kHighestTableLevel = 999;

class SkillDatabase
{
  public:
    static SkillDatabase& instance();

    void setServices(SkillServices services);
    const SkillServices& services() const { return services_; }

    // Empties the definitions; the experience table stays, and may be built again (to no effect).
    void clear();

    // Once; later calls do nothing.
    void buildExperienceTable();
    // Experience needed to reach `level` from the one below. Levels beyond the table need the most.
    int experienceForLevel(int level) const;

    void setSkill(Skill skill);
    void setMilestone(Milestone milestone);
    void setPassive(Passive passive);
    void setAmplifier(AbilityAmplifier amplifier);
    // The default record for an id that is not defined; nothing is logged.
    const Skill& getSkill(const std::string& id) const;
    const Milestone& getMilestone(const std::string& id) const;
    const Passive& getPassive(const std::string& id) const;
    const AbilityAmplifier& getAmplifier(const std::string& id) const;

    const std::map<std::string, Skill>& skills() const { return skills_; }
    const std::map<std::string, Milestone>& milestones() const { return milestones_; }
    const std::map<std::string, Passive>& passives() const { return passives_; }
    const std::map<std::string, AbilityAmplifier>& amplifiers() const { return amplifiers_; }
    // Grows whenever a skill or milestone is set or the definitions are emptied, so screens can keep
    // what they gathered from them until it changes.
    unsigned long long revision() const { return revision_; }

    // Queries over the milestones.
    // The largest level any milestone of the skill needs; 0 when none, or the skill is disabled or
    // not defined.
    int highestMilestoneLevel(const std::string& skillId) const;
    // The skill of the first milestone (id order) rewarding the recipe; "-1" when none.
    std::string findMilestoneSkill(const std::string& recipe) const;
    // The same among skills that gain experience by salvaging; "" when none.
    std::string findMilestoneSkillWithSource(const std::string& recipe) const;
    bool hasMilestoneEntryOfKind(Kelvane::Manager& manager, int entity, int action) const;
    bool hasMilestoneEntry(Kelvane::Manager& manager, int entity, const std::string& productionAction) const;
    // (potential spent, potential available).
    std::pair<int, int> computePotential(Kelvane::Manager& manager, const Skills& skills) const;

    // Experience and milestones on entities (SkillProgress.cpp).
    // True when at least one level was gained.
    bool addExperience(Kelvane::Manager& manager, int entity, int amount, const std::string& skillId,
                       int levelCap);
    // The same with the id already placed by `Skills::keyOf`, for gains over many people.
    bool addExperience(Kelvane::Manager& manager, int entity, int amount, const SkillKey& skill,
                       int levelCap);
    // The same on the entity's Skills, already at hand. A level gained (true) may have changed the
    // registry, and moved `skills` with it.
    bool addExperience(Kelvane::Manager& manager, int entity, Skills& skills, int amount,
                       const SkillKey& skill, int levelCap);
    // Whether adding no experience (uncapped) would change the skill: only where the entity can still
    // grow in it and its experience entry is missing or already reaches the next level.
    bool nothingGainedChanges(const Skills& skills, const SkillKey& skill) const;
    void awardExperience(Kelvane::Manager& manager, int entity, ExpSourceKind source, int weaponType,
                         const std::string& skillFilter, const std::string& productionFilter, int amount);
    void grantLevelStatPoints(Kelvane::Manager& manager, int entity, const std::string& skillId,
                              const std::vector<int>& levelsGained);
    void checkMilestones(Kelvane::Manager& manager, int entity);
    void applyMilestones(Kelvane::Manager& manager, int entity, const std::vector<std::string>& milestoneIds);
    void applyMilestone(Kelvane::Manager& manager, int entity, Skills& skills,
                        const std::string& milestoneId);
    void applyPartyMilestones(Kelvane::Manager& manager);

    // Passives in force for an entity (PassiveQueries.cpp): from its unlocked milestones, then its
    // race; the default passive / an empty list when none has a property of the kind. The passive
    // found lasts until the definitions next change.
    const Passive& findPassiveWithEffect(Kelvane::Manager& manager, int entity, PassivePropertyKind kind,
                                         int weaponType) const;
    std::vector<Passive> collectPassivesWithEffect(Kelvane::Manager& manager, int entity,
                                                   PassivePropertyKind kind, int weaponType) const;

  private:
    SkillDatabase();

    // New Skills start with every skill held here.
    void publishSkillIds() const;
    int playerEntity() const;
    void applyPassive(Kelvane::Manager& manager, int entity, const Passive& passive);
    template <class Visit>
    void forEachPassiveInForce(Kelvane::Manager& manager, int entity, PassivePropertyKind kind,
                               int weaponType, Visit visit) const;

    SkillServices services_;
    bool tableBuilt_ = false;
    unsigned long long revision_ = 0;
    std::map<std::string, Skill> skills_;
    std::map<std::string, Milestone> milestones_;
    std::map<std::string, AbilityAmplifier> amplifiers_;
    std::map<std::string, Passive> passives_;
    // Indexed by level.
    std::vector<int> experienceTable_;
    Milestone defaultMilestone_;
    Skill defaultSkill_;
    Passive defaultPassive_;
    AbilityAmplifier defaultAmplifier_;
};
