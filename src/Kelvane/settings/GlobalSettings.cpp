/*
 * Holds the player's settings as a JSON document and mirrors parts of it in typed fields.
 * Construction reads the file, falls back to defaults when it holds no object, and then load runs
 * one reader per section, which checks the values and mends the document. The viewport comes
 * first, because the window size it sets picks the font tier used later. Changes go into the
 * document, which save writes out. A flag marks a file that was damaged or mended, so that reading
 * does not rewrite it and the first save tries to copy it aside.
 */
#include "Kelvane/settings/GlobalSettings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>

#include <SDL2/SDL.h>
#include <fmt/format.h>
#include <glm/common.hpp>

#include "Kelvane/io/Files.h"
#include "Kelvane/io/Json.h"
#include "Kelvane/io/OutsideJson.h"
#include "Kelvane/io/UserFolders.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/settings/SettingsReader.h"

using Kelvane::Need;
using Kelvane::SettingsReader;
using Kelvane::settingsValueText;
using nlohmann::json;

namespace {

// Both the least desktop accepted and the size used when none can be found.
constexpr glm::ivec2 smallestDesktop{1366, 768};
// Wider than any display made, small enough that no size arithmetic overflows.
constexpr int32_t largestSide = 32767;
constexpr int32_t smallestTile = 4;
constexpr int32_t largestTile = 512;
constexpr int32_t smallestFontSize = 1;
// Far above any tier's size; a glyph atlas of every character still fits a texture.
constexpr int32_t largestFontSize = 128;
constexpr int32_t largestDisplay = 255;
constexpr float smallestScaling = 1.0f;
constexpr float largestScaling = 10.0f;
constexpr float slowestAnimation = 0.05f;
constexpr float fastestAnimation = 20.0f;
constexpr int32_t loudestVolume = 100;
// Longer than any mod folder name; a longer entry names no mod.
constexpr std::size_t longestModEntry = 128;

// Font sizes and the tile size that goes with them, for one range of window sizes.
struct FontTier
{
    int32_t ui, uiSmall, gameSmall, game, gameBig, secondaryBonusUi;
    glm::ivec2 tile;
};

constexpr FontTier tierXL{42, 39, 37, 40, 46, 10, {80, 80}};
constexpr FontTier tierL{34, 32, 30, 32, 38, 9, {64, 64}};
constexpr FontTier tierM{29, 26, 24, 25, 32, 6, {48, 48}};
constexpr FontTier tierS{27, 24, 22, 23, 32, 6, {32, 32}};
constexpr FontTier tierXS{26, 23, 21, 22, 30, 4, {32, 32}};

// The two largest tiers ask for width and height, the others for width alone. So 3840 x 2160 gets
// tierXL, 3840 x 1600 gets tierL and 2560 x 900 gets tierM. The tests run from large to small, and
// the first that holds decides.
const FontTier& fontTierFor(glm::ivec2 window)
{
    if (window.x >= 3800 && window.y >= 2100)
        return tierXL;
    if (window.x >= 2000 && window.y >= 1000)
        return tierL;
    if (window.x > 1600)
        return tierM;
    if (window.x > 1440)
        return tierS;
    return tierXS;
}

// Ties the JSON path of a font size to its member in the tier and its field in the settings.
// Writing defaults and reading values walk the same table, so a row added there is covered by
// both.
struct FontSizeKey
{
    const char* key;
    int32_t FontTier::*tierSize;
    int32_t GlobalSettings::*field;
};

const FontSizeKey fontSizeKeys[] = {
    {"/fonts/main_font_size_ui", &FontTier::ui, &GlobalSettings::mainFontSizeUi},
    {"/fonts/main_font_size_ui_small", &FontTier::uiSmall, &GlobalSettings::mainFontSizeUiSmall},
    {"/fonts/main_font_size_game_small", &FontTier::gameSmall, &GlobalSettings::mainFontSizeGameSmall},
    {"/fonts/main_font_size_game", &FontTier::game, &GlobalSettings::mainFontSizeGame},
    {"/fonts/main_font_size_game_big", &FontTier::gameBig, &GlobalSettings::mainFontSizeGameBig},
    {"/fonts/secondary_font_bonus_ui", &FontTier::secondaryBonusUi, &GlobalSettings::secondaryFontBonusUi},
};

json pair(glm::ivec2 size)
{
    return json::array({size.x, size.y});
}

int64_t area(glm::ivec2 size)
{
    // Widened before multiplying, so the product of two 32-bit sides cannot overflow.
    return int64_t{size.x} * size.y;
}

json fontDefaults(const FontTier& tier)
{
    json fonts = {{"main", "Romulus"}, {"secondary", "Lato"}};
    // The last part of the path is the key inside the section: "/fonts/main_font_size_ui" gives
    // "main_font_size_ui".
    for (const FontSizeKey& key : fontSizeKeys)
        fonts[json::json_pointer(key.key).back()] = tier.*key.tierSize;
    return fonts;
}

// The object under `key`, made one when it is anything else.
json& objectAt(json& parent, const char* key)
{
    json& child = parent[key];
    if (!child.is_object())
        child = json::object();
    return child;
}

} // namespace

