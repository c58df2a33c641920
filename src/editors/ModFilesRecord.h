#pragma once
// What an editor screen's entry load of the mod being edited found: the mods it loaded and each of
// their files by identity, size and times of writing. A screen entered again loads the mods again only
// when a file was added, removed or written since (by the editors or by hand outside the game), or when
// something else loaded another set of mods in between.

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

class ModLoader;

class ModFilesRecord
{
  public:
    // Loads the current mod with the mods it requires (ModLoader::reloadMods) unless the registries
    // hold the load this record made of the files as they are now. Nothing is loaded without a current
    // mod. True when the mods were loaded.
    bool reloadIfChanged(ModLoader& loader);

  private:
    // Device, inode, size, last write and last change (nanoseconds) of each file by its path.
    using Files = std::map<std::string, std::array<long long, 5>>;
    // False when a mod's files cannot all be looked at (a workshop item's folder lies elsewhere).
    static bool look(const std::set<std::string>& mods, Files& files);

    bool kept = false;
    // The mod list the load left, and the mods whose files were looked at before it.
    std::vector<std::string> mods;
    std::set<std::string> folders;
    Files files;
};
