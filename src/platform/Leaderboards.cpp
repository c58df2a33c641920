/*
 * Works out which leaderboard belongs to a race and game version, and sends scores to the store
 * one at a time. SteamLeaderboards keeps the scores in a queue whose front is the request under
 * way: finding the board, uploading the score and announcing the rank follow each other as call
 * results. Whether a request succeeds or fails, next() removes it and starts the one behind it, so
 * a failure does not block the queue.
 */
#include "platform/Leaderboards.h"

#include <array>

#include <fmt/format.h>

#include "Kelvane/log/Logger.h"
#include "Kelvane/widgets/ToastList.h"
#include "platform/SteamWrapper.h"
#include "platform/StoreClient.h"

namespace {

struct BoardRace
{
    const char* key;   // in the API name
    const char* title; // in the display title
    int lowestMinor;   // the first version with the board
};

// By board index from 1; index 0 is "none" in every version.
constexpr std::array<BoardRace, 11> kBoardRaces{{{"human", "Human", 0},
                                                 {"dwarf", "Dwarf", 0},
                                                 {"elf", "Elf", 0},
                                                 {"felari", "Felari", 0},
                                                 {"shade", "Hollow Shade", 0},
                                                 {"scaleborn", "Scaleborn", 7},
                                                 {"sporeling", "Sporeling", 7},
                                                 {"gnoll", "Gnoll", 8},
                                                 {"goblin", "Goblin", 8},
                                                 {"orc", "Orc", 8},
                                                 {"bearkin", "Bearkin", 8}}};

// Runs parallel to kBoardRaces: position i in both belongs to board index i + 1, so the two must
// be changed together. "10" stands fourth, giving index 4, the Felari board.
constexpr std::array<const char*, 11> kBoardRaceIds{"0", "1", "2", "10", "26", "23", "32", "31", "4", "8", "33"};

} // namespace

void LeaderboardNameTable::build(int minorVersion)
{
    // Several versions share a set of boards: minor 6 uses the v0.5 names, as in
    // "score_v05_human", and anything above 8 stays with v0.8.
    const int column = minorVersion <= 6 ? 5 : (minorVersion == 7 ? 7 : 8);
    apiNames.clear();
    titles.clear();
    apiNames.emplace(0, "none");
    titles.emplace(0, "None");
    for (std::size_t i = 0; i < kBoardRaces.size(); ++i) {
        const BoardRace& race = kBoardRaces[i];
        // Column 5 keeps the first five races, column 7 adds Scaleborn and Sporeling, and column 8
        // has all eleven.
        if (race.lowestMinor > column)
            continue;
        // Taken from the position in the array, not from the number of boards kept, so a race has
        // the same index in every version.
        const int index = static_cast<int>(i) + 1;
        apiNames.emplace(index, fmt::format("score_v0{}_{}", column, race.key));
        titles.emplace(index, fmt::format("{} Score v0.{}", race.title, column));
    }
}

// An index without a board in the version last built submits nothing.
void LeaderboardNameTable::submitScore(int index, int score) const
{
    const auto name = apiNames.find(index);
    const auto title = titles.find(index);
    if (name != apiNames.end() && title != titles.end())
        submitLeaderboardScore(name->second, title->second, score);
}

// Ids are compared as text; an unknown race gives 0, the "none" entry.
int leaderboardIndexOfRace(const std::string& raceId)
{
    for (std::size_t i = 0; i < kBoardRaceIds.size(); ++i)
        if (raceId == kBoardRaceIds[i])
            return static_cast<int>(i) + 1;
    return 0;
}

std::string leaderboardResultText(const std::string& title, int score, int newRank, int previousRank)
{
    if (newRank == 1)
        return fmt::format("Congratulations!\nWith your score of [color=217,198,17,255]{}[/color] you're "
                           "[color=57,217,17,255]#1[/color] on [color=217,78,17,255]{}[/color] leaderboard!",
                           score, title);
    // A previous rank of 0 stands for no earlier place and shows "-"; moving from 15 to 12 shows
    // "+3".
    const std::string change = previousRank != 0 ? fmt::format("+{}", previousRank - newRank) : "-";
    return fmt::format("Congratulations!\nWith your score of [color=217,198,17,255]{}[/color] you advanced to "
                       "position [color=57,217,17,255]#{}[/color] ([color=57,217,17,255]{}[/color]) on "
                       "[color=118,220,216,255]{}[/color] leaderboard!",
                       score, newRank, change, title);
}

