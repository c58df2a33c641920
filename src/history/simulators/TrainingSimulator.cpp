#include "history/simulators/TrainingSimulator.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "Kelvane/util/Random.h"
#include "components/Humanoid.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Skills.h"
#include "data/character/Race.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/HistoryLog.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "history/HistoryContent.h"

namespace {

constexpr double baseTrainingChance = 0.3;

// How many of the days bring a point, each drawn under one hold of the engine.
int trainedDays(int days, double chance)
{
    int trained = 0;
    auto engine = Kelvane::globalRandomEngine.hold();
    for (int day = 0; day < days; ++day)
        trained += chance >= Kelvane::randomDouble(engine) ? 1 : 0;
    return trained;
}

} // namespace

double trainingChance(const std::string& raceId)
{
    // A race without ages trains at the usual chance: no gap to tell.
    const Race* race = raceId.empty() ? nullptr : findRace(raceId);
    const auto elder = race ? race->ages.find(elderAgeStage) : std::map<int, int>::const_iterator{};
    if (!race || elder == race->ages.end())
        return baseTrainingChance;
    return std::max(0.1, baseTrainingChance - elder->second / 50.0 * 0.07 + baseTrainingChance);
}

void TrainingSimulator::run(int days)
{
    WorldWriteLock guard(manager.mutex);
    const int player = playerEntityId;
    std::vector<int> trainees;
    for (const int entity : manager.view<Name, Humanoid, Persona, Skills>())
        if (entity != player && !manager.getComponent<Persona>(entity).dead)
            trainees.push_back(entity);
    const EntityTemplates& templates = EntityTemplates::instance();
    SkillDatabase& skills = SkillDatabase::instance();
    // Looked up once per definition and race met in this run, with the definition's skills placed
    // once, so each person's gains go by index.
    struct Trained
    {
        const SkillsTemplate* record;
        std::vector<SkillKey> skills;
    };
    // Hashed: definition ids share long prefixes, which an ordered lookup compares again and again.
    std::unordered_map<std::string, Trained> byDefinition;
    std::unordered_map<std::string, double> chanceByRace;
    for (const int entity : trainees) {
        const std::string& definition = manager.getComponent<Name>(entity).definitionId;
        auto known = byDefinition.find(definition);
        if (known == byDefinition.end()) {
            Trained trained{&templates.getSkills(definition), {}};
            for (const std::string& skill : trained.record->skills)
                trained.skills.push_back(Skills::keyOf(skill));
            known = byDefinition.emplace(definition, std::move(trained)).first;
        }
        const SkillsTemplate& record = *known->second.record;
        if (record.skills.empty())
            continue;
        const std::string& race = manager.getComponent<Humanoid>(entity).race;
        auto chance = chanceByRace.find(race);
        if (chance == chanceByRace.end())
            chance = chanceByRace.emplace(race, trainingChance(race)).first;
        const int points = trainedDays(days, chance->second);
        bool grown = false;
        for (const SkillKey& skill : known->second.skills)
            grown = skills.addExperience(manager, entity, points, skill, -1) || grown;
        if (grown)
            grantMilestones(entity, known->first, record.milestones);
    }
}

void TrainingSimulator::grantMilestones(int entity, const std::string& definition,
                                        const std::vector<std::string>& milestones)
{
    SkillDatabase& skills = SkillDatabase::instance();
    const Skills& held = manager.getComponent<Skills>(entity);
    for (const std::string& id : milestones) {
        const std::string& skill = skills.getMilestone(id).skillId;
        if (held.levels.count(skill) != 0)
            continue;
        reportHistoryGap("milestone " + definition + " " + id,
                         "Milestone \"" + id + "\" of \"" + definition + "\" belongs to skill \"" + skill +
                             "\", which its people lack: they reach none of its milestones");
        return;
    }
    skills.applyMilestones(manager, entity, milestones);
}
