#pragma once
// A short floating notice over the world map (water drunk at a river, food found on the way), waiting
// in the game Manager's queue until the world map tab shows it over its region.

#include <string>

#include "Kelvane/render/Color.h"

struct WorldMapNotice
{
    std::string text;
    int value = 0;
    // Kept with the notice for whoever draws it framed; the map draws only the text.
    Kelvane::Color frameColour{128, 105, 103, 255};
    Kelvane::Color shadowColour{128, 105, 103, 255};
    Kelvane::Color outlineColour{128, 105, 103, 255};
    int region = -1;
    // Milliseconds shown.
    float age = 0.0f;
    Kelvane::Color textColour{255, 255, 255, 255};
};
