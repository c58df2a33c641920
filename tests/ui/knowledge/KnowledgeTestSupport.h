/*
 * Builds a world for each test in SetUp, takes it down in TearDown, and gives the cases helpers to
 * fill it. Beings and their skills live in the fixture's own manager. Settlements and families go
 * into the FactionRegistry instance the whole process shares, so those helpers work under its
 * write lock. They hand back plain ids, which a case uses to refer to what it made. SetUp copies
 * the shared texts, skills and year first and overwrites them afterwards; the copies wait in the
 * private fields until TearDown.
 */
#pragma once
// A small world for the knowledge book's lists and sentences: a manager of its own, the faction and
// company registries emptied, and the texts, skills and settlement kinds the cases name. Everything is
// put back as it was at the end.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/KnownByPlayer.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Skills.h"
#include "core/WorldClock.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/RegisteredComponents.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"

class KnowledgeWorldTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        manager.registerComponents();
        MessageDatabase& messages = MessageDatabase::instance();
        // The copies must come before the first write below, or TearDown would restore the test's
        // own texts.
        savedMessages = messages.messages;
        savedEvents = messages.historyEvents;
        savedCauses = messages.deathCauses;
        // Entry 100 is written next, so the list must hold at least 101 entries; a longer list
        // keeps its length.
        if (messages.messages.size() <= 100)
            messages.messages.resize(101);
        messages.messages[100] = Kelvane::TextLabel("Unknown", Kelvane::WHITE, 0);
        messages.historyEvents.clear();
        messages.deathCauses = {{1, "starved"}, {2, "was slain"}};
        SkillDatabase& skills = SkillDatabase::instance();
        // Only the skills are kept, not their keys: setSkill takes a skill alone, with its id
        // inside it.
        for (const auto& [id, skill] : skills.skills())
            savedSkills.push_back(skill);
        skills.clear();
        for (const auto& [id, name] : std::map<std::string, std::string>{{"kw_smithing", "Smithing"},
                                                                          {"kw_swords", "Swordsmanship"},
                                                                          {"kw_tailoring", "Tailoring"}}) {
            Skill skill;
            skill.id = id;
            skill.name = name;
            skills.setSkill(skill);
        }
        LocationDatabase& locations = LocationDatabase::instance();
        locations.clearSettlements();
        // Both kinds belong to "kw_folk", the culture settlement() and family() pass on. Levels 1
        // and 2 are the only ones defined here, and 1 is the default level in settlement().
        locations.addSettlement(kind("kw_folk", 1, "Hamlet", "{} Hamlet"));
        locations.addSettlement(kind("kw_folk", 2, "Market Town", "The Town of {}"));
        {
            FactionRegistry& factions = FactionRegistry::instance();
            // The inner block ends this guard before the company lock is taken, so the two are not
            // held together.
            WorldWriteLock guard(factions.lock);
            factions.reset();
        }
        {
            CompanyRegistry& companies = CompanyRegistry::instance();
            WorldWriteLock guard(companies.lock);
            companies.reset();
        }
        // Nothing here changes the year; it is kept so that a case may set the clock as it likes.
        savedYear = WorldClock::instance().year;
    }

    void TearDown() override
    {
        MessageDatabase& messages = MessageDatabase::instance();
        messages.messages = savedMessages;
        messages.historyEvents = savedEvents;
        messages.deathCauses = savedCauses;
        SkillDatabase& skills = SkillDatabase::instance();
        // Emptied first, or the "kw_" skills would stay among the restored ones.
        skills.clear();
        for (const Skill& skill : savedSkills)
            skills.setSkill(skill);
        LocationDatabase::instance().clearSettlements();
        {
            FactionRegistry& factions = FactionRegistry::instance();
            WorldWriteLock guard(factions.lock);
            factions.reset();
        }
        {
            CompanyRegistry& companies = CompanyRegistry::instance();
            WorldWriteLock guard(companies.lock);
            companies.reset();
        }
        WorldClock::instance().year = savedYear;
    }

    // Sets just the four fields the cases need; the rest of the definition keeps its defaults.
    static SettlementDefinition kind(const std::string& culture, int level, const std::string& name,
                                     const std::string& fullName)
    {
        SettlementDefinition definition;
        definition.culture = culture;
        definition.level = level;
        definition.name = name;
        definition.fullName = fullName;
        return definition;
    }

    // A known being; `prefix` and `suffix` make its full name longer than its given name.
    int being(const std::string& name, bool marked = false, const std::string& prefix = "",
              const std::string& suffix = "")
    {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Name("", name, name, prefix, suffix));
        manager.addComponent(entity, Persona());
        KnownByPlayer known;
        // The component is added even when `marked` is false, so an unmarked being carries a false
        // flag rather than no component.
        known.known = marked;
        manager.addComponent(entity, known);
        return entity;
    }

    // Calls add up: a second id joins the first on the same being, while the same id again
    // replaces its level.
    void giveSkill(int entity, const std::string& id, int level)
    {
        Skills& skills = manager.getOrAdd<Skills>(entity);
        skills.levels[id] = level;
    }

    int settlement(const std::string& name, int level = 1)
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        Faction& made = factions.createSettlement(name, 0, 0, "kw_folk");
        // Set through the reference while the guard still holds; only the id leaves the method,
        // never the reference.
        made.level = level;
        return made.id;
    }

    int family(const std::string& name)
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        // A family is created without a name, so it is given one afterwards under the same lock.
        Faction& made = factions.createFamily({}, -1, 0, "kw_folk");
        made.name = name;
        return made.id;
    }

    // GoogleTest builds a new fixture for each test, so entities never carry over from one case to
    // the next.
    Manager manager;

  private:
    std::vector<Kelvane::TextLabel> savedMessages;
    std::map<int, std::string> savedEvents;
    std::map<int, std::string> savedCauses;
    std::vector<Skill> savedSkills;
    int savedYear = 0;
};
