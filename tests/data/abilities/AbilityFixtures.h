#pragma once
// Reads the small JSON files under tests/fixtures/abilities/.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "SourceTree.h"
#include <nlohmann/json.hpp>

inline nlohmann::json abilityFixture(const std::string& name)
{
    std::ifstream file(sourceRoot() / "tests" / "fixtures" / "abilities" / name);
    return nlohmann::json::parse(file);
}
