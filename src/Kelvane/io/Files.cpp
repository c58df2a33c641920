// Whole-file reading and writing.

#include "Kelvane/io/Files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

namespace Kelvane {

namespace {

// Shared by every thread of the process, hence atomic: two writers of the same target draw
// different numbers, while the pid in the name keeps processes apart.
std::atomic<unsigned> tempFileCounter{0};

std::string errorText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

// write may take fewer bytes than offered, so the loop advances by what was taken: 10 bytes with 4
// accepted leaves 6 to offer from data + 4. On false, errno still holds the cause for the caller.
bool writeAll(int fd, const std::string& text)
{
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            // A signal arrived before anything was written; the same bytes are offered again.
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// A unique name beside the target, so the final rename stays on one file system.
int openTempFile(const std::string& path, std::string& tempPath)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = fmt::format("{}.tmp{}.{}", path, ::getpid(), tempFileCounter++);
        // O_EXCL makes an existing name fail with EEXIST instead of being opened, so a leftover
        // temporary is never overwritten and the next number is tried. Any other error ends the
        // search at once.
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// The temporary holds all of `text` on disk before anyone renames it into place.
bool writeSyncedTemporary(const std::string& text, const std::string& path, std::string& tempPath,
                          std::string& reason)
{
    int fd = openTempFile(path, tempPath);
    if (fd < 0) {
        reason = errorText(errno);
        return false;
    }
    // The sync has to come before any rename; otherwise a crash could leave the target's name on
    // data that never reached the disk.
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    // Saved now because close and unlink below may overwrite errno; the value means something only
    // when ok is false.
    int error = errno;
    // close can report a late write error, which counts as failure, but an earlier error keeps its
    // place as the reason.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(tempPath.c_str());
        reason = errorText(error);
    }
    return ok;
}

// Readers and crashes see either the old file or the whole new one, never a half-written file.
bool writeAtomically(const std::string& text, const std::string& path, std::string& reason)
{
    std::string tempPath;
    if (!writeSyncedTemporary(text, path, tempPath, reason))
        return false;
    if (::rename(tempPath.c_str(), path.c_str()) != 0) {
        reason = errorText(errno);
        ::unlink(tempPath.c_str());
        return false;
    }
    return true;
}

} // namespace

bool readFile(const std::string& path, std::string& out)
{
    out.clear();
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::ifstream file;
    openInputFile(path, file, std::ios_base::binary);
    if (!file.is_open())
        return false;
    file.seekg(0, std::ios_base::end);
    // tellg gives -1 on failure, which the check below catches before the value is turned into an
    // unsigned size.
    std::streamoff size = file.tellg();
    file.seekg(0, std::ios_base::beg);
    if (size < 0 || !file)
        return false;
    out.resize(static_cast<std::size_t>(size));
    file.read(out.data(), size);
    // A file that shrank since it was measured yields fewer bytes and is refused whole; an empty
    // file passes, as 0 equals 0.
    if (file.gcount() != size) {
        out.clear();
        return false;
    }
    return true;
}

bool writeFile(const std::string& text, const std::string& path)
{
    std::string reason;
    if (writeAtomically(text, path, reason))
        return true;
    logError(fmt::format("Unable to write file {}, reason: {}", path, reason));
    return false;
}

bool writeFile(const std::string& text, const std::string& path, std::string& temporary)
{
    std::string reason;
    if (writeSyncedTemporary(text, path, temporary, reason))
        return true;
    // The name tried last may still be in there; clearing it keeps the caller from renaming a file
    // that is gone.
    temporary.clear();
    logError(fmt::format("Unable to write file {}, reason: {}", path, reason));
    return false;
}

bool isTemporaryFileName(const std::string& name)
{
    auto digits = [](std::string_view text) {
        return !text.empty() &&
               std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // The last mark counts: "a.txt.tmp12.3" has it at 5, leaving "12.3", which splits into "12"
    // and "3". A name that starts with the mark has no target name and is refused, as is
    // "a.tmp1.2.3", whose second part "2.3" is not all digits.
    std::size_t mark = name.rfind(".tmp");
    if (mark == std::string::npos || mark == 0)
        return false;
    std::string_view tail = std::string_view(name).substr(mark + 4);
    std::size_t dot = tail.find('.');
    return dot != std::string_view::npos && digits(tail.substr(0, dot)) && digits(tail.substr(dot + 1));
}

bool renameFile(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    logError(fmt::format("Unable to rename {} to {}, reason: {}", from, to, errorText(errno)));
    return false;
}

bool syncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool ok = fd >= 0 && ::fsync(fd) == 0;
    // Taken before close can change it; if open failed, fsync was skipped and this is still open's
    // error.
    int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        logError(fmt::format("Unable to sync folder {}, reason: {}", folder, errorText(error)));
    return ok;
}

void openInputFile(const std::string& path, std::ifstream& stream, std::ios_base::openmode extraFlags)
{
    // Never open for update: read-only data (installed files, workshop content) must stay readable.
    const auto writeFlags = std::ios_base::out | std::ios_base::trunc | std::ios_base::app;
    // A pipe would block the reader for good and a device never ends: only files are opened.
    std::error_code error;
    // On this return the stream stays closed without its fail bit set, so callers check is_open or
    // let their first read fail.
    if (!std::filesystem::is_regular_file(path, error))
        return;
    stream.open(path, std::ios_base::in | (extraFlags & ~writeFlags));
}

std::string readLines(const std::string& path)
{
    std::ifstream file;
    openInputFile(path, file);
    std::string result;
    std::string line;
    while (std::getline(file, line)) {
        // Files opened in text mode keep "\r" on POSIX systems. "a\r\nb" becomes "a\nb\n": the
        // last line gains a line end even if the file had none.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        result += line;
        result += '\n';
    }
    return result;
}

std::string fileStem(const std::string& path)
{
    std::size_t start = path.find_last_of("/\\");
    if (start != std::string::npos)
        ++start;
    else if (path.size() >= 2 && path[1] == ':')
        start = 2;
    else
        start = 0;
    // The folder is cut off before the dot is sought, so "dir.d/file" gives "file" and not "dir".
    // Only the last extension goes: "C:\maps\a.tar.gz" gives "a.tar", and "C:a.txt" gives "a".
    std::string name = path.substr(start);
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace Kelvane
