/*
 * Supplies short builders for skill data and a fixture that ties the shared SkillDatabase to a
 * fresh entity manager. Control runs in a loop: a test calls the database, the database calls back
 * through the installed services, and those either answer from the fixture's fields or write to
 * its call record, which the test then inspects. Setup registers component types before creating
 * the two entities and installs the services last.
 */
#pragma once
// A small world for the skill registry's tests: an entity registry with the component types the
// registry touches, stand-in services that record what they are asked, and a registry emptied
// before and after each test.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/AbilityUser.h"
#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Humanoid.h"
#include "components/LightSource.h"
#include "components/Party.h"
#include "components/Sight.h"
#include "components/Skills.h"
#include "components/Statistics.h"
#include "components/Tags.h"
#include "components/Tool.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/skills/SkillDatabase.h"

// Sets one text field chosen by member pointer and leaves the rest at their defaults; for example,
// reward(&MilestoneReward::passive, "keen") grants only that passive.
inline MilestoneReward reward(std::string MilestoneReward::*field, std::string value)
{
    MilestoneReward reward;
    reward.*field = std::move(value);
    return reward;
}

// Needed beside reward() because action is an integer, which a pointer to a string member cannot
// reach.
inline MilestoneReward actionReward(int action)
{
    MilestoneReward reward;
    reward.action = action;
    return reward;
}

// Fills only the kind and the two values. Text and tags keep their defaults, so the result can
// differ from what readPassiveProperty gives for the same data.
inline PassiveProperty property(PassivePropertyKind kind, EffectValue value = {}, EffectValue secondary = {})
{
    PassiveProperty property;
    property.kind = kind;
    property.value = value;
    property.secondaryValue = secondary;
    return property;
}

inline ExpSource source(ExpSourceKind kind, int rate, int weaponType = kAnyWeaponType,
                        std::string action = "")
{
    // The fixed -1 is the maximum level, the same value the reader gives a source without
    // max_level.
    return {kind, rate, weaponType, -1, std::move(action)};
}

struct ServiceCalls
{
    struct LevelUp
    {
        int entity;
        std::string skill;
        int gained;
        // Lets a test compare the whole levelUps vector with an expected list.
        bool operator==(const LevelUp&) const = default;
    };
    std::vector<LevelUp> levelUps;
    // Holds "backpack", "health" and "stamina" in the order the updates were requested, repeats
    // included.
    std::vector<std::string> recomputed;
    int newRecipes = 0;
};

class SkillWorld : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The databases are single instances shared by the tests in a process, so leftovers from
        // an earlier test must go before anything is added.
        database.clear();
        database.buildExperienceTable();
        AbilityDatabase::instance().clear();
        manager.registerComponentType<AbilityUser>();
        manager.registerComponentType<Crafter>();
        manager.registerComponentType<Equipment>();
        manager.registerComponentType<Humanoid>();
        manager.registerComponentType<LightSource>();
        manager.registerComponentType<Party>();
        manager.registerComponentType<Sight>();
        manager.registerComponentType<Skills>();
        manager.registerComponentType<Statistics>();
        manager.registerComponentType<Tags>();
        manager.registerComponentType<Tool>();
        player = manager.createEntity();
        other = manager.createEntity();
        installServices();
    }

    void TearDown() override
    {
        database.clear();
        // The installed lambdas capture this fixture, which is destroyed after the test. Replacing
        // them keeps the longer-lived database from calling into a dead object.
        database.setServices({});
        AbilityDatabase::instance().clear();
    }

    void installServices()
    {
        SkillServices services;
        // Player and difficulty are read at call time, so a test can change either field after
        // SetUp and the services follow.
        services.playerEntity = [this] { return player; };
        services.difficulty = [this] { return difficulty; };
        services.announceLevelUp = [this](Kelvane::Manager&, int entity, const Skill& skill, int gained) {
            calls.levelUps.push_back({entity, skill.id, gained});
        };
        services.markNewRecipe = [this](Kelvane::Manager&, int) { ++calls.newRecipes; };
        services.updateBackpackSize = [this](Kelvane::Manager&, int) {
            calls.recomputed.push_back("backpack");
        };
        services.updateMaxHealth = [this](Kelvane::Manager&, int) { calls.recomputed.push_back("health"); };
        services.updateMaxStamina = [this](Kelvane::Manager&, int) { calls.recomputed.push_back("stamina"); };
        // The spelled-out return type matters: without it the lambda would return a copy, and the
        // caller's reference would dangle. Both lists are fixture fields, so they outlive the
        // call.
        services.racePassives = [this](const std::string& race) -> const std::vector<std::string>& {
            return race == "elf" ? elfPassives : noPassives;
        };
        services.maxSkillPotential = [] { return 100; };
        services.ageBeyondThreshold = [](Kelvane::Manager&, int) { return 3; };
        database.setServices(std::move(services));
    }

    static Skill skill(std::string id, std::vector<ExpSource> sources = {})
    {
        Skill s;
        s.id = std::move(id);
        s.name = s.id + " name";
        s.expSources = std::move(sources);
        return s;
    }

    // Gives the entity Skills holding one skill at a level and potential.
    Skills& giveSkill(int entity, const std::string& id, int level, int potential)
    {
        // Adds the component only once, so repeated calls build up several skills on one entity.
        // Calling again with the same id overwrites its level and potential.
        if (!manager.hasComponent(entity, Kelvane::componentTypeId<Skills>))
            manager.addComponent(entity, Skills{});
        Skills& skills = manager.getComponent<Skills>(entity);
        skills.levels[id] = level;
        skills.maxLevels[id] = potential;
        return skills;
    }

    // The entity must already hold Skills, for instance through giveSkill.
    Skills& skillsOf(int entity) { return manager.getComponent<Skills>(entity); }

    SkillDatabase& database = SkillDatabase::instance();
    Kelvane::Manager manager;
    ServiceCalls calls;
    int player = 0;
    int other = 0;
    int difficulty = 1;
    std::vector<std::string> elfPassives;
    const std::vector<std::string> noPassives{};
};
