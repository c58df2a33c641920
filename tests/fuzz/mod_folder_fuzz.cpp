// Fuzzes a whole mod folder through the real mod loader: the input is a set of files, each a name and
// its bytes, laid out as "data/mods/fuzzed" beside the core of a mod.json; the loader reads every file of
// the mod in its fixed order, and must neither crash nor hang, must leave nothing staged, and must not
// write anything outside the mod's folder.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "Kelvane/io/SafePath.h"
#include "Kelvane/render/GpuBackend.h"
#include "Kelvane/render/RecordingGpuBackend.h"
#include "Kelvane/render/TextureCache.h"
#include "data/assets/AssetRegistry.h"
#include "data/mods/ModLoader.h"

namespace {

namespace fs = std::filesystem;

constexpr int fuzzedBaseSheets[] = {1, 5, 6, 23, 35, 39, 42, 43, 61, 71};

// A working folder of its own in memory, where one exists: each run writes a folder of files. Never
// destroyed: the clean-up at exit runs after static objects are gone.
const fs::path& fuzzedModRoot()
{
    static const fs::path& root = *new fs::path([] {
        std::error_code error;
        const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
        const fs::path made = base / ("mod_folder_fuzz_" + std::to_string(::getpid()));
        fs::create_directories(made);
        fs::current_path(made);
        std::atexit([] {
            std::error_code ignored;
            fs::current_path("/", ignored);
            fs::remove_all(fuzzedModRoot(), ignored);
        });
        return made;
    }());
    return root;
}

void writeFuzzedFile(const std::string& name, std::string_view bytes)
{
    const std::optional<std::string> path = Kelvane::confinedPath("data/mods/fuzzed", name);
    if (!path)
        return;
    std::error_code error;
    fs::create_directories(fs::path(*path).parent_path(), error);
    std::ofstream(*path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

// Files are separated by a NUL byte; each is its name, a line feed, then its bytes. A file named
// "mod.json" replaces the one every run starts with.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzedModRoot();
    std::error_code error;
    fs::remove_all("data", error);
    fs::create_directories("data/mods/fuzzed");
    fs::create_directories("outside");
    std::ofstream("outside/kept.json") << "{\"id\": 1}";
    writeFuzzedFile("mod.json", R"({"name": "fuzzed", "mods_required": []})");
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        const std::string_view file = rest.substr(0, rest.find('\0'));
        rest.remove_prefix(std::min(rest.size(), file.size() + 1));
        const std::size_t line = file.find('\n');
        if (line != std::string_view::npos)
            writeFuzzedFile(std::string(file.substr(0, line)), file.substr(line + 1));
    }

    static Kelvane::RecordingGpuBackend gpu;
    Kelvane::ScopedGpuBackend scope(gpu);
    Kelvane::TextureCache::clear();
    AssetRegistry assets;
    ModLoader loader;
    loader.setAssetRegistry(assets);
    loader.setCoreAssetLoader([&assets] {
        for (int id : fuzzedBaseSheets)
            assets.tileSheets[id] = Kelvane::TileSheet(Kelvane::Texture{}, id, 1);
    });
    loader.loadMods({"fuzzed"});
    std::string kept;
    std::getline(std::ifstream("outside/kept.json"), kept);
    if (!loader.stagedEntities.empty() || !loader.stagedAnimations.empty() || kept != "{\"id\": 1}")
        __builtin_trap();
    Kelvane::TextureCache::clear();
    return 0;
}
