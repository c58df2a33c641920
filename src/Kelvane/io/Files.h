#pragma once
// Whole-file reading and writing, folder housekeeping and the two error-reporting routines.

#include <fstream>
#include <string>
#include <vector>

namespace Kelvane {

// Reads the whole file in binary mode; false (and `out` left empty) when it cannot be read.
bool readFile(const std::string& path, std::string& out);

// Writes `text` atomically (temporary file in the same folder, then rename over the target).
// False, with the path and reason logged, when the file could not be written.
bool writeFile(const std::string& text, const std::string& path);

// The first half of writeFile, for a change that spans several files: `text` goes into a new temporary
// beside `path`, synced to disk, and `temporary` receives its path; `path` itself is not touched until
// the caller renames the temporary into place. False, logged and nothing left behind on failure.
bool writeFile(const std::string& text, const std::string& path, std::string& temporary);

// Whether a file name (without folder) is one of writeFile's temporaries: "<name>.tmp<pid>.<n>".
bool isTemporaryFileName(const std::string& name);

// Replaces `to` by `from` in one step; false, logged, on failure.
bool renameFile(const std::string& from, const std::string& to);

// Makes the folder's entries (renames, new and deleted files) durable; false, logged, on failure.
bool syncFolder(const std::string& folder);

// Opens `stream` read-only on `path` with `extraFlags` added; never throws.
void openInputFile(const std::string& path, std::ifstream& stream,
                   std::ios_base::openmode extraFlags = std::ios_base::openmode{});

// The file's lines, each followed by "\n" (a trailing "\r" is dropped); "" when unreadable.
std::string readLines(const std::string& path);

void removeFile(const std::string& path);
void clearDirectory(const std::string& folder, const std::string& keepName, bool intoSubfolders);
bool fileExists(const std::string& path);
void createDirectories(const std::string& path);
std::string absolutePath(const std::string& path);

// Entries of the folder (files and folders), sorted by name; empty when the folder is missing.
std::vector<std::string> listFiles(const std::string& folder);

std::string fileStem(const std::string& path);

void logError(const std::string& message);

// Logs, writes to standard error, flushes every log and ends the process with code 2.
// Safe from any thread.
[[noreturn]] void fatalError(const std::string& message);

} // namespace Kelvane
