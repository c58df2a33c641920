/*
 * Reads JSON files into documents with a bound on both size and nesting. readOutsideJsonFile
 * splits a path and hands it to readOutsideJson, which gets the text through readConfinedFile and
 * gives it to parseBoundedJson. There the parser sends its events to BoundedJsonSax, which passes
 * them on to the library's builder or drops them while a value is being skipped. Failures and cut
 * keys come back in a BoundedJsonResult, which readOutsideJson turns into log lines. keepCopy uses
 * the same confined read to save a file's bytes under another name.
 */
#include "Kelvane/io/OutsideJson.h"

#include <filesystem>

#include <fmt/format.h>

#include "Kelvane/io/ConfinedFiles.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/log/Logger.h"

namespace Kelvane {

namespace {

// Cut keys named in the log for one file; a file with more only counts them.
constexpr std::size_t cutKeysLogged = 5;
// A key from outside is shortened in messages, and so is a deep one.
constexpr std::size_t longestKeyShown = 64;
constexpr std::size_t levelsShown = 12;

// Hands the parser's events to the library's own document builder, except below the bound: a value
// that opens a level there is passed over whole and stands as null.
class BoundedJsonSax
{
  public:
    using json = nlohmann::json;

    // The builder writes into `document` while the parse runs, and `result` is kept by reference,
    // so both must outlive this object.
    BoundedJsonSax(json& document, std::size_t deepest, BoundedJsonResult& result)
        : builder(document, false), deepest(deepest), result(result)
    {
    }

    bool null() { return scalar([&] { return builder.null(); }); }
    bool boolean(bool value) { return scalar([&] { return builder.boolean(value); }); }
    bool number_integer(json::number_integer_t value)
    {
        return scalar([&] { return builder.number_integer(value); });
    }
    bool number_unsigned(json::number_unsigned_t value)
    {
        return scalar([&] { return builder.number_unsigned(value); });
    }
    bool number_float(json::number_float_t value, const json::string_t& text)
    {
        return scalar([&] { return builder.number_float(value, text); });
    }
    bool string(json::string_t& value) { return scalar([&] { return builder.string(value); }); }
    bool binary(json::binary_t& value) { return scalar([&] { return builder.binary(value); }); }

    bool start_object(std::size_t elements) { return open(false, [&] { return builder.start_object(elements); }); }
    bool start_array(std::size_t elements) { return open(true, [&] { return builder.start_array(elements); }); }
    bool end_object() { return close([&] { return builder.end_object(); }); }
    bool end_array() { return close([&] { return builder.end_array(); }); }

    bool key(json::string_t& value)
    {
        // The builder has not opened the object this key belongs to, so the key must not reach it.
        if (skipping > 0)
            return true;
        levels.back().key = value;
        return builder.key(value);
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error)
    {
        result.error = error.what();
        return false;
    }

  private:
    struct Level
    {
        bool array = false;
        std::size_t next = 0;
        std::string key;
    };

    // An element of an array takes its index as it starts.
    void countElement()
    {
        // Object members already got their name from key(). In an array the first element gets
        // "0", the next "1"; events inside a skipped value never come here, so later indexes stay
        // right.
        if (!levels.empty() && levels.back().array)
            levels.back().key = std::to_string(levels.back().next++);
    }

    template <class Forward>
    bool scalar(Forward forward)
    {
        if (skipping > 0)
            return true;
        countElement();
        return forward();
    }

    template <class Forward>
    bool open(bool array, Forward forward)
    {
        if (skipping > 0) {
            // Counted rather than pushed, so that close() can tell the cut value's own end from
            // the ends inside it.
            ++skipping;
            return true;
        }
        countElement();
        // With `deepest` 2, [[[1], 5]] opens two levels, and the third array finds levels.size()
        // at 2. Its key "/0/0" is recorded, and the document becomes [[null, 5]].
        if (levels.size() >= deepest) {
            result.cutKeys.push_back(currentKey());
            skipping = 1;
            return true;
        }
        levels.push_back({array, 0, {}});
        return forward();
    }

    template <class Forward>
    bool close(Forward forward)
    {
        if (skipping > 0) {
            // The null goes in at the end of the cut value, where the builder still waits at its
            // key or array slot. No level is popped, as open() pushed none for it.
            if (--skipping == 0)
                return builder.null();
            return true;
        }
        levels.pop_back();
        return forward();
    }

