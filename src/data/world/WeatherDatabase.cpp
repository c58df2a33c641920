#include "data/world/WeatherDatabase.h"

WeatherDatabase& WeatherDatabase::instance()
{
    static WeatherDatabase database;
    return database;
}

void WeatherDatabase::setDefinitions(const std::vector<WeatherDefinition>& list)
{
    definitions = list;
}

void WeatherDatabase::clear()
{
    definitions.clear();
}
