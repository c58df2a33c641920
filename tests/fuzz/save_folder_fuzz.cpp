// Fuzzes the opening of a whole saved world: a small world's folder, changed by a few mutations read
// from the input (files cut, overwritten, grown, deleted, swapped or put behind a symbolic link, a
// commit record of any text, the manifest gone), is listed, loaded and left as the game does. Nothing
// may crash; a world that loads without a word must have been whole against its manifest (or have
// none); a damaged one must be left byte for byte as it was; nothing outside the folder may change.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "Kelvane/io/Files.h"
#include "core/save/SampleWorld.h"
#include "core/save/SaveOccasions.h"
#include "core/save/WorldManifest.h"
#include "core/save/WorldSummary.h"

namespace {

namespace fs = std::filesystem;

// A file's bytes, or the target of a link put in its place.
struct FolderEntry
{
    std::string bytes;
    std::optional<std::string> linkTarget;
};

using FuzzFolder = std::map<std::string, FolderEntry>;

struct FuzzWorld
{
    fs::path root;
    fs::path world;
    fs::path outside;
    FuzzFolder pristine;
    std::vector<std::string> names;
};

// Reads the input front to back; past its end every read is 0.
class FuzzInput
{
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    bool done() const { return at >= size; }
    std::uint32_t number(int bytes)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | (at < size ? data[at++] : 0u);
        return value;
    }
    std::string bytes(std::size_t count)
    {
        count = std::min(count, size - std::min(at, size));
        std::string text(reinterpret_cast<const char*>(data + at), count);
        at += count;
        return text;
    }

  private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

FuzzFolder readFuzzFolder(const fs::path& folder)
{
    FuzzFolder files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const std::string name = it->path().lexically_relative(folder).generic_string();
        const std::string leaf = it->path().filename().string();
        if (leaf == saveCommitRecordName || Kelvane::isTemporaryFileName(leaf))
            continue;
        std::error_code kind;
        if (it->is_symlink(kind))
            files[name].linkTarget = fs::read_symlink(it->path(), kind).string();
        else if (it->is_regular_file(kind))
            Kelvane::readFile(it->path().string(), files[name].bytes);
    }
    return files;
}

bool sameFolder(const FuzzFolder& a, const FuzzFolder& b)
{
    if (a.size() != b.size())
        return false;
    for (auto left = a.begin(), right = b.begin(); left != a.end(); ++left, ++right)
        if (left->first != right->first || left->second.bytes != right->second.bytes ||
            left->second.linkTarget != right->second.linkTarget)
            return false;
    return true;
}

// Unsynced: thousands of worlds are written, and none has to outlive a crash.
void putFuzzFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void writeFuzzFolder(const FuzzWorld& fuzz, const FuzzFolder& files)
{
    std::error_code error;
    fs::remove_all(fuzz.world, error);
    fs::remove_all(fuzz.outside, error);
    fs::create_directories(fuzz.world / "regions");
    fs::create_directories(fuzz.outside);
    putFuzzFile(fuzz.outside / "keep.txt", "keep");
    for (int copy = 0; copy < 4; ++copy)
        putFuzzFile(fuzz.outside / ("linked_" + std::to_string(copy)), "a copy");
    for (const auto& [name, entry] : files) {
        const fs::path path = fuzz.world / name;
        fs::create_directories(path.parent_path(), error);
        if (entry.linkTarget) {
            fs::remove_all(path, error);
            fs::create_symlink(*entry.linkTarget, path, error);
        } else {
            putFuzzFile(path, entry.bytes);
        }
    }
}

// Whether a world that loaded without damage could: no manifest, or every file it lists as listed.
bool wholeAgainstManifest(const FuzzFolder& files)
{
    const auto manifestFile = files.find(worldManifestName);
    if (manifestFile == files.end())
        return true;
    std::string problem;
    const std::optional<WorldManifest> manifest = WorldManifest::fromText(manifestFile->second.bytes, problem);
    if (!manifest || manifestFile->second.linkTarget)
        return false;
    for (const auto& [name, entry] : manifest->files) {
        const auto found = files.find(name);
        if (found == files.end() || found->second.linkTarget || manifestEntryOf(found->second.bytes) != entry)
            return false;
    }
    return true;
}

