/*
 * Loads the core mod's JSON files into the shared databases and keeps lists of the definitions,
 * passives and skill sets for tests to walk through. Member initializers copy the old entity
 * definitions and text tables, the constructor then overwrites them, and the destructor writes the
 * copies back. A fixture that changes the same text tables must therefore do so before this object
 * is made and undo it after this object is gone.
 */
#pragma once
// The core mod as the card tests read it: its entity definitions (in the entity registry, with their
// templates), its skills, passives, tags and the texts of its passive effects and biomes, put in place for
// one test and taken out again. The skill sets are those the core mod's people are made with, and one of
// every skill.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SourceTree.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/skills/Passive.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"

inline nlohmann::json coreModFile(const std::filesystem::path& relative)
{
    // parse throws on a missing or malformed file, so a test cannot go on with empty data.
    std::ifstream in(sourceRoot() / "data/mods/core_2" / relative);
    return nlohmann::json::parse(in);
}

class CoreModCards
{
  public:
    CoreModCards()
    {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(sourceRoot() / "data/mods/core_2/entities"))
            files.push_back(entry.path());
        // Directory order is unspecified; sorting settles which file wins when two share an id,
        // since the later one overwrites the earlier in byId.
        std::sort(files.begin(), files.end());
        std::map<std::string, nlohmann::json> byId;
        for (const std::filesystem::path& file : files) {
            std::ifstream in(file);
            nlohmann::json definition = nlohmann::json::parse(in);
            byId[definition.at("id").get<std::string>()] = definition;
        }
        for (const auto& [id, definition] : byId) {
            definitions.push_back(definition);
            if (const auto skills = definition.find("skills"); skills != definition.end()) {
                std::map<std::string, int> set;
                // Levels count up in listed order, so three skills get 1, 2 and 3.
                int level = 1;
                for (const auto& skill : skills->at("skills"))
                    set[skill.get<std::string>()] = level++;
                skillSets.push_back(set);
            }
        }
        EntityDatabase::instance().loadDefinitions(byId);
        // Definitions from before go in after the mod's, so they win where ids are equal.
        for (const auto& [id, definition] : saved)
            EntityDatabase::instance().putDefinition(definition);

        std::map<std::string, int> everySkill;
        const nlohmann::json skills = coreModFile("skills.json");
        for (const nlohmann::json& entry : skills) {
            const Skill skill = readSkill(entry);
            // The size is read before the entry is added, so levels run from 1 to 12 and start
            // over: the first skill gets 1, the twelfth 12, the thirteenth 1.
            everySkill[skill.id] = 1 + static_cast<int>(everySkill.size()) % 12;
            SkillDatabase::instance().setSkill(skill);
        }
        // Goes in last, as the card tests take it from skillSets.back().
        skillSets.push_back(everySkill);
        const nlohmann::json passiveFile = coreModFile("passives.json");
        for (const nlohmann::json& entry : passiveFile)
            passives.push_back(readPassive(entry));
        // Kept in a variable because at() returns a reference into it, which would dangle if the
        // loop ran on a temporary.
        const nlohmann::json character = coreModFile("character.json");
        for (const nlohmann::json& tag : character.at("tags"))
            CharacterDatabase::instance().addTag(tag.at("id").get<std::string>(), tag.at("name").get<std::string>(), {});

        const nlohmann::json messages = coreModFile("messages.json");
        texts.passiveEffectDescriptions.clear();
        for (const nlohmann::json& entry : messages.at("passive_effects"))
            texts.passiveEffectDescriptions[entry.at("id").get<int>()] = entry.at("description").get<std::string>();
        texts.biomes.clear();
        for (const nlohmann::json& entry : messages.at("biomes"))
            texts.biomes[entry.at("id").get<int>()] = entry.at("name").get<std::string>();
        // Not cleared first, unlike the two tables above: names for numbers the mod does not list
        // stay as they were.
        for (const nlohmann::json& entry : messages.at("resource_types"))
            texts.resourceTypes[entry.at("id").get<int>()] = entry.at("name").get<std::string>();
    }

    ~CoreModCards()
    {
        EntityDatabase::instance().loadDefinitions({});
        for (const auto& [id, definition] : saved)
            EntityDatabase::instance().putDefinition(definition);
        texts.passiveEffectDescriptions = savedPassiveTexts;
        texts.biomes = savedBiomes;
        texts.resourceTypes = savedResourceTypes;
    }

    CoreModCards(const CoreModCards&) = delete;
    CoreModCards& operator=(const CoreModCards&) = delete;

    // The definitions that are recipes.
    std::vector<const nlohmann::json*> recipes() const
    {
        // The pointers lead into definitions and hold only while this object lives and that list
        // is unchanged.
        std::vector<const nlohmann::json*> found;
        for (const nlohmann::json& definition : definitions)
            if (definition.contains("craftable"))
                found.push_back(&definition);
        return found;
    }

    std::vector<nlohmann::json> definitions;
    std::vector<Passive> passives;
    std::vector<std::map<std::string, int>> skillSets;

  private:
    // Must stay above the text copies, whose initializers read through it in order of declaration.
    MessageDatabase& texts = MessageDatabase::instance();
    const std::map<std::string, nlohmann::json> saved = EntityDatabase::instance().definitions();
    const std::map<int, std::string> savedPassiveTexts = texts.passiveEffectDescriptions;
    const std::map<int, std::string> savedBiomes = texts.biomes;
    const std::map<int, std::string> savedResourceTypes = texts.resourceTypes;
};
