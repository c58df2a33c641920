#include "Kelvane/io/Json.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "Kelvane/io/Files.h"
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
    std::ifstream file;
    errno = 0;
    openInputFile(path, file);
    if (!file.is_open()) {
        std::string cause = errno != 0 ? std::error_code(errno, std::generic_category()).message()
                                       : std::string("the file cannot be opened");
        getLogger("errors.log")->error("Unable to load file {}. Cause: {}", path, cause);
        return false;
    }
    try {
        // Parsed apart first, so a malformed file leaves the caller's document untouched.
        nlohmann::json parsed;
        file >> parsed;
        document = std::move(parsed);
        return true;
    } catch (const std::exception& e) {
        getLogger("errors.log")->error("Unable to load file {}. Cause: {}", path, e.what());
        return false;
    }
}

} // namespace Kelvane