// One mutation from the input: an operation, a file, a place, a length and bytes.
void applyMutation(FuzzInput& in, FuzzWorld& fuzz, FuzzFolder& files, bool& record, std::string& recordText)
{
    const std::uint32_t operation = in.number(1) % 10;
    const std::string& name = fuzz.names[in.number(1) % fuzz.names.size()];
    const std::uint32_t place = in.number(3);
    const std::string data = in.bytes(in.number(2) % 4096);
    FolderEntry& entry = files[name];
    std::string& bytes = entry.bytes;
    switch (operation) {
    case 0:
        bytes.resize(std::min<std::size_t>(bytes.size(), place % (bytes.size() + 1)));
        break;
    case 1:
        bytes.replace(std::min<std::size_t>(place % (bytes.size() + 1), bytes.size()), data.size(), data);
        break;
    case 2:
        bytes.insert(place % (bytes.size() + 1), data);
        break;
    case 3:
        files.erase(name);
        break;
    case 4:
        bytes = data;
        break;
    case 5: {
        // The file behind a link: to a copy outside, or to itself.
        const fs::path copy = fuzz.outside.filename() / ("linked_" + std::to_string(place % 4));
        entry.linkTarget = place % 2 == 0 ? (fs::path("..") / ".." / copy).string() : fs::path(name).filename().string();
        break;
    }
    case 6:
        record = true;
        recordText = data;
        break;
    case 7: {
        const std::string& other = fuzz.names[place % fuzz.names.size()];
        std::swap(bytes, files[other].bytes);
        break;
    }
    case 8:
        files.erase(worldManifestName);
        break;
    default:
        // A region of another index, or a regions folder that is a link.
        if (place % 2 == 0)
            files[fmt::format("regions/region_{}.sav", place % 70)].bytes = data;
        else
            files["regions"].linkTarget = place % 4 == 1 ? "regions" : "../../outside";
        break;
    }
}

FuzzWorld& fuzzWorld()
{
    static FuzzWorld fuzz = [] {
        FuzzWorld made;
        // In memory where there is such a folder: the saves that go through sync every file.
        std::error_code error;
        const fs::path memory = "/dev/shm";
        made.root = (fs::is_directory(memory, error) ? memory : fs::temp_directory_path()) /
                    ("save_folder_fuzz_" + std::to_string(::getpid()));
        made.world = made.root / "saves" / sampleworld::kFolder;
        made.outside = made.root / "outside";
        fs::create_directories(made.world / "regions");
        static fs::path removedAtExit = made.root;
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(removedAtExit, ignored);
        });
        SaveGameIO::instance().savesFolder = (made.root / "saves").string();
        // The world's region without levels: a level's tiles have a target of their own.
        sampleworld::buildSampleWorld(0, 0);
        if (!sampleworld::saveSampleWorld(SaveGameIO::instance()))
            std::abort();
        made.pristine = readFuzzFolder(made.world);
        for (const auto& [name, entry] : made.pristine)
            made.names.push_back(name);
        made.names.push_back(saveCommitRecordName);
        return made;
    }();
    return fuzz;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Never destroyed: its clean-up would run after the threads' own storage has gone.
    static const auto* scope = new sampleworld::SampleWorldScope();
    (void)scope;
    fuzzWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzWorld& fuzz = fuzzWorld();
    FuzzInput in(data, size);
    FuzzFolder files = fuzz.pristine;
    bool record = false;
    std::string recordText;
    for (int mutation = 0; mutation < 4 && !in.done(); ++mutation)
        applyMutation(in, fuzz, files, record, recordText);
    writeFuzzFolder(fuzz, files);
    if (record)
        putFuzzFile(fuzz.world / saveCommitRecordName, recordText);
    const FuzzFolder before = readFuzzFolder(fuzz.world);
    const FuzzFolder outsideBefore = readFuzzFolder(fuzz.outside);

    // As the world list reads it, then as the game opens, plays and leaves it.
    std::string problem;
    readWorldSummary(fuzz.world.string(), problem);
    SaveGameIO& io = SaveGameIO::instance();
    sampleworld::loadSampleWorld(io);
    const bool damaged = io.worldDamaged;
    saveOccasion(Manager::instance(), SaveOccasion::WholeWorld);

    if (!sameFolder(readFuzzFolder(fuzz.outside), outsideBefore))
        __builtin_trap();
    if (damaged && !sameFolder(readFuzzFolder(fuzz.world), before))
        __builtin_trap();
    // A record that is dropped makes the world damaged; one that is finished leaves a whole world.
    if (!damaged && !record && !wholeAgainstManifest(before))
        __builtin_trap();
    resetWorldState();
    return 0;
}
