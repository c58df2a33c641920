#pragma once
// Everything the mods' "character.json" says about people: races, tags, crime bounties, the recipes,
// items and abilities every character starts with, production actions, custom equipment slots and the
// values of character creation.
//
// Filled on the main thread while mods load; read afterwards without a lock, also by the history
// tasks, because nothing writes during play.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/character/CustomEqSlot.h"
#include "data/character/ProductionAction.h"
#include "data/character/Race.h"

class CharacterDatabase
{
  public:
    static CharacterDatabase& instance();

    void clearRaces();
    // Replaces a stored race of the same id whole.
    void setRace(const Race& race);
    // The default race for an empty id (silently) or an unknown one (logged).
    const Race& getRaceById(const std::string& id) const;
    const Race& getRaceByName(const std::string& name) const;
    std::vector<Race> playableRaces() const;
    // The empty text, logged, when the race or its entry is missing.
    std::string baseEntityForRace(const std::string& raceId, int memberType) const;

    void clearTags();
    void addTag(const std::string& id, const std::string& name, const std::vector<int>& options);
    std::string tagById(const std::string& id) const;
    bool tagHasOption(const std::string& tagId, int option) const;
    bool anyTagHasOption(const std::vector<std::string>& tagIds, int option) const;
    // The first tag id carrying the player option; empty when none does.
    std::string getPlayerTag() const;

    void clearOccupations();
    void clearBaseRecipes();
    void addBaseRecipe(const std::string& name);
    void clearBaseItems();
    void addBaseItem(const std::string& id, int amount);
    void clearBaseAbilities();
    void addBaseAbility(const std::string& name);
    void clearCrimes();

    void clearProductionActions();
    // Replaces the action with the same id, or appends it.
    void addProductionAction(const ProductionAction& action);
    // The first action when none has the id, and a default action when there are none at all.
    const ProductionAction& getProductionAction(const std::string& id) const;

    // 0 when the crime type has no global bounty; otherwise the race's own bounty when it lists one.
    int crimeBounty(int crimeType, const std::string& raceId) const;

    std::map<std::string, Race> races;
    std::map<std::string, std::string> tagNames;
    std::map<std::string, std::vector<int>> tagOptions;
    // Emptied by an overwriting mod that lists "occupations"; nothing fills it.
    std::map<std::string, std::string> occupations;
    // CrimeType to bounty.
    std::map<int, int> crimeBounties;
    std::map<std::string, CustomEqSlot> customEqSlots;
    // Potential level to gold.
    std::map<int, int> goldForPotential;
    int maxPotential = 100;
    int startingGold = 5;
    int defaultGoldForPotential = 100000;
    std::vector<std::string> baseRecipes;
    std::vector<std::string> baseAbilities;
    std::vector<std::pair<std::string, int>> baseItems;
    std::vector<ProductionAction> productionActions;
    // Answered by failed race lookups; the mod loader names it "Unknown" before it loads a mod list.
    Race defaultRace;
    const ProductionAction defaultProductionAction{};

    CharacterDatabase() = default;
    CharacterDatabase(const CharacterDatabase&) = delete;
    CharacterDatabase& operator=(const CharacterDatabase&) = delete;
};
