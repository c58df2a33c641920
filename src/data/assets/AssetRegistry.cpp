/*
 * Holds the loaded assets and answers lookups by id or name, with a fallback instead of an error
 * when an entry is missing. Sheets live in a main table by numeric id, and the register methods
 * copy from it into tables keyed by the id of a building, location or settlement. Those copies
 * need the source sheet to be loaded first and throw otherwise. The ten base sheets can be saved
 * and put back later, also across reset(), which empties the main table but not the saved one.
 */
#include "data/assets/AssetRegistry.h"

#include <array>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "Kelvane/audio/AudioEngine.h"
#include "Kelvane/log/Logger.h"

namespace {

constexpr Kelvane::Color basicDefault{200, 200, 200, 255};

// The built-in colours of the colour types; the other types take the colour of type 1.
std::optional<Kelvane::Color> defaultColor(std::int32_t type)
{
    switch (type) {
    case 1:
    case 6:
        return basicDefault;
    case 8:
        return Kelvane::Color{100, 109, 155, 255};
    case 9:
        return Kelvane::Color{110, 46, 46, 75};
    case 11:
    case 18:
        return Kelvane::Color{66, 95, 56, 100};
    case 12:
        return Kelvane::Color{207, 192, 178, 100};
    case 13:
        return Kelvane::Color{135, 135, 135, 255};
    case 14:
        return Kelvane::Color{45, 11, 11, 25};
    case 15:
        return Kelvane::Color{144, 238, 144, 25};
    case 16:
        return Kelvane::Color{75, 119, 190, 100};
    case 17:
        return Kelvane::Color{143, 211, 194, 255};
    default:
        return std::nullopt;
    }
}

// The sheets the definitions take copies of, in the order they are kept and restored.
constexpr std::array<std::int32_t, 10> baseSheetIds{6, 5, 1, 23, 42, 35, 43, 71, 61, 39};

// These must agree with the tile sheet names in AssetNames.cpp: 23 buildings, 61
// world_tiles_locations, 39 portraits.
constexpr std::int32_t buildingsSheet = 23;
constexpr std::int32_t locationsSheet = 61;
constexpr std::int32_t portraitsSheet = 39;

const Kelvane::TileSheet& emptySheet()
{
    // Static because callers receive a reference, which has to outlive this call.
    static const Kelvane::TileSheet sheet;
    return sheet;
}

// Falls back to the table's first sheet, then to the shared empty one, so a caller gets a valid
// reference even for an unknown key. For the main table, a std::map, the first sheet is the one
// with the lowest id.
template <class Table, class Key> const Kelvane::TileSheet& sheetOrFirst(const Table& table, const Key& key)
{
    auto found = table.find(key);
    if (found != table.end())
        return found->second;
    return table.empty() ? emptySheet() : table.begin()->second;
}

// For copying sheets, where a silent fallback would store the wrong picture under a good key; a
// missing id throws instead.
const Kelvane::TileSheet& strictSheet(const std::map<std::int32_t, Kelvane::TileSheet>& table,
                                      std::int32_t id)
{
    auto found = table.find(id);
    if (found == table.end())
        throw std::out_of_range(fmt::format("Unable to find tile sheet {}", id));
    return found->second;
}

// Culture "north" at level 2 gives "settl_north_2". The prefix sets these keys apart from the
// location ids stored in the same table.
std::string settlementKey(const std::string& culture, std::int32_t level)
{
    return fmt::format("settl_{}_{}", culture, level);
}

} // namespace

AssetRegistry& AssetRegistry::instance()
{
    static AssetRegistry registry;
    return registry;
}

// music is built from *mixerOutput, so mixerOutput has to be declared first in the class: members
// are initialised in declaration order, not in the order written here.
AssetRegistry::AssetRegistry()
    : mixerOutput(std::make_unique<Kelvane::MixerMusicOutput>(Kelvane::AudioEngine::instance())),
      music(*mixerOutput)
{
}

// Defined here, where the type behind mixerOutput is complete, as std::unique_ptr needs in order
// to delete it.
AssetRegistry::~AssetRegistry() = default;

const Kelvane::TileSheet& AssetRegistry::getTileSheet(std::int32_t id) const
{
    return sheetOrFirst(tileSheets, id);
}

const Kelvane::TileSheet& AssetRegistry::getItemTileSheet(const std::string& id) const
{
    return sheetOrFirst(itemTileSheets, id);
}

const Kelvane::TileSheet& AssetRegistry::getGlyphTileSheet(const std::string& id) const
{
    return sheetOrFirst(glyphTileSheets, id);
}

const Kelvane::TileSheet& AssetRegistry::getAbilityTileSheet(const std::string& id) const
{
    return sheetOrFirst(abilityTileSheets, id);
}

const Kelvane::TileSheet& AssetRegistry::getBuildingTileSheet(const std::string& id) const
{
    return sheetOrFirst(buildingTileSheets, id);
}

const Kelvane::TileSheet& AssetRegistry::getLocationTileSheet(const std::string& id) const
{
    return sheetOrFirst(locationTileSheets, id);
}

const Kelvane::TileSheet& AssetRegistry::getAmplifierTileSheet(const std::string& id) const
{
    return sheetOrFirst(amplifierTileSheets, id);
}

const Kelvane::TileSheet& AssetRegistry::getStackerTileSheet(const std::string& id) const
{
    return sheetOrFirst(stackerTileSheets, id);
}

