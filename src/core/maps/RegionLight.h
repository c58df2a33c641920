#pragma once
// What the light reset keeps of a level between turns: a level's daylight follows from its light
// before, its cover and the clock's phase alone, so a level nothing changed on takes the kept light back.

#include <vector>

struct LevelLightMemo
{
    float ambient = -1.0f;
    int width = 0;
    std::vector<float> before;
    std::vector<float> after;
    std::vector<bool> covered;
};
