#include "history/simulators/TrainingSimulator.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Kelvane/ecs/StorageLists.h"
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

// How many of the days bring a point.
int trainedDays(Kelvane::GlobalRandomEngine::Hold& engine, int days, double chance)
{
    int trained = 0;
    for (int day = 0; day < days; ++day)
        trained += chance >= Kelvane::randomDouble(engine) ? 1 : 0;
    return trained;
}

// A person's skill entries lie in three blocks of their own, apart from everyone else's: asked for a
// few people ahead, they are at hand when that person's turn comes.
void prefetchSkillEntries(Skills& held, const std::vector<SkillKey>& keys)
{
    for (const SkillKey& key : keys) {
        __builtin_prefetch(held.levels.find(key));
        __builtin_prefetch(held.maxLevels.find(key));
        __builtin_prefetch(held.experience.find(key));
    }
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
    // Each person's components are found once, in the walk that collects them, and read from there
    // on: nothing changes the registry before the gains.
    const Kelvane::StorageLists<const Name> names(manager.getStorage<Name>());
    const Kelvane::StorageLists<const Humanoid> humanoids(manager.getStorage<Humanoid>());
    const Kelvane::StorageLists<const Persona> personas(manager.getStorage<Persona>());
    const Kelvane::StorageLists skillLists(manager.getStorage<Skills>());
    struct Candidate
    {
        int entity;
        const Name* name;
        const Humanoid* humanoid;
    };
    std::vector<Candidate> trainees;
    trainees.reserve(personas.direct().size());
    for (const int entity : manager.view<Name, Humanoid, Persona, Skills>())
        if (entity != player && !personas.of(entity).dead)
            trainees.push_back({entity, &names.of(entity), &humanoids.of(entity)});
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
    struct Trainee
    {
        int entity;
        const std::pair<const std::string, Trained>* trained;
        double chance;
        // Valid while `fetchedAt` is the walk's count of changes.
        Skills* held;
        unsigned fetchedAt = 0;
        int points = 0;
    };
    std::vector<Trainee> learning;
    learning.reserve(trainees.size());
    // Neighbours in the walk are mostly alike: the last ones found are tried before any lookup.
    auto known = byDefinition.end();
    auto chance = chanceByRace.end();
    constexpr std::size_t lookAhead = 8;
    for (std::size_t at = 0; at < trainees.size(); ++at) {
        if (at + lookAhead < trainees.size()) {
            __builtin_prefetch(trainees[at + lookAhead].name);
            __builtin_prefetch(trainees[at + lookAhead].humanoid);
        }
        if (at + lookAhead / 2 < trainees.size()) {
            __builtin_prefetch(trainees[at + lookAhead / 2].name->definitionId.data());
            __builtin_prefetch(trainees[at + lookAhead / 2].humanoid->race.data());
        }
        const Candidate& candidate = trainees[at];
        const std::string& definition = candidate.name->definitionId;
        if (known == byDefinition.end() || known->first != definition)
            known = byDefinition.find(definition);
        if (known == byDefinition.end()) {
            Trained trained{&templates.getSkills(definition), {}};
            for (const std::string& skill : trained.record->skills)
                trained.skills.push_back(Skills::keyOf(skill));
            known = byDefinition.emplace(definition, std::move(trained)).first;
        }
        if (known->second.record->skills.empty())
            continue;
        const std::string& race = candidate.humanoid->race;
        if (chance == chanceByRace.end() || chance->first != race)
            chance = chanceByRace.find(race);
        if (chance == chanceByRace.end())
            chance = chanceByRace.emplace(race, trainingChance(race)).first;
        learning.push_back({candidate.entity, &*known, chance->second, &skillLists.of(candidate.entity)});
    }
    // Drawn in the people's order, as one person's gains draw nothing; the engine is let go now and
    // then, for whoever else draws from it (in a run of the history it is the group's own).
    constexpr std::size_t drawnPerHold = 256;
    for (std::size_t first = 0; first < learning.size(); first += drawnPerHold) {
        auto engine = Kelvane::globalRandomEngine.hold();
        for (std::size_t at = first; at < std::min(learning.size(), first + drawnPerHold); ++at)
            learning[at].points = trainedDays(engine, days, learning[at].chance);
    }
    // A level reached may change the registry (its stat points, the milestones and whatever they
    // call), which may move anyone's Skills: everyone's is fetched again before it is next read.
    unsigned changes = 0;
    const auto heldBy = [&](Trainee& trainee) {
        if (trainee.fetchedAt != changes) {
            trainee.held = skillLists.contains(trainee.entity) ? &skillLists.of(trainee.entity) : nullptr;
            trainee.fetchedAt = changes;
        }
        return trainee.held;
    };
    for (std::size_t at = 0; at < learning.size(); ++at) {
        // Only a hint: a stale address costs nothing.
        if (at + lookAhead < learning.size())
            __builtin_prefetch(learning[at + lookAhead].held);
        if (at + lookAhead / 2 < learning.size()) {
            Trainee& next = learning[at + lookAhead / 2];
            if (Skills* const held = heldBy(next))
                prefetchSkillEntries(*held, next.trained->second.skills);
        }
        Trainee& trainee = learning[at];
        Skills* held = heldBy(trainee);
        const auto& [definition, trained] = *trainee.trained;
        bool grown = false;
        for (const SkillKey& skill : trained.skills) {
            if (!held)
                break;
            // Most days bring most people no point, which mostly leaves a skill as it was: that is
            // told from the entries alone, without the gain's own work.
            if (trainee.points == 0 && !skills.nothingGainedChanges(*held, skill))
                continue;
            if (!skills.addExperience(manager, trainee.entity, *held, trainee.points, skill, -1))
                continue;
            grown = true;
            ++changes;
            held = heldBy(trainee);
        }
        if (grown && held) {
            grantMilestones(trainee.entity, *held, definition, trained.record->milestones);
            ++changes;
        }
    }
}

void TrainingSimulator::grantMilestones(int entity, const Skills& held, const std::string& definition,
                                        const std::vector<std::string>& milestones)
{
    SkillDatabase& skills = SkillDatabase::instance();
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
