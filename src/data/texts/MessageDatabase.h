#pragma once
// Every text the game shows: the numbered messages of "main" and the tables that turn the game's
// enumerations into display texts, merged from each mod's "messages.json".
//
// Filled on the main thread while mods load and only read afterwards, also by the history tasks, so
// the tables carry no lock. Many callers read a table directly by key (std::map::at), so each table's
// key and value form is part of the interface.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Kelvane/render/Color.h"
#include "Kelvane/text/TextLabel.h"

class MessageDatabase
{
  public:
    // (name, description)
    using TextPair = std::pair<std::string, std::string>;

    static MessageDatabase& instance();

    // Reads the sections present in `document` into the tables. With `overwrite`, each section present
    // first empties its tables (a few tables are never emptied). A value of the wrong kind throws
    // DataReadError naming the section and entry; the tables read before it keep what they got.
    void readSections(bool overwrite);

    const Kelvane::TextLabel& getMessage(int id) const;
    Kelvane::TextLabel getDayPart(int id) const;
    Kelvane::TextLabel getItemType(int id) const;
    Kelvane::TextLabel getDamageType(int id) const;
    Kelvane::TextLabel getLiquidType(int id) const;
    Kelvane::TextLabel getAbilityEffectOutcome(int id, bool success) const;
    std::string getWeaponType(int id) const;
    std::string getAbilityEffect(int id) const;
    std::string getAbilityTarget(int id) const;
    std::string getAbilityRequirement(int id) const;
    std::string getActionType(int id, bool description) const;
    // State 31 stands for one of four states chosen by the sub-mode.
    TextPair getInputState(int state, int subMode) const;
    std::string getActionPlanDescription(const std::string& planName) const;
    std::string getRarity(int id) const;
    std::string getToolType(int id) const;
    std::string getResourceType(int id) const;
    // These two throw std::out_of_range for an id the tables do not hold.
    std::string getLocationDifficulty(int id) const;
    const std::string& getComponentTypeText(int id, bool description) const;
    // The empty text for an unknown category or id; nothing is logged.
    std::string getCategoryText(const std::string& category, int id) const;

    std::map<int, std::string> listItemTypes() const;
    std::map<int, std::string> listDamageTypes() const;
    std::map<int, std::string> listResourceTypes() const;

    void addCategoryText(const std::string& category, int id, const std::string& text);

    const Kelvane::Color itemTypeColor{170, 170, 170, 255};
    const Kelvane::Color white{255, 255, 255, 255};
    const Kelvane::Color lightGrey{200, 200, 200, 255};

    // The "messages.json" of the mod read last; the loader swaps each new file in before readSections.
    nlohmann::json document;

    // A message's id is its position here, counted across all mods loaded so far.
    std::vector<Kelvane::TextLabel> messages;

    std::vector<std::string> statistics;
    std::map<int, std::string> hitLocations;
    std::map<int, Kelvane::TextLabel> abilitySuccess;
    std::map<int, Kelvane::TextLabel> abilityFail;
    std::map<int, std::string> abilityEffects;
    std::map<int, std::string> abilityTargets;
    std::map<int, std::string> abilityRequirements;
    std::map<int, std::string> aoeShapes;
    std::map<int, std::string> aiBehaviors;
    std::map<int, std::string> toolTypes;
    std::map<int, std::string> containerTypes;
    // Keyed from -1.
    std::map<int, std::string> equipmentSlotIds;
    std::map<int, std::string> equipmentSlotNames;
    std::map<int, Kelvane::TextLabel> yearParts;
    std::map<int, Kelvane::TextLabel> dayParts;
    std::map<std::string, std::string> directions;
    std::map<int, Kelvane::TextLabel> itemTypes;
    std::map<int, std::string> weaponTypes;
    std::map<int, Kelvane::TextLabel> damageTypes;
    std::map<int, TextPair> actionTypes;
    std::map<std::string, std::string> actionPlanDescriptions;
    // Entry k names component type id k; the names are also the save names of entity blocks.
    std::map<int, std::string> componentTypeNames;
    std::map<int, std::string> componentTypeDescriptions;
    std::map<int, Kelvane::TextLabel> liquids;
    std::map<int, TextPair> inputStates;
    std::map<int, std::string> rarities;
    std::map<int, Kelvane::TextLabel> comparisons;
    std::map<int, std::string> crimes;
    std::map<int, std::string> deathCauses;
    std::map<int, std::string> historyEvents;
    std::map<int, std::string> genders;
    std::map<int, std::string> relationTypes;
    std::map<int, std::string> difficulties;
    std::map<int, std::string> milestoneSteps;
    // Settlement full names by culture and level; filled by the locations loader.
    std::map<std::string, std::map<int, std::string>> categoryTexts;
    std::map<int, std::string> resourceTypes;
    std::map<int, std::string> passiveEffectNames;
    std::map<int, std::string> passiveEffectDescriptions;
    std::map<int, std::string> worldSizes;
    std::map<int, std::string> startingCivilizations;
    std::map<int, std::string> npcAges;
    std::map<int, std::string> locationDifficulties;
    std::map<int, std::string> abilityAmplifierTypes;
    std::map<int, std::string> biomes;
    std::vector<std::string> temperatures;
    std::vector<std::string> precipitations;
    std::vector<std::string> skillLevels;

    const std::string emptyText;
    const Kelvane::TextLabel unknownLabel{"Unknown", Kelvane::Color(255, 255, 255, 255), 0};

    // Set once by the loading screen's start of services.
    bool started = false;

    MessageDatabase() = default;
    MessageDatabase(const MessageDatabase&) = delete;
    MessageDatabase& operator=(const MessageDatabase&) = delete;
};
