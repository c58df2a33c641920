#pragma once
// The engine's settings: the user's settings file as a JSON document plus the typed values the rest of
// the program reads every frame.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

namespace Kelvane {
class SettingsReader;
}

class GlobalSettings
{
  public:
    // The desktop size in pixels, or nothing when it cannot be learned (the source logs why).
    using DesktopSizeSource = std::function<std::optional<glm::ivec2>()>;

    nlohmann::json document;
    bool started = false;
    glm::ivec2 resolution{0, 0};
    glm::ivec2 tileDimensions{24, 24};
    glm::ivec2 windowSize{0, 0};
    glm::u8vec4 baseBackground{8, 13, 19, 255};
    bool graphics3d = false;
    bool transitionTiles = true;
    bool debugEnabled = false;
    bool debugHiddenD = false;
    bool debugShort = false;
    bool videoMode = false;
    bool drawAllGlyphs = false;
    bool moveFade = true;
    bool disablePortraits = false;
    // Set once the game's ending runs: the bottom panels step aside. Not a setting of the file.
    bool gameEnded = false;
    bool windDisabled = false;
    int32_t movementStyle = 0;
    float animationSpeed = 1.0f;
    int32_t display = 0;
    int32_t displayCount = 1;
    float scaling = 3.0f;
    int32_t mainFontSizeGame = 25;
    int32_t mainFontSizeGameSmall = 24;
    int32_t mainFontSizeGameBig = 32;
    int32_t mainFontSizeUi = 29;
    int32_t mainFontSizeUiSmall = 26;
    int32_t secondaryFontBonusUi = 6;
    bool fontsChanged = false;
    bool viewportChanged = false;
    // A setting changed that only a new window applies; never cleared while the program runs.
    bool restartRequired = false;
    // The window size the player picked for the next start; (0, 0) while none was picked.
    glm::ivec2 requestedSize{0, 0};
    std::vector<std::string> mods{"core_2"};
    std::map<int32_t, glm::ivec2> resolutions{{0, {1366, 768}},  {1, {1440, 900}},  {2, {1600, 900}},
                                              {3, {1680, 1050}}, {4, {1920, 1080}}, {5, {1920, 1200}},
                                              {6, {2560, 1080}}, {7, {2560, 1440}}, {8, {2560, 1600}},
                                              {9, {3440, 1440}}, {10, {3840, 2160}}};
    std::string mainFont = "Romulus";
    std::string secondaryFont = "Lato";
    // Where the version check asks for the latest release; empty: it is never asked.
    std::string storefrontEndpoint;

    static GlobalSettings& instance();

    // Reads the file at `settingsPath` (defaults when it is missing or unreadable); never saves.
    explicit GlobalSettings(std::string settingsPath, DesktopSizeSource desktopSize = sdlDesktopSize);
    GlobalSettings(const GlobalSettings&) = delete;
    GlobalSettings& operator=(const GlobalSettings&) = delete;

    // Document to fields. A missing or malformed value is logged with the file and key and replaced by
    // its own default, in the document too; the other values are kept.
    void load();
    // Every default except the enabled mods, which a reset keeps; does not save.
    void resetToDefaults();
    void applyFontDefaults();
    // At the end of a run: a picked window size other than this window's gives the document the fonts
    // and tile size of that size's tier, which the next start reads. True when it did; does not save.
    bool applyRequestedSize();
    void readFonts();
    void snapResolution();
    // Writes the document atomically; false (and logged) when it could not be written. For the
    // player's own changes: the file is the player's from then on.
    bool save();
    // The game's own saves (the window's size and the like): nothing is written while the user's file
    // is held, that is while it could not be read or had values the reading mended.
    bool saveUnlessHeld();
    bool holdsUserFile() const { return userFileHeld; }

    float getUiScale() const;
    // The resolution in the floats the interface lays itself out in.
    glm::vec2 resolutionSize() const
    {
        return {static_cast<float>(resolution.x), static_cast<float>(resolution.y)};
    }
    int getMusicVolume() const;
    int getEffectsVolume() const;
    bool isModEnabled(const std::string& name) const;
    // Each saves the settings; false when the file could not be written.
    bool addMod(const std::string& name);
    bool removeMod(const std::string& name);
    std::string getDeathAnimation() const;
    // Stores the size and saves; false when the file could not be written.
    bool setTileDimensions(glm::ivec2 size);

    const std::string& settingsPath() const { return path; }
    // Where a damaged settings file is kept before a save writes over it: "user_settings.damaged.json"
    // beside "user_settings.json".
    static std::string damagedCopyPath(const std::string& settingsPath);
    // Points the settings at another file (a test's own user folder); nothing is read or written now.
    void useFile(std::string settingsPath) { path = std::move(settingsPath); }

    // Asks SDL for the size of display 0, only when SDL's video is running.
    static std::optional<glm::ivec2> sdlDesktopSize();

  private:
    std::string path;
    DesktopSizeSource desktopSize;
    bool userFileHeld = false;
    bool keptAside = false;
    bool heldNoticeLogged = false;

    // The desktop size, at least 1366 x 768.
    glm::ivec2 defaultResolution() const;
    glm::ivec2 snapped(glm::ivec2 size) const;
    void applyFontDefaults(glm::ivec2 size);
    void readViewport(Kelvane::SettingsReader& reader);
    void readGraphics(Kelvane::SettingsReader& reader);
    void readMods(Kelvane::SettingsReader& reader);
    void readDebug(Kelvane::SettingsReader& reader);
    void readGameplayAndSound(Kelvane::SettingsReader& reader);
    void readFontSection(Kelvane::SettingsReader& reader);
    void readFontSizes(Kelvane::SettingsReader& reader);
    void storeMods();
    int volume(const char* key, int fallback) const;
};
