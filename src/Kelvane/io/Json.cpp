#include "Kelvane/io/Json.h"

#include <fmt/format.h>

#include "Kelvane/io/Files.h"
#include "Kelvane/io/OutsideJson.h"
#include "Kelvane/log/Logger.h"

namespace Kelvane {

bool writeJsonFile(const nlohmann::json& document, const std::string& path)
{
    std::string text;
    try {
        text = document.dump(4) + "\n";
    } catch (const nlohmann::json::exception& e) {
        // A string that is not valid UTF-8 cannot be written as JSON.
        logError(fmt::format("Unable to write file {}, reason: {}", path, e.what()));
        return false;
    }
    return writeFile(text, path);
}

bool readJsonFile(nlohmann::json& document, const std::string& path)
{
    return readOutsideJsonFile(document, path);
}

} // namespace Kelvane