    std::string currentKey() const
    {
        std::string key;
        for (const Level& level : levels) {
            // The element's offset in the vector is its depth, so the thirteenth level is replaced
            // by the total, such as "/... (256 levels)".
            if (&level - levels.data() == static_cast<std::ptrdiff_t>(levelsShown)) {
                key += fmt::format("/... ({} levels)", levels.size());
                break;
            }
            std::string_view part = level.key;
            key += '/';
            key += part.substr(0, longestKeyShown);
            if (part.size() > longestKeyShown)
                key += "...";
        }
        // Empty only when no level is open, that is when the root value itself is cut because
        // `deepest` is 0.
        return key.empty() ? std::string("/") : key;
    }

    nlohmann::detail::json_sax_dom_parser<json> builder;
    std::size_t deepest;
    BoundedJsonResult& result;
    std::vector<Level> levels;
    // Levels open inside the value being passed over; 0 when none is.
    std::size_t skipping = 0;
};

bool logReadFailure(const std::string& shown, const std::string& cause)
{
    getLogger("errors.log")->error("Unable to load file {}. Cause: {}", shown, cause);
    return false;
}

} // namespace

BoundedJsonResult parseBoundedJson(std::string_view text, nlohmann::json& document, std::size_t deepest)
{
    BoundedJsonResult result;
    // Built apart from `document`, because a failing parse can leave a half-built value behind.
    nlohmann::json parsed;
    try {
        BoundedJsonSax sax(parsed, deepest, result);
        // As a stream reads: the first value counts, whatever follows it.
        result.parsed = nlohmann::json::sax_parse(text, &sax, nlohmann::json::input_format_t::json, false) &&
                        result.error.empty();
    } catch (const std::exception& error) {
        // The builder's own failures (a number too large for the document's types and the like).
        result.error = error.what();
        result.parsed = false;
    }
    if (!result.parsed) {
        if (result.error.empty())
            result.error = "the text is not a JSON document";
        result.cutKeys.clear();
        return result;
    }
    document = std::move(parsed);
    return result;
}

bool readOutsideJson(nlohmann::json& document, const std::string& base, const std::string& name,
                     std::size_t largest)
{
    const std::string shown = base.empty() ? name : fmt::format("{}/{}", base, name);
    std::string text;
    if (ConfinedResult read = readConfinedFile(base, name, text, largest); !read)
        return logReadFailure(shown, read.reason);
    // Uses the default bound, the same deepestOutsideJson that the messages below quote; a
    // different bound here needs them changed too.
    BoundedJsonResult parsed = parseBoundedJson(text, document);
    if (!parsed.parsed)
        return logReadFailure(shown, parsed.error);
    auto log = getLogger("errors.log");
    for (std::size_t i = 0; i < parsed.cutKeys.size() && i < cutKeysLogged; ++i)
        log->error("File {}: the value of key {} is nested deeper than {} levels and is read as null.", shown,
                   parsed.cutKeys[i], deepestOutsideJson);
    // With 8 cut values, five are named above and this line reports 3 more.
    if (parsed.cutKeys.size() > cutKeysLogged)
        log->error("File {}: {} more values nested deeper than {} levels are read as null.", shown,
                   parsed.cutKeys.size() - cutKeysLogged, deepestOutsideJson);
    return true;
}

std::string unreadableCopyPath(const std::string& path)
{
    return path + ".unreadable";
}

bool keepCopy(const std::string& path, const std::string& copyPath)
{
    const std::filesystem::path whole(path);
    std::string text;
    if (ConfinedResult read =
            readConfinedFile(whole.parent_path().string(), whole.filename().string(), text, largestOutsideJson);
        !read) {
        getLogger("errors.log")->error("No copy of {} is kept: {}", path, read.reason);
        return false;
    }
    // Reached only after the whole source was read, so a failed read leaves an earlier copy at
    // `copyPath` alone.
    return writeFile(text, copyPath);
}

bool keepUnreadableCopy(const std::string& path)
{
    if (!keepCopy(path, unreadableCopyPath(path)))
        return false;
    getLogger("errors.log")->warn("File {} could not be read; a copy of it is kept as {}.", path,
                                  unreadableCopyPath(path));
    return true;
}

bool isSymbolicLink(const std::string& path)
{
    // With an error code the check does not throw; a path that cannot be examined also gives
    // false.
    std::error_code error;
    return std::filesystem::is_symlink(path, error);
}

bool readOutsideJsonFile(nlohmann::json& document, const std::string& path, std::size_t largest)
{
    const std::filesystem::path whole(path);
    const std::string leaf = whole.filename().string();
    // A path such as "saves/" has an empty last part, and "." or ".." would name a folder.
    if (leaf.empty() || leaf == "." || leaf == "..")
        return logReadFailure(path, "not a file name");
    return readOutsideJson(document, whole.parent_path().string(), leaf, largest);
}

} // namespace Kelvane
