/*
 * Keeps the skill, milestone, passive and amplifier definitions in maps ordered by id and answers
 * questions about them. Setters insert or replace a record, and lookups return a reference into
 * the map or to a default record held by the database. The list of skill ids is published to
 * Skills at construction, when a new skill is added and when the definitions are emptied. The
 * experience table is built separately and survives clear. Services supply the difficulty, the
 * player entity and the potential limits, with fallbacks where one is not set.
 */
#include "data/skills/SkillDatabase.h"

#include <algorithm>

#include "components/Effects.h"
#include "components/Skills.h"

namespace {

// Returns a reference, so the fallback must outlive the caller's use of it; that is why the
// defaults are members and not temporaries.
template <class Record>
const Record& findOr(const std::map<std::string, Record>& records, const std::string& id,
                     const Record& fallback)
{
    const auto found = records.find(id);
    return found == records.end() ? fallback : found->second;
}

} // namespace

SkillDatabase& SkillDatabase::instance()
{
    static SkillDatabase database;
    return database;
}

// New Skills components start with every skill held here, and active amplifiers are looked up here.
SkillDatabase::SkillDatabase() : services_(gameSkillServices())
{
    publishSkillIds();
    // The callback keeps `this`, which stays valid because the only instance is the static one in
    // instance().
    Effects::setAmplifierEffectsSource([this](const std::string& id) { return getAmplifier(id).effects; });
}

void SkillDatabase::setServices(SkillServices services)
{
    services_ = std::move(services);
}

void SkillDatabase::publishSkillIds() const
{
    std::vector<std::string> ids;
    ids.reserve(skills_.size());
    for (const auto& [id, skill] : skills_)
        ids.push_back(id);
    Skills::setKnownSkillIds(std::move(ids));
}

int SkillDatabase::playerEntity() const
{
    return services_.playerEntity ? services_.playerEntity() : 0;
}

void SkillDatabase::clear()
{
    // References handed out by the getters dangle after this. The services and the default records
    // are kept.
    ++revision_;
    tableBuilt_ = false;
    skills_.clear();
    milestones_.clear();
    amplifiers_.clear();
    passives_.clear();
    publishSkillIds();
}

// Each level needs 5% more than the one below, truncated, up to a ceiling: the plain recurrence
// leaves 32 bits at level 390, and difficulty 0 doubles the values.
void SkillDatabase::buildExperienceTable()
{
    if (tableBuilt_)
        return;
    tableBuilt_ = true;
    std::vector<int> table;
    table.reserve(kHighestTableLevel + 1);
    // Level 0 holds 20 only as the seed. Level 1 then needs 21, level 2 needs 22 (22.05 truncated)
    // and level 3 needs 23.
    table.push_back(20);
    for (int level = 1; level <= kHighestTableLevel; ++level) {
        const double grown = static_cast<double>(table.back()) * 1.05;
        // Compared as a double before the cast, since converting a value too large for int is
        // undefined. Once the ceiling is reached, every later level stays on it.
        table.push_back(grown >= kMaxExperienceForLevel ? kMaxExperienceForLevel : static_cast<int>(grown));
    }
    experienceTable_ = std::move(table);
}

int SkillDatabase::experienceForLevel(int level) const
{
    // Negative levels read entry 0. While the table is not built, each level costs the ceiling.
    const auto index = static_cast<std::size_t>(std::max(level, 0));
    const int value = index < experienceTable_.size() ? experienceTable_[index] : kMaxExperienceForLevel;
    const int difficulty = services_.difficulty ? services_.difficulty() : 1;
    // At difficulty 0 level 2 needs 44 instead of 22; the ceiling doubles to 2147483646, one below
    // the int limit.
    return difficulty == 0 ? value * 2 : value;
}

void SkillDatabase::setSkill(Skill skill)
{
    std::string id = skill.id;
    // True only for a new id. Replacing a skill leaves the set of ids as it was, so nothing is
    // published again.
    const bool added = skills_.insert_or_assign(std::move(id), std::move(skill)).second;
    ++revision_;
    if (added)
        publishSkillIds();
}

void SkillDatabase::setMilestone(Milestone milestone)
{
    std::string id = milestone.id;
    milestones_.insert_or_assign(std::move(id), std::move(milestone));
    ++revision_;
}

void SkillDatabase::setPassive(Passive passive)
{
    std::string id = passive.id;
    passives_.insert_or_assign(std::move(id), std::move(passive));
}

