#pragma once
// What a world folder shows before any of its files is read into the game: each file against the
// manifest (missing, shorter, longer, changed, or there without being named in it), symbolic links
// and entries of the wrong kind where save files belong, and entity ids that two files both claim.
// A folder without a manifest (an older world) has its links and ids checked all the same.

#include <map>
#include <string>
#include <string_view>
#include <vector>

struct WorldFileDamage
{
    // Relative to the world folder.
    std::string file;
    std::string reason;
};

// The bytes the check read of the files a world's readers take next (every file but the regions the
// player is not in), by name: what was checked is what is loaded, and nothing is read twice.
using CheckedFiles = std::map<std::string, std::string>;

// Reads every save file of the folder once, on the program's pool; `keep` receives the bytes above.
// Main thread.
std::vector<WorldFileDamage> checkWorldFolder(const std::string& worldFolder, CheckedFiles* keep = nullptr);

// The ids of a file's entity blocks in their order, a region file's levels passed over as its reader
// passes them; headers that name no id are left to the reader.
std::vector<int> entityBlockIds(std::string_view text);
