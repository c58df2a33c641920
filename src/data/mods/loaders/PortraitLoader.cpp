/*
 * Turns the layers of a mod's portrait_parts.json into portrait parts and adds them to the
 * PortraitDatabase. loadPortraits reads the restrictions file first and keeps its two members in a
 * PortraitConfig; readPortraitParts then walks the layers, gives each part a cell of the sheet and
 * hands it to addRestrictedPart. That function fills in the part's limits through applyRestriction
 * and reports whether the restriction data changed. The flag travels back up to loadPortraits,
 * which writes the restrictions file only after the whole walk has succeeded.
 */
#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>

#include <fmt/format.h>

#include "Kelvane/io/Files.h"
#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/portraits/PortraitDatabase.h"

using nlohmann::json;

namespace {

// The cells of the portraits image are 52 pixels square.
constexpr int cellSize = 52;

// What "restrictions.json" says: part name to its restriction objects, and the colour palettes.
struct PortraitConfig
{
    // Stays null when no restrictions file supplies it. addRestrictedPart accepts that, since
    // indexing a null value by a part name turns it into an object.
    json restrictions;
    json palettes;
};

struct SheetGrid
{
    int columns = 0;
    int rows = 0;
};

SheetGrid readGrid(const json& meta)
{
    return withContext("size", [&] {
        const json& size = readObject(meta, "size");
        // Only whole cells count: 530 by 104 pixels give 530 / 52 = 10 columns and 104 / 52 = 2
        // rows, and the 10 pixels left over are dropped. A side shorter than 52 gives 0 and is
        // refused below.
        const SheetGrid grid{readInt(size, "w") / cellSize, readInt(size, "h") / cellSize};
        // The product is taken in 64 bits because two valid ints can overflow when multiplied.
        // Keeping it within 32 bits lets readPortraitParts number the cells with a plain int.
        if (grid.columns < 1 || grid.rows < 1 ||
            std::int64_t{grid.columns} * grid.rows > std::numeric_limits<std::int32_t>::max())
            throw DataReadError(fmt::format("w, h: {} by {} cells of {} pixels cannot hold the parts",
                                            grid.columns, grid.rows, cellSize));
        return grid;
    });
}

std::set<std::string> textSet(const json& object, std::string_view key)
{
    const std::vector<std::string> list = readTextList(object, key, {});
    return {list.begin(), list.end()};
}

// Numbers become their decimal texts, which is a change the file is written back for. The list is
// put back sorted and without repeats.
std::set<std::string> readEntities(json& restriction, bool& changed)
{
    std::set<std::string> ids;
    const json* list = findMember(restriction, "entities");
    if (!list || list->is_null())
        return ids;
    const json& array = readArray(restriction, "entities");
    // An empty array passes this test too, as all_of holds when there are no elements, but it does
    // not count as a change. One entry that is not a number sends the whole list to textSet.
    if (std::all_of(array.begin(), array.end(), [](const json& id) { return id.is_number(); })) {
        for (const json& id : array)
            ids.insert(jsonId(id, "entities"));
        changed = changed || !array.empty();
    } else {
        ids = textSet(restriction, "entities");
    }
    // The set sorts by text, so [12, 7, 12] becomes "12", "7". Only converted numbers raise
    // changed; a list of texts that was merely reordered does not cause a write by itself.
    restriction["entities"] = ids;
    return ids;
}

// An empty result means no palette applies: the restriction names none, or names one that the
// palettes lack. A palette that is found but malformed throws instead.
std::vector<Kelvane::Color> readPalette(const json& palettes, const json& restriction)
{
    const json* name = findMember(restriction, "colors");
    if (!name || isEmptyValue(*name))
        return {};
    const std::string paletteName = jsonText(*name, "colors");
    const json* palette = findMember(palettes, paletteName);
    if (!palette)
        return {};
    if (!palette->is_array())
        throw DataReadError(fmt::format("colors.{}: expected an array of colours, found {}", paletteName,
                                        jsonValueText(*palette)));
    std::vector<Kelvane::Color> colors;
    for (std::size_t i = 0; i < palette->size(); ++i) {
        const std::string what = fmt::format("colors.{}[{}]", paletteName, i);
        const json& color = (*palette)[i];
        // Values after the third are ignored, and the alpha is always 255.
        if (!color.is_array() || color.size() < 3)
            throw DataReadError(what + ": expected [red, green, blue], found " + jsonValueText(color));
        colors.emplace_back(jsonInt(color[0], what), jsonInt(color[1], what), jsonInt(color[2], what), 255);
    }
    return colors;
}

// Every restriction sets all the part's restrictions anew.
void applyRestriction(json& restriction, const json& palettes, PortraitPart& part, bool& changed)
{
    requireObject(restriction);
    part.lifeStages = lifeStagesFromNames(readTextList(restriction, "ages", {}));
    part.races = textSet(restriction, "races");
    part.subraces = textSet(restriction, "subraces");
    const json* sex = findMember(restriction, "sex");
    // A boolean is refused before readInt is asked for the number. An absent sex becomes 0.
    if (sex && sex->is_boolean())
        throw DataReadError("sex: expected a number, found " + jsonValueText(*sex));
    part.sex = readInt(restriction, "sex", 0);
    part.entities = readEntities(restriction, changed);
    part.colors = readPalette(palettes, restriction);
}

// Adds the part once per restriction; a part the file does not name gets an empty entry and is
// used without restrictions. True when the restrictions changed and are to be written back.
bool addRestrictedPart(int type, PortraitPart part, PortraitConfig& config, PortraitDatabase& database)
{
    json& restrictions = config.restrictions;
    if (!restrictions.is_null() && !restrictions.is_object())
        throw DataReadError("restrictions.json restrictions: expected an object, found " +
                            jsonValueText(restrictions));
    // contains is also false for a null value, so without any restriction data the first part
    // creates the object and counts as a change.
    if (!restrictions.contains(part.name)) {
        restrictions[part.name] = json::array();
        database.addPart(type, part);
        return true;
    }
    json& entry = restrictions[part.name];
    // An empty entry, such as the one added above on an earlier load, means no restrictions.
    // Returning false keeps the file from being rewritten on every load.
    if (isEmptyValue(entry)) {
        database.addPart(type, part);
        return false;
    }
    if (!entry.is_array())
        throw DataReadError(fmt::format("restrictions.json restrictions.{}: expected an array, found {}",
                                        part.name, jsonValueText(entry)));
    bool changed = false;
    // The same part object serves every round: its name and tile stay, while applyRestriction
    // overwrites the rest. Two restrictions thus add the part twice with the same tile.
    for (std::size_t i = 0; i < entry.size(); ++i) {
        withContext(fmt::format("restrictions.json restrictions.{}[{}]", part.name, i),
                    [&] { applyRestriction(entry[i], config.palettes, part, changed); });
        database.addPart(type, part);
    }
    return changed;
}

// Part layers take the cells from the bottom row up, left to right; layers without "opacity" are
// not parts and take no cell.
bool readPortraitParts(const json& document, PortraitConfig& config, AssetRegistry& assets,
                       PortraitDatabase& database)
{
    const json& meta = readObject(document, "meta");
    const SheetGrid grid = withContext("meta", [&] { return readGrid(meta); });
    assets.setPortraitSheetGrid(grid.columns, grid.rows);
    // This is the first cell of the bottom row. With 3 columns and 2 rows it is 3 * (2 - 1) = 3,
    // so the parts take cells 3, 4, 5 and then 0, 1, 2.
    int tile = grid.columns * (grid.rows - 1);
    int column = 0;
    bool changed = false;
    // This call only checks the type, so that an error names "meta"; the reference is then taken
    // from meta itself.
    withContext("meta", [&] { readArray(meta, "layers"); });
    const json& layers = meta.at("layers");
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const json& layer = layers[i];
        if (!layer.is_object() || !layer.contains("opacity"))
            continue;
        withContext(fmt::format("meta.layers[{}]", i), [&] {
            const int type = portraitPartTypeFromName(readText(layer, "group"));
            PortraitPart part;
            part.name = readText(layer, "name");
            assets.storeSheetCopy(assets.portraitPartTileSheets, DefinitionSheet::portraits, part.name);
            part.tileIndex = tile;
            // The call must stand left of the ||. The other way round, once changed is true the
            // remaining parts would never be added.
            changed = addRestrictedPart(type, part, config, database) || changed;
        });
        ++tile;
        if (++column == grid.columns) {
            // tile is already one past the end of the row, so going back two row widths reaches
            // the start of the row above: with 3 columns, 6 - 6 = 0.
            tile -= 2 * grid.columns;
            column = 0;
        }
    }
    return changed;
}

} // namespace

