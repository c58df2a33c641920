/*
 * Fills the registry's tables from the fixed start menu files and from a mod's assets.json. A
 * mod's file is first read into an AssetFile, then its audio is loaded into that same object, and
 * only then do the apply methods copy its contents into the tables. Combat sounds come through a
 * separate call that takes an already parsed document. The coreMod flag decides whether unreadable
 * audio is fatal or raises AssetLoadError, and whether some lists are replaced or extended. Since
 * later files overwrite some entries and leave others alone, the result depends on the order in
 * which mods are loaded.
 */
#include <fmt/format.h>

#include "Kelvane/audio/AudioEngine.h"
#include "Kelvane/audio/AudioLoadError.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/io/SafePath.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/render/TextureCache.h"
#include "data/assets/AssetFile.h"
#include "data/assets/AssetLoadError.h"
#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"

namespace {

// These ids match the rows in AssetNames.cpp (logo 33, blank_background 1, menu_screen_background
// 7, main_menu 3), so an assets.json entry with one of those names fills the same slot.
constexpr std::int32_t logoImage = 33;
constexpr std::int32_t blankBackgroundImage = 1;
constexpr std::int32_t menuBackgroundSheet = 7;
constexpr std::int32_t mainMenuMusic = 3;

const std::string logoPath = "Assets/gfx/logo.png";
const std::string menuBackgroundPath = "data/mods/core_2/assets/gfx/ui/start_menu/main_background.png";
const std::string blankBackgroundPath = "data/mods/core_2/assets/gfx/tilebg.png";
const std::string basicFontPath = "data/mods/core_2/assets/fonts/romulus.ttf";
const std::string introMusicPath = "data/mods/core_2/assets/music/intro_Tolvren2.ogg";

// The game cannot run without the core mod's sounds; any other mod is skipped for the run instead.
template <class Load> auto loadAudioFile(Load&& load, const std::string& where, bool coreMod)
{
    // Only AudioLoadError is translated here; another exception from the load passes through
    // unchanged.
    try {
        return load();
    } catch (const Kelvane::AudioLoadError& error) {
        const std::string message = fmt::format("Unable to load {}: {}", where, error.what());
        if (coreMod)
            Kelvane::fatalError(message);
        Kelvane::getLogger("errors.log")->error(message);
        throw AssetLoadError(message);
    }
}

std::string assetFileName(const std::string& modFolder)
{
    return modFolder + "/assets.json";
}

} // namespace

// Each store is guarded by a check for an existing entry, so a second call replaces nothing, while
// a call after reset() fills the emptied slots again.
void AssetRegistry::loadCoreAssets(Kelvane::AudioEngine& audio)
{
    // The pictures decode on the pool while the font and the music load.
    Kelvane::TextureCache::decodeAhead({logoPath, menuBackgroundPath, blankBackgroundPath});
    if (fonts.empty())
        addFont("basic", basicFontPath);
    Kelvane::Renderer::setFallbackFont(basicFontPath);
    if (music.generalMusic.empty())
        music.generalMusic[mainMenuMusic] =
            loadAudioFile([&] { return audio.loadMusic(introMusicPath); }, "the main menu music", true);
    if (!uiImages.contains(logoImage))
        uiImages[logoImage] = Kelvane::TextureCache::getTexture(logoPath);
    // A grid of 1 by 1 makes the whole picture a single tile.
    if (!tileSheets.contains(menuBackgroundSheet))
        tileSheets[menuBackgroundSheet] =
            Kelvane::TileSheet(Kelvane::TextureCache::getTexture(menuBackgroundPath), 1, 1);
    if (!uiImages.contains(blankBackgroundImage))
        uiImages[blankBackgroundImage] = Kelvane::TextureCache::getTexture(blankBackgroundPath);
}

