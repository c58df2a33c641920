#pragma once
// The words from which the buildings of one building type get their names.

#include <string>
#include <vector>

struct BuildingNamingRules
{
    // The building definition id the rules are for.
    std::string id;
    std::vector<std::string> prefixes;
    std::vector<std::string> suffixes;
    std::vector<std::string> coreNames;
    std::vector<std::string> formats;
};
