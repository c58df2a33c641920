// The play steps of a game's end: the player wins and the ending begins, and the records the cemetery
// holds afterwards.

#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Kelvane/io/Files.h"
#include "Kelvane/io/UserFolders.h"
#include "components/Player.h"
#include "data/manager/Manager.h"
#include "ui/play/PlayDriver.h"
#include "ui/play/PlayFailure.h"

namespace {

// Every record a whole object; a temporary of a write that never finished counts as a fault.
int playWholeRecords(const std::string& folder)
{
    namespace fs = std::filesystem;
    int records = 0;
    // With an error code given, a folder that is missing or cannot be opened yields an empty range
    // instead of an exception, so it counts as 0 records.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (Kelvane::isTemporaryFileName(name))
            playFail(fmt::format("the cemetery holds a half-written record: {}", name));
        std::string text;
        if (!Kelvane::readFile(entry.path().string(), text))
            playFail(fmt::format("the cemetery record {} cannot be read", name));
        // With exceptions turned off, broken text parses to a discarded value, which is no object
        // and so fails the test below.
        const nlohmann::json record = nlohmann::json::parse(text, nullptr, false);
        // The size must match exactly: a record with 34 or 36 top-level keys fails even when score
        // and name are there.
        if (!record.is_object() || !record.contains("score") || !record.contains("name") || record.size() != 35)
            playFail(fmt::format("the cemetery record {} is not whole", name));
        std::printf("play: %s scored %s\n", name.c_str(), record["score"].dump().c_str());
        ++records;
    }
    return records;
}

} // namespace

// Only queues a tick; both checks on the world wait until that tick runs. Either verb needs a
// first number: the state to set for "ending", otherwise the count of records expected.
void PlayDriver::startEndingStep(const PlayStep& step)
{
    if (step.verb == "ending") {
        const int state = static_cast<int>(step.numbers[0]);
        ticks.push_back([this, state] {
            Manager& manager = Manager::instance();
            const int hero = player();
            if (hero == 0 || !manager.has<Player>(hero))
                throw std::runtime_error("there is no player to win");
            manager.getComponent<Player>(hero).state = state;
            return Tick::Next;
        });
        return;
    }
    const int wanted = static_cast<int>(step.numbers[0]);
    // The folder is read when the tick runs, so records written since the step was queued count
    // too.
    ticks.push_back([wanted] {
        const int found = playWholeRecords(getCemeteryPath());
        if (found != wanted)
            playFail(fmt::format("the cemetery holds {} records, not {}", found, wanted));
        return Tick::Next;
    });
}