GlobalSettings& GlobalSettings::instance()
{
    static GlobalSettings settings(getUserSettingsPath());
    return settings;
}

GlobalSettings::GlobalSettings(std::string settingsPath, DesktopSizeSource desktopSize)
    : path(std::move(settingsPath)), desktopSize(std::move(desktopSize))
{
    // A file that cannot be read or parsed has been logged by the reader and leaves the document null.
    // It is kept as the user left it until the player changes a setting; that save keeps a copy first.
    if (Kelvane::fileExists(path) || Kelvane::isSymbolicLink(path)) {
        if (!Kelvane::readJsonFile(document, path))
            userFileHeld = true;
        else if (!document.is_object())
            Kelvane::getLogger("errors.log")
                ->error("Settings file {} holds {} instead of an object; using the defaults", path,
                        settingsValueText(document));
        if (!document.is_object()) {
            userFileHeld = true;
            resetToDefaults();
        }
    } else {
        resetToDefaults();
    }
    // Needed after a reset as well: resetToDefaults fills the document but, apart from fonts and
    // tiles, sets no fields.
    load();
}

// Gives no size when SDL video is not running or the query fails; defaultResolution then uses its
// smallest size.
std::optional<glm::ivec2> GlobalSettings::sdlDesktopSize()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        Kelvane::logError("SDL_GetDesktopDisplayMode failed : SDL video is not initialised");
        return std::nullopt;
    }
    SDL_DisplayMode mode;
    // Asks about display 0, whichever display the settings name.
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        Kelvane::logError(fmt::format("SDL_GetDesktopDisplayMode failed : {}", SDL_GetError()));
        return std::nullopt;
    }
    return glm::ivec2{mode.w, mode.h};
}

// A desktop too small in one direction is replaced whole, not side by side: 1280 x 1024 gives 1366
// x 768. A very large one is cut to largestSide, the upper limit that readViewport accepts.
glm::ivec2 GlobalSettings::defaultResolution() const
{
    std::optional<glm::ivec2> desktop = desktopSize ? desktopSize() : std::nullopt;
    if (!desktop || desktop->x < smallestDesktop.x || desktop->y < smallestDesktop.y)
        return smallestDesktop;
    return glm::min(*desktop, glm::ivec2{largestSide, largestSide});
}

void GlobalSettings::resetToDefaults()
{
    glm::ivec2 desktop = defaultResolution();
    // The enabled mods are the user's choice, not a setting with a default.
    json keptMods = document.is_object() && document.contains("mods") ? document["mods"] : json();
    // The mods were copied out above because this drops everything the document held.
    document = json::object();
    if (!keptMods.is_null())
        document["mods"] = std::move(keptMods);

    json& gameplay = document["gameplay"];
    gameplay["animations"]["on_death"] = "54";
    gameplay["autoequip"] = true;
    gameplay["camera_shake"] = true;
    gameplay["movement_style"] = 0;
    gameplay["animation_speed"] = 1.0;
    json& graphics = document["graphics"];
    graphics["3d"] = true;
    graphics["wind"] = true;
    graphics["base_background"] = json::array({8, 13, 19});
    graphics["lighting"] = 19;
    graphics["type"] = "ascii";
    graphics["move_fade"] = true;
    json& sound = document["sound"];
    sound["master"] = 60;
    sound["effects"] = 20;
    sound["music"] = 30;
    json& viewport = document["viewport"];
    viewport["borderless"] = false;
    viewport["fullscreen"] = false;
    // Written as the desktop reports it; readViewport snaps it to a row of the resolution table
    // when load runs.
    viewport["resolution"]["w"] = desktop.x;
    viewport["resolution"]["h"] = desktop.y;
    viewport["display"] = 0;
    viewport["scaling"] = 3;
    document["debug"]["enabled"] = false;
    document["storefront_endpoint"] = "";

    // Fonts and tiles for the window the desktop size will give, not for the window of the moment.
    applyFontDefaults(snapped(desktop));
}

