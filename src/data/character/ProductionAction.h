#pragma once
// One entry of "production_actions": a way of making or gathering things that a character can take.

#include <map>
#include <string>
#include <vector>

struct ProductionAction
{
    std::string id;
    std::string name;
    std::string description;
    int requiredTool = 0;
    int timeStatisticScale = 5;
    float timeStatisticMultiplier = 0.0f;
    float timeWeightScale = 0.0f;
    std::string sound;
    int image = 0;
    std::string animation;
    std::string key;
    // Key code of "askey"; -1 none.
    int actionKey = -1;
    bool ranged = false;
    bool equipment = false;
    bool loot = false;
    int durability = 0;
    std::vector<std::string> raceRestriction;
    int food = 0;
    bool forceSingleItem = false;
    int inputState = 0;
    // Liquid type to amount.
    std::map<int, int> requiredLiquids;
    bool requireUnlock = false;
    bool restrictToOwnRegion = false;
    bool restrictDefault = false;
    bool allowInProgress = false;
};
