// The play step that checks a saved world's history files: each, read by the game's own reader into a
// registry of its own and written again, must give the bytes on disk back, and the log must hold no error.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "Kelvane/io/ConfinedFiles.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "core/WorldHistoryFiles.h"
#include "core/save/SaveGameIO.h"
#include "core/save/WorldManifest.h"
#include "ui/frontend/WorldGenerationScreen.h"
#include "ui/play/PlayDriver.h"
#include "ui/play/PlayFailure.h"

namespace {

// Where two texts part: the line and column, and a little of each from a few bytes before.
std::string describeFirstDifference(const std::string& onDisk, const std::string& again)
{
    // Given both ends, mismatch stops at the shorter text's end, so when one text merely continues
    // the other, the difference lies at the shorter one's length.
    const auto [left, right] = std::mismatch(onDisk.begin(), onDisk.end(), again.begin(), again.end());
    const auto at = static_cast<std::size_t>(left - onDisk.begin());
    const std::size_t lineStart = onDisk.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(onDisk.begin(), left, '\n'));
    const std::size_t column = at - (lineStart == std::string::npos || at == 0 ? 0 : lineStart + 1) + 1;
    // Backs up 20 bytes but not past the start: byte 50 gives 30, byte 5 gives 0.
    const std::size_t from = at - std::min<std::size_t>(at, 20);
    const auto excerpt = [from](const std::string& text) { return text.substr(std::min(from, text.size()), 60); };
    return fmt::format("line {}, column {} (byte {}): on disk {:?}, written again {:?}", line, column, at,
                       excerpt(onDisk), excerpt(again));
}

} // namespace

// Runs its checks in order and ends at the first that fails, since playFail throws; a later file
// is not looked at once an earlier one differs.
void PlayDriver::checkHistoryReload()
{
    const auto* screen =
        dynamic_cast<const WorldGenerationScreen*>(game.getScreenList().getScreen(ScreenId::WorldGeneration));
    // The screen can be in the list without being the one shown, so both are tested.
    if (screen == nullptr || currentScreen() != ScreenId::WorldGeneration)
        playFail("the world screen is not showing");
    if (screen->runGoing())
        playFail("the world's history still runs");
    const std::string& chosen = screen->world.chosenWorld;
    // No world chosen and a world without a folder both end up as an empty optional, and so in the
    // same failure.
    const std::optional<std::string> folder =
        chosen.empty() ? std::nullopt : SaveGameIO::instance().worldFolderPath(chosen);
    if (!folder)
        playFail(fmt::format("the world chosen in the list, \"{}\", has no save folder", chosen));
    for (const WorldHistoryFile& file : worldHistoryFiles) {
        std::string onDisk;
        const Kelvane::ConfinedResult read = Kelvane::readConfinedFile(*folder, file.name, onDisk, largestSaveFileBytes);
        if (!read)
            playFail(fmt::format("{} of \"{}\" does not read: {}", file.name, chosen, read.reason));
        std::string again;
        std::string refused;
        try {
            again = file.reread(onDisk);
        } catch (const std::exception& e) {
            // The reader's refusal is kept as text, so that the failure below can name the file
            // and the world with it.
            refused = e.what();
        }
        if (!refused.empty())
            playFail(fmt::format("{} of \"{}\" does not load: {}", file.name, chosen, refused));
        // Compared byte for byte: a change in spacing or key order alone fails too.
        if (again != onDisk)
            playFail(fmt::format("{} of \"{}\", loaded and saved again, is not the file on disk: {}", file.name,
                                 chosen, describeFirstDifference(onDisk, again)));
    }
    // Asked after the loop, so that an error logged while a file was reread, without an exception,
    // fails the step as well.
    std::size_t offset = 0;
    const std::string errors = newErrorLines(offset);
    if (!errors.empty())
        playFail("logs/errors.log holds error lines:\n" + errors);
    std::printf("play: the history files of \"%s\" load and save again unchanged\n", chosen.c_str());
    std::fflush(stdout);
}
