// Fuzzes the readers of the user's settings file and key map as the game reads them at start: any bytes
// must read without a crash or a hang, every value the game then uses must be inside its accepted
// range, and what the game would write back must read again as it was, with nothing left to mend.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "Kelvane/io/Files.h"
#include "Kelvane/io/Json.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "systems/input/KeymapFile.h"

namespace {

// Never destroyed: the clean-up at exit runs after static objects are gone.
const std::string& settingsFolder()
{
    static const std::string& folder = *new std::string([] {
        // Memory, where one exists: every run writes and syncs files.
        std::error_code error;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
        const std::string made = base / ("settings_keymap_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(settingsFolder(), ignored);
        });
        return made;
    }());
    return folder;
}

void checkSettings(const std::string& path)
{
    GlobalSettings settings(path, [] { return glm::ivec2{1920, 1080}; });
    const bool ranges = settings.document.is_object() && settings.scaling >= 1.0f && settings.scaling <= 10.0f &&
                        settings.animationSpeed >= 0.05f && settings.animationSpeed <= 20.0f &&
                        settings.mainFontSizeUi >= 1 && settings.mainFontSizeUi <= 128 &&
                        settings.tileDimensions.x >= 4 && settings.tileDimensions.x <= 512 &&
                        settings.resolution.x >= 1366 && settings.getMusicVolume() >= 0 &&
                        settings.getMusicVolume() <= 128;
    if (!ranges)
        __builtin_trap();
    // A text that is not UTF-8 cannot be written; anything that was written reads back whole.
    if (!settings.save())
        return;
    GlobalSettings again(path, [] { return glm::ivec2{1920, 1080}; });
    if (again.holdsUserFile() || again.document != settings.document || again.mods != settings.mods)
        __builtin_trap();
}

void checkKeymap(const std::string& path)
{
    nlohmann::json document;
    std::map<GameplayKey, KeyBinding> bindings;
    if (Kelvane::readJsonFile(document, path))
        readKeymap(document, path, bindings);
    std::map<GameplayKey, KeyBinding> again;
    readKeymap(keymapJson(bindings), path, again);
    if (again.size() != bindings.size())
        __builtin_trap();
    for (const auto& [id, binding] : bindings) {
        const KeyBinding& read = again.at(id);
        if (read.keyCode != binding.keyCode || read.shift != binding.shift || read.keyName != binding.keyName)
            __builtin_trap();
    }
}

} // namespace

// The first byte picks the file: even the settings, odd the key map; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string path = settingsFolder() + ((data[0] & 1) == 0 ? "/user_settings.json" : "/keymap.json");
    std::filesystem::remove(path);
    if (!Kelvane::writeFile(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), path))
        return 0;
    if ((data[0] & 1) == 0)
        checkSettings(path);
    else
        checkKeymap(path);
    return 0;
}