void ModLoader::loadPortraits(const std::string& modName, const std::string& folder)
{
    auto log = modLog();
    const std::string partsPath = folder + "/portraits/portrait_parts.json";
    if (!Kelvane::fileExists(partsPath)) {
        log->info("Missing portrait_parts.json file, nothing to load.");
        return;
    }
    log->info("*** Loading portrait parts from mod {}.", modName);
    const std::string restrictionsPath = folder + "/portraits/restrictions.json";
    PortraitConfig config;
    if (Kelvane::fileExists(restrictionsPath)) {
        // Without its restrictions the parts would go to everyone, and writing the file back would
        // lose them: the mod's portraits wait until the file is mended.
        if (!readModFile(document, restrictionsPath) || !document.is_object()) {
            logUnableToLoad("portrait parts", partsPath,
                            fmt::format("{} must hold an object; no portrait part of the mod is loaded",
                                        restrictionsPath));
            return;
        }
        // Copied now, because reading the parts file below reuses document.
        config.restrictions = memberOrNull(document, "restrictions");
        config.palettes = memberOrNull(document, "colors");
    }
    if (!readModFile(document, partsPath))
        return;
    try {
        // An error in any layer leaves this block before the write, so the restrictions file on
        // disk keeps its text.
        if (readPortraitParts(document, config, assetRegistry(), PortraitDatabase::instance())) {
            json file = json::object();
            file["colors"] = config.palettes;
            file["restrictions"] = config.restrictions;
            writeBackModFile(ParsedModFile{restrictionsPath, file}, file.dump(4) + "\n");
        }
    } catch (const std::exception& error) {
        logUnableToLoad("portrait parts", partsPath, error.what());
        return;
    }
    log->info("Portrait parts config loaded.");
}
