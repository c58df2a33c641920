/*
 * Reads, lists, writes, renames and removes files under a base folder without following a symbolic
 * link inside it. A name is split into parts and checked, then each folder is opened relative to
 * the descriptor of the one before, and the last part is used relative to its parent's descriptor,
 * so swapping a folder on the way cannot redirect a walk already past it. The base itself is
 * opened normally and may be a link. Writing goes through a temporary file, a rename and a sync of
 * the folder. Failures come back as a ConfinedResult with a status and a message, and a result
 * that tests true means success.
 */
#include "Kelvane/io/ConfinedFiles.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "Kelvane/io/SafePath.h"

namespace Kelvane {

namespace {

constexpr std::size_t longestConfinedName = 4096;
// Counted in bytes, like the limit above, so a part in UTF-8 may reach it with fewer characters.
constexpr std::size_t longestNamePart = NAME_MAX;

// Atomic, so threads writing at once draw different numbers; the process id in the temporary name
// keeps processes apart.
std::atomic<unsigned> confinedTemporaryCounter{0};

// Closes what it holds however the walk ends.
class FolderHandle
{
  public:
    FolderHandle() = default;
    explicit FolderHandle(int fd) : fd(fd) {}
    FolderHandle(FolderHandle&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    // Swapping hands the old descriptor to the right-hand side. In "folder = FolderHandle(next)"
    // that is a temporary, which closes the parent folder at the end of the statement, after the
    // child has been opened from it.
    FolderHandle& operator=(FolderHandle&& other) noexcept
    {
        std::swap(fd, other.fd);
        return *this;
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    ~FolderHandle()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int get() const { return fd; }
    // Gives the descriptor up without closing it; the caller must see to that.
    int release() { return std::exchange(fd, -1); }

  private:
    int fd = -1;
};

std::string systemErrorText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

ConfinedResult confinedFailure(ConfinedStatus status, const std::string& shown, std::string_view what)
{
    return {status, fmt::format("{}: {}", shown, what)};
}

// For messages only, never for opening. Base "data" and name "a/b" show as "data/a/b"; an empty
// base with an empty name shows as ".".
std::string shownPath(const std::string& base, std::string_view name)
{
    if (name.empty())
        return base.empty() ? std::string(".") : base;
    return base.empty() ? std::string(name) : fmt::format("{}/{}", base, name);
}

// Why opening `part` inside the folder `at` failed with `error`; a link is told apart by looking at the
// entry itself.
ConfinedResult openFailure(int at, const std::string& part, int error, const std::string& shown)
{
    struct stat entry {};
    // Opening a link with both O_DIRECTORY and O_NOFOLLOW can fail with ENOTDIR instead of ELOOP,
    // which would read as a wrong kind, so the entry is examined first. This call may change
    // errno, which is why the error arrives as a parameter.
    if (error != ENOENT && ::fstatat(at, part.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode))
        return confinedFailure(ConfinedStatus::Link, shown, "a symbolic link, not followed");
    switch (error) {
    case ENOENT:
        return confinedFailure(ConfinedStatus::Missing, shown, "missing");
    case ELOOP:
        return confinedFailure(ConfinedStatus::Link, shown, "a symbolic link, not followed");
    case ENOTDIR:
    case EISDIR:
        return confinedFailure(ConfinedStatus::WrongKind, shown, systemErrorText(error));
    case ENAMETOOLONG:
        return confinedFailure(ConfinedStatus::Refused, shown, systemErrorText(error));
    default:
        return confinedFailure(ConfinedStatus::Failed, shown, systemErrorText(error));
    }
}

// Gives nothing for a name that must be refused. Both limits are inclusive: a name of 4096 bytes
// passes this length test and one of 4097 does not.
std::optional<std::vector<std::string>> checkedParts(const std::string& name)
{
    if (name.size() > longestConfinedName)
        return std::nullopt;
    auto parts = confinedNameParts(name);
    if (parts && std::any_of(parts->begin(), parts->end(),
                             [](const std::string& part) { return part.size() > longestNamePart; }))
        return std::nullopt;
    return parts;
}

ConfinedResult openBase(const std::string& base, FolderHandle& folder)
{
    // No O_NOFOLLOW here: the base is the caller's choice, and only what lies beneath it is
    // confined.
    const int fd = ::open(base.empty() ? "." : base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return confinedFailure(error == ENOENT ? ConfinedStatus::Missing : ConfinedStatus::Failed,
                               shownPath(base, ""), systemErrorText(error));
    }
    folder = FolderHandle(fd);
    return {};
}

// Opens the folders of `parts[0, count)` one inside the other, none through a link.
ConfinedResult openFolders(const std::string& base, const std::vector<std::string>& parts, std::size_t count,
                           FolderHandle& folder)
{
    if (ConfinedResult opened = openBase(base, folder); !opened)
        return opened;
    // Kept only so that a failure can show how far the walk came.
    std::string walked;
    for (std::size_t i = 0; i < count; ++i) {
        walked += (i == 0 ? "" : "/") + parts[i];
        const int next = ::openat(folder.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            return openFailure(folder.get(), parts[i], errno, shownPath(base, walked));
        folder = FolderHandle(next);
    }
    return {};
}

// The folder that holds the last part of `name`, and that part; `parent` receives the folder's name
// relative to the base, with a "/" at its end unless it is the base.
ConfinedResult openParent(const std::string& base, const std::string& name, FolderHandle& folder, std::string& leaf,
                          std::string* parent = nullptr)
{
    const auto parts = checkedParts(name);
    if (!parts)
        return confinedFailure(ConfinedStatus::Refused, shownPath(base, name), "not a name inside the folder");
    // Needs at least one part, as does the size() - 1 below. For "a/b/c.txt" the leaf is "c.txt",
    // the parent "a/b/", and two folders are opened; for "c.txt" the parent is empty and only the
    // base is opened.
    leaf = parts->back();
    if (parent) {
        parent->clear();
        for (std::size_t i = 0; i + 1 < parts->size(); ++i)
            *parent += (*parts)[i] + "/";
    }
    return openFolders(base, *parts, parts->size() - 1, folder);
}

// The folder `name` itself; the base for "".
ConfinedResult openFolder(const std::string& base, const std::string& name, FolderHandle& folder)
{
    // The empty name is handled before the check, since it means the base and has no parts to
    // walk.
    if (name.empty())
        return openBase(base, folder);
    const auto parts = checkedParts(name);
    if (!parts)
        return confinedFailure(ConfinedStatus::Refused, shownPath(base, name), "not a name inside the folder");
    return openFolders(base, *parts, parts->size(), folder);
}

// write may take only part of the text, so the rest is offered again until nothing is left. On
// false, errno still holds the reason for the caller. Empty text succeeds without a write.
bool writeWhole(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

ConfinedResult readOpenFile(int fd, const std::string& shown, std::string& out, std::size_t maxBytes)
{
    struct stat status {};
    // Asks the open descriptor, not the path, so the file examined is the very one that is read.
    if (::fstat(fd, &status) != 0)
        return confinedFailure(ConfinedStatus::Failed, shown, systemErrorText(errno));
    if (!S_ISREG(status.st_mode))
        return confinedFailure(ConfinedStatus::WrongKind, shown, "not a file");
    if (status.st_size < 0 || static_cast<std::uint64_t>(status.st_size) > maxBytes)
        return confinedFailure(ConfinedStatus::TooLarge, shown,
                               fmt::format("{} bytes, more than the {} taken", status.st_size, maxBytes));
    // The size is only where reading starts: a file that grows meanwhile is read to its end or the cap.
    std::string text(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t filled = 0;
    char more[4096];
    while (true) {
        // Once the buffer is full, reading goes on into a side buffer to tell the end from growth.
        // A file of 10 bytes fills the text with the first full read, and the next read returns 0
        // and ends the loop. If 5 more bytes had arrived, they would be appended and filled would
        // be 15, equal to the text's size again.
        const bool full = filled == text.size();
        const ssize_t got = full ? ::read(fd, more, sizeof more) : ::read(fd, text.data() + filled, text.size() - filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return confinedFailure(ConfinedStatus::Failed, shown, systemErrorText(errno));
        }
        if (got == 0)
            break;
        if (full) {
            if (filled + static_cast<std::size_t>(got) > maxBytes)
                return confinedFailure(ConfinedStatus::TooLarge, shown, "it grew past the size taken");
            text.append(more, static_cast<std::size_t>(got));
        }
        filled += static_cast<std::size_t>(got);
    }
    // A file that shrank meanwhile ends before the buffer is full; this cuts off the unused zeros.
    text.resize(filled);
    out = std::move(text);
    return {};
}

ConfinedEntry::Kind entryKind(int folder, const dirent& entry)
{
    switch (entry.d_type) {
    case DT_REG:
        return ConfinedEntry::Kind::File;
    case DT_DIR:
        return ConfinedEntry::Kind::Folder;
    case DT_LNK:
        return ConfinedEntry::Kind::Link;
    case DT_UNKNOWN:
        break;
    default:
        return ConfinedEntry::Kind::Other;
    }
    // Some file systems do not report a type while listing, so the entry is looked up without
    // following it. One that has vanished since counts as Other.
    struct stat status {};
    if (::fstatat(folder, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return ConfinedEntry::Kind::Other;
    if (S_ISREG(status.st_mode))
        return ConfinedEntry::Kind::File;
    if (S_ISDIR(status.st_mode))
        return ConfinedEntry::Kind::Folder;
    return S_ISLNK(status.st_mode) ? ConfinedEntry::Kind::Link : ConfinedEntry::Kind::Other;
}

// memcpy because the bytes need not be aligned for a 64-bit load; the swap makes big-endian
// machines compute the same checksum.
std::uint64_t littleEndianWord(const char* bytes)
{
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

constexpr std::uint64_t checksumMultiplier = 0x9E3779B97F4A7C15ull;

// The multiplication wraps at 64 bits and carries low bits upward, and the shift folds the high
// ones back down. Each part can be undone, the multiplier being odd, so two different words never
// take one lane value to the same result.
std::uint64_t checksumStep(std::uint64_t lane, std::uint64_t word)
{
    lane = (lane ^ word) * checksumMultiplier;
    return lane ^ (lane >> 31);
}

} // namespace

ConfinedResult readConfinedFile(const std::string& base, const std::string& name, std::string& out,
                                std::size_t maxBytes)
{
    // Cleared before anything can fail, so a failed read leaves no old content behind.
    out.clear();
    FolderHandle folder;
    std::string leaf;
    if (ConfinedResult opened = openParent(base, name, folder, leaf); !opened)
        return opened;
    const std::string shown = shownPath(base, name);
    // Not blocking: a pipe put in a file's place must not hold the game up.
    const int fd = ::openat(folder.get(), leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return openFailure(folder.get(), leaf, errno, shown);
    // Here only to close the descriptor. A pipe or device that opened is turned away by the
    // regular-file test in readOpenFile.
    FolderHandle file(fd);
    return readOpenFile(fd, shown, out, maxBytes);
}

// Looks at the entry through its parent folder without opening the file. The size may be null, and
// is written only on success.
ConfinedResult confinedFileStatus(const std::string& base, const std::string& name, std::uint64_t* size)
{
    FolderHandle folder;
    std::string leaf;
    if (ConfinedResult opened = openParent(base, name, folder, leaf); !opened)
        return opened;
    struct stat status {};
    if (::fstatat(folder.get(), leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return openFailure(folder.get(), leaf, errno, shownPath(base, name));
    if (S_ISLNK(status.st_mode))
        return confinedFailure(ConfinedStatus::Link, shownPath(base, name), "a symbolic link, not followed");
    if (!S_ISREG(status.st_mode))
        return confinedFailure(ConfinedStatus::WrongKind, shownPath(base, name), "not a file");
    if (size)
        *size = static_cast<std::uint64_t>(status.st_size);
    return {};
}

ConfinedResult listConfinedFolder(const std::string& base, const std::string& name, std::vector<ConfinedEntry>& out)
{
    out.clear();
    FolderHandle folder;
    if (ConfinedResult opened = openFolder(base, name, folder); !opened)
        return opened;
    // On failure the descriptor still belongs to folder, which closes it; only after success may
    // it be released, or it would be closed twice.
    DIR* listing = ::fdopendir(folder.get());
    if (!listing)
        return confinedFailure(ConfinedStatus::Failed, shownPath(base, name), systemErrorText(errno));
    // The listing owns the descriptor from here.
    const int fd = folder.release();
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared again after each entry because entryKind may have set it.
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string entryName = entry->d_name;
        if (entryName != "." && entryName != "..")
            out.push_back({entryName, entryKind(fd, *entry)});
        errno = 0;
    }
    // Saved before closedir, which may change errno.
    const int error = errno;
    ::closedir(listing);
    if (error != 0) {
        out.clear();
        return confinedFailure(ConfinedStatus::Failed, shownPath(base, name), systemErrorText(error));
    }
    // readdir promises no order, so sorting by bytes makes the result repeatable; "B" comes before
    // "a".
    std::sort(out.begin(), out.end(), [](const ConfinedEntry& a, const ConfinedEntry& b) { return a.name < b.name; });
    return {};
}

// Leaves a complete, synced file beside the target, so that the later rename stays within one
// folder. The name handed back is relative to the base, ready for renameConfined, and stays empty
// on failure.
ConfinedResult writeConfinedTemporary(const std::string& base, const std::string& name, std::string_view text,
                                      std::string& temporary)
{
    temporary.clear();
    FolderHandle folder;
    std::string leaf;
    std::string prefix;
    if (ConfinedResult opened = openParent(base, name, folder, leaf, &prefix); !opened)
        return opened;
    std::string temporaryLeaf;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // For leaf "save.dat", process 812 and counter 3 this gives "save.dat.tmp812.3". O_EXCL
        // refuses a name already in use, and the next attempt draws a new number.
        temporaryLeaf = fmt::format("{}.tmp{}.{}", leaf, ::getpid(), confinedTemporaryCounter++);
        // A leaf that fits on its own can be too long once the suffix is added.
        if (temporaryLeaf.size() > longestNamePart)
            return confinedFailure(ConfinedStatus::Refused, shownPath(base, name), "the name is too long");
        fd = ::openat(folder.get(), temporaryLeaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0666);
        if (fd < 0 && errno != EEXIST)
            return openFailure(folder.get(), temporaryLeaf, errno, shownPath(base, prefix + temporaryLeaf));
    }
    if (fd < 0)
        return confinedFailure(ConfinedStatus::Failed, shownPath(base, name), "no free temporary name");
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete content. errno is taken at once and means something only when ok is false.
    bool ok = writeWhole(fd, text) && ::fsync(fd) == 0;
    int error = errno;
    // A late write error may surface only in close, so it counts too, but it does not replace an
    // earlier error.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlinkat(folder.get(), temporaryLeaf.c_str(), 0);
        return confinedFailure(ConfinedStatus::Failed, shownPath(base, prefix + temporaryLeaf), systemErrorText(error));
    }
    temporary = prefix + temporaryLeaf;
    return {};
}

// Both parent folders are opened before anything changes. An existing file at the target is
// replaced in one step, and if the target is a link, the link itself is replaced, not what it
// points to.
ConfinedResult renameConfined(const std::string& base, const std::string& from, const std::string& to)
{
    FolderHandle fromFolder;
    FolderHandle toFolder;
    std::string fromLeaf;
    std::string toLeaf;
    if (ConfinedResult opened = openParent(base, from, fromFolder, fromLeaf); !opened)
        return opened;
    if (ConfinedResult opened = openParent(base, to, toFolder, toLeaf); !opened)
        return opened;
    if (::renameat(fromFolder.get(), fromLeaf.c_str(), toFolder.get(), toLeaf.c_str()) == 0)
        return {};
    const int error = errno;
    if (error == ENOENT)
        return confinedFailure(ConfinedStatus::Missing, shownPath(base, from), "missing");
    return confinedFailure(error == EISDIR || error == ENOTDIR ? ConfinedStatus::WrongKind : ConfinedStatus::Failed,
                           fmt::format("{} to {}", shownPath(base, from), to), systemErrorText(error));
}

// Removes the entry itself, so a link goes and its target stays.
ConfinedResult removeConfinedFile(const std::string& base, const std::string& name)
{
    FolderHandle folder;
    std::string leaf;
    if (ConfinedResult opened = openParent(base, name, folder, leaf); !opened)
        return opened;
    if (::unlinkat(folder.get(), leaf.c_str(), 0) == 0)
        return {};
    const int error = errno;
    if (error == ENOENT)
        return confinedFailure(ConfinedStatus::Missing, shownPath(base, name), "missing");
    // Unlinking a folder gives EISDIR on Linux and EPERM under POSIX, so both are taken as the
    // wrong kind.
    return confinedFailure(error == EISDIR || error == EPERM ? ConfinedStatus::WrongKind : ConfinedStatus::Failed,
                           shownPath(base, name), systemErrorText(error));
}

// Syncing a file does not cover its entry in the folder; a rename is sure to last through a crash
// only once the folder is synced too.
ConfinedResult syncConfinedFolder(const std::string& base, const std::string& name)
{
    FolderHandle folder;
    if (ConfinedResult opened = openFolder(base, name, folder); !opened)
        return opened;
    if (::fsync(folder.get()) == 0)
        return {};
    return confinedFailure(ConfinedStatus::Failed, shownPath(base, name), systemErrorText(errno));
}

// Makes every missing folder along the name and accepts those already there. The base must exist.
// A failure partway leaves the folders made so far.
ConfinedResult makeConfinedFolder(const std::string& base, const std::string& name)
{
    const auto parts = checkedParts(name);
    if (!parts)
        return confinedFailure(ConfinedStatus::Refused, shownPath(base, name), "not a name inside the folder");
    FolderHandle folder;
    if (ConfinedResult opened = openBase(base, folder); !opened)
        return opened;
    std::string walked;
    for (const std::string& part : *parts) {
        walked += (walked.empty() ? "" : "/") + part;
        int next = ::openat(folder.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT) {
            // EEXIST means that someone else made the entry after the failed open. The second open
            // then decides whether it really is a folder, and still follows no link.
            if (::mkdirat(folder.get(), part.c_str(), 0777) != 0 && errno != EEXIST)
                return confinedFailure(ConfinedStatus::Failed, shownPath(base, walked), systemErrorText(errno));
            next = ::openat(folder.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0)
            return openFailure(folder.get(), part, errno, shownPath(base, walked));
        folder = FolderHandle(next);
    }
    return {};
}

// Readers of the name see either the old content or the whole new one, never a part. If only the
// last sync fails, the result is a failure although the new content is already in place.
ConfinedResult writeConfinedFile(const std::string& base, const std::string& name, std::string_view text)
{
    std::string temporary;
    if (ConfinedResult written = writeConfinedTemporary(base, name, text, temporary); !written)
        return written;
    if (ConfinedResult renamed = renameConfined(base, temporary, name); !renamed) {
        // The outcome of this cleanup is dropped, so that the caller learns why the rename failed.
        removeConfinedFile(base, temporary);
        return renamed;
    }
    const std::size_t slash = name.find_last_of("/\\");
    // "a/b.txt" syncs "a", and "b.txt", having no slash, syncs the base.
    return syncConfinedFolder(base, slash == std::string::npos ? std::string() : name.substr(0, slash));
}

// Changing a constant, a rotation or the order of steps changes the sums, so sums kept from before
// would stop matching. With 45 bytes, one round takes 32, lane 0 takes 8 more, and the last 5 go
// into the tail.
std::uint64_t contentChecksum(std::string_view bytes)
{
    // Four lanes side by side keep the multiplier busy; each word is mixed in before the next.
    std::uint64_t lanes[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                              0x082EFA98EC4E6C89ull};
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    for (; left >= 32; at += 32, left -= 32)
        for (int lane = 0; lane < 4; ++lane)
            lanes[lane] = checksumStep(lanes[lane], littleEndianWord(at + 8 * lane));
    // Fewer than 32 bytes are left, so at most three words follow and the lane index stays below
    // 4.
    for (int lane = 0; left >= 8; at += 8, left -= 8, ++lane)
        lanes[lane] = checksumStep(lanes[lane], littleEndianWord(at));
    std::uint64_t tail = 0;
    // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended over the rest of
    // the tail.
    for (std::size_t i = 0; i < left; ++i)
        tail |= static_cast<std::uint64_t>(static_cast<unsigned char>(at[i])) << (8 * i);
    // The length in bits tells apart inputs that differ only in zero bytes at the end: "a" mixes
    // in 0x61 ^ 8 = 0x69, while "a" and a zero byte mix in 0x61 ^ 16 = 0x71.
    std::uint64_t sum = checksumStep(lanes[0], tail ^ (static_cast<std::uint64_t>(bytes.size()) << 3));
    // Different rotations keep lanes of equal value from simply cancelling out, and make it matter
    // which lane a word went into.
    sum ^= std::rotl(lanes[1], 17) ^ std::rotl(lanes[2], 31) ^ std::rotl(lanes[3], 47);
    sum ^= sum >> 30;
    sum *= 0xBF58476D1CE4E5B9ull;
    sum ^= sum >> 27;
    sum *= 0x94D049BB133111EBull;
    return sum ^ (sum >> 31);
}

} // namespace Kelvane
