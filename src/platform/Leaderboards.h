#pragma once
// Scores of finished characters on the store's leaderboards: one board per playable race and game
// version, sent one request at a time. Without the store nothing is queued, called or logged.

#include <deque>
#include <string>
#include <unordered_map>

#include "platform/IStoreClient.h"

// The store's names and titles of the boards of one game version, by board index.
class LeaderboardNameTable
{
  public:
    // Minor version 6 or lower, exactly 7, or anything else (the version 8 boards).
    void build(int minorVersion);
    // Sends the score when both tables hold the index; otherwise nothing.
    void submitScore(int index, int score) const;

    std::unordered_map<int, std::string> apiNames;
    std::unordered_map<int, std::string> titles;
};

// 0 ("none") for a race outside the table.
int leaderboardIndexOfRace(const std::string& raceId);

// The notice for an improved rank.
std::string leaderboardResultText(const std::string& title, int score, int newRank, int previousRank);

namespace Kelvane {

class SteamWrapper;

class SteamLeaderboards
{
  public:
    static SteamLeaderboards& instance();
    // Both must outlive it; `wrapper` tells whether the store started.
    SteamLeaderboards(platform::IStoreClient& client, const SteamWrapper& wrapper);

    void submit(const std::string& apiName, const std::string& title, int score);

    std::size_t waiting() const { return requests.size(); }

  private:
    struct Request
    {
        std::string apiName;
        std::string title;
        int score = 0;
    };

    void findLeaderboard(const std::string& apiName);
    void onLeaderboardFound(const platform::StoreCallResult& result, bool ioFailure);
    void onScoreUploaded(const platform::StoreCallResult& result, bool ioFailure);
    // The front request is done, whatever came of it; the next one starts.
    void next();

    platform::IStoreClient& client;
    const SteamWrapper& wrapper;
    std::deque<Request> requests;
    platform::StoreCall findCall = 0;
    platform::StoreCall uploadCall = 0;
};

} // namespace Kelvane

void submitLeaderboardScore(const std::string& apiName, const std::string& title, int score);
