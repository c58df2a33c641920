/*
 * Walks a mod's asset document section by section and collects plain entries, without loading any
 * audio or image. readAssetFile hands each top-level section to its own read function, which
 * appends to one shared AssetFile. A Reader goes along with them: it looks up members, confines
 * file names to the mod folder and wraps each element's read, so that a thrown error costs that
 * element and is logged with its key. readCombatSounds is a separate pass over "sounds" /
 * "combat", which readAssetFile does not read. The two collecting methods at the end give pointers
 * into the finished entries.
 */
#include <string_view>

#include <fmt/format.h>

#include "Kelvane/io/SafePath.h"
#include "Kelvane/log/Logger.h"
#include "data/assets/AssetFile.h"
#include "data/assets/AssetNames.h"
#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"

using nlohmann::json;

namespace {

// Stands in for a rarity colour that cannot be read, so the colours after it keep their rarity.
constexpr Kelvane::Color unreadableRarityColor{200, 200, 200, 255};

// Each name serves both as the key under "equipment" and as the group given to soundTypeFromKey,
// and this order is the order of the entries in variantSounds.
constexpr std::string_view variantGroups[] = {"equip", "drop", "pickup", "food"};

// Carries the mod folder and the file name through all read functions and is the one place where
// failures are caught and logged. Its methods are const and collect nothing; results go straight
// into the caller's AssetFile or vector.
class Reader
{
  public:
    Reader(const std::string& folder, const std::string& file) : folder(folder), file(file) {}

    // Runs `read`; when the data is malformed the failure is logged with `key` and `read` is abandoned.
    template <class Read>
    bool entry(const std::string& key, Read&& read, std::string_view outcome = "skipped") const
    {
        // The reading helpers throw DataReadError and the JSON library its own exceptions, so both
        // are caught; others pass through. The callbacks store their result as the last step, so
        // an abandoned read leaves no half-filled entry behind.
        try {
            read();
            return true;
        } catch (const DataReadError& error) {
            report(key, error.what(), outcome);
        } catch (const json::exception& error) {
            report(key, error.what(), outcome);
        }
        return false;
    }

    // A line reads like "Unable to read assets.json: sounds.walk.grass[1]: (cause); skipped".
    // `outcome` tells the mod's author what happened instead, so it has to match what the caller
    // really does.
    void report(const std::string& key, std::string_view what, std::string_view outcome = "skipped") const
    {
        Kelvane::getLogger("errors.log")->error("Unable to read {}: {}: {}; {}", file, key, what, outcome);
    }

    // The member when it is present and an object (or array); any other kind is reported and ignored.
    const json* object(const json& parent, std::string_view key, const std::string& where) const
    {
        return member(parent, key, where, &json::is_object, "an object");
    }
    const json* array(const json& parent, std::string_view key, const std::string& where) const
    {
        return member(parent, key, where, &json::is_array, "an array");
    }

    // A file name of the mod, joined to its folder; names reaching outside the folder are refused.
    std::string path(const std::string& name) const
    {
        // Refusal is a throw, so this has to be called inside entry(), which turns it into a
        // logged and skipped element.
        auto confined = Kelvane::confinedPath(folder, name);
        if (!confined)
            throw DataReadError(
                fmt::format("the file name \"{}\" does not stay inside the mod folder", name));
        return *confined;
    }

  private:
    // Shared by object() and array(), which pass the kind test as a member function pointer. A
    // missing or null member gives nullptr without a message, and a wrong kind gives nullptr with
    // one, so callers need a single check. The result points into the document and is valid as
    // long as that is.
    const json* member(const json& parent, std::string_view key, const std::string& where,
                       bool (json::*isKind)() const noexcept, std::string_view kind) const
    {
        const json* value = findMember(parent, key);
        if (value == nullptr || value->is_null())
            return nullptr;
        if (!(value->*isKind)()) {
            report(where, fmt::format("expected {}, found {}", kind, jsonValueText(*value)));
            return nullptr;
        }
        return value;
    }