namespace Kelvane {

SteamLeaderboards& SteamLeaderboards::instance()
{
    static SteamLeaderboards leaderboards(platform::storeClient(), SteamWrapper::instance());
    return leaderboards;
}

SteamLeaderboards::SteamLeaderboards(platform::IStoreClient& client, const SteamWrapper& wrapper)
    : client(client), wrapper(wrapper)
{
}

void SteamLeaderboards::submit(const std::string& apiName, const std::string& title, int score)
{
    // Without a running store the score is dropped, not kept for later.
    if (!wrapper.initialised)
        return;
    // Queued before the search starts, because a search that fails at once calls next(), which
    // removes the front.
    requests.push_back({apiName, title, score});
    getLogger("")->info("Attempting to add score {} to leaderboard {}", score, apiName);
    // With more than one queued, a request is already under way and next() will reach this one.
    if (requests.size() == 1)
        findLeaderboard(apiName);
}

// `apiName` may refer to the front request's own text, which next() destroys, so it must not be
// used after that call.
void SteamLeaderboards::findLeaderboard(const std::string& apiName)
{
    if (findCall != 0)
        client.unregisterCallResult(findCall);
    findCall = client.findLeaderboard(apiName);
    getLogger("")->info("Attempting to find leaderboard {}", apiName);
    // Handle 0 means no call was made and no answer will come, so the queue has to be moved on
    // here. next() calls back into this method until a search starts or the queue is empty.
    if (findCall == 0) {
        getLogger("")->error("Unable to find leaderboard '{}' on Steam", apiName);
        next();
        return;
    }
    client.registerCallResult(findCall, [this](const platform::StoreCallResult& result, bool ioFailure) {
        onLeaderboardFound(result, ioFailure);
    });
}

void SteamLeaderboards::onLeaderboardFound(const platform::StoreCallResult& result, bool ioFailure)
{
    // The answered call's handler is already forgotten, so the next search must not try to
    // withdraw it.
    findCall = 0;
    if (requests.empty())
        return;
    // Null when the variant holds another kind of result, which is treated as a failure.
    const auto* found = std::get_if<platform::LeaderboardFindResult>(&result);
    if (ioFailure || found == nullptr || !found->found) {
        // One missing board loses its own score only.
        getLogger("")->error("Unable to find leaderboard '{}' on Steam", requests.front().apiName);
        next();
        return;
    }
    if (uploadCall != 0)
        client.unregisterCallResult(uploadCall);
    // keepBest leaves a better score already on the board in place.
    uploadCall = client.uploadLeaderboardScore(found->leaderboard, platform::LeaderboardUploadMethod::keepBest,
                                               requests.front().score);
    if (uploadCall == 0) {
        getLogger("")->error("Score could not be uploaded to Steam");
        next();
        return;
    }
    client.registerCallResult(uploadCall, [this](const platform::StoreCallResult& uploaded, bool failed) {
        onScoreUploaded(uploaded, failed);
    });
    getLogger("")->info("Found leaderboard, attempting to update");
}

void SteamLeaderboards::onScoreUploaded(const platform::StoreCallResult& result, bool ioFailure)
{
    uploadCall = 0;
    if (requests.empty())
        return;
    const auto* uploaded = std::get_if<platform::LeaderboardScoreUploaded>(&result);
    if (ioFailure || uploaded == nullptr || !uploaded->success) {
        getLogger("")->error("Score could not be uploaded to Steam");
        next();
        return;
    }
    const int newRank = uploaded->globalRankNew;
    const int previousRank = uploaded->globalRankPrevious;
    getLogger("")->info("Score uploaded, previous rank {}, new {}.", previousRank, newRank);
    // Only a first place on the board or a better rank is announced: 0 to 40 and 9 to 7 are, 7 to
    // 7 is not.
    if (newRank > 0 && (previousRank == 0 || newRank < previousRank)) {
        const Request& front = requests.front();
        const std::string text = leaderboardResultText(front.title, front.score, newRank, previousRank);
        ToastList::instance().add(text);
        getLogger("")->info("Triggering message: {}.", text);
    }
    // Comes last because it destroys the request whose title and score the message uses.
    next();
}

// The queue must not be empty here, as pop_front needs an element; the callbacks check for that
// before they get this far.
void SteamLeaderboards::next()
{
    requests.pop_front();
    if (!requests.empty())
        findLeaderboard(requests.front().apiName);
}

} // namespace Kelvane

void submitLeaderboardScore(const std::string& apiName, const std::string& title, int score)
{
    Kelvane::SteamLeaderboards::instance().submit(apiName, title, score);
}
