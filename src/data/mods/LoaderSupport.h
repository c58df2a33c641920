#pragma once
// What every mod file loader shares: the mod log, reading a data file, listing a folder, keeping file
// names from mod data inside the mod folder, and writing a file back into a mod.
//
//     if (!Kelvane::fileExists(path)) { modLog()->info("Missing x.json file, nothing to load."); return; }
//     if (!readModFile(document, path)) return;          // the parse failure is already logged
//     try { ... } catch (const std::exception& error) { logUnableToLoad("x", path, error.what()); }

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <spdlog/logger.h>

// The tile sheets that definitions take their own copy of when they load, by their asset registry id.
namespace DefinitionSheet {
inline constexpr int glyphs = 1;
inline constexpr int abilities = 5;
inline constexpr int items = 6;
inline constexpr int buildings = 23;
inline constexpr int passives = 35;
inline constexpr int portraits = 39;
inline constexpr int skills = 42;
inline constexpr int amplifiers = 43;
inline constexpr int locations = 61;
inline constexpr int stackers = 71;
} // namespace DefinitionSheet

// The mod folder the game itself ships: its assets may not fail, and it keeps the base tile sheets.
bool isCoreModFolder(const std::string& folder);

// Every line of mod loading goes to "logs/errors.log".
std::shared_ptr<spdlog::logger> modLog();

// "Unable to load {what} from file {path}. Cause: {cause}", at error level.
void logUnableToLoad(std::string_view what, const std::string& path, std::string_view cause);

// A path below a mod folder: the folder, taken as it is, and the name inside it.
struct ModPath
{
    std::string folder;
    std::string name;
};

// The mod folder being loaded (a workshop item's folder included), so that its files are read below
// it; "" when none is.
void setLoadingModFolder(const std::string& folder);
// The path split at the mod folder being loaded or at "data/mods/<mod>"; nothing for any other path.
std::optional<ModPath> splitModPath(const std::string& path);

// Empties `document` and parses the file into it (Kelvane/io/OutsideJson.h: regular files below the mod
// folder, never through a link, of bounded size and nesting). False, with the document left empty, when the file
// cannot be read or does not parse (the reason is logged with the path): a loader never goes on with
// half a file.
bool readModFile(nlohmann::json& document, const std::string& path);

// The data files of the mods the last load could not read and left out, in the order met; emptied
// when a load begins (ModLoader::clearAll). A modder is told of them where the mod is shown.
std::vector<std::string>& unreadModFiles();
// Notes a file left out; readModFile notes its own failures.
void noteUnreadModFile(const std::string& path);
// The unread files of mod `name` ("data/mods/<name>/..."), joined for a notice; empty when none.
std::string unreadFilesOfMod(const std::string& name);

// Reads the file at `path`, which must hold an array, into `document` and hands each element to `read`
// in order. A failing element is logged as "Unable to load {singular} {its name} from file {path}.
// Cause: {}" and the others are still read. False when the file does not parse or holds no array.
bool readEntryArray(nlohmann::json& document, const std::string& path, std::string_view singular,
                    std::string_view plural, const std::function<void(const nlohmann::json&)>& read);

// A data file that parsed. Only such a file can be written back.
struct ParsedModFile
{
    std::string path;
    nlohmann::json document;
};

// The parsed file, or nothing (logged) when it cannot be read or does not parse.
std::optional<ParsedModFile> parseModFile(const std::string& path);

// Writes `text` over the parsed file atomically. Only files inside local mods ("data/mods/<mod>/...")
// are written, and never through a symbolic link below the mod folder; a workshop item's folder
// belongs to the store client. False, logged, when refused or when the write failed; the file is then
// as it was.
bool writeBackModFile(const ParsedModFile& file, const std::string& text);
// `text` as the file `name` below the mod folder `folder`, under the same rules; false, logged, with
// the cause (the system's words: no space left, permission denied) in `reason` when given.
bool writeIntoModFolder(const std::string& folder, const std::string& name, std::string_view text,
                        std::string* reason = nullptr);
bool isLocalModPath(const std::string& path);

// The form the game writes entity and milestone files in: one tab per level, keys in bytewise order,
// no final newline.
std::string tabIndentedJson(const nlohmann::json& document);

// The entries (files and folders) of the folder as full paths in name order; empty when it is missing.
std::vector<std::string> listModFolder(const std::string& folder);

// `name`, a file name taken from mod data, inside the mod folder. Nothing, with an error naming `source`
// (the file and key it came from), when the name is empty, absolute or climbs out with "..".
std::optional<std::string> modFilePath(const std::string& folder, const std::string& name,
                                       std::string_view source);

// Longer than any mod folder name needs, well inside what a file system takes.
inline constexpr std::size_t longestModName = 128;

// A mod name is one folder name: not empty, at most longestModName bytes, no "/" or "\\", not "." or
// "..", no control character.
bool isValidModName(const std::string& name);
// Whether the editors may write into the mod: a valid name, and the core mod only while "debug"
// "enabled" is on.
bool isEditableMod(const std::string& name);

// Entries of an array or object, 0 for null, 1 for any other value.
std::size_t jsonEntryCount(const nlohmann::json& value);