void AssetRegistry::loadAssetsJson(const std::string& modFolder, Kelvane::AudioEngine& audio, bool coreMod)
{
    const std::string fileName = assetFileName(modFolder);
    // Reading the file and loading its audio come before the apply calls because both can throw;
    // moving an apply call above them could leave half a mod in the tables.
    AssetFile file = readAssetFile(document, modFolder, fileName);
    loadAudio(file, audio, coreMod, fileName);
    applySounds(file, coreMod);
    applyMusic(file, coreMod);
    applyColors(file, coreMod);
    decodePicturesAhead(file);
    applyGraphics(file);
    applyFonts(file);
    // emplace keeps a colour that is already stored for the type, so the first file to set it
    // wins, unlike the border colours, where the last one does.
    for (const auto& [type, color] : file.guiColors)
        colors.emplace(type, color);
}

void AssetRegistry::loadCombatSounds(const nlohmann::json& assetDocument, const std::string& modFolder,
                                     Kelvane::AudioEngine& audio, bool coreMod)
{
    const std::string fileName = assetFileName(modFolder);
    std::vector<CombatSoundEntry> entries = readCombatSounds(assetDocument, modFolder, fileName);
    std::vector<std::string> paths;
    for (const CombatSoundEntry& entry : entries)
        paths.push_back(entry.file.path);
    audio.preloadSoundEffects(paths);
    for (CombatSoundEntry& entry : entries) {
        entry.file.effect = loadAudioFile([&] { return audio.loadSoundEffect(entry.file.path); },
                                          fileName + ": " + entry.file.key, coreMod);
    }
    // Storing waits for a second loop, so a sound that fails to load in the first one leaves both
    // tables unchanged.
    for (const CombatSoundEntry& entry : entries) {
        combatSounds.emplace(entry.id, entry.file.effect);
        combatSoundNames.emplace(entry.id, entry.name);
    }
}

// Returns the sound to the caller and stores nothing in the registry. A file name that leads out
// of the mod folder is refused with DataReadError before the audio engine is asked for anything.
Kelvane::SoundEffect AssetRegistry::loadModSound(const std::string& modFolder, const std::string& fileName,
                                                 Kelvane::AudioEngine& audio, bool coreMod)
{
    auto path = Kelvane::confinedPath(modFolder, fileName);
    if (!path)
        throw DataReadError(
            fmt::format("the sound file name \"{}\" does not stay inside the mod folder", fileName));
    return loadAudioFile([&] { return audio.loadSoundEffect(*path); }, "a sound of " + modFolder, coreMod);
}

// Every file is loaded before anything is stored, so an unreadable one leaves the registry as it was.
void AssetRegistry::loadAudio(AssetFile& file, Kelvane::AudioEngine& audio, bool coreMod,
                              const std::string& fileName)
{
    std::vector<std::string> paths;
    for (const SoundFile* sound : file.soundFiles())
        paths.push_back(sound->path);
    audio.preloadSoundEffects(paths);
    // The pointers lead into the file object itself, so the effects set here are the ones
    // applySounds reads later.
    for (SoundFile* sound : file.soundFiles()) {
        sound->effect = loadAudioFile([&] { return audio.loadSoundEffect(sound->path); },
                                      fileName + ": " + sound->key, coreMod);
    }
    for (MusicFile* track : file.musicFiles()) {
        track->track = loadAudioFile([&] { return audio.loadMusic(track->path); },
                                     fileName + ": " + track->key, coreMod);
    }
}

// The core mod's file sets the variants of every type it names; other mods add to them.
void AssetRegistry::applySounds(AssetFile& file, bool coreMod)
{
    for (const SoundGroupEntry& group : file.variantSounds) {
        if (coreMod)
            sounds.clearType(group.type);
        for (const SoundFile& sound : group.files)
            sounds.addSound(group.type, sound.effect);
    }
    // Added without clearing the type, for the core mod too. Only the first file counts, so the
    // group must hold at least one.
    for (const SoundGroupEntry& group : file.singleSounds)
        sounds.addSound(group.type, group.files.front().effect);
}

