#pragma once
// Where an entity definition was read from, named in every message about its data.

#include <string>

struct DefinitionOrigin
{
    std::string mod;
    std::string file;
};
