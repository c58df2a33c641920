/*
 * Keeps name lists by file name and draws from the one that a race, looked up in the character
 * database, names for the gender.
 */
#include "data/entities/NameLists.h"

#include "Kelvane/util/Random.h"
#include "data/character/CharacterDatabase.h"

void NameLists::setList(const std::string& fileName, std::vector<std::string> lines)
{
    lists[fileName] = std::move(lines);
}

std::string NameLists::randomName(const std::string& raceId, int gender) const
{
    if (raceId.empty())
        return {};
    const Race& race = CharacterDatabase::instance().getRaceById(raceId);
    auto found = lists.find(gender == 1 ? race.maleNamesFile : race.femaleNamesFile);
    // Ruling out an empty list here also keeps size() - 1 below from wrapping around.
    if (found == lists.end() || found->second.empty())
        return {};
    return found->second[Kelvane::randomUpTo(found->second.size() - 1)];
}
