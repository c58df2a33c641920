#pragma once
// Where the source tree is, for tests that read fixtures or the core mod: ctest names it in
// TOLVREN_SOURCE_DIR; a test run by hand finds it from this file's own place.

#include <cstdlib>
#include <filesystem>

inline std::filesystem::path sourceRoot()
{
    if (const char* root = std::getenv("TOLVREN_SOURCE_DIR"))
        return root;
    return std::filesystem::absolute(std::filesystem::path(__FILE__)).parent_path().parent_path();
}