void GlobalSettings::applyFontDefaults()
{
    applyFontDefaults(windowSize);
}

// False for (0, 0), which stands for no request, and for the size already in use. Otherwise fonts
// and tiles take the tier of the requested size. windowSize is not changed and nothing is saved
// here.
bool GlobalSettings::applyRequestedSize()
{
    if (requestedSize == glm::ivec2(0, 0) || requestedSize == windowSize)
        return false;
    applyFontDefaults(requestedSize);
    return true;
}

// Overwrites the tier's font sizes, both font names and the tile size in the document, whatever
// the player had chosen. Other keys in the section stay. The fields are then filled by readFonts,
// so they pass the same checks as values from the file.
void GlobalSettings::applyFontDefaults(glm::ivec2 size)
{
    if (!document.is_object())
        document = json::object();
    const FontTier& tier = fontTierFor(size);
    json& fonts = objectAt(document, "fonts");
    // Needs a name of its own: items() refers to the object, and a temporary would be gone before
    // the loop runs.
    json defaults = fontDefaults(tier);
    for (const auto& [key, value] : defaults.items())
        fonts[key] = value;
    objectAt(document, "viewport")["tile_dimensions"] = pair(tier.tile);
    readFonts();
}

void GlobalSettings::readFonts()
{
    SettingsReader reader(document, path);
    // applyFontDefaults writes the section and calls this method again. The second call finds an
    // object and reads on, so the two do not call each other endlessly.
    if (!document.contains("fonts") || !document["fonts"].is_object()) {
        applyFontDefaults();
        return;
    }
    mainFont = reader.text("/fonts/main", Need::Required, "Romulus").value_or(mainFont);
    secondaryFont = reader.text("/fonts/secondary", Need::Required, "Lato").value_or(secondaryFont);
    readFontSizes(reader);
    glm::ivec2 tier = fontTierFor(windowSize).tile;
    // Without a usable pair the field keeps the tile size it had.
    if (auto tile = reader.integers("/viewport/tile_dimensions", Need::Required, 2, smallestTile, largestTile,
                                    pair(tier)))
        tileDimensions = {(*tile)[0], (*tile)[1]};
}

void GlobalSettings::readFontSizes(SettingsReader& reader)
{
    // Fallbacks come from the current window's tier. When applyFontDefaults has just written all
    // sizes for another window, those are found in the document and win.
    const FontTier& tier = fontTierFor(windowSize);
    for (const FontSizeKey& key : fontSizeKeys)
        if (auto size = reader.integer(key.key, Need::Optional, smallestFontSize, largestFontSize,
                                       tier.*key.tierSize, true))
            this->*key.field = *size;
}

// Works on the resolution table and changes nothing itself, so resetToDefaults can ask for the
// window a desktop size will give before any field is set.
glm::ivec2 GlobalSettings::snapped(glm::ivec2 size) const
{
    // A size that is not a row gets the largest row that fits inside it, so the window never
    // outgrows the desktop; a size below every row gets the smallest row.
    const glm::ivec2* best = nullptr;
    for (const auto& [key, row] : resolutions) {
        if (row == size)
            return row;
        // Both sides must fit, and the largest area wins. With rows 1366 x 768, 1600 x 900 and
        // 1920 x 1080, a size of 1800 x 1000 gets 1600 x 900. On equal areas the earlier row
        // stays.
        if (row.x <= size.x && row.y <= size.y && (!best || area(row) > area(*best)))
            best = &row;
    }
    if (best)
        return *best;
    // An empty table leaves the size as it came.
    return resolutions.empty() ? size : resolutions.begin()->second;
}

void GlobalSettings::snapResolution()
{
    resolution = snapped(resolution);
}