    // References, not copies: both strings must outlive the Reader. The two public read functions
    // keep to this by making it a local beside their own parameters.
    const std::string& folder;
    const std::string& file;
};

// Four numbers; each keeps the low eight bits of its whole part.
Kelvane::Color readColor(const json& value)
{
    if (!value.is_array() || value.size() != 4)
        throw DataReadError("expected a colour of four numbers, found " + jsonValueText(value));
    const auto component = [&](std::size_t i) {
        // The narrowing wraps instead of clamping: 300 becomes 44 and -1 becomes 255. The index
        // goes along so that a message can name the bad component.
        return static_cast<int>(static_cast<std::uint8_t>(jsonInt64(value[i], fmt::format("[{}]", i))));
    };
    return Kelvane::Color(component(0), component(1), component(2), component(3));
}

// Four separate float members, not an array. Callers add the context that tells which rectangle
// failed.
Kelvane::Rect readRect(const json& value)
{
    return Kelvane::Rect(readFloat(value, "x"), readFloat(value, "y"), readFloat(value, "w"),
                         readFloat(value, "h"));
}

// Reads keys that each hold an array of file names, giving one entry per known key with its
// readable files as variants.
void readVariantGroup(const Reader& reader, const json& group, std::string_view name,
                      const std::string& where, std::vector<SoundGroupEntry>& out)
{
    for (const auto& [key, files] : group.items()) {
        // 0 marks a key the name table does not know; it is passed over without a message.
        const std::int32_t type = soundTypeFromKey(name, key);
        if (type == 0)
            continue;
        const std::string entryKey = where + "." + key;
        // Reported by hand because nothing throws here; the loop goes on with the next key.
        if (!files.is_array()) {
            reader.report(entryKey, "expected an array of file names, found " + jsonValueText(files));
            continue;
        }
        SoundGroupEntry entry{type, {}};
        for (std::size_t i = 0; i < files.size(); ++i) {
            // The index is the position in the document, not in entry.files. If file [0] is
            // refused, file [1] becomes the first variant but messages still call it [1].
            const std::string fileKey = fmt::format("{}[{}]", entryKey, i);
            // The binding `files` is captured by name because C++17 lambdas cannot capture
            // structured bindings directly. entry() runs the lambda at once, so the references
            // stay valid.
            reader.entry(fileKey, [&, &files = files] {
                entry.files.push_back({reader.path(jsonText(files[i], "file")), fileKey, {}});
            });
        }
        // Reached even when each file was skipped, so an entry can have an empty file list.
        out.push_back(std::move(entry));
    }
}

// Here a key holds one file name instead of an array. When it cannot be read, no entry is added at
// all, unlike in readVariantGroup.
void readSingleGroup(const Reader& reader, const json& group, std::string_view name, const std::string& where,
                     std::vector<SoundGroupEntry>& out)
{
    for (const auto& [key, file] : group.items()) {
        const std::int32_t type = soundTypeFromKey(name, key);
        if (type == 0)
            continue;
        const std::string entryKey = where + "." + key;
        reader.entry(entryKey, [&, &file = file] {
            out.push_back({type, {SoundFile{reader.path(jsonText(file, "file")), entryKey, {}}}});
        });
    }
}

// Fills variantSounds from "walk", "equipment" and "ui" in turn, then singleSounds from "events"
// and "screens". Each group is looked up on its own, so one of the wrong kind does not stop the
// next.
void readSounds(const Reader& reader, const json& sounds, AssetFile& out)
{
    if (const json* walk = reader.object(sounds, "walk", "sounds.walk"))
        readVariantGroup(reader, *walk, "walk", "sounds.walk", out.variantSounds);
    if (const json* equipment = reader.object(sounds, "equipment", "sounds.equipment")) {
        for (std::string_view group : variantGroups) {
            const std::string where = "sounds.equipment." + std::string(group);
            if (const json* entries = reader.object(*equipment, group, where))
                readVariantGroup(reader, *entries, group, where, out.variantSounds);
        }
    }
    if (const json* ui = reader.object(sounds, "ui", "sounds.ui"))
        readVariantGroup(reader, *ui, "ui", "sounds.ui", out.variantSounds);
    for (std::string_view group : {"events", "screens"}) {
        const std::string where = "sounds." + std::string(group);
        if (const json* entries = reader.object(sounds, group, where))
            readSingleGroup(reader, *entries, group, where, out.singleSounds);
    }
}

void readLocationTracks(const Reader& reader, const json& tracks, AssetFile& out)
{
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const std::string key = fmt::format("music.locations[{}]", i);
        reader.entry(key, [&] {
            const std::string file = readText(tracks[i], "file");
            // An empty file name means no track: the element is left out without a message, and
            // its other members are not looked at.
            if (file.empty())
                return;
            LocationTrackEntry entry;
            entry.file = {reader.path(file), key, {}};
            entry.id = readInt(tracks[i], "id");
            entry.name = readText(tracks[i], "name");
            out.locationTracks.push_back(std::move(entry));
        });
    }
}

