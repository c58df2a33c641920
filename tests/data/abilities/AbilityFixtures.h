#pragma once
// Reads the small JSON files under tests/fixtures/abilities/.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

inline nlohmann::json abilityFixture(const std::string& name)
{
    std::filesystem::path root = std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "..";
    if (const char* source = std::getenv("TOLVREN_SOURCE_DIR"))
        root = source;
    std::ifstream file(root / "tests" / "fixtures" / "abilities" / name);
    return nlohmann::json::parse(file);
}
