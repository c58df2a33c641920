#include "editors/ModFilesRecord.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"

namespace {

long long nanoseconds(const timespec& time)
{
    return time.tv_sec * 1'000'000'000LL + time.tv_nsec;
}

} // namespace

bool ModFilesRecord::look(const std::set<std::string>& mods, Files& files)
{
    namespace fs = std::filesystem;
    files.clear();
    for (const std::string& name : mods) {
        if (!isValidModName(name) || name.find_first_not_of("0123456789") == std::string::npos)
            return false;
        std::error_code error;
        // Links are not followed, as the mod loader follows none: a link's own change still counts.
        fs::recursive_directory_iterator entry(fs::path("data/mods") / name, error);
        for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
            struct stat status {};
            if (::lstat(entry->path().c_str(), &status) != 0)
                return false;
            if (!S_ISDIR(status.st_mode))
                files[entry->path().string()] = {static_cast<long long>(status.st_dev),
                                                 static_cast<long long>(status.st_ino),
                                                 static_cast<long long>(status.st_size), nanoseconds(status.st_mtim),
                                                 nanoseconds(status.st_ctim)};
        }
        if (error)
            return false;
    }
    return true;
}

bool ModFilesRecord::reloadIfChanged(ModLoader& loader)
{
    if (loader.currentMod.empty())
        return false;
    // Looked at before loading, so a file written while the load reads the folders differs next time:
    // the mods loaded last and the current one, which the load reads unless it requires another.
    std::set<std::string> names(loader.modList.begin(), loader.modList.end());
    names.insert(loader.currentMod);
    Files now;
    const bool looked = look(names, now);
    if (kept && looked && loader.modList == mods && mods.front() == loader.currentMod && names == folders &&
        now == files)
        return false;
    loader.reloadMods();
    mods = loader.modList;
    kept = looked && !mods.empty() &&
           std::all_of(mods.begin(), mods.end(), [&](const std::string& name) { return names.contains(name); });
    folders = std::move(names);
    files = std::move(now);
    return true;
}
