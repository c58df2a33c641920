#pragma once
// Once a year the saved world is copied into "<backups>/<world folder>/<year>", keeping the three
// newest years before it. Only folders named by a decimal year are ever pruned, oldest by number first;
// nothing else of the folder is touched. The copy is made as "<year>.partial" and renamed once whole,
// so a half copy is never taken for a backup (a stale one goes on the next run). It takes regular files
// and folders only, never through a link, and leaves a save's temporaries behind. No backup is made of
// a world whose folder name could leave its folder, of a damaged world, of a folder with an unfinished
// save, or when the disk has less than 300 MB or less than the folder's size free; each is logged.
// File-system errors are logged, never thrown. The runner holds the world-task gate's shared side
// around the group, so no save runs during the copy.

#include <cstdint>
#include <filesystem>
#include <functional>

#include "core/WorldClock.h"
#include "history/SimulatorInterface.h"

inline constexpr std::uintmax_t leastBackupFreeBytes = 300ull * 1024 * 1024;
inline constexpr std::size_t keptBackups = 3;

class BackupSimulator : public SimulatorInterface
{
  public:
    // The bytes free to the user on the volume of a folder; nullopt when the system cannot say.
    using FreeSpace = std::function<std::optional<std::uintmax_t>(const std::filesystem::path&)>;

    explicit BackupSimulator(const WorldClock& clock = WorldClock::instance(), FreeSpace freeSpace = {});
    void run(int days) override;

  private:
    const WorldClock& clock;
    FreeSpace freeSpace;
};
