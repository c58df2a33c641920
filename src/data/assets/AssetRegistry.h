#pragma once
// Everything the mods name for drawing and hearing: tile sheets, interface images, colours, fonts,
// sounds, music and cursors, looked up by small ids or by a definition's key. The asset loader fills
// it (the core pictures first, then each mod's "assets.json"); the definition loaders add a private
// copy of a base sheet for every definition with a picture. Lookups return references to the stored
// entries, valid until that table changes. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Kelvane/audio/MusicOutput.h"
#include "Kelvane/audio/MusicPlayer.h"
#include "Kelvane/audio/SoundBoard.h"
#include "Kelvane/render/Color.h"
#include "Kelvane/render/Texture.h"
#include "Kelvane/render/TileSheet.h"
#include "Kelvane/widgets/Cursors.h"

namespace Kelvane {
class AudioEngine;
}

struct AssetFile;

class AssetRegistry
{
  public:
    using CursorTable = Kelvane::CursorTable;
    // Loads the picture at `path` as the cursor `id` with its hot spot (x, y) into the table.
    using CursorLoader =
        std::function<void(CursorTable& cursors, std::int32_t id, const std::string& path, int x, int y)>;
    // Definition key → private copy of a base sheet.
    using SheetCopies = std::map<std::string, Kelvane::TileSheet>;

    static AssetRegistry& instance();

    // Music goes to the mixer of Kelvane::AudioEngine::instance().
    AssetRegistry();
    ~AssetRegistry();
    AssetRegistry(const AssetRegistry&) = delete;
    AssetRegistry& operator=(const AssetRegistry&) = delete;

    // The mod loader puts the parsed "assets.json" of the mod it is loading here.
    nlohmann::json document;

    Kelvane::Color invalidBorderColor{214, 67, 24, 255};
    Kelvane::Color validBorderColor{0, 200, 0, 100};
    Kelvane::Color regularBorderColor{200, 200, 200, 255};
    // Indexed by item rarity; getRarityColor guards the index.
    std::vector<Kelvane::Color> rarityColors;
    std::map<std::int32_t, Kelvane::Color> colors;

    std::map<std::int32_t, Kelvane::TileSheet> tileSheets;
    std::map<std::int32_t, Kelvane::TileSheet> baseTileSheets;
    SheetCopies itemTileSheets;
    SheetCopies abilityTileSheets;
    SheetCopies glyphTileSheets;
    SheetCopies buildingTileSheets;
    SheetCopies locationTileSheets;
    SheetCopies amplifierTileSheets;
    SheetCopies stackerTileSheets;
    SheetCopies skillTileSheets;
    SheetCopies passiveTileSheets;
    SheetCopies portraitPartTileSheets;
    std::map<std::int32_t, Kelvane::Texture> uiImages;

    // Filled by the world event and character data loaders; the first sound of a key stays.
    std::map<std::int32_t, Kelvane::SoundEffect> eventSounds;
    std::map<std::string, Kelvane::SoundEffect> productionSounds;
    std::map<std::string, Kelvane::SoundEffect> combatSounds;
    std::map<std::string, std::string> combatSoundNames;
    // Location track id → name.
    std::map<std::int32_t, std::string> musicNames;

    CursorTable cursors;
    bool started = false;

    // --- Lookups. A key a sheet table lacks gives its smallest key's sheet (an empty sheet when the
    // table is empty).
    const Kelvane::TileSheet& getTileSheet(std::int32_t id) const;
    const Kelvane::TileSheet& getItemTileSheet(const std::string& id) const;
    const Kelvane::TileSheet& getGlyphTileSheet(const std::string& id) const;
    const Kelvane::TileSheet& getAbilityTileSheet(const std::string& id) const;
    const Kelvane::TileSheet& getBuildingTileSheet(const std::string& id) const;
    const Kelvane::TileSheet& getLocationTileSheet(const std::string& id) const;
    const Kelvane::TileSheet& getAmplifierTileSheet(const std::string& id) const;
    const Kelvane::TileSheet& getStackerTileSheet(const std::string& id) const;
    const Kelvane::TileSheet& getSkillTileSheet(const std::string& id) const;
    const Kelvane::TileSheet& getPassiveTileSheet(const std::string& id) const;
    const Kelvane::TileSheet& getTileSheetByName(const std::string& portraitPart) const;
    // The copy stored under "settl_{culture}_{level}".
    const Kelvane::TileSheet& getSettlementTileSheet(const std::string& culture, std::int32_t level) const;

    // An id without an image is logged once and gives the empty texture (id 0), which draws nothing.
    const Kelvane::Texture& getUiImage(std::int32_t id) const;

    // The configured colour, else the type's built-in default, else the colour of type 1.
    Kelvane::Color getColor(std::int32_t type) const;
    // A rarity without a colour of its own gets the colour of type 1.
    Kelvane::Color getRarityColor(std::int32_t rarity) const;

    // The path of the font, else that of the first font registered since the table was emptied
    // ("" while none is).
    const std::string& getFontPath(const std::string& name) const;
    // The first registration of a name stays.
    void addFont(const std::string& name, const std::string& path);
    const std::map<std::string, std::string>& fontPaths() const { return fonts; }

    // --- Per-definition sheet copies. The source sheet is looked up strictly: a missing one throws
    // std::out_of_range and nothing is stored. A copy replaces an older one under the same key.
    void storeSheetCopy(SheetCopies& table, std::int32_t sheetId, const std::string& key);
    void registerBuildingTileSheet(const std::string& buildingId);
    void registerLocationTileSheet(const std::string& locationId);
    void registerSettlementTileSheet(const std::string& culture, std::int32_t level);

