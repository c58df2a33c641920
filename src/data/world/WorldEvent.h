#pragma once
// One timed world event of "events.json": when it may trigger, what it spawns around the player and
// what it tells.

#include <climits>
#include <string>
#include <vector>

struct WorldEventSpawn
{
    int entity = -1;
    int count = 0;
    int minRangeFromPlayer = 0;
    int maxRangeFromPlayer = INT_MAX;
    double chance = 0.0;
    std::string text;
};

struct WorldEvent
{
    int id = 0;
    std::vector<WorldEventSpawn> spawns;
    int minLevel = 1;
    int triggerTurnFirst = 1;
    int triggerTurnLast = INT_MAX;
    double triggerChance = 0.0;
    float eventDelay = 0.0f;
    std::string messageText;
    bool messagePersists = false;
    std::vector<int> disabledEvents;
    std::string animation;
    std::string sound;
};
