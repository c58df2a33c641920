#pragma once
// How a failed entry of a definition file is named in its error line.

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

// The entry's "name" text; its raw value or its position when it has no usable name.
std::string entryName(const nlohmann::json& entry, std::size_t index);
