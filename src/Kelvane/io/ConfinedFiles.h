#pragma once
// Files below a base folder, reached by an untrusted relative name that is walked one part at a time
// and never through a symbolic link: a link met on the way or at the end is refused, as is a name
// that could leave the base (confinedPath's rules) or a part too long for the file system. The base
// itself is taken as the caller gives it, links and all, so a base that comes from outside is the
// caller's to check first: the saves never take a world's folder that is itself a link as a base, so
// nothing of a world is reached through a link. No routine throws; each says what it met, and the
// reason names the path for the log. Writers put a synced temporary beside the target and rename it in
// place.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvane {

enum class ConfinedStatus {
    Done,
    // The file, or a folder on the way to it, does not exist.
    Missing,
    // The name could leave the base, or is longer than a name can be.
    Refused,
    // A symbolic link on the way or at the end.
    Link,
    // A folder or a special file where a file was wanted, or a file where a folder was.
    WrongKind,
    // More bytes than the caller takes.
    TooLarge,
    // Any other failure of the system; the reason tells which.
    Failed,
};

struct ConfinedResult
{
    ConfinedStatus status = ConfinedStatus::Done;
    // "<base>/<name>: <what>", for the log; empty when done.
    std::string reason;

    explicit operator bool() const { return status == ConfinedStatus::Done; }
};

struct ConfinedEntry
{
    enum class Kind { File, Folder, Link, Other };
    std::string name;
    Kind kind = Kind::Other;
};

// The whole of a regular file; `out` is left empty unless done. Never blocks on a pipe.
ConfinedResult readConfinedFile(const std::string& base, const std::string& name, std::string& out,
                                std::size_t maxBytes);

// Whether `name` is a file reached without a link (Done), missing, or something else; nothing is read.
// `size`, when given, receives the file's length once done.
ConfinedResult confinedFileStatus(const std::string& base, const std::string& name, std::uint64_t* size = nullptr);

// The entries of the folder `name` (the base itself for ""), sorted by name, links reported as links.
ConfinedResult listConfinedFolder(const std::string& base, const std::string& name,
                                  std::vector<ConfinedEntry>& out);

// `text` in a new temporary beside `name` ("<name>.tmp<pid>.<n>", as isTemporaryFileName knows it),
// synced to disk; `temporary` receives its name relative to the base. Nothing is left on failure.
ConfinedResult writeConfinedTemporary(const std::string& base, const std::string& name, std::string_view text,
                                      std::string& temporary);

// Puts `from` in the place of `to` in one step; the entry at `to` is replaced, never followed.
ConfinedResult renameConfined(const std::string& base, const std::string& from, const std::string& to);

// Deletes the file (or the link) `name`; Missing when there is none.
ConfinedResult removeConfinedFile(const std::string& base, const std::string& name);

// Makes the entries of the folder `name` (the base itself for "") durable.
ConfinedResult syncConfinedFolder(const std::string& base, const std::string& name);

// Creates the folder `name` and the folders on the way; done when it is a folder already.
ConfinedResult makeConfinedFolder(const std::string& base, const std::string& name);

// A whole file written at once: the temporary, the rename, the folder synced. Readers see the old
// file or the new one, never a part.
ConfinedResult writeConfinedFile(const std::string& base, const std::string& name, std::string_view text);

// 64 bits of every byte and the length, quick enough for the files of a save; for finding damage, not
// for keeping out anyone who means harm.
std::uint64_t contentChecksum(std::string_view bytes);

} // namespace Kelvane
