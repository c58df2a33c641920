/*
 * Gives the mod loaders and editors their common way to mod files. A path is split into a mod
 * folder and a name below it, against either the folder being loaded or data/mods; reads then go
 * through the kept documents and writes through the confined writer. Two function-local statics
 * carry state between calls: the folder being loaded, and the list of files a load could not read.
 * The first also decides whether a failed read is put on that list.
 */
#include "data/mods/LoaderSupport.h"

#include <algorithm>
#include <filesystem>

#include "Kelvane/io/ConfinedFiles.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/io/OutsideJson.h"
#include "Kelvane/io/SafePath.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "data/json/JsonRead.h"
#include "data/mods/ModFileCache.h"
#include "data/mods/loaders/DefinitionNames.h"

namespace {

constexpr std::string_view localModsFolder = "data/mods";

// Empty means that no load is running. The accessor returns a reference, so the setter writes
// through it.
std::string& loadingModFolder()
{
    static std::string folder;
    return folder;
}

// Judged on the text, as the loaders form their paths: "data/mods/<mod>/<something>". The mod folder
// is taken as it is; below it, nothing is followed through a link (the confined routines' rule).
std::optional<ModPath> splitLocalModPath(const std::string& path)
{
    // Normalising works on the text alone: "data/mods/a/../b/x.json" turns into
    // "data/mods/b/x.json" and splits into the folder "data/mods/b" and the name "x.json".
    const std::filesystem::path normal = std::filesystem::path(path).lexically_normal();
    auto part = normal.begin();
    for (std::string_view expected : {"data", "mods"}) {
        if (part == normal.end() || part->string() != expected)
            return std::nullopt;
        ++part;
    }
    if (part == normal.end() || !isValidModName(part->string()))
        return std::nullopt;
    ModPath split{fmt::format("{}/{}", localModsFolder, part->string()), {}};
    for (++part; part != normal.end(); ++part) {
        // A trailing slash leaves an empty last part, so "data/mods/a/" is refused here.
        if (part->string() == ".." || part->empty())
            return std::nullopt;
        split.name += (split.name.empty() ? "" : "/") + part->string();
    }
    // The mod folder on its own names no file.
    if (split.name.empty())
        return std::nullopt;
    return split;
}

} // namespace

bool isCoreModFolder(const std::string& folder)
{
    // Normalising lets "data/mods/./core_2" match too; a trailing slash still makes the two paths
    // differ.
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

void setLoadingModFolder(const std::string& folder)
{
    loadingModFolder() = folder;
}

std::optional<ModPath> splitModPath(const std::string& path)
{
    const std::string& loading = loadingModFolder();
    // The length test demands at least one character after the slash. The slash test keeps the
    // loading folder "data/mods/a" from claiming "data/mods/ab/x.json". The text is compared as it
    // stands, so loaders must form their paths from the same folder string.
    if (!loading.empty() && path.size() > loading.size() + 1 && path.starts_with(loading) &&
        path[loading.size()] == '/')
        return ModPath{loading, path.substr(loading.size() + 1)};
    if (std::optional<ModPath> local = splitLocalModPath(path))
        return local;
    return std::nullopt;
}

bool readModFile(nlohmann::json& document, const std::string& path)
{
    document = nlohmann::json();
    const std::optional<ModPath> below = splitModPath(path);
    // A path outside the mod folders is read directly and is never kept.
    const bool read = below ? readKeptModDocument(document, below->folder, below->name)
                            : Kelvane::readOutsideJsonFile(document, path);
    // Only a load leaves a file out; the editors read files to look at them.
    if (!read && !loadingModFolder().empty())
        noteUnreadModFile(below ? below->folder + "/" + below->name : path);
    return read;
}

std::vector<std::string>& unreadModFiles()
{
    static std::vector<std::string> files;
    return files;
}

void noteUnreadModFile(const std::string& path)
{
    std::vector<std::string>& files = unreadModFiles();
    // A file that several loaders fail to read is listed once, at the place where it was first
    // met.
    if (std::find(files.begin(), files.end(), path) == files.end())
        files.push_back(path);
}

std::string unreadFilesOfMod(const std::string& name)
{
    // The closing slash keeps mod "a" from collecting the files of mod "ab". For "a", the path
    // "data/mods/a/x.json" adds "x.json" to the text.
    const std::string folder = "data/mods/" + name + "/";
    std::string joined;
    for (const std::string& path : unreadModFiles())
        if (!name.empty() && path.starts_with(folder))
            joined += (joined.empty() ? "" : ", ") + path.substr(folder.size());
    return joined;
}

std::optional<ParsedModFile> parseModFile(const std::string& path)
{
    ParsedModFile file{path, nlohmann::json()};
    if (!readModFile(file.document, path))
        return std::nullopt;
    return file;
}

bool isLocalModPath(const std::string& path)
{
    return splitLocalModPath(path).has_value();
}

bool writeIntoModFolder(const std::string& folder, const std::string& name, std::string_view text,
                        std::string* reason)
{
    Kelvane::ConfinedResult written = Kelvane::writeConfinedFile(folder, name, text);
    if (!written) {
        modLog()->error("Unable to write {}/{} into its mod. Cause: {}", folder, name, written.reason);
        // Written on failure only; after a success the caller's string holds what it held before.
        if (reason)
            *reason = written.reason;
    }
    return static_cast<bool>(written);
}

bool writeBackModFile(const ParsedModFile& file, const std::string& text)
{
    // Split against data/mods only, not against the folder being loaded, so a workshop item's file
    // is refused even while that item loads.
    std::optional<ModPath> below = splitLocalModPath(file.path);
    if (!below) {
        modLog()->warn("Not writing {} back: only files of mods under {} are rewritten.", file.path,
                       localModsFolder);
        return false;
    }
    return writeIntoModFolder(below->folder, below->name, text);
}

std::string tabIndentedJson(const nlohmann::json& document)
{
    // dump throws when a string in the document is not valid UTF-8, so callers must expect an
    // exception here.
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
    if (name.empty() || name.size() > longestModName || name == "." || name == "..")
        return false;
    for (char c : name) {
        // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20;
        // without the cast, names with UTF-8 letters would be refused.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

bool isEditableMod(const std::string& name)
{
    return isValidModName(name) && (name != "core_2" || GlobalSettings::instance().debugEnabled);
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
    // Checked before the loop because indexing by position is only valid on an array.
    if (!document.is_array()) {
        logUnableToLoad(
            plural, path,
            fmt::format("the file must hold an array of {}, not {}", plural, jsonValueText(document)));
        return false;
    }
    for (std::size_t i = 0; i < document.size(); ++i) {
        // The try sits inside the loop so that one bad entry costs only itself. Whatever `read`
        // stored before it threw stays.
        try {
            read(document[i]);
        } catch (const std::exception& error) {
            modLog()->error("Unable to load {} {} from file {}. Cause: {}", singular,
                            entryName(document[i], i), path, error.what());
        }
    }
    // Also true when entries failed: the result speaks of the file, not of its entries.
    return true;
}
