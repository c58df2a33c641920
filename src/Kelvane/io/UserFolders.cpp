#include "Kelvane/io/UserFolders.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include "Kelvane/io/Files.h"

namespace {

// Asked anew on every call; SDL creates the folder when it is missing.
std::string userFolder()
{
    char* path = SDL_GetPrefPath("Fenwright", "Tolvren2");
    if (!path)
        Kelvane::fatalError(fmt::format("Unable to find the per-user folder, reason: {}", SDL_GetError()));
    std::string result(path);
    SDL_free(path);
    return result;
}

// A move that never replaces a file already at the target (POSIX rename would).
void moveWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return;
    std::error_code error;
    if (errno == EXDEV) {
        // Program and per-user folder on different file systems: copy beside the target, then link
        // it in, which also refuses to replace, so a half-made copy never takes the target's name.
        std::string copy = to + ".moving";
        if (std::filesystem::copy_file(from, copy, std::filesystem::copy_options::overwrite_existing,
                                       error) &&
            ::link(copy.c_str(), to.c_str()) == 0)
            std::filesystem::remove(from, error);
        std::filesystem::remove(copy, error);
    } else if (errno == EINVAL || errno == ENOSYS) {
        // The file system cannot refuse to replace; check first instead.
        if (!std::filesystem::exists(to, error) && !error)
            std::rename(from.c_str(), to.c_str());
    }
}

void moveLegacyFile(const std::string& oldPath, const std::string& newPath)
{
    if (Kelvane::fileExists(oldPath))
        moveWithoutReplacing(oldPath, newPath);
}

} // namespace

std::string getSavesFolderPath()
{
    return userFolder() + "saves";
}

std::string getUserSavePath(const std::string& name)
{
    return userFolder() + "saves/" + name;
}

std::string getBackupsFolderPath()
{
    return userFolder() + "backups";
}

std::string getUserBackupPath(const std::string& name)
{
    return userFolder() + "backups/" + name;
}

std::string getUserSettingsPath()
{
    return userFolder() + "data/user_settings.json";
}

std::string getKeymapPath()
{
    return userFolder() + "data/keymap.json";
}

std::string getTutorialValuesPath()
{
    return userFolder() + "data/tutorial_values.json";
}

std::string getCemeteryPath()
{
    return userFolder() + "cemetery";
}

void prepareUserFolders()
{
    Kelvane::createDirectories("logs/logs");
    Kelvane::clearDirectory("logs/logs", ".gitkeep", false);
    if (Kelvane::fileExists("logs/settlements"))
        Kelvane::clearDirectory("logs/settlements", ".gitkeep", true);
    Kelvane::createDirectories(userFolder() + "data");
    Kelvane::createDirectories(getCemeteryPath());
    moveLegacyFile("data/tutorial_values.json", getTutorialValuesPath());
    // Older versions named the settings file with a dot.
    moveLegacyFile("data/user.settings.json", getUserSettingsPath());
}
