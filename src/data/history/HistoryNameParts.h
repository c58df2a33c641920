#pragma once
// The words from which the world history names states, settlements, families, companies, battles
// and wars. The race loader fills the race tables from each race's name-part files; the companies
// file replaces the company, battle and war tables whole.
//
// Filled while mods load, before any world is made; afterwards only read, so history tasks may ask for
// names side by side without a lock. A name whose words are missing or empty comes out "Unknown".

#include <map>
#include <string>
#include <vector>

class HistoryNameParts
{
  public:
    using Words = std::vector<std::string>;

    static HistoryNameParts& instance();

    // Each replaces the list kept for the race.
    void setStatePrefixes(const std::string& raceId, Words words)
    {
        statePrefixes[raceId] = std::move(words);
    }
    void setStateSuffixes(const std::string& raceId, Words words)
    {
        stateSuffixes[raceId] = std::move(words);
    }
    void setSettlementPrefixes(const std::string& raceId, Words words)
    {
        settlementPrefixes[raceId] = std::move(words);
    }
    void setSettlementSuffixes(const std::string& raceId, Words words)
    {
        settlementSuffixes[raceId] = std::move(words);
    }
    void setSurnamePrefixes(const std::string& raceId, Words words)
    {
        surnamePrefixes[raceId] = std::move(words);
    }
    void setSurnameSuffixes(const std::string& raceId, Words words)
    {
        surnameSuffixes[raceId] = std::move(words);
    }

    // Each draws one word per list with the global random engine.
    std::string stateName(const std::string& raceId) const;
    std::string settlementName(const std::string& raceId) const;
    std::string familyName(const std::string& raceId) const;
    std::string companyName() const;
    // Falls back to the words of key 0 when the key has none.
    std::string battleName(int key) const;
    std::string warName(const std::string& key) const;

    // By race id.
    std::map<std::string, Words> statePrefixes;
    std::map<std::string, Words> stateSuffixes;
    std::map<std::string, Words> settlementPrefixes;
    std::map<std::string, Words> settlementSuffixes;
    std::map<std::string, Words> surnamePrefixes;
    std::map<std::string, Words> surnameSuffixes;
    Words companyPrefixes;
    Words companySuffixes;
    // By biome type.
    std::map<int, Words> battlePrefixes;
    std::map<int, Words> battleSuffixes;
    // By war key.
    std::map<std::string, Words> warBeginnings;
    std::map<std::string, Words> warPrefixes;
    std::map<std::string, Words> warSuffixes;

    HistoryNameParts() = default;
    HistoryNameParts(const HistoryNameParts&) = delete;
    HistoryNameParts& operator=(const HistoryNameParts&) = delete;
};
