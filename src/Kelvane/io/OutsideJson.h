#pragma once
// The one way a JSON file from outside the program (mods, settings, key maps, saved worlds' summaries,
// workshop metadata) becomes a document: a regular file, opened without blocking and never through a
// link at its last part, no larger than a cap, and parsed with its nesting bounded while it is parsed,
// so nothing that walks the document later (copies, comparisons, dumps, the loaders) recurses deeply.
// A value nested too deep is read as null and named by its key; the rest of the file still loads.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace Kelvane {

// Far deeper than any file the game writes or ships, shallow enough for any stack.
inline constexpr std::size_t deepestOutsideJson = 256;
// The largest outside JSON file taken; the game's own largest is a few hundred kilobytes.
inline constexpr std::size_t largestOutsideJson = 32u << 20;

struct BoundedJsonResult
{
    // Set when the text parsed; `document` is then complete but for the values cut below.
    bool parsed = false;
    // Why the text did not parse, with the place; empty when it did.
    std::string error;
    // The keys ("/a/3/b") of the values read as null for nesting deeper than the bound.
    std::vector<std::string> cutKeys;
};

// Parses `text` into `document` (left as it was unless parsed) with at most `deepest` levels of
// arrays and objects; a value that opens a level below that becomes null. Never throws.
BoundedJsonResult parseBoundedJson(std::string_view text, nlohmann::json& document,
                                   std::size_t deepest = deepestOutsideJson);

// Reads `name` below the folder `base` (confined as readConfinedFile walks it) and parses it as
// parseBoundedJson does. Every failure and every cut value is logged to "errors.log" with the path
// and the key; false, with `document` untouched, when there is no document.
bool readOutsideJson(nlohmann::json& document, const std::string& base, const std::string& name,
                     std::size_t largest = largestOutsideJson);

// The same for a path whose last part alone is the file.
bool readOutsideJsonFile(nlohmann::json& document, const std::string& path,
                         std::size_t largest = largestOutsideJson);

// Where keepUnreadableCopy keeps its copy: "<path>.unreadable".
std::string unreadableCopyPath(const std::string& path);

// A user file (settings, key map) that could not be read is copied beside itself before the game's
// defaults may be written over it; one copy, the latest. False, logged, when there is nothing to copy
// (no regular file, or one past the size cap) or the copy cannot be written.
bool keepUnreadableCopy(const std::string& path);
// The regular file at `path` (not through a link) copied as `copyPath`; false, logged, as above.
bool keepCopy(const std::string& path, const std::string& copyPath);

// Whether `path` itself is a symbolic link, followed or not; false when there is nothing there.
bool isSymbolicLink(const std::string& path);

} // namespace Kelvane
