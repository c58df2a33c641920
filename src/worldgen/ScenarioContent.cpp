#include "worldgen/ScenarioContent.h"

// Scenario content is not placed yet: the area comes back as it went in.
LocationRect placeSimpleLocation(std::mt19937_64&, Manager&, const LocationRect& area, const SpecialLocation&,
                                 const ProceduralMapSettings&, int, const std::string&, int)
{
    return area;
}

// Scenario content is not placed yet: a cavern or dungeon stays empty.
void placeLocationContent(std::mt19937_64&, const LocationRect&, const SpecialLocation&, Manager&,
                          const ProceduralMapSettings&, int, int, const std::string&)
{
}

void placeScenarioContent(std::mt19937_64&, const LocationRect&, const SpecialLocation&, const LocationScenario&,
                          Manager&, const ProceduralMapSettings&, int, int, const std::string&)
{
}