void GlobalSettings::load()
{
    // The constructor has already seen to this for its own call; the check serves later calls,
    // after the document may have been changed.
    if (!document.is_object()) {
        Kelvane::getLogger("errors.log")
            ->error("Settings file {} holds {} instead of an object; using the defaults", path,
                    settingsValueText(document));
        resetToDefaults();
    }
    SettingsReader reader(document, path);
    readViewport(reader);
    readGraphics(reader);
    readMods(reader);
    readDebug(reader);
    readGameplayAndSound(reader);
    readFontSection(reader);
    storefrontEndpoint = reader.text("/storefront_endpoint", Need::Optional, "").value_or("");
    // What was mended lives in the document only: the user's file changes when the player changes a
    // setting, not because the game read it.
    if (reader.mendedAny())
        userFileHeld = true;
}

void GlobalSettings::readViewport(SettingsReader& reader)
{
    // Filled when a fallback is first asked for and then reused, so width and height come from one
    // desktop query.
    std::optional<glm::ivec2> desktop;
    auto desktopSide = [&](int side) {
        return [&, side] {
            if (!desktop)
                desktop = defaultResolution();
            return (*desktop)[side];
        };
    };
    // Dereferenced unchecked, which relies on the reader giving a value for Need::Required even
    // when the document holds none; the same goes for the other bare dereferences in these
    // readers.
    resolution.x = *reader.integer("/viewport/resolution/w", Need::Required, 1, largestSide, desktopSide(0));
    resolution.y = *reader.integer("/viewport/resolution/h", Need::Required, 1, largestSide, desktopSide(1));
    // Snaps the field alone; the document keeps the size it holds.
    snapResolution();
    // Has to be set before the tier is chosen below, and before the font section is read.
    windowSize = resolution;

    glm::ivec2 tier = fontTierFor(windowSize).tile;
    auto tile = reader.integers("/viewport/tile_dimensions", Need::Required, 2, smallestTile, largestTile,
                                pair(tier));
    tileDimensions = {(*tile)[0], (*tile)[1]};
    // An optional read may come back empty, and the field then keeps its present value.
    display = reader.integer("/viewport/display", Need::Optional, 0, largestDisplay, 0).value_or(display);
    scaling = reader.number("/viewport/scaling", Need::Optional, smallestScaling, largestScaling, 3)
                  .value_or(scaling);
    // Read by the window creation, which trusts them to be there.
    reader.boolean("/viewport/borderless", Need::Required, false);
    reader.boolean("/viewport/fullscreen", Need::Required, false);
}

void GlobalSettings::readGraphics(SettingsReader& reader)
{
    graphics3d = *reader.boolean("/graphics/3d", Need::Required, true);
    // The file says that wind is on, the field that it is off, hence the negation.
    if (auto wind = reader.boolean("/graphics/wind", Need::Optional, true))
        windDisabled = !*wind;
    auto colour = reader.integers("/graphics/base_background", Need::Required, 3, INT32_MIN, INT32_MAX,
                                  json::array({8, 13, 19}));
    // Only the low 8 bits of each element count.
    auto channel = [&](int i) { return static_cast<uint8_t>(static_cast<uint32_t>((*colour)[i])); };
    // Values out of range wrap instead of being clamped: 300 gives 44 and -1 gives 255. Alpha is
    // fixed at opaque.
    baseBackground = {channel(0), channel(1), channel(2), 255};
    moveFade = reader.boolean("/graphics/move_fade", Need::Optional, true).value_or(false);
    // No field takes these two; they are read so that the reader checks what the document holds.
    reader.integer("/graphics/lighting", Need::Required, INT32_MIN, INT32_MAX, 19);
    reader.text("/graphics/type", Need::Required, "ascii");
    videoMode = reader.boolean("/video_mode", Need::Optional, false).value_or(false);
}

