#pragma once
// Small questions asked of a definition's JSON everywhere in this folder.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// True when the definition's "components" array holds the text `key`; a definition without that
// array lists nothing.
bool listsComponent(const nlohmann::json& definition, std::string_view key);
// True when the definition has the top-level member `key`.
bool hasKey(const nlohmann::json& definition, std::string_view key);
// An array of ids; empty when the key is absent or null. Throws DataReadError for other values.
std::vector<std::string> optionalIdList(const nlohmann::json& object, std::string_view key);
// The definition's "name" when it is a text, else the empty text.
std::string nameOf(const nlohmann::json& definition);
