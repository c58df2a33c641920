/*
 * Builds a fixture's path from the source root and parses the file into a JSON value.
 */
#pragma once
// Small JSON fixtures of the registry tests, read from tests/fixtures/registries.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "Kelvane/io/Files.h"
#include "SourceTree.h"

inline std::string registryFixturePath(const std::string& name)
{
    return (sourceRoot() / "tests" / "fixtures" / "registries" / name).string();
}

inline nlohmann::json registryFixture(const std::string& name)
{
    std::string text;
    // An unreadable file throws here instead of reaching the parser as empty text; malformed JSON
    // throws from parse.
    if (!Kelvane::readFile(registryFixturePath(name), text))
        throw std::runtime_error("missing fixture " + name);
    return nlohmann::json::parse(text);
}
