/*
 * Gives the statistics tests builders for effects, properties and attributes, and a fixture that
 * connects the code under test to its own members. SetUp empties the shared skill and ability
 * databases and installs callbacks for the player, the clock, the race passives and the date;
 * TearDown takes all of it out again. In between, a test registers definitions through the add
 * functions, spawns entities and attaches components, worn items, a race, an age or passives to
 * them.
 */
#pragma once
// A small world for the derived statistics: a fresh game registry per test, races, passives,
// amplifiers and stackers registered in the shared registries for the test only, and a player and
// clock of the test's choosing.

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/Humanoid.h"
#include "components/Persona.h"
#include "components/Skills.h"
#include "components/Statistics.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/character/AgeRules.h"
#include "data/character/CharacterDatabase.h"
#include "data/character/GameDifficulty.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"

inline AbilityEffect modifier(EffectKind kind, int value)
{
    return {kind, EffectValue::ofInt(value)};
}

inline AbilityEffect modifier(EffectKind kind, float value)
{
    return {kind, EffectValue::ofFloat(value)};
}

// Kinds that need two numbers take the other one through secondary: for StatisticPercent, value
// picks the attribute and secondary is the factor.
inline PassiveProperty passiveProperty(PassivePropertyKind kind, EffectValue value,
                                       EffectValue secondary = {})
{
    PassiveProperty property;
    property.kind = kind;
    property.value = value;
    property.secondaryValue = secondary;
    return property;
}

// Fields not named here keep the defaults of Statistics, so a caller can set magic power or
// hearing afterwards.
inline Statistics attributes(int strength, int endurance, int dexterity, int intelligence, int willpower)
{
    Statistics s;
    s.strength = strength, s.endurance = endurance, s.dexterity = dexterity;
    s.intelligence = intelligence, s.willpower = willpower;
    return s;
}

class StatsWorld : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Both databases are shared by the whole process, so leftovers have to go before a test
        // registers anything.
        skills.clear();
        AbilityDatabase::instance().clear();
        manager.registerComponents();
        SkillServices skillServices;
        // The callbacks hold the fixture and read its members at each call, so a test may change
        // player, now or year after SetUp.
        skillServices.playerEntity = [this] { return player; };
        // The trailing type makes this return a reference into the character database; a deduced
        // type would return a copy.
        skillServices.racePassives = [](const std::string& race) -> const std::vector<std::string>& {
            return CharacterDatabase::instance().getRaceById(race).passives;
        };
        skills.setServices(std::move(skillServices));
        setDerivedStatisticsServices({[this] { return player; }, [this] { return now; }});
        setWorldDateSource([this] { return WorldDate{year, 10}; });
    }

    void TearDown() override
    {
        skills.clear();
        // The callbacks point into this fixture, which is destroyed after the test, so none of
        // them may stay installed.
        skills.setServices({});
        AbilityDatabase::instance().clear();
        // Removing races one by one leaves the others in the shared database. A test must pick
        // unused ids, because a race already stored under the same id would be erased too.
        for (const std::string& id : races)
            CharacterDatabase::instance().races.erase(id);
        setDerivedStatisticsServices({});
        setWorldDateSource({});
        // A global that a test may have changed, put back for the tests that never set it.
        gameDifficulty = 1;
    }

    // The reference leads to the stored component, so changes made through it are seen by the
    // getters.
    template <class T> T& give(int entity, T component = {})
    {
        manager.addComponent(entity, component);
        return manager.getComponent<T>(entity);
    }

    int spawn() { return manager.createEntity(); }

    // An item carrying `components`, worn by `wearer` in `slot`.
    template <class... T> int equip(int wearer, EquipmentSlot slot, T... components)
    {
        // Added only when missing, so that items put on earlier stay in their slots.
        if (!manager.hasComponent(wearer, Kelvane::componentTypeId<Equipment>))
            give<Equipment>(wearer);
        const int item = spawn();
        (give(item, components), ...);
        manager.getComponent<Equipment>(wearer).slot(slot) = static_cast<std::uint32_t>(item);
        return item;
    }

    // A race registered for this test; the entity, when given, becomes one of it.
    Race& addRace(const std::string& id, Statistics bonuses = {}, std::vector<std::string> passives = {})
    {
        Race race;
        race.id = id;
        race.statistics = bonuses;
        race.passives = std::move(passives);
        race.ages = {{0, 16}, {1, 40}, {3, 60}};
        CharacterDatabase::instance().setRace(race);
        races.push_back(id);
        return CharacterDatabase::instance().races.at(id);
    }

    void makeMember(int entity, const std::string& race)
    {
        Humanoid humanoid;
        // Only the id is stored; nothing here checks that such a race is registered.
        humanoid.race = race;
        give(entity, humanoid);
    }

    // Born on day 10 of the year, so that at `year` the entity is `age` exactly.
    void setAge(int entity, int age)
    {
        Persona persona;
        persona.birthYear = year - age;
        persona.birthDay = 10;
        give(entity, persona);
    }

    void addPassive(const std::string& id, std::vector<PassiveProperty> properties)
    {
        Passive passive;
        passive.id = id;
        passive.properties = std::move(properties);
        skills.setPassive(passive);
    }

    // The entity holds the passives through an unlocked milestone.
    void grantPassives(int entity, std::initializer_list<const char*> ids)
    {
        Milestone milestone;
        // The id comes from the entity, so entities do not share a milestone. A second call for
        // the same entity would use the same id again, so pass all its passives in one call.
        milestone.id = "milestone_" + std::to_string(entity);
        milestone.skillId = "lore";
        for (const char* id : ids) {
            MilestoneReward reward;
            reward.passive = id;
            milestone.rewards.push_back(reward);
        }
        skills.setMilestone(milestone);
        if (!manager.hasComponent(entity, Kelvane::componentTypeId<Skills>))
            give<Skills>(entity);
        manager.getComponent<Skills>(entity).unlockedMilestones.insert(milestone.id);
    }

    void addAmplifier(const std::string& id, std::vector<AbilityEffect> effects)
    {
        AbilityAmplifier amplifier;
        amplifier.id = id;
        amplifier.effects = std::move(effects);
        skills.setAmplifier(amplifier);
    }

    // Stackers live in the ability database but amplifiers in the skill database, which is why
    // both are cleared around each test.
    void addStacker(const std::string& id, std::vector<AbilityEffect> effects)
    {
        AbilityStacker stacker;
        stacker.id = id;
        stacker.effects = std::move(effects);
        AbilityDatabase::instance().setStacker(stacker);
    }

    static ActiveEffect activeEffect(std::vector<AbilityEffect> effects, float endTime)
    {
        ActiveEffect active;
        active.ability.effects = std::move(effects);
        active.endTime = endTime;
        return active;
    }

    SkillDatabase& skills = SkillDatabase::instance();
    Manager manager;
    std::vector<std::string> races;
    // 0 means that there is no player.
    int player = 0;
    float now = 0.0f;
    int year = 500;
};