void GlobalSettings::readMods(SettingsReader& reader)
{
    // The list is never given up: a missing or broken list keeps the one in use, a broken entry is
    // dropped alone.
    if (!document.contains("mods")) {
        storeMods();
        return;
    }
    const json& list = document["mods"];
    if (!list.is_array()) {
        reader.report("/mods", fmt::format("holds {}, expected a list of mod names; keeping {}",
                                           settingsValueText(list), settingsValueText(json(mods))));
        storeMods();
        return;
    }
    // Collected apart from the list in use, which is replaced once all entries have been checked.
    // The length limit counts bytes, not characters.
    std::vector<std::string> names;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].is_string() && list[i].get_ref<const std::string&>().size() <= longestModEntry)
            names.push_back(list[i].get<std::string>());
        else if (list[i].is_string())
            reader.report("/mods", fmt::format("entry {} is longer than {} bytes, more than a mod name; leaving "
                                               "it out",
                                               i, longestModEntry));
        else
            reader.report("/mods", fmt::format("entry {} holds {}, expected a mod name; leaving it out", i,
                                               settingsValueText(list[i])));
    }
    // Compared before storeMods runs: list refers into the document, and storing the shortened
    // list there would make the two sizes equal.
    bool dropped = names.size() != list.size();
    mods = std::move(names);
    if (dropped)
        storeMods();
}

void GlobalSettings::readDebug(SettingsReader& reader)
{
    // Anything but an object here means no debug settings at all.
    if (!document.contains("debug") || !document["debug"].is_object())
        return;
    debugEnabled = *reader.boolean("/debug/enabled", Need::Required, false);
    debugShort = reader.boolean("/debug/short", Need::Optional, false).value_or(debugShort);
    debugHiddenD = reader.boolean("/debug/hidden_d", Need::Optional, false).value_or(debugHiddenD);
}

void GlobalSettings::readGameplayAndSound(SettingsReader& reader)
{
    movementStyle = reader.integer("/gameplay/movement_style", Need::Optional, INT32_MIN, INT32_MAX, 0, true)
                        .value_or(movementStyle);
    animationSpeed = reader.number("/gameplay/animation_speed", Need::Optional, slowestAnimation, fastestAnimation, 1.0)
                         .value_or(animationSpeed);
    // Read elsewhere without a presence check.
    reader.textOrNumber("/gameplay/animations/on_death", Need::Required, "54");
    reader.boolean("/gameplay/autoequip", Need::Required, true);
    reader.boolean("/gameplay/camera_shake", Need::Required, true);
    reader.integer("/sound/master", Need::Required, 0, loudestVolume, 60);
    reader.integer("/sound/effects", Need::Required, 0, loudestVolume, 20);
    reader.integer("/sound/music", Need::Required, 0, loudestVolume, 30);
}

// An absent section gets the whole tier, and readFonts has then set the fields, so nothing is left
// to read. A section of the wrong type is replaced and read on below.
void GlobalSettings::readFontSection(SettingsReader& reader)
{
    if (!document.contains("fonts")) {
        applyFontDefaults();
        return;
    }
    if (!document["fonts"].is_object()) {
        // Only the fonts: the tile size, which a missing section also resets, is left as it is.
        json defaults = fontDefaults(fontTierFor(windowSize));
        // Reported before the move below, since the message prints both the broken value and the
        // defaults.
        reader.report("/fonts",
                      fmt::format("holds {}, expected an object; using {}",
                                  settingsValueText(document["fonts"]), settingsValueText(defaults)));
        document["fonts"] = std::move(defaults);
    }
    mainFont = reader.text("/fonts/main", Need::Optional, "Romulus").value_or(mainFont);
    secondaryFont = reader.text("/fonts/secondary", Need::Optional, "Lato").value_or(secondaryFont);
    readFontSizes(reader);
}

// Puts the copy beside the original and keeps the extension: "conf/settings.json" gives
// "conf/settings.damaged.json".
std::string GlobalSettings::damagedCopyPath(const std::string& settingsPath)
{
    const std::filesystem::path whole(settingsPath);
    return (whole.parent_path() / (whole.stem().string() + ".damaged" + whole.extension().string())).string();
}

bool GlobalSettings::save()
{
    // The file was not as the game writes it: what the player wrote there survives the first save.
    if (userFileHeld && !keptAside && (Kelvane::fileExists(path) || Kelvane::isSymbolicLink(path))) {
        // Has to come before the write below, which replaces the content. Once a copy is made,
        // keptAside stops later saves from making another over it.
        keptAside = Kelvane::keepCopy(path, damagedCopyPath(path));
        if (keptAside)
            Kelvane::getLogger("errors.log")
                ->warn("Settings file {} was damaged; it is kept as {} before the change is saved over it.", path,
                       damagedCopyPath(path));
    }
    // With the flag down, saveUnlessHeld goes straight to save from now on.
    userFileHeld = false;
    return Kelvane::writeJsonFile(document, path);
}