    // Sets the grid of sheet 39 "portraits", adding an empty sheet when there is none; its texture,
    // tile size and regions stay.
    void setPortraitSheetGrid(std::int32_t columns, std::int32_t rows);

    // Keeps the ten sheets the definitions copy (6, 5, 1, 23, 42, 35, 43, 71, 61, 39) aside after the
    // core mod's assets, and puts them back after each other mod, so a mod's own version of one of
    // them serves only its own definitions. Each does nothing while its source table is empty; a
    // missing sheet throws std::out_of_range after the ones before it were copied.
    void saveBaseTileSheets();
    void restoreBaseTileSheets();
    void keepDefinitionTileSheets() { saveBaseTileSheets(); }
    void restoreDefinitionTileSheets() { restoreBaseTileSheets(); }

    // Before a mod list is loaded again: silences the music state and empties the sheets by id, the
    // item, ability and glyph copies, every sound, every music table but the biome tracks, the
    // interface images and the fonts. Colours, cursors, biome tracks and the other copies stay.
    void reset();
    void clear() { reset(); }

    // 0 for a name the table does not hold.
    static std::int32_t tileSheetIdFromName(std::string_view name);
    static std::int32_t uiImageIdFromName(std::string_view name);

    // --- Loading.
    // Fills whatever is missing of the assets the loading screen needs before any mod: interface
    // images 33 and 1, sheet 7, the font "basic" and the main menu music. Its files are core files: one
    // that cannot be read ends the program.
    void loadCoreAssets(Kelvane::AudioEngine& audio);
    // Reads `document` as the asset file of the mod in `modFolder`; every file name stays inside that
    // folder. Malformed entries are logged with the file and key and skipped. A sound or music file
    // the mixer cannot read ends the program for the core mod; for any other mod it throws
    // AssetLoadError before the registry changes, and the mod loader skips the mod.
    void loadAssetsJson(const std::string& modFolder, Kelvane::AudioEngine& audio, bool coreMod);
    void loadModAssets(const std::string& modFolder, Kelvane::AudioEngine& audio, bool coreMod)
    {
        loadAssetsJson(modFolder, audio, coreMod);
    }
    // The named combat sounds of a mod's asset document; the first mod to name an id keeps it.
    // Unreadable files are handled as in loadAssetsJson.
    void loadCombatSounds(const nlohmann::json& assetDocument, const std::string& modFolder,
                          Kelvane::AudioEngine& audio, bool coreMod);
    // One sound file of a mod's definitions (production and world event sounds), with the same rules:
    // a name leaving the mod folder throws DataReadError, an unreadable file ends the program for the
    // core mod and throws AssetLoadError for any other.
    static Kelvane::SoundEffect loadModSound(const std::string& modFolder, const std::string& fileName,
                                             Kelvane::AudioEngine& audio, bool coreMod);

    // Kelvane::loadCursor unless replaced (tests without a window).
    void setCursorLoader(CursorLoader loader) { cursorLoader = std::move(loader); }

    // --- Playback. Sound types and music keys without a loaded file are logged once and play nothing.
    // A fresh random variant per call for the variant types; nullptr for a type without a sound.
    Kelvane::SoundEffect* getSound(std::int32_t type) { return sounds.getSound(type); }
    void playSoundAtVolume(std::int32_t type, std::int32_t volume, std::int32_t loops)
    {
        sounds.playSoundAtVolume(type, volume, loops);
    }
    bool isSoundPlaying(std::int32_t type) const { return sounds.isSoundPlaying(type); }
    void stopSound(std::int32_t type) { sounds.stopSound(type); }

    void playMusic(std::int32_t id, std::int32_t volume, bool loop) { music.playMusic(id, volume, loop); }
    void playLocationMusic(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t volume)
    {
        music.playLocationMusic(x, y, z, volume);
    }
    void playAreaMusic(std::int32_t biome, std::int32_t volume) { music.playAreaMusic(biome, volume); }
    void playCombatMusic(std::int32_t volume) { music.playCombatMusic(volume); }
    void setMusicVolume(std::int32_t volume) { music.setMusicVolume(volume); }
    bool advanceMusicQueue() { return music.advanceMusicQueue(); }
    const Kelvane::MusicState& musicState() const { return music.state(); }

    // The sound tables by type, and the music tables (general, position, location, biome and combat
    // tracks) with the music state, for the sound queue and the music fader.
    Kelvane::SoundBoard& soundBoard() { return sounds; }
    Kelvane::MusicPlayer& musicPlayer() { return music; }
    // Plays music through `output` from now on (tests, tools); the state is kept.
    void setMusicOutput(Kelvane::MusicOutput& output) { music.setOutput(output); }

  private:
    void loadAudio(AssetFile& file, Kelvane::AudioEngine& audio, bool coreMod, const std::string& fileName);
    void applySounds(AssetFile& file, bool coreMod);
    void applyMusic(AssetFile& file, bool coreMod);
    void applyColors(const AssetFile& file, bool coreMod);
    void decodePicturesAhead(const AssetFile& file);
    void applyGraphics(const AssetFile& file);
    void applyFonts(const AssetFile& file);

    std::unique_ptr<Kelvane::MixerMusicOutput> mixerOutput;
    Kelvane::SoundBoard sounds;
    Kelvane::MusicPlayer music;
    std::map<std::string, std::string> fonts;
    std::string firstFont;
    CursorLoader cursorLoader = Kelvane::loadCursor;
    mutable std::set<std::int32_t> reportedMissingImages;
};
