#pragma once
// Every JSON document of the program is read and written through these.

#include <string>

#include <nlohmann/json.hpp>

namespace Kelvane {

// Pretty-printed with an indent of 4 and a final line feed, written atomically.
// False, with the path and reason logged, when the file could not be written.
bool writeJsonFile(const nlohmann::json& document, const std::string& path);

// Parses the file into `document`; failures are logged as "Unable to load file {}. Cause: {}"
// and leave `document` as it was. True when a document was read.
bool readJsonFile(nlohmann::json& document, const std::string& path);

} // namespace Kelvane
