#pragma once
// Which files a save touched: every file under the tests' working folder, links into the source tree
// followed (the core mod is linked there), by size and last write, so a file an editor wrote outside
// the mod open for editing shows up however it got there.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

class ModFolderWatch
{
  public:
    explicit ModFolderWatch(std::filesystem::path root) : root(std::move(root)) { before = look(); }

    // Paths relative to the root of the files added, removed or written since the watch began or was
    // last taken up again.
    std::vector<std::string> changed() const
    {
        const Files now = look();
        std::vector<std::string> paths;
        for (const auto& [path, stamp] : now)
            if (auto was = before.find(path); was == before.end() || was->second != stamp)
                paths.push_back(path);
        for (const auto& [path, stamp] : before)
            if (!now.count(path))
                paths.push_back(path);
        return paths;
    }
    void restart() { before = look(); }

  private:
    using Stamp = std::pair<std::uintmax_t, std::filesystem::file_time_type>;
    using Files = std::map<std::string, Stamp>;

    Files look() const
    {
        namespace fs = std::filesystem;
        Files files;
        std::error_code error;
        for (fs::recursive_directory_iterator it(root, fs::directory_options::follow_directory_symlink, error), end;
             it != end; it.increment(error)) {
            // The pictures are large and no editor writes them; the logs are the game's own.
            const std::string relative = fs::relative(it->path(), root).generic_string();
            if (relative == "Assets" || relative == "logs") {
                it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file(error))
                files[relative] = {it->file_size(error), it->last_write_time(error)};
        }
        return files;
    }

    std::filesystem::path root;
    Files before;
};

// The top-level keys whose values differ between two definitions, added and dropped ones included.
inline std::vector<std::string> differingKeys(const nlohmann::json& before, const nlohmann::json& after)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : after.items())
        if (!before.contains(key) || before[key] != value)
            keys.push_back(key);
    for (const auto& [key, value] : before.items())
        if (!after.contains(key))
            keys.push_back(key);
    return keys;
}