void readBiomeTracks(const Reader& reader, const json& tracks, AssetFile& out)
{
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const std::string key = fmt::format("music.biomes[{}]", i);
        reader.entry(key, [&] {
            const std::string file = readText(tracks[i], "file");
            if (file.empty())
                return;
            // Read after the file name, so an element with an empty name needs no valid biome.
            const std::int32_t biome = readInt(tracks[i], "biome");
            out.biomeTracks.push_back({biome, {reader.path(file), key, {}}});
        });
    }
}

void readCombatTracks(const Reader& reader, const json& tracks, AssetFile& out)
{
    // Set before reading, so an array that is empty or wholly unreadable gives an empty list,
    // while an absent "combat" leaves the optional unset. Whoever uses the result can tell the two
    // apart.
    out.combatTracks.emplace();
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const std::string key = fmt::format("music.combat[{}]", i);
        reader.entry(key, [&] {
            // Elements are bare file names here, not objects with a "file" member as in the other
            // music lists.
            const std::string file = jsonText(tracks[i], "file");
            if (!file.empty())
                out.combatTracks->push_back({reader.path(file), key, {}});
        });
    }
}

void readGeneralTracks(const Reader& reader, const json& tracks, AssetFile& out)
{
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const std::string key = fmt::format("music.general[{}]", i);
        reader.entry(key, [&] {
            // An unknown name gives 0 and the element is dropped silently, before its file name is
            // read.
            const std::int32_t id = generalMusicIdFromName(readText(tracks[i], "id"));
            if (id != 0)
                out.generalTracks.push_back({id, {reader.path(readText(tracks[i], "file")), key, {}}});
        });
    }
}

void readMusic(const Reader& reader, const json& music, AssetFile& out)
{
    if (const json* tracks = reader.array(music, "locations", "music.locations"))
        readLocationTracks(reader, *tracks, out);
    if (const json* tracks = reader.array(music, "biomes", "music.biomes"))
        readBiomeTracks(reader, *tracks, out);
    if (const json* tracks = reader.array(music, "combat", "music.combat"))
        readCombatTracks(reader, *tracks, out);
    if (const json* tracks = reader.array(music, "general", "music.general"))
        readGeneralTracks(reader, *tracks, out);
}

void readColors(const Reader& reader, const json& colors, AssetFile& out)
{
    // Pairs each key with the optional it fills, so another border needs just one more row.
    const std::pair<std::string_view, std::optional<Kelvane::Color>*> borders[] = {
        {"valid_border", &out.validBorder},
        {"invalid_border", &out.invalidBorder},
        {"regular_border", &out.regularBorder},
    };
    for (const auto& [key, target] : borders) {
        const json* value = findMember(colors, key);
        // A missing or null colour leaves its optional unset without a message. A malformed one is
        // logged and leaves it unset too, because the assignment happens after readColor has
        // returned.
        if (value != nullptr && !value->is_null())
            reader.entry("colors." + std::string(key), [&, target = target] { *target = readColor(*value); });
    }
    if (const json* rarities = reader.array(colors, "item_rarity", "colors.item_rarity")) {
        // The position in this list is the rarity, so the loop adds exactly one colour per
        // element, readable or not.
        out.rarityColors.emplace();
        for (std::size_t i = 0; i < rarities->size(); ++i) {
            Kelvane::Color color = unreadableRarityColor;
            // The outcome text repeats the numbers of unreadableRarityColor; change the two
            // together.
            reader.entry(
                fmt::format("colors.item_rarity[{}]", i), [&] { color = readColor((*rarities)[i]); },
                "using (200, 200, 200, 255)");
            out.rarityColors->push_back(color);
        }
    }
}

