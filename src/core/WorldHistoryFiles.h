#pragma once
// The world-history registries as files of a saved world, one line each, so that saving, loading
// and the world reset reach every one of them. Each takes its registry's lock itself: the shared side
// to write, the exclusive side to read or reset; the caller holds no registry lock.

#include <array>
#include <string>
#include <string_view>

struct WorldHistoryFile
{
    const char* name;
    std::string (*write)();
    // A text that does not read throws SaveTextError and leaves the registry as it was.
    void (*read)(std::string_view text);
    void (*reset)();
    // The text read into a registry of its own and written again, the live one untouched: what a load
    // of the file followed by a save would write. Throws as read does.
    std::string (*reread)(std::string_view text);
};

extern const std::array<WorldHistoryFile, 6> worldHistoryFiles;