const Kelvane::TileSheet& AssetRegistry::getSkillTileSheet(const std::string& id) const
{
    return sheetOrFirst(skillTileSheets, id);
}

const Kelvane::TileSheet& AssetRegistry::getPassiveTileSheet(const std::string& id) const
{
    return sheetOrFirst(passiveTileSheets, id);
}

const Kelvane::TileSheet& AssetRegistry::getTileSheetByName(const std::string& portraitPart) const
{
    return sheetOrFirst(portraitPartTileSheets, portraitPart);
}

const Kelvane::TileSheet& AssetRegistry::getSettlementTileSheet(const std::string& culture,
                                                                std::int32_t level) const
{
    return sheetOrFirst(locationTileSheets, settlementKey(culture, level));
}

const Kelvane::Texture& AssetRegistry::getUiImage(std::int32_t id) const
{
    static const Kelvane::Texture noImage;
    auto found = uiImages.find(id);
    if (found != uiImages.end())
        return found->second;
    // insert reports true only for a new id, so a missing image asked for on each frame is logged
    // once until reset() clears the set.
    if (reportedMissingImages.insert(id).second)
        Kelvane::getLogger("errors.log")->error("Unable to find interface image {}", id);
    return noImage;
}

// A loaded colour comes first, then the built-in one, then type 1. If a mod sets only type 1, type
// 2 follows it, but type 6 keeps its built-in 200, 200, 200.
Kelvane::Color AssetRegistry::getColor(std::int32_t type) const
{
    if (auto found = colors.find(type); found != colors.end())
        return found->second;
    if (auto builtIn = defaultColor(type))
        return *builtIn;
    auto basic = colors.find(1);
    return basic != colors.end() ? basic->second : basicDefault;
}

Kelvane::Color AssetRegistry::getRarityColor(std::int32_t rarity) const
{
    // With three colours loaded, rarities 0 to 2 are valid; 3 or -1 gets the colour of type 1.
    if (rarity >= 0 && static_cast<std::size_t>(rarity) < rarityColors.size())
        return rarityColors[static_cast<std::size_t>(rarity)];
    return getColor(1);
}

const std::string& AssetRegistry::getFontPath(const std::string& name) const
{
    static const std::string noFont;
    if (auto found = fonts.find(name); found != fonts.end())
        return found->second;
    auto first = fonts.find(firstFont);
    return first != fonts.end() ? first->second : noFont;
}

void AssetRegistry::addFont(const std::string& name, const std::string& path)
{
    // A known name keeps its old path. The first font is remembered by name because a standard map
    // does not keep the order of insertion, and getFontPath falls back to it.
    if (fonts.emplace(name, path).second && fonts.size() == 1)
        firstFont = name;
}

void AssetRegistry::storeSheetCopy(SheetCopies& table, std::int32_t sheetId, const std::string& key)
{
    // Stores a copy, so a mod that replaces the sheet later does not change what was registered
    // before.
    table[key] = strictSheet(tileSheets, sheetId);
}

void AssetRegistry::registerBuildingTileSheet(const std::string& buildingId)
{
    storeSheetCopy(buildingTileSheets, buildingsSheet, buildingId);
}

void AssetRegistry::registerLocationTileSheet(const std::string& locationId)
{
    storeSheetCopy(locationTileSheets, locationsSheet, locationId);
}

void AssetRegistry::registerSettlementTileSheet(const std::string& culture, std::int32_t level)
{
    storeSheetCopy(locationTileSheets, locationsSheet, settlementKey(culture, level));
}

// Changes only the live sheet, creating it if absent. A copy saved earlier keeps its own grid, and
// restoreBaseTileSheets brings that back.
void AssetRegistry::setPortraitSheetGrid(std::int32_t columns, std::int32_t rows)
{
    Kelvane::TileSheet& sheet = tileSheets[portraitsSheet];
    sheet.columns = columns;
    sheet.rows = rows;
}

void AssetRegistry::saveBaseTileSheets()
{
    if (tileSheets.empty())
        return;
    // The first missing base sheet throws and leaves the copies made before it in place.
    for (std::int32_t id : baseSheetIds)
        baseTileSheets[id] = strictSheet(tileSheets, id);
}

void AssetRegistry::restoreBaseTileSheets()
{
    if (baseTileSheets.empty())
        return;
    // Writes only the ten base ids; other sheets in the table stay as they are.
    for (std::int32_t id : baseSheetIds)
        tileSheets[id] = strictSheet(baseTileSheets, id);
}

// References handed out earlier by getTileSheet or getUiImage for stored entries are invalid after
// this call.
void AssetRegistry::reset()
{
    music.reset();
    tileSheets.clear();
    itemTileSheets.clear();
    abilityTileSheets.clear();
    glyphTileSheets.clear();
    sounds.clear();
    eventSounds.clear();
    combatSounds.clear();
    productionSounds.clear();
    combatSoundNames.clear();
    music.generalMusic.clear();
    music.positionMusic.clear();
    music.locationMusic.clear();
    musicNames.clear();
    music.combatMusic.clear();
    uiImages.clear();
    // The mods' colours go with them: they come back with the mods loaded again, and a colour of a mod
    // no longer loaded, or one a modder changed since, is never kept.
    colors.clear();
    // With no fonts left, the next addFont sets the fallback font again, and loadCoreAssets adds
    // "basic" once more.
    fonts.clear();
    firstFont.clear();
    reportedMissingImages.clear();
}
