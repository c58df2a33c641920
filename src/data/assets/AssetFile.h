#pragma once
// A mod's "assets.json" read into plain entries, before anything is loaded or stored. Reading it
// whole first lets the loader try every sound and music file before the registry changes, so a
// mod whose audio cannot be read leaves no half of itself behind. Paths are already joined to the
// mod folder and confined to it.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Kelvane/audio/Music.h"
#include "Kelvane/audio/SoundEffect.h"
#include "Kelvane/render/Color.h"
#include "Kelvane/render/Rect.h"

struct SoundFile
{
    std::string path;
    std::string key; // where the file is named, for messages: "sounds.walk.grass[1]"
    Kelvane::SoundEffect effect;
};

struct MusicFile
{
    std::string path;
    std::string key;
    Kelvane::Music track;
};

struct SoundGroupEntry
{
    std::int32_t type = 0;
    std::vector<SoundFile> files;
};

struct LocationTrackEntry
{
    std::int32_t id = 0;
    std::string name;
    MusicFile file;
};

struct KeyedTrackEntry
{
    std::int32_t key = 0; // the biome id or the general music id
    MusicFile file;
};

struct TileSheetEntry
{
    std::int32_t id = 0;
    std::vector<Kelvane::Rect> regions;
    int columns = 0;
    int rows = 0;
    std::string path;
};

struct TextureEntry
{
    std::int32_t id = 0;
    Kelvane::Rect slicing;
    std::string path;
};

struct CursorEntry
{
    std::int32_t id = 0;
    int hotX = 0;
    int hotY = 0;
    std::string path;
};

struct FontEntry
{
    std::string name;
    std::string path;
};

struct CombatSoundEntry
{
    std::string id;
    std::string name;
    SoundFile file;
};

struct AssetFile
{
    // "walk", "equipment" and "ui" in file order; each entry's files are added as variants.
    std::vector<SoundGroupEntry> variantSounds;
    // "events", then "screens"; one file each.
    std::vector<SoundGroupEntry> singleSounds;

    std::vector<LocationTrackEntry> locationTracks;
    std::vector<KeyedTrackEntry> biomeTracks;
    std::optional<std::vector<MusicFile>> combatTracks;
    std::vector<KeyedTrackEntry> generalTracks;

    std::optional<Kelvane::Color> validBorder;
    std::optional<Kelvane::Color> invalidBorder;
    std::optional<Kelvane::Color> regularBorder;
    std::optional<std::vector<Kelvane::Color>> rarityColors;

    std::vector<TileSheetEntry> tileSheets;
    std::optional<std::vector<TextureEntry>> textures;
    std::vector<CursorEntry> cursors;
    std::vector<FontEntry> fonts;
    // Colour type and colour, in byte-wise order of the keys.
    std::vector<std::pair<std::int32_t, Kelvane::Color>> guiColors;

    // Every sound and music file of the entries above, for loading them all in one go.
    std::vector<SoundFile*> soundFiles();
    std::vector<MusicFile*> musicFiles();
};

// `file` names the asset file in messages. A malformed entry or element is logged to
// "errors.log" with the file and key and skipped; the rest of the document is still read.
AssetFile readAssetFile(const nlohmann::json& document, const std::string& modFolder,
                        const std::string& file);

// The named combat sounds under "sounds" / "combat" whose "file" is not empty.
std::vector<CombatSoundEntry> readCombatSounds(const nlohmann::json& document, const std::string& modFolder,
                                               const std::string& file);
