#pragma once
// The name lists of the races, one per name file the mods ship, from which people get a random name.

#include <map>
#include <string>
#include <vector>

class NameLists
{
  public:
    void clear() { lists.clear(); }
    // Replaces the list kept under that file name (the name as a race's "names" gives it).
    void setList(const std::string& fileName, std::vector<std::string> lines);

    // A line of the race's male list for gender 1, of its female list otherwise, drawn uniformly from
    // the global generator; the empty text for an empty race id or an empty or missing list.
    std::string randomName(const std::string& raceId, int gender) const;

    std::map<std::string, std::vector<std::string>> lists;
};