// Gives id 0 for a name the registry does not know, which makes readEntries drop the sheet. The
// other members are then not checked, so their faults go unreported.
TileSheetEntry readTileSheet(const Reader& reader, const json& entry)
{
    TileSheetEntry sheet;
    sheet.id = AssetRegistry::tileSheetIdFromName(readText(entry, "name"));
    if (sheet.id == 0)
        return sheet;
    // Slicing may be left out, and regions then stays empty. When it is given, one malformed
    // rectangle throws out of this function and costs the whole sheet, with its index in the
    // message.
    if (findMember(entry, "slicing") != nullptr) {
        const json& regions = readArray(entry, "slicing");
        for (std::size_t i = 0; i < regions.size(); ++i)
            sheet.regions.push_back(
                withContext(fmt::format("slicing[{}]", i), [&] { return readRect(regions[i]); }));
    }
    const std::vector<std::int32_t> tiles = readIntList(entry, "tiles");
    // [8, 4] gives 8 columns and 4 rows; [8], [8, 4, 1] and [0, 4] are refused, so a sheet in the
    // result has at least one column and one row.
    if (tiles.size() != 2 || tiles[0] < 1 || tiles[1] < 1)
        throw DataReadError("tiles: expected [columns, rows], each at least 1, found " +
                            jsonValueText(entry["tiles"]));
    sheet.columns = tiles[0];
    sheet.rows = tiles[1];
    sheet.path = reader.path(readText(entry, "file"));
    return sheet;
}

TextureEntry readTexture(const Reader& reader, const json& entry)
{
    TextureEntry texture;
    texture.id = AssetRegistry::uiImageIdFromName(readText(entry, "name"));
    if (texture.id == 0)
        return texture;
    // A single rectangle, where a tile sheet has a list; without it the default Rect stays.
    if (findMember(entry, "slicing") != nullptr)
        texture.slicing = withContext("slicing", [&] { return readRect(readObject(entry, "slicing")); });
    texture.path = reader.path(readText(entry, "file"));
    return texture;
}

CursorEntry readCursor(const Reader& reader, const json& entry)
{
    CursorEntry cursor;
    cursor.id = cursorIdFromName(readText(entry, "name"));
    if (cursor.id == 0)
        return cursor;
    const std::vector<std::int32_t> hotspot = readIntList(entry, "hotspot");
    // Both numbers are required, but their range is not checked against the image, which is not
    // open here.
    if (hotspot.size() != 2)
        throw DataReadError("hotspot: expected [x, y], found " + jsonValueText(entry["hotspot"]));
    cursor.hotX = hotspot[0];
    cursor.hotY = hotspot[1];
    cursor.path = reader.path(readText(entry, "file"));
    return cursor;
}

// Reads each element of the array under `key` with `read`; entries with id 0 have no name in the table.
template <class Entry, class Read>
void readEntries(const Reader& reader, const json& parent, std::string_view key, const std::string& where,
                 std::vector<Entry>& out, Read read)
{
    const json* entries = reader.array(parent, key, where);
    if (entries == nullptr)
        return;
    for (std::size_t i = 0; i < entries->size(); ++i) {
        reader.entry(fmt::format("{}[{}]", where, i), [&] {
            // An exception from `read` leaves the lambda before the push, so the vector holds
            // complete entries.
            Entry entry = read(reader, (*entries)[i]);
            if (entry.id != 0)
                out.push_back(std::move(entry));
        });
    }
}

void readGraphics(const Reader& reader, const json& graphics, AssetFile& out)
{
    readEntries(reader, graphics, "tilesheets", "graphics.tilesheets", out.tileSheets, readTileSheet);
    // Looked up here as well as in readEntries, because the optional must be set before it is
    // dereferenced and should stay unset without an array. A wrong kind is logged once, as
    // readEntries is then not called.
    if (reader.array(graphics, "textures", "graphics.textures") != nullptr) {
        out.textures.emplace();
        readEntries(reader, graphics, "textures", "graphics.textures", *out.textures, readTexture);
    }
    readEntries(reader, graphics, "cursors", "graphics.cursors", out.cursors, readCursor);
}

void readFonts(const Reader& reader, const json& fonts, AssetFile& out)
{
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        reader.entry(fmt::format("fonts[{}]", i), [&] {
            FontEntry font;
            font.name = readText(fonts[i], "name");
            // Fonts keep their file name under "path", not "file".
            font.path = reader.path(readText(fonts[i], "path"));
            out.fonts.push_back(std::move(font));
        });
    }
}

