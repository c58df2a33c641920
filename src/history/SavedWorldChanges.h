#pragma once
// The history's own changes to the saved world's folder: "year.sav", which keeps the last year whose
// statistics were closed, and the region files of regions the world forgets. Each change is a save
// transaction of its own, and they go one at a time, as the history's tasks run side by side. Nothing
// is read from or written into a world that has no folder yet, nor written into one that is damaged
// or whose writes are suppressed; nothing below the world's folder is reached through a link.

#include <optional>

inline constexpr const char* closedYearFileName = "year.sav";

// The world in memory has been saved: its folder name makes a folder holding its "world.sav".
bool worldHasSaveFolder();

// The year at the start of "year.sav"; nullopt when there is no such file. A file that does not start
// with a year is told in errors.log, with the file, and read as none.
std::optional<int> readClosedYear();

// "year.sav" anew through a save transaction; false when the world may not be written or the write
// failed (told in errors.log with the path and the reason).
bool writeClosedYear(int year);

// The region's file goes through SaveGameIO::removeRegionFile; false when it may not go (no folder,
// damage, suppressed writes) or could not. The caller holds the region list's lock exclusively.
bool forgetRegionFile(int regionIndex);