void AssetRegistry::applyMusic(AssetFile& file, bool coreMod)
{
    for (const LocationTrackEntry& entry : file.locationTracks) {
        // Other mods' tracks never replace the core's: they follow the largest id, in file order.
        std::int32_t id = entry.id;
        // With 12 as the largest stored id, a mod's two tracks get 13 and 14, whatever ids the
        // file gave them. An empty table starts at 1.
        if (!coreMod)
            id = music.locationMusic.empty() ? 1 : music.locationMusic.rbegin()->first + 1;
        music.locationMusic[id] = entry.file.track;
        musicNames[id] = entry.name;
    }
    for (const KeyedTrackEntry& entry : file.biomeTracks)
        music.biomeMusic[entry.key] = entry.file.track;
    // A missing list leaves the combat music alone, while a list that is present but empty still
    // clears it for the core mod.
    if (file.combatTracks) {
        if (coreMod)
            music.combatMusic.clear();
        for (const MusicFile& track : *file.combatTracks)
            music.combatMusic.push_back(track.track);
    }
    for (const KeyedTrackEntry& entry : file.generalTracks)
        music.generalMusic[entry.key] = entry.file.track;
}

void AssetRegistry::applyColors(const AssetFile& file, bool coreMod)
{
    if (file.validBorder)
        validBorderColor = *file.validBorder;
    if (file.invalidBorder)
        invalidBorderColor = *file.invalidBorder;
    if (file.regularBorder)
        regularBorderColor = *file.regularBorder;
    if (file.rarityColors) {
        // The position in this list is the rarity number getRarityColor looks up. If the core mod
        // gives six colours, they serve rarities 0 to 5, and the next mod's first colour serves
        // rarity 6.
        if (coreMod)
            rarityColors.clear();
        rarityColors.insert(rarityColors.end(), file.rarityColors->begin(), file.rarityColors->end());
    }
}

// Side by side on the pool; each is uploaded as applyGraphics comes to it.
void AssetRegistry::decodePicturesAhead(const AssetFile& file)
{
    std::vector<std::string> paths;
    for (const TileSheetEntry& entry : file.tileSheets)
        paths.push_back(entry.path);
    // The logo is added under the same condition as in applyGraphics, which asks for it only when
    // the file lists textures.
    if (file.textures) {
        paths.push_back(logoPath);
        for (const TextureEntry& entry : *file.textures)
            paths.push_back(entry.path);
    }
    Kelvane::TextureCache::decodeAhead(paths);
}

void AssetRegistry::applyGraphics(const AssetFile& file)
{
    // A sheet whose id is already stored is replaced, so the last mod loaded decides the picture
    // and its grid.
    for (const TileSheetEntry& entry : file.tileSheets) {
        const Kelvane::Texture texture = Kelvane::TextureCache::getTexture(entry.path);
        tileSheets[entry.id] = Kelvane::TileSheet(texture, entry.columns, entry.rows, entry.regions);
    }
    if (file.textures) {
        // This comes before the file's own textures, so an entry with id 33 in the file still
        // overrides the default logo.
        if (!uiImages.contains(logoImage))
            uiImages[logoImage] = Kelvane::TextureCache::getTexture(logoPath);
        for (const TextureEntry& entry : *file.textures)
            uiImages[entry.id] = Kelvane::TextureCache::getTexture(entry.path, entry.slicing);
    }
    for (const CursorEntry& entry : file.cursors) {
        // The first file to supply a cursor id keeps it. Without a cursorLoader the cursors are
        // skipped and the other graphics still load.
        if (!cursors.contains(entry.id) && cursorLoader)
            cursorLoader(cursors, entry.id, entry.path, entry.hotX, entry.hotY);
    }
}

void AssetRegistry::applyFonts(const AssetFile& file)
{
    // addFont ignores a name it already has, so a later mod can add fonts but not redirect an
    // existing one.
    for (const FontEntry& font : file.fonts)
        addFont(font.name, font.path);
}