void readGuiColors(const Reader& reader, const json& guiColors, AssetFile& out)
{
    // Driven by the table of known keys, not by the document: unknown keys are ignored without a
    // message, and the result follows the table's order.
    for (const ColorKey& colorKey : colorKeys()) {
        const json* value = findMember(guiColors, colorKey.key);
        if (value == nullptr || value->is_null())
            continue;
        reader.entry("gui_colors." + std::string(colorKey.key),
                     [&] { out.guiColors.emplace_back(colorKey.type, readColor(*value)); });
    }
}

} // namespace

// The sections are independent, so a wrong kind in one is logged and the rest are still read. Each
// absent section leaves its part of the result at the defaults.
AssetFile readAssetFile(const json& document, const std::string& modFolder, const std::string& file)
{
    AssetFile out;
    const Reader reader(modFolder, file);
    // A null document counts as a mod without assets and is not an error; any other non-object is
    // logged and gives the same empty result.
    if (document.is_null())
        return out;
    if (!document.is_object()) {
        reader.report("the document", "expected an object, found " + jsonValueText(document),
                      "nothing loaded");
        return out;
    }
    if (const json* sounds = reader.object(document, "sounds", "sounds"))
        readSounds(reader, *sounds, out);
    if (const json* music = reader.object(document, "music", "music"))
        readMusic(reader, *music, out);
    if (const json* colors = reader.object(document, "colors", "colors"))
        readColors(reader, *colors, out);
    if (const json* graphics = reader.object(document, "graphics", "graphics"))
        readGraphics(reader, *graphics, out);
    if (const json* fonts = reader.array(document, "fonts", "fonts"))
        readFonts(reader, *fonts, out);
    if (const json* guiColors = reader.object(document, "gui_colors", "gui_colors"))
        readGuiColors(reader, *guiColors, out);
    return out;
}

// Looks up "sounds" by itself, so a wrong kind there is logged by this function as well as by
// readAssetFile when both run on a document.
std::vector<CombatSoundEntry> readCombatSounds(const json& document, const std::string& modFolder,
                                               const std::string& file)
{
    std::vector<CombatSoundEntry> out;
    const Reader reader(modFolder, file);
    const json* sounds = reader.object(document, "sounds", "sounds");
    const json* entries = sounds != nullptr ? reader.array(*sounds, "combat", "sounds.combat") : nullptr;
    if (entries == nullptr)
        return out;
    for (std::size_t i = 0; i < entries->size(); ++i) {
        const std::string key = fmt::format("sounds.combat[{}]", i);
        reader.entry(key, [&] {
            const json& entry = (*entries)[i];
            const std::string fileName = readText(entry, "file");
            // An entry without a file is left out silently, before its id and name are read.
            if (fileName.empty())
                return;
            CombatSoundEntry sound;
            sound.id = readText(entry, "id");
            sound.name = readText(entry, "name");
            sound.file = {reader.path(fileName), key, {}};
            out.push_back(std::move(sound));
        });
    }
    return out;
}

// The pointers lead into the vectors of this AssetFile. Adding entries afterwards can move the
// elements and leave the pointers dangling, so collect them when reading is done. Variants come
// first, then single sounds.
std::vector<SoundFile*> AssetFile::soundFiles()
{
    std::vector<SoundFile*> files;
    for (auto* groups : {&variantSounds, &singleSounds})
        for (SoundGroupEntry& group : *groups)
            for (SoundFile& sound : group.files)
                files.push_back(&sound);
    return files;
}

// The same rule on pointers holds as for soundFiles. The order is locations, biomes, general and
// then combat.
std::vector<MusicFile*> AssetFile::musicFiles()
{
    std::vector<MusicFile*> files;
    for (LocationTrackEntry& track : locationTracks)
        files.push_back(&track.file);
    for (auto* tracks : {&biomeTracks, &generalTracks})
        for (KeyedTrackEntry& track : *tracks)
            files.push_back(&track.file);
    // Unset when the document has no "combat" array, so it must be tested before it is
    // dereferenced.
    if (combatTracks)
        for (MusicFile& track : *combatTracks)
            files.push_back(&track);
    return files;
}
