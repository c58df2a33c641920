#pragma once
// The manifest of a world folder ("manifest.txt"): every file of the saved world with the size and the
// checksum of its last write, one line each after a first line naming the format:
//
//     tolvren manifest 1
//     cycle.sav|29|9f0c3a1b22d4e871
//     regions/region_57.sav|842760|03bb9e4c7d1a5f60
//
// Each save occasion writes it anew inside its own transaction, so it always describes the files the
// same occasion left. Loading compares every file it names: one missing, shorter, longer or changed is
// damage. Deleting the manifest makes the game take the files as they are (hand-edited ones too).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

inline constexpr const char* worldManifestName = "manifest.txt";

struct ManifestEntry
{
    std::uint64_t size = 0;
    std::uint64_t checksum = 0;
    bool operator==(const ManifestEntry&) const = default;
};

// Whether `name` (relative to the world folder) is a file the saves write: one of the world-level and
// entity files, or "regions/region_<index>.sav".
bool isWorldSaveFileName(std::string_view name);

// The size and checksum `bytes` would be listed with.
ManifestEntry manifestEntryOf(std::string_view bytes);

struct WorldManifest
{
    // By name, so that the text of one set of files is always the same.
    std::map<std::string, ManifestEntry> files;

    std::string toText() const;
    // Nullopt, with `problem` set, for a text that is no manifest of ours: a line too long, more
    // lines than a world can have files, a name no save writes, a number that does not read.
    static std::optional<WorldManifest> fromText(std::string_view text, std::string& problem);
};

// Manifest and commit record lines are short; anything longer is damage, not data.
inline constexpr std::size_t longestSaveRecordLine = 512;
// The most bytes a manifest may take: a line for every region of the largest world and the world files.
inline constexpr std::size_t largestManifestBytes = 32u << 20;
// The most bytes any save file is read with; a world's largest file is a small part of it.
inline constexpr std::size_t largestSaveFileBytes = std::size_t{1} << 30;