// For saves that no change by the player has caused. False can mean that the file is held as well
// as that writing failed; the notice is logged once per object.
bool GlobalSettings::saveUnlessHeld()
{
    if (!userFileHeld)
        return save();
    if (!heldNoticeLogged)
        Kelvane::getLogger("errors.log")
            ->warn("Settings file {} is left as it is until a setting is changed; a copy of it is kept as {} "
                   "then.",
                   path, damagedCopyPath(path));
    heldNoticeLogged = true;
    return false;
}

// Steps by the width of the chosen resolution, not of the window. Up to 1440 the scale is fixed at
// 2, and 1920 uses the player's scaling. At 2560 the height decides: 1440 gives 4, 1080 the
// player's scaling. 3440 gives 5, 3840 gives 6, and anything wider uses the player's scaling
// again.
float GlobalSettings::getUiScale() const
{
    int32_t w = resolution.x;
    if (w <= 1440)
        return 2.0f;
    if (w <= 2000)
        return scaling;
    if (w <= 2560)
        return resolution.y > 1100 ? 4.0f : scaling;
    if (w <= 3440)
        return 5.0f;
    if (w <= 3840)
        return 6.0f;
    return scaling;
}

// Scales two percentages to the range 0 to 128. Master 60 and music 30 give 128 * 0.6 * 0.3 =
// 23.04, cut to 23. A value that is missing or not a whole number is replaced by its fallback.
int GlobalSettings::volume(const char* key, int fallback) const
{
    // The document is public and may have been changed since the last load.
    auto percent = [&](const char* pointer, int32_t otherwise) {
        json::json_pointer at(pointer);
        if (document.contains(at))
            if (auto value = Kelvane::wholeNumberIn(document.at(at), INT32_MIN, INT32_MAX))
                return *value;
        return otherwise;
    };
    double master = percent("/sound/master", 60);
    double part = percent(key, fallback);
    double v = std::trunc(master / 100.0 * 128.0 * (part / 100.0));
    // The percentages may be any 32-bit number here, so the result is clamped before the cast: 200
    // and 100 would give 256 and become 128.
    return static_cast<int>(std::clamp(v, 0.0, 128.0));
}

int GlobalSettings::getMusicVolume() const
{
    return volume("/sound/music", 30);
}

int GlobalSettings::getEffectsVolume() const
{
    return volume("/sound/effects", 20);
}

bool GlobalSettings::isModEnabled(const std::string& name) const
{
    return std::find(mods.begin(), mods.end(), name) != mods.end();
}

bool GlobalSettings::addMod(const std::string& name)
{
    // A mod listed twice would be loaded twice.
    if (!isModEnabled(name)) {
        // This one goes ahead of the entries already listed; other names are added at the end.
        if (name == "core_2")
            mods.insert(mods.begin(), name);
        else
            mods.push_back(name);
    }
    storeMods();
    return save();
}

bool GlobalSettings::removeMod(const std::string& name)
{
    // Removes all entries of that name, as a list read from the file may hold duplicates.
    std::erase(mods, name);
    storeMods();
    return save();
}

// Has to follow each change to the mods field before a save, because save writes the document and
// does not look at the fields.
void GlobalSettings::storeMods()
{
    if (!document.is_object())
        document = json::object();
    document["mods"] = mods;
}

// Read from the document at each call, as no field mirrors it; a missing value or one that is not
// a string gives an empty string.
std::string GlobalSettings::getDeathAnimation() const
{
    json::json_pointer at("/gameplay/animations/on_death");
    if (document.contains(at) && document.at(at).is_string())
        return document.at(at).get<std::string>();
    return "";
}

// Sets the field and the document together and saves at once. The size is not checked here, so the
// caller keeps both sides within smallestTile and largestTile, the range load accepts.
bool GlobalSettings::setTileDimensions(glm::ivec2 size)
{
    tileDimensions = size;
    json& tiles = objectAt(document, "viewport")["tile_dimensions"];
    // A list that already has two elements is changed in place, which keeps further elements;
    // anything else is replaced by a new pair.
    if (tiles.is_array() && tiles.size() >= 2) {
        tiles[0] = size.x;
        tiles[1] = size.y;
    } else {
        tiles = pair(size);
    }
    return save();
}
