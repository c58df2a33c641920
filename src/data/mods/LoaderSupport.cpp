#include "data/mods/LoaderSupport.h"

#include <filesystem>

#include "Kelvane/io/Files.h"
#include "Kelvane/io/Json.h"
#include "Kelvane/io/SafePath.h"
#include "Kelvane/log/Logger.h"
#include "data/json/JsonRead.h"
#include "data/mods/loaders/DefinitionNames.h"

namespace {

constexpr std::string_view localModsFolder = "data/mods";

} // namespace

bool isCoreModFolder(const std::string& folder)
{
    return std::filesystem::path(folder).lexically_normal() == std::filesystem::path("data/mods/core_2");
}

std::shared_ptr<spdlog::logger> modLog()
{
    return Kelvane::getLogger("errors.log");
}

void logUnableToLoad(std::string_view what, const std::string& path, std::string_view cause)
{
    modLog()->error("Unable to load {} from file {}. Cause: {}", what, path, cause);
}

bool readModFile(nlohmann::json& document, const std::string& path)
{
    document = nlohmann::json();
    return Kelvane::readJsonFile(document, path);
}

std::optional<ParsedModFile> parseModFile(const std::string& path)
{
    ParsedModFile file{path, nlohmann::json()};
    if (!Kelvane::readJsonFile(file.document, path))
        return std::nullopt;
    return file;
}

bool isLocalModPath(const std::string& path)
{
    // Judged on the text, as the loaders form their paths: "data/mods/<mod>/<something>".
    const std::filesystem::path normal = std::filesystem::path(path).lexically_normal();
    auto part = normal.begin();
    for (std::string_view expected : {"data", "mods"}) {
        if (part == normal.end() || part->string() != expected)
            return false;
        ++part;
    }
    int rest = 0;
    for (; part != normal.end(); ++part) {
        if (part->string() == "..")
            return false;
        ++rest;
    }
    return rest >= 2;
}

bool writeBackModFile(const ParsedModFile& file, const std::string& text)
{
    if (!isLocalModPath(file.path)) {
        modLog()->warn("Not writing {} back: only files of mods under {} are rewritten.", file.path,
                       localModsFolder);
        return false;
    }
    return Kelvane::writeFile(text, file.path);
}

std::string tabIndentedJson(const nlohmann::json& document)
{
    return document.dump(1, '\t');
}

std::vector<std::string> listModFolder(const std::string& folder)
{
    return Kelvane::listFiles(folder);
}

std::optional<std::string> modFilePath(const std::string& folder, const std::string& name,
                                       std::string_view source)
{
    std::optional<std::string> path = Kelvane::confinedPath(folder, name);
    if (!path)
        modLog()->error("Refused the file name \"{}\" in {}: it must name a file inside the mod folder {}.",
                        name, source, folder);
    return path;
}

bool isValidModName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

std::size_t jsonEntryCount(const nlohmann::json& value)
{
    if (value.is_null())
        return 0;
    if (value.is_array() || value.is_object())
        return value.size();
    return 1;
}

bool readEntryArray(nlohmann::json& document, const std::string& path, std::string_view singular,
                    std::string_view plural, const std::function<void(const nlohmann::json&)>& read)
{
    if (!readModFile(document, path))
        return false;
    if (!document.is_array()) {
        logUnableToLoad(
            plural, path,
            fmt::format("the file must hold an array of {}, not {}", plural, jsonValueText(document)));
        return false;
    }
    for (std::size_t i = 0; i < document.size(); ++i) {
        try {
            read(document[i]);
        } catch (const std::exception& error) {
            modLog()->error("Unable to load {} {} from file {}. Cause: {}", singular,
                            entryName(document[i], i), path, error.what());
        }
    }
    return true;
}
