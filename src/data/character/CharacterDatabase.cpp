/*
 * Keeps the people data in plain maps and vectors, filled through clear, set and add calls and
 * then read by id. Failed lookups differ by table: races fall back to a default race, tags to a
 * marker text, production actions to the first one held, and bounties to 0. Returned references
 * point into this object, so clearing a table ends those into its entries.
 */
#include "data/character/CharacterDatabase.h"

#include <algorithm>

#include "Kelvane/log/Logger.h"
#include "data/character/CharacterTypes.h"

CharacterDatabase& CharacterDatabase::instance()
{
    static CharacterDatabase database;
    return database;
}

void CharacterDatabase::clearRaces()
{
    races.clear();
}

void CharacterDatabase::setRace(const Race& race)
{
    // Overwriting keeps the map node, so a reference obtained earlier stays valid and shows the
    // new data.
    races[race.id] = race;
}

const Race& CharacterDatabase::getRaceById(const std::string& id) const
{
    if (id.empty())
        return defaultRace;
    if (auto found = races.find(id); found != races.end())
        return found->second;
    Kelvane::getLogger("errors.log")->error("Unable to fetch race by id {}", id);
    return defaultRace;
}

const Race& CharacterDatabase::getRaceByName(const std::string& name) const
{
    // Names are not keys, so this scans in id order; of two races sharing a name, the one with the
    // smaller id wins.
    for (const auto& [id, race] : races) {
        if (race.name == name)
            return race;
    }
    Kelvane::getLogger("errors.log")->error("Unable to fetch race by name {}", name);
    return defaultRace;
}

std::vector<Race> CharacterDatabase::playableRaces() const
{
    // Holds full copies in id order, which do not follow later changes to the table.
    std::vector<Race> playable;
    for (const auto& [id, race] : races) {
        if (race.playable)
            playable.push_back(race);
    }
    return playable;
}

std::string CharacterDatabase::baseEntityForRace(const std::string& raceId, int memberType) const
{
    // Searched without getRaceById, so an unknown race does not borrow the default race's
    // entities.
    if (auto race = races.find(raceId); race != races.end()) {
        if (auto entity = race->second.baseEntities.find(memberType);
            entity != race->second.baseEntities.end())
            return entity->second;
    }
    Kelvane::getLogger("")->error("Could not find base entity {} for race {}.", memberTypeName(memberType),
                                  raceId);
    return {};
}

void CharacterDatabase::clearTags()
{
    // Options go with their names: a cleared tag must not still answer as the player's tag.
    tagNames.clear();
    tagOptions.clear();
}

void CharacterDatabase::addTag(const std::string& id, const std::string& name,
                               const std::vector<int>& options)
{
    // Both maps are written together under the same id, so adding a tag again replaces its name
    // and its whole option list.
    tagNames[id] = name;
    tagOptions[id] = options;
}

std::string CharacterDatabase::tagById(const std::string& id) const
{
    if (auto found = tagNames.find(id); found != tagNames.end())
        return found->second;
    Kelvane::getLogger("")->error("invalid tag attempted {}", id);
    return "invalid";
}

bool CharacterDatabase::tagHasOption(const std::string& tagId, int option) const
{
    // An unknown tag simply has no options; unlike tagById, nothing is logged.
    auto found = tagOptions.find(tagId);
    return found != tagOptions.end() &&
           std::find(found->second.begin(), found->second.end(), option) != found->second.end();
}

bool CharacterDatabase::anyTagHasOption(const std::vector<std::string>& tagIds, int option) const
{
    return std::any_of(tagIds.begin(), tagIds.end(),
                       [&](const std::string& tagId) { return tagHasOption(tagId, option); });
}

std::string CharacterDatabase::getPlayerTag() const
{
    // The map runs in id order, so if several tags carry the option, the smallest id is returned.
    for (const auto& [id, options] : tagOptions) {
        if (std::find(options.begin(), options.end(), static_cast<int>(TagOption::PlayerTag)) !=
            options.end())
            return id;
    }
    return {};
}

void CharacterDatabase::clearOccupations()
{
    occupations.clear();
}

void CharacterDatabase::clearBaseRecipes()
{
    baseRecipes.clear();
}

void CharacterDatabase::addBaseRecipe(const std::string& name)
{
    baseRecipes.push_back(name);
}

void CharacterDatabase::clearBaseItems()
{
    baseItems.clear();
}

void CharacterDatabase::addBaseItem(const std::string& id, int amount)
{
    // Amounts are not merged: adding an id with 2 and again with 3 leaves two entries.
    baseItems.emplace_back(id, amount);
}

void CharacterDatabase::clearBaseAbilities()
{
    baseAbilities.clear();
}

void CharacterDatabase::addBaseAbility(const std::string& name)
{
    baseAbilities.push_back(name);
}

void CharacterDatabase::clearCrimes()
{
    // Only the global table is emptied; the races keep their own bounties, but crimeBounty gives 0
    // until global ones are added again.
    crimeBounties.clear();
}

void CharacterDatabase::clearProductionActions()
{
    productionActions.clear();
}

void CharacterDatabase::addProductionAction(const ProductionAction& action)
{
    // Replacing in place keeps the action's position, which matters because the front one is the
    // fallback of getProductionAction.
    auto same = std::find_if(productionActions.begin(), productionActions.end(),
                             [&](const ProductionAction& held) { return held.id == action.id; });
    if (same != productionActions.end())
        *same = action;
    else
        productionActions.push_back(action);
}

const ProductionAction& CharacterDatabase::getProductionAction(const std::string& id) const
{
    for (const ProductionAction& action : productionActions) {
        if (action.id == id)
            return action;
    }
    return productionActions.empty() ? defaultProductionAction : productionActions.front();
}

int CharacterDatabase::crimeBounty(int crimeType, const std::string& raceId) const
{
    // The global entry decides whether a crime has a bounty at all. With a global 50 and a race's
    // own 80 the result is 80; without the global entry it is 0, whatever the race lists.
    auto global = crimeBounties.find(crimeType);
    if (global == crimeBounties.end())
        return 0;
    if (auto race = races.find(raceId); race != races.end()) {
        if (auto own = race->second.crimes.find(crimeType); own != race->second.crimes.end())
            return own->second;
    }
    return global->second;
}
