/*
 * Reads mod documents through a process-wide store of texts and parsed documents guarded by one
 * mutex. The text comes from disk on each call and is compared in full with the kept one, so a
 * changed file is never answered from an old document. The lock is held for the lookup and for
 * storing, not while reading or parsing.
 */
#include "data/mods/ModFileCache.h"

#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "Kelvane/io/ConfinedFiles.h"
#include "Kelvane/io/OutsideJson.h"

using nlohmann::json;

namespace {

struct KeptFile
{
    std::string text;
    // Set once the same text was read a second time.
    std::optional<json> document;
};

struct KeptFiles
{
    std::mutex mutex;
    std::map<std::string, KeptFile> byPath;
    // The sum of the text sizes in byPath. Each insert, replacement and erase must adjust it; the
    // parsed documents are not counted.
    std::size_t textBytes = 0;
};

// Past this much kept text (mods being written and rewritten, a fuzzer's files) all is dropped.
constexpr std::size_t mostKeptText = 64u << 20;

KeptFiles& keptFiles()
{
    static KeptFiles kept;
    return kept;
}

void keep(KeptFiles& kept, const std::string& path, std::string&& text, std::optional<json> document)
{
    auto found = kept.byPath.find(path);
    // The old text is taken off first, so a replacement is not counted twice: with 60 MiB kept, 10
    // of them for this path, a new text of 12 MiB gives 62 and fits under 64.
    if (found != kept.byPath.end())
        kept.textBytes -= found->second.text.size();
    if (kept.textBytes + text.size() > mostKeptText) {
        kept.byPath.clear();
        kept.textBytes = 0;
        // Clearing invalidates the iterator; it must become end() so that the code below inserts a
        // new entry.
        found = kept.byPath.end();
    }
    kept.textBytes += text.size();
    if (found == kept.byPath.end())
        found = kept.byPath.emplace(path, KeptFile{}).first;
    found->second.text = std::move(text);
    found->second.document = std::move(document);
}

} // namespace

bool readKeptModDocument(json& document, const std::string& folder, const std::string& name)
{
    std::string text;
    // The ordinary reader produces the result and the log lines for a file that cannot be read
    // here.
    if (!Kelvane::readConfinedFile(folder, name, text, Kelvane::largestOutsideJson))
        return Kelvane::readOutsideJson(document, folder, name);
    const std::string path = folder + "/" + name;
    KeptFiles& kept = keptFiles();
    bool metBefore = false;
    {
        std::lock_guard lock(kept.mutex);
        if (auto found = kept.byPath.find(path); found != kept.byPath.end() && found->second.text == text) {
            if (found->second.document) {
                document = *found->second.document;
                return true;
            }
            metBefore = true;
        }
    }
    // Two threads may parse the same file at once; the one that stores last replaces the other's
    // entry.
    json parsed;
    const Kelvane::BoundedJsonResult result = Kelvane::parseBoundedJson(text, parsed);
    if (!result.parsed || !result.cutKeys.empty()) {
        {
            std::lock_guard lock(kept.mutex);
            if (auto found = kept.byPath.find(path); found != kept.byPath.end()) {
                kept.textBytes -= found->second.text.size();
                kept.byPath.erase(found);
            }
        }
        // Read again to log what it logs.
        return Kelvane::readOutsideJson(document, folder, name);
    }
    {
        std::lock_guard lock(kept.mutex);
        // `parsed` is copied into the store here, so this must come before it is moved into the
        // caller's document.
        keep(kept, path, std::move(text), metBefore ? std::optional<json>(parsed) : std::nullopt);
    }
    document = std::move(parsed);
    return true;
}

void forgetKeptModDocuments()
{
    KeptFiles& kept = keptFiles();
    std::lock_guard lock(kept.mutex);
    kept.byPath.clear();
    kept.textBytes = 0;
}