void SkillDatabase::setAmplifier(AbilityAmplifier amplifier)
{
    std::string id = amplifier.id;
    amplifiers_.insert_or_assign(std::move(id), std::move(amplifier));
}

const Skill& SkillDatabase::getSkill(const std::string& id) const
{
    return findOr(skills_, id, defaultSkill_);
}

const Milestone& SkillDatabase::getMilestone(const std::string& id) const
{
    return findOr(milestones_, id, defaultMilestone_);
}

const Passive& SkillDatabase::getPassive(const std::string& id) const
{
    return findOr(passives_, id, defaultPassive_);
}

const AbilityAmplifier& SkillDatabase::getAmplifier(const std::string& id) const
{
    return findOr(amplifiers_, id, defaultAmplifier_);
}

int SkillDatabase::highestMilestoneLevel(const std::string& skillId) const
{
    const auto skill = skills_.find(skillId);
    // Milestones may still name a disabled skill, but they do not count.
    if (skill == skills_.end() || skill->second.disabled)
        return 0;
    int highest = 0;
    for (const auto& [id, milestone] : milestones_) {
        if (milestone.skillId == skillId)
            highest = std::max(highest, milestone.requiredLevel);
    }
    return highest;
}

std::string SkillDatabase::findMilestoneSkill(const std::string& recipe) const
{
    for (const auto& [id, milestone] : milestones_) {
        for (const MilestoneReward& reward : milestone.rewards) {
            if (reward.recipe == recipe)
                return milestone.skillId;
        }
    }
    return "-1";
}

// Unlike findMilestoneSkill, this needs the skill record itself, to see whether one of its sources
// is Salvage.
std::string SkillDatabase::findMilestoneSkillWithSource(const std::string& recipe) const
{
    for (const auto& [id, milestone] : milestones_) {
        const auto skill = skills_.find(milestone.skillId);
        // A milestone of a skill no mod defines is passed over.
        if (skill == skills_.end())
            continue;
        const auto& sources = skill->second.expSources;
        const bool salvages = std::any_of(sources.begin(), sources.end(), [](const ExpSource& source) {
            return source.kind == ExpSourceKind::Salvage;
        });
        for (const MilestoneReward& reward : milestone.rewards) {
            if (salvages && reward.recipe == recipe)
                return milestone.skillId;
        }
    }
    return "";
}

bool SkillDatabase::hasMilestoneEntryOfKind(Kelvane::Manager& manager, int entity, int action) const
{
    // Action 0 is refused up front, or it would match rewards whose action is 0.
    if (action == 0 || !manager.hasComponent(entity, Kelvane::componentTypeId<Skills>))
        return false;
    for (const std::string& id : manager.getComponent<Skills>(entity).unlockedMilestones) {
        for (const MilestoneReward& reward : getMilestone(id).rewards) {
            if (reward.action == action)
                return true;
        }
    }
    return false;
}

bool SkillDatabase::hasMilestoneEntry(Kelvane::Manager& manager, int entity,
                                      const std::string& productionAction) const
{
    // An empty name would otherwise match rewards that carry no production action.
    if (productionAction.empty() || !manager.hasComponent(entity, Kelvane::componentTypeId<Skills>))
        return false;
    for (const std::string& id : manager.getComponent<Skills>(entity).unlockedMilestones) {
        for (const MilestoneReward& reward : getMilestone(id).rewards) {
            if (reward.productionAction == productionAction)
                return true;
        }
    }
    return false;
}

// Walks the registry, not the entity's own entries, so potential held in disabled or undefined
// skills is not counted as spent.
std::pair<int, int> SkillDatabase::computePotential(Kelvane::Manager& manager, const Skills& skills) const
{
    int spent = 0;
    int enabled = 0;
    for (const auto& [id, skill] : skills_) {
        if (skill.disabled)
            continue;
        ++enabled;
        const auto potential = skills.maxLevels.find(id);
        if (potential != skills.maxLevels.end())
            spent += potential->second;
    }
    const int maximum = services_.maxSkillPotential ? services_.maxSkillPotential() : 0;
    const int age = services_.ageBeyondThreshold ? services_.ageBeyondThreshold(manager, playerEntity()) : 0;
    // Each enabled skill adds 10: with a maximum of 50, an age bonus of 2 and three enabled
    // skills, 82 is available.
    return {spent, maximum + age + 10 * enabled};
}
