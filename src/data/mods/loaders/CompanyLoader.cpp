/*
 * Loads the words from which company, battle and war names are put together, out of a mod's
 * companies.json. Data flows in three steps: the JSON becomes word lists by name, `take` moves the
 * known lists into a CompanyNames, and loadCompanies stores that in the shared HistoryNameParts. A
 * DataReadError on the way stops the load before anything is stored, so the names are replaced
 * together or not at all. Mods therefore don't add to each other here: the last file read without
 * error wins.
 */
#include "Kelvane/io/Files.h"
#include "data/history/HistoryNameParts.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/mods/loaders/LoaderHelpers.h"
#include "data/world/Biome.h"

using nlohmann::json;

namespace {

using Words = HistoryNameParts::Words;
using WordLists = std::map<std::string, Words>;

// The seven tables the companies file replaces, built whole before any is stored.
struct CompanyNames
{
    Words companyPrefixes;
    Words companySuffixes;
    // Keyed by the number from biomeFromName, while the war tables below are keyed by the member
    // names found under "wars".
    std::map<int, Words> battlePrefixes;
    std::map<int, Words> battleSuffixes;
    std::map<std::string, Words> warBeginnings;
    std::map<std::string, Words> warPrefixes;
    std::map<std::string, Words> warSuffixes;
};

// An object all of whose members are lists of texts.
WordLists readWordLists(const json& object, std::string_view what)
{
    // The context adds `what` to any error thrown inside, so a message names the section and
    // member, such as wars.abc, that holds the bad list.
    return withContext(what, [&] {
        if (!object.is_object())
            throw DataReadError("expected an object, found " + jsonValueText(object));
        WordLists lists;
        for (const auto& [key, value] : object.items())
            lists[key] = readTextList(object, key);
        return lists;
    });
}

// Moves one named list into the table under `key`, replacing what that key had. A missing list
// adds no key at all, so the table holds no empty entry for it. The source list is used up and
// must not be taken twice.
template <class Key>
void take(WordLists& lists, const std::string& name, std::map<Key, Words>& table, const Key& key)
{
    if (auto found = lists.find(name); found != lists.end())
        table[key] = std::move(found->second);
}

// The same for a table that is a single list; when the name is missing, the list stays as it was.
void take(WordLists& lists, const std::string& name, Words& list)
{
    if (auto found = lists.find(name); found != lists.end())
        list = std::move(found->second);
}

// Each member of the section is an object of word lists.
std::map<std::string, WordLists> readSection(const json& document, std::string_view key)
{
    // A missing section is no error and gives an empty map, so the loops in readCompanyNames
    // simply do nothing.
    std::map<std::string, WordLists> section;
    const json* value = presentMember(document, key);
    if (!value)
        return section;
    if (!value->is_object())
        throw DataReadError(std::string(key) + ": expected an object, found " + jsonValueText(*value));
    for (const auto& [name, lists] : value->items())
        section[name] = readWordLists(lists, std::string(key) + "." + name);
    return section;
}

// Picks out the lists it knows and ignores members of other names. Every section is optional, but
// one that is there has to be well formed in full, even in the lists that are then ignored.
CompanyNames readCompanyNames(const json& document)
{
    if (!document.is_object())
        throw DataReadError("expected an object, found " + jsonValueText(document));
    CompanyNames names;
    for (auto& [key, lists] : readSection(document, "wars")) {
        take(lists, "beginning", names.warBeginnings, key);
        take(lists, "prefixes", names.warPrefixes, key);
        take(lists, "suffixes", names.warSuffixes, key);
    }
    // Names the biome table does not know all stand for biome 0; the last of them in key order wins.
    for (auto& [biomeName, lists] : readSection(document, "battles")) {
        // Prefixes and suffixes are taken separately. If unknown names "aaa" and "zzz" both map to
        // 0 and "zzz" has only prefixes, biome 0 ends up with the prefixes of "zzz" and the
        // suffixes of "aaa".
        const int biome = biomeFromName(biomeName);
        take(lists, "prefixes", names.battlePrefixes, biome);
        take(lists, "suffixes", names.battleSuffixes, biome);
    }
    if (const json* companies = presentMember(document, "companies")) {
        WordLists lists = readWordLists(*companies, "companies");
        take(lists, "prefixes", names.companyPrefixes);
        take(lists, "suffixes", names.companySuffixes);
    }
    return names;
}

} // namespace

// A mod without the file returns before the log line and changes nothing, unlike a mod whose file
// is there but empty of names.
void ModLoader::loadCompanies(const std::string& modName, const std::string& folder)
{
    const std::string path = folder + "/npc/companies/companies.json";
    if (!Kelvane::fileExists(path))
        return;
    auto log = modLog();
    log->info("*** Loading companies from mod {}. Company, battle and war names are always overriden.",
              modName);
    // A file that does not parse leaves the names of earlier mods in force.
    if (!readModFile(document, path))
        return;
    CompanyNames names;
    try {
        names = readCompanyNames(document);
    } catch (const DataReadError& error) {
        log->error("Unable to load companies data from {}. Cause: {}", path, error.what());
        return;
    }
    // The file replaces all seven tables, also those it leaves empty.
    HistoryNameParts& parts = HistoryNameParts::instance();
    // All reading is done by now, so bad data can no longer stop the replacement halfway.
    parts.companyPrefixes = std::move(names.companyPrefixes);
    parts.companySuffixes = std::move(names.companySuffixes);
    parts.battlePrefixes = std::move(names.battlePrefixes);
    parts.battleSuffixes = std::move(names.battleSuffixes);
    parts.warBeginnings = std::move(names.warBeginnings);
    parts.warPrefixes = std::move(names.warPrefixes);
    parts.warSuffixes = std::move(names.warSuffixes);
}
