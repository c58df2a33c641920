/*
 * Checks how the game's settings are read from a JSON file, mended where they are faulty, and
 * written back. The settings live twice, as typed fields and as a JSON document: loading fills the
 * fields from the document and puts defaults into it, and saving writes the document out. The
 * cases therefore compare both sides, and also what is logged and what is left on disk. The
 * desktop size comes from a function passed to the constructor, so a first start can be played
 * through for any screen. The last cases cover files the game must not overwrite by itself and the
 * copy made of a damaged one.
 */
#include "Kelvane/settings/GlobalSettings.h"

#include <filesystem>
#include <functional>
#include <memory>

#include <SDL2/SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Kelvane/io/Files.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"
#include "Kelvane/settings/SettingsReader.h"

using nlohmann::json;
using testing::HasSubstr;

namespace {

// Expected font sizes for one class of window, in the order used by the rows below. tile is the
// edge of a square tile and belongs to the viewport section of the document, while the other
// values belong to fonts.
struct FontRow
{
    int32_t ui, uiSmall, gameSmall, game, gameBig, bonus, tile;
};

constexpr FontRow rowXL{42, 39, 37, 40, 46, 10, 80};
constexpr FontRow rowL{34, 32, 30, 32, 38, 9, 64};
constexpr FontRow rowM{29, 26, 24, 25, 32, 6, 48};
constexpr FontRow rowS{27, 24, 22, 23, 32, 6, 32};
constexpr FontRow rowXS{26, 23, 21, 22, 30, 4, 32};

// Looks at the fields and at the document, since a default that reached only the fields would be
// missing from the next saved file.
void expectFontRow(const GlobalSettings& settings, const FontRow& row)
{
    EXPECT_EQ(settings.mainFontSizeUi, row.ui);
    EXPECT_EQ(settings.mainFontSizeUiSmall, row.uiSmall);
    EXPECT_EQ(settings.mainFontSizeGameSmall, row.gameSmall);
    EXPECT_EQ(settings.mainFontSizeGame, row.game);
    EXPECT_EQ(settings.mainFontSizeGameBig, row.gameBig);
    EXPECT_EQ(settings.secondaryFontBonusUi, row.bonus);
    EXPECT_EQ(settings.tileDimensions, glm::ivec2(row.tile, row.tile));
    const json& fonts = settings.document.at("fonts");
    EXPECT_EQ(fonts["main_font_size_ui"], row.ui);
    EXPECT_EQ(fonts["main_font_size_game_small"], row.gameSmall);
    EXPECT_EQ(fonts["main_font_size_game_big"], row.gameBig);
    EXPECT_EQ(settings.document.at("viewport").at("tile_dimensions"), json::array({row.tile, row.tile}));
}

// Compares field by field, so a new setting is covered only once it has a line here. The volumes
// and the death animation are compared through their getters, which work them out from the
// document.
void expectSameFields(const GlobalSettings& a, const GlobalSettings& b)
{
    EXPECT_EQ(a.resolution, b.resolution);
    EXPECT_EQ(a.windowSize, b.windowSize);
    EXPECT_EQ(a.tileDimensions, b.tileDimensions);
    EXPECT_EQ(a.baseBackground, b.baseBackground);
    EXPECT_EQ(a.graphics3d, b.graphics3d);
    EXPECT_EQ(a.windDisabled, b.windDisabled);
    EXPECT_EQ(a.moveFade, b.moveFade);
    EXPECT_EQ(a.videoMode, b.videoMode);
    EXPECT_EQ(a.debugEnabled, b.debugEnabled);
    EXPECT_EQ(a.debugShort, b.debugShort);
    EXPECT_EQ(a.debugHiddenD, b.debugHiddenD);
    EXPECT_EQ(a.movementStyle, b.movementStyle);
    EXPECT_EQ(a.animationSpeed, b.animationSpeed);
    EXPECT_EQ(a.display, b.display);
    EXPECT_EQ(a.scaling, b.scaling);
    EXPECT_EQ(a.mainFont, b.mainFont);
    EXPECT_EQ(a.secondaryFont, b.secondaryFont);
    EXPECT_EQ(a.mainFontSizeUi, b.mainFontSizeUi);
    EXPECT_EQ(a.mainFontSizeUiSmall, b.mainFontSizeUiSmall);
    EXPECT_EQ(a.mainFontSizeGameSmall, b.mainFontSizeGameSmall);
    EXPECT_EQ(a.mainFontSizeGame, b.mainFontSizeGame);
    EXPECT_EQ(a.mainFontSizeGameBig, b.mainFontSizeGameBig);
    EXPECT_EQ(a.secondaryFontBonusUi, b.secondaryFontBonusUi);
    EXPECT_EQ(a.mods, b.mods);
    EXPECT_EQ(a.getMusicVolume(), b.getMusicVolume());
    EXPECT_EQ(a.getEffectsVolume(), b.getEffectsVolume());
    EXPECT_EQ(a.getDeathAnimation(), b.getDeathAnimation());
    EXPECT_EQ(a.storefrontEndpoint, b.storefrontEndpoint);
}

// Every key away from its default, for a 2560 x 1440 window (font row L).
json customDocument()
{
    // Many cases change one key or section of this document and compare the rest with it. As no
    // value equals its default, one that fell back can be told from one that was read.
    return json::parse(R"({
        "gameplay": {"animations": {"on_death": "bones"}, "autoequip": false, "camera_shake": false,
                     "movement_style": 2, "animation_speed": 1.5},
        "graphics": {"3d": false, "wind": false, "base_background": [1, 2, 3], "lighting": 7,
                     "type": "tiles", "move_fade": false},
        "sound": {"master": 80, "effects": 50, "music": 40},
        "viewport": {"borderless": true, "fullscreen": true, "resolution": {"w": 2560, "h": 1440},
                     "display": 1, "scaling": 2.5, "tile_dimensions": [40, 40]},
        "debug": {"enabled": true, "short": true, "hidden_d": true},
        "video_mode": true,
        "storefront_endpoint": "https://storefront.example/latest",
        "fonts": {"main": "Gothic", "secondary": "Serif", "main_font_size_ui": 31,
                  "main_font_size_ui_small": 28, "main_font_size_game_small": 20,
                  "main_font_size_game": 27, "main_font_size_game_big": 35, "secondary_font_bonus_ui": 5},
        "mods": ["core_2", "extra"]
    })");
}

class GlobalSettingsTest : public ::testing::Test
{
  protected:
    TempWorkFolder folder;
    LogCapture log;
    // Built from folder, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    std::string path = (folder.root() / "user_settings.json").string();

    // Builds settings as a start of the game would, loading the file at path if there is one. The
    // desktop function replaces the real screen query, and an empty optional stands for a screen
    // size that could not be found.
    std::unique_ptr<GlobalSettings> open(std::optional<glm::ivec2> desktop = glm::ivec2{1920, 1080})
    {
        return std::make_unique<GlobalSettings>(path, [desktop] { return desktop; });
    }

    void writeSettings(const json& document) { writeTestFile(path, document.dump(4)); }
};

} // namespace

TEST_F(GlobalSettingsTest, FirstStartTakesTheDesktopSizeAndItsFontRow)
{
    // written is the size put into the document and resolution is the one in use after snapping.
    // They differ for odd screens: 5120 x 1440 is written as it is, but the game runs at 3440 x
    // 1440.
    struct Case
    {
        std::optional<glm::ivec2> desktop;
        glm::ivec2 written;
        glm::ivec2 resolution;
        FontRow row;
    };
    // A desktop that is too small in either direction counts as unknown: 1920 x 700 is wide enough
    // but too low, so 1366 x 768 is written. The font row follows the snapped size, which is why
    // 2000 x 1000, snapped to 1600 x 900, takes rowS.
    const Case cases[] = {
        {std::nullopt, {1366, 768}, {1366, 768}, rowXS},
        {glm::ivec2{1280, 1024}, {1366, 768}, {1366, 768}, rowXS},
        {glm::ivec2{1920, 700}, {1366, 768}, {1366, 768}, rowXS},
        {glm::ivec2{1600, 900}, {1600, 900}, {1600, 900}, rowS},
        {glm::ivec2{1920, 1080}, {1920, 1080}, {1920, 1080}, rowM},
        {glm::ivec2{2560, 1440}, {2560, 1440}, {2560, 1440}, rowL},
        {glm::ivec2{3840, 2160}, {3840, 2160}, {3840, 2160}, rowXL},
        {glm::ivec2{5120, 1440}, {5120, 1440}, {3440, 1440}, rowL},
        {glm::ivec2{2000, 1000}, {2000, 1000}, {1600, 900}, rowS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.x);
        auto settings = open(c.desktop);
        EXPECT_EQ(settings->document["viewport"]["resolution"],
                  json({{"w", c.written.x}, {"h", c.written.y}}));
        EXPECT_EQ(settings->resolution, c.resolution);
        EXPECT_EQ(settings->windowSize, c.resolution);
        expectFontRow(*settings, c.row);
        EXPECT_EQ(settings->mods, std::vector<std::string>{"core_2"});
        EXPECT_EQ(settings->document["mods"], json::array({"core_2"}));
        EXPECT_TRUE(settings->graphics3d);
        EXPECT_TRUE(settings->moveFade);
        EXPECT_EQ(settings->getDeathAnimation(), "54");
        EXPECT_EQ(settings->storefrontEndpoint, "");
        EXPECT_EQ(settings->document["storefront_endpoint"], "");
    }
    EXPECT_FALSE(std::filesystem::exists(path)); // nothing is written until something saves
    EXPECT_EQ(log.text(), "");
}

TEST_F(GlobalSettingsTest, LoadsEveryKeyOfAFile)
{
    json document = customDocument();
    // Colour parts are cut to whole numbers and then to one byte: 300 becomes 300 - 256 = 44, -1
    // becomes 255 and 19.9 becomes 19. Such values raise no complaint and stay in the document as
    // the player wrote them.
    document["graphics"]["base_background"] = json::array({300, -1, 19.9});
    document["gameplay"]["movement_style"] = 2.7;
    writeSettings(document);

    auto settings = open();

    EXPECT_EQ(settings->resolution, glm::ivec2(2560, 1440));
    EXPECT_EQ(settings->windowSize, glm::ivec2(2560, 1440));
    EXPECT_EQ(settings->tileDimensions, glm::ivec2(40, 40));
    EXPECT_EQ(settings->display, 1);
    EXPECT_EQ(settings->scaling, 2.5f);
    EXPECT_FALSE(settings->graphics3d);
    EXPECT_TRUE(settings->windDisabled);
    EXPECT_EQ(settings->baseBackground, glm::u8vec4(44, 255, 19, 255));
    EXPECT_FALSE(settings->moveFade);
    EXPECT_TRUE(settings->videoMode);
    EXPECT_EQ(settings->storefrontEndpoint, "https://storefront.example/latest");
    EXPECT_EQ(settings->mods, (std::vector<std::string>{"core_2", "extra"}));
    EXPECT_TRUE(settings->debugEnabled);
    EXPECT_TRUE(settings->debugShort);
    EXPECT_TRUE(settings->debugHiddenD);
    EXPECT_EQ(settings->movementStyle, 2);
    EXPECT_EQ(settings->animationSpeed, 1.5f);
    EXPECT_EQ(settings->mainFont, "Gothic");
    EXPECT_EQ(settings->secondaryFont, "Serif");
    // Sizes given in the file win over rowL, which a 2560 x 1440 window would get by default.
    expectFontRow(*settings, {31, 28, 20, 27, 35, 5, 40});
    EXPECT_EQ(settings->getMusicVolume(), 40);   // 80% of 128 times 40%
    EXPECT_EQ(settings->getEffectsVolume(), 51); // 80% of 128 times 50%
    EXPECT_EQ(settings->getDeathAnimation(), "bones");
    EXPECT_EQ(settings->document, document);
    EXPECT_EQ(log.text(), "");
}

TEST_F(GlobalSettingsTest, SaveThenLoadGivesTheSameValues)
{
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "from a file" : "first start");
        // The round before has saved a file here, which would turn a first start into an ordinary
        // load.
        std::filesystem::remove(path);
        if (fromFile)
            writeSettings(customDocument());
        auto first = open();
        first->setTileDimensions({56, 56});
        first->addMod("third");
        // Changed only in the document and in no field, so finding it after the second load shows
        // that the document is what gets saved.
        first->document["sound"]["music"] = 90;
        ASSERT_TRUE(first->save());

        auto second = open(glm::ivec2{3840, 2160}); // the desktop plays no part once a file exists
        EXPECT_EQ(second->document, first->document);
        EXPECT_EQ(second->tileDimensions, glm::ivec2(56, 56));
        EXPECT_EQ(second->getMusicVolume(), first->getMusicVolume());
        EXPECT_EQ(second->mods.back(), "third");
        expectSameFields(*first, *second);
    }
}

TEST_F(GlobalSettingsTest, SaveReportsAFailedWrite)
{
    // The folder "missing" does not exist, so the file cannot be created. The failure has to come
    // back as false and not as an exception.
    auto settings =
        std::make_unique<GlobalSettings>((folder.root() / "missing" / "settings.json").string(), [] {
            return glm::ivec2{1920, 1080};
        });
    EXPECT_FALSE(settings->save());
}

TEST_F(GlobalSettingsTest, FaultyKeyFallsBackAloneToItsDefault)
{
    // fallback is what the document must hold at key after loading, and check looks at the
    // matching field. A null check leaves the case to the document comparison alone.
    struct Case
    {
        const char* key;
        std::optional<json> value; // nothing: the key is removed
        json fallback;
        std::function<void(const GlobalSettings&)> check;
    };
    // The defaults depend on the rest of the document. Its window is 2560 x 1440, so a faulty UI
    // font size becomes 34 and faulty tile dimensions become 64 x 64, both from rowL. A width of
    // "wide" becomes 1920 beside the kept height of 1440, and 1920 x 1440 then snaps to 1920 x
    // 1200. A master volume of "loud" becomes 60, and 60% of 128 times the 40% for music is 30.72,
    // cut to 30.
    const Case cases[] = {
        {"/viewport/resolution/w", "wide", 1920,
         [](auto& s) { EXPECT_EQ(s.resolution, glm::ivec2(1920, 1200)); }},
        // A number out of range is clamped to the nearest accepted value.
        {"/viewport/resolution/w", -5, 1, nullptr},
        {"/viewport/resolution/w", 1e300, 32767, nullptr},
        {"/viewport/resolution/h", std::nullopt, 1080,
         [](auto& s) { EXPECT_EQ(s.resolution, glm::ivec2(2560, 1080)); }},
        {"/viewport/tile_dimensions", json::array({40}), json::array({64, 64}),
         [](auto& s) { EXPECT_EQ(s.tileDimensions, glm::ivec2(64, 64)); }},
        {"/viewport/tile_dimensions", json::array({0, 32}), json::array({64, 64}), nullptr},
        {"/viewport/display", -1, 0, [](auto& s) { EXPECT_EQ(s.display, 0); }},
        {"/viewport/scaling", "big", 3, [](auto& s) { EXPECT_EQ(s.scaling, 3.0f); }},
        {"/viewport/scaling", 0, 1.0, nullptr},
        {"/viewport/scaling", 1e-30, 1.0, [](auto& s) { EXPECT_EQ(s.scaling, 1.0f); }},
        {"/viewport/scaling", 3e38, 10.0, [](auto& s) { EXPECT_EQ(s.scaling, 10.0f); }},
        {"/viewport/fullscreen", std::nullopt, false, nullptr},
        {"/graphics/3d", 1, true, [](auto& s) { EXPECT_TRUE(s.graphics3d); }},
        {"/graphics/3d", std::nullopt, true, nullptr},
        {"/graphics/wind", "no", true, [](auto& s) { EXPECT_FALSE(s.windDisabled); }},
        {"/graphics/base_background", json::array({1, 2}), json::array({8, 13, 19}),
         [](auto& s) { EXPECT_EQ(s.baseBackground, glm::u8vec4(8, 13, 19, 255)); }},
        {"/graphics/base_background", json::array({1, "2", 3}), json::array({8, 13, 19}), nullptr},
        {"/graphics/move_fade", 3, true, [](auto& s) { EXPECT_TRUE(s.moveFade); }},
        {"/video_mode", "yes", false, [](auto& s) { EXPECT_FALSE(s.videoMode); }},
        {"/storefront_endpoint", json::array({"https://a"}), "",
         [](auto& s) { EXPECT_EQ(s.storefrontEndpoint, ""); }},
        {"/debug/enabled", std::nullopt, false,
         [](auto& s) {
             // Only the missing key falls back; its neighbour in the same section keeps the value
             // from the file.
             EXPECT_FALSE(s.debugEnabled);
             EXPECT_TRUE(s.debugShort);
         }},
        {"/gameplay/movement_style", true, 0, [](auto& s) { EXPECT_EQ(s.movementStyle, 0); }},
        {"/gameplay/animation_speed", nullptr, 1.0, [](auto& s) { EXPECT_EQ(s.animationSpeed, 1.0f); }},
        {"/gameplay/animations/on_death", json::array({1}), "54",
         [](auto& s) { EXPECT_EQ(s.getDeathAnimation(), "54"); }},
        {"/gameplay/camera_shake", std::nullopt, true, nullptr},
        {"/sound/master", "loud", 60, [](auto& s) { EXPECT_EQ(s.getMusicVolume(), 30); }},
        {"/fonts/main", 7, "Romulus", [](auto& s) { EXPECT_EQ(s.mainFont, "Romulus"); }},
        {"/fonts/main_font_size_ui", "big", 34, [](auto& s) { EXPECT_EQ(s.mainFontSizeUi, 34); }},
        {"/fonts/main_font_size_game_big", 100000, 128, [](auto& s) { EXPECT_EQ(s.mainFontSizeGameBig, 128); }},
        {"/fonts/main_font_size_ui", 512, 128, [](auto& s) { EXPECT_EQ(s.mainFontSizeUi, 128); }},
        {"/sound/master", 150, 100, [](auto& s) { EXPECT_EQ(s.getMusicVolume(), 51); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " = " << (c.value ? c.value->dump() : "missing"));
        // A JSON pointer names a nested key by its path. To remove one, its last part is erased
        // from the object that the parent pointer leads to.
        json::json_pointer key(c.key);
        json document = customDocument();
        if (c.value)
            document[key] = *c.value;
        else
            document[key.parent_pointer()].erase(key.back());
        writeSettings(document);
        LogCapture caseLog;

        auto settings = open();

        // The whole document is compared, so a repair that touched any other key would fail the
        // case too.
        json expected = customDocument();
        expected[key] = c.fallback;
        EXPECT_EQ(settings->document, expected);
        EXPECT_EQ(settings->mods, (std::vector<std::string>{"core_2", "extra"}));
        EXPECT_EQ(settings->secondaryFont, "Serif");
        if (c.check)
            c.check(*settings);
        EXPECT_THAT(caseLog.text(), HasSubstr("[error] Settings file " + path));
        EXPECT_THAT(caseLog.text(), HasSubstr(Kelvane::settingsKeyName(c.key)));
    }
}

TEST_F(GlobalSettingsTest, FaultySectionIsMendedAlone)
{
    // check gets the mended settings and the default document. logged tells whether the log has to
    // name the file; false means that it must not.
    struct Case
    {
        const char* section;
        json value;
        std::function<void(const GlobalSettings&, const json& defaults)> check;
        bool logged;
    };
    // Taken before any file is written, so this is the document of a first start on a 1920 x 1080
    // desktop.
    json defaults = open()->document;
    const Case cases[] = {
        {"gameplay", 5,
         [](auto& s, auto& d) {
             EXPECT_EQ(s.document.at("gameplay").at("animations"), d.at("gameplay").at("animations"));
             EXPECT_EQ(s.document.at("gameplay").at("camera_shake"), true);
             EXPECT_EQ(s.movementStyle, 0);
         },
         true},
        {"viewport", json::array(),
         [](auto& s, auto& d) {
             EXPECT_EQ(s.resolution, glm::ivec2(1920, 1080));
             EXPECT_EQ(s.document.at("viewport").at("fullscreen"), false);
         },
         true},
        {"fonts", "Gothic",
         [](auto& s, auto&) {
             EXPECT_EQ(s.mainFont, "Romulus");
             // The sizes come from rowL because the viewport section is intact and still says 2560
             // x 1440. The tile size stays at 40 for the same reason: it is stored there and not
             // under fonts.
             EXPECT_EQ(s.mainFontSizeUi, rowL.ui);
             EXPECT_EQ(s.mainFontSizeGameBig, rowL.gameBig);
             EXPECT_EQ(s.document.at("fonts").at("main_font_size_ui"), rowL.ui);
             EXPECT_EQ(s.tileDimensions, glm::ivec2(40, 40));
         },
         true},
        {"mods", "core_2",
         [](auto& s, auto&) {
             EXPECT_EQ(s.mods, std::vector<std::string>{"core_2"});
             EXPECT_EQ(s.document.at("mods"), json::array({"core_2"}));
         },
         true},
        // Anything but an object here means no debug settings at all.
        {"debug", 5, [](auto& s, auto&) { EXPECT_FALSE(s.debugEnabled || s.debugShort || s.debugHiddenD); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        json document = customDocument();
        document[c.section] = c.value;
        writeSettings(document);
        LogCapture caseLog;

        auto settings = open();

        c.check(*settings, defaults);
        // With the faulty section taken out, every section left must have come through exactly as
        // it was written.
        json untouched = customDocument();
        untouched.erase(c.section);
        for (const auto& [section, content] : untouched.items())
            EXPECT_EQ(settings->document[section], content) << section;
        EXPECT_EQ(caseLog.text().find(path) != std::string::npos, c.logged) << caseLog.text();
    }
}

TEST_F(GlobalSettingsTest, BrokenFileGivesTheDefaults)
{
    // The first four are valid JSON but not an object, and the last two cannot be parsed. All of
    // them must end like a first start, but with a log line that names the file.
    const char* contents[] = {"[1, 2]", "\"text\"", "5", "null", "{ \"viewport\": ", ""};
    for (const char* content : contents) {
        SCOPED_TRACE(content);
        writeTestFile(path, content);
        LogCapture caseLog;

        auto settings = open();

        EXPECT_TRUE(settings->document.is_object());
        EXPECT_EQ(settings->resolution, glm::ivec2(1920, 1080));
        expectFontRow(*settings, rowM);
        EXPECT_EQ(settings->mods, std::vector<std::string>{"core_2"});
        EXPECT_EQ(settings->document["mods"], json::array({"core_2"}));
        EXPECT_THAT(caseLog.text(), HasSubstr(path));
    }
}

TEST_F(GlobalSettingsTest, EnabledModsSurviveBrokenEntriesAndResets)
{
    json document = customDocument();
    // The number and the null are dropped and the names around them keep their order. The log
    // counts entries from 0, so they are entries 1 and 3.
    document["mods"] = json::array({"core_2", 5, "extra", nullptr});
    writeSettings(document);

    auto settings = open();
    EXPECT_EQ(settings->mods, (std::vector<std::string>{"core_2", "extra"}));
    EXPECT_EQ(settings->document["mods"], json::array({"core_2", "extra"}));
    EXPECT_THAT(log.text(), HasSubstr("mods entry 1"));
    EXPECT_THAT(log.text(), HasSubstr("mods entry 3"));

    // The reset puts defaults into the document but spares the mod list. load() then fills the
    // fields from the document in memory and does not read the file again, where scaling is still
    // 2.5 and not 3.
    settings->resetToDefaults();
    settings->load();
    EXPECT_EQ(settings->mods, (std::vector<std::string>{"core_2", "extra"}));
    EXPECT_EQ(settings->document["mods"], json::array({"core_2", "extra"}));
    EXPECT_EQ(settings->scaling, 3.0f);
    EXPECT_EQ(settings->resolution, glm::ivec2(1920, 1080));

    // A document without a list takes the one in use, so the next save keeps it.
    settings->document.erase("mods");
    settings->load();
    EXPECT_EQ(settings->document["mods"], json::array({"core_2", "extra"}));
}

TEST_F(GlobalSettingsTest, FontsWithoutSizesKeepSmallBelowBig)
{
    json document = customDocument();
    // An empty object is accepted without a log line, unlike a fonts section of the wrong type.
    // The game sizes then are 24, 25 and 32 although the window is 2560 x 1440, whose row would
    // give 30, 32 and 38.
    document["fonts"] = json::object();
    writeSettings(document);

    auto settings = open();

    EXPECT_EQ(settings->mainFont, "Romulus");
    EXPECT_EQ(settings->mainFontSizeGameSmall, 24);
    EXPECT_EQ(settings->mainFontSizeGame, 25);
    EXPECT_EQ(settings->mainFontSizeGameBig, 32);
    EXPECT_EQ(settings->tileDimensions, glm::ivec2(40, 40));
    EXPECT_EQ(log.text(), "");
}

TEST_F(GlobalSettingsTest, SnapsToTheLargestRowThatFits)
{
    struct Case
    {
        glm::ivec2 size;
        glm::ivec2 snapped;
    };
    // A row fits when neither side is larger than the given size: 2000 x 1000 is too low for 1920
    // x 1080 and drops to 1600 x 900, and 1920 x 1199 misses 1920 x 1200 by one pixel. A size
    // below all rows gets the smallest, 1366 x 768, even though that is larger than asked for.
    const Case cases[] = {
        {{1920, 1080}, {1920, 1080}}, {{3840, 2160}, {3840, 2160}}, {{1366, 768}, {1366, 768}},
        {{1400, 800}, {1366, 768}},   {{2000, 1000}, {1600, 900}},  {{2600, 1100}, {2560, 1080}},
        {{4000, 2500}, {3840, 2160}}, {{5120, 1440}, {3440, 1440}}, {{1920, 1199}, {1920, 1080}},
        {{1920, 700}, {1366, 768}},   {{1280, 1024}, {1366, 768}},  {{1, 1}, {1366, 768}},
    };
    auto settings = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y);
        settings->resolution = c.size;
        settings->snapResolution();
        EXPECT_EQ(settings->resolution, c.snapped);
    }
}

TEST_F(GlobalSettingsTest, FontRowFollowsTheWindowSize)
{
    struct Case
    {
        glm::ivec2 window;
        FontRow row;
    };
    // Both sides count: 2560 x 900 is as wide as a rowL window but too low for it, and 3840 x 1600
    // misses rowXL by its height. The limits lie just above the common sizes, so 1600 x 900 is
    // rowS while 1601 x 900 is rowM, and 1440 x 900 is rowXS while 1441 x 900 is rowS.
    const Case cases[] = {
        {{3840, 2160}, rowXL}, {{3840, 1600}, rowL}, {{2560, 1440}, rowL}, {{2000, 1000}, rowL},
        {{2560, 900}, rowM},   {{1920, 1080}, rowM}, {{1601, 900}, rowM},  {{1600, 900}, rowS},
        {{1441, 900}, rowS},   {{1440, 900}, rowXS}, {{1366, 768}, rowXS}, {{0, 0}, rowXS},
    };
    auto settings = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.x << "x" << c.window.y);
        // Set again in each round, so that the return to "Romulus" is seen to come from this call
        // and not from an earlier one.
        settings->document["fonts"]["main"] = "Gothic";
        settings->windowSize = c.window;
        settings->applyFontDefaults();
        expectFontRow(*settings, c.row);
        EXPECT_EQ(settings->mainFont, "Romulus");
    }
}

TEST_F(GlobalSettingsTest, UiScaleFollowsTheResolution)
{
    struct Case
    {
        glm::ivec2 resolution;
        float scale;
    };
    // Width alone does not decide: 2560 x 1440 gives 4 but 2560 x 1080 gives 2.5. The size 5120 x
    // 2880, beyond the other rows, comes back with the 2.5 set as scaling below.
    const Case cases[] = {
        {{1366, 768}, 2.0f},  {{1440, 900}, 2.0f},  {{1920, 1080}, 2.5f}, {{2560, 1440}, 4.0f},
        {{2560, 1080}, 2.5f}, {{3440, 1440}, 5.0f}, {{3840, 2160}, 6.0f}, {{5120, 2880}, 2.5f},
    };
    auto settings = open();
    settings->scaling = 2.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution.x);
        settings->resolution = c.resolution;
        EXPECT_EQ(settings->getUiScale(), c.scale);
    }
}

TEST_F(GlobalSettingsTest, VolumesScaleByMasterAndStayInMixerRange)
{
    struct Case
    {
        json master, music, effects;
        int musicVolume, effectsVolume;
    };
    // A volume is 128 times the master and channel percentages, cut to a whole number: 128 * 60% *
    // 30% = 23.04 gives 23. Only the result is limited: with 150 and 90 it is 172.8 and becomes
    // 128, where a master held to 100 first would give 115. The largest 32-bit values must not
    // overflow on the way. true counts as 1, and text or null falls back to the default.
    const Case cases[] = {
        {60, 30, 20, 23, 15},
        {100, 100, 100, 128, 128},
        {150, 100, 90, 128, 128},
        {-50, 100, 100, 0, 0},
        {2147483647, 2147483647, 1, 128, 128},
        {true, 100, 50, 1, 0},
        {"loud", 30, 20, 23, 15},
        {nullptr, nullptr, nullptr, 23, 15},
    };
    auto settings = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.master.dump());
        // Written straight into the document with no load() after it, so the getters have to cope
        // with values that loading would have mended.
        settings->document["sound"] = {{"master", c.master}, {"music", c.music}, {"effects", c.effects}};
        EXPECT_EQ(settings->getMusicVolume(), c.musicVolume);
        EXPECT_EQ(settings->getEffectsVolume(), c.effectsVolume);
    }
    settings->document = json::array(); // changed by hand behind the settings' back
    EXPECT_EQ(settings->getMusicVolume(), 23);
    EXPECT_EQ(settings->getDeathAnimation(), "");
}

TEST_F(GlobalSettingsTest, AddAndRemoveModsKeepOrderAndSave)
{
    using Mods = std::vector<std::string>;
    writeSettings({{"mods", {"a"}}});
    auto settings = open();
    // Reads the file afresh at each call, which shows that addMod() and removeMod() save by
    // themselves.
    auto saved = [&] { return json::parse(readTestFile(path))["mods"]; };

    // "core_2" goes to the front even when other mods are already listed; other names are added at
    // the end.
    settings->addMod("core_2");
    EXPECT_EQ(settings->mods, (Mods{"core_2", "a"}));
    settings->addMod("b");
    EXPECT_EQ(settings->mods, (Mods{"core_2", "a", "b"}));
    EXPECT_EQ(saved(), json::array({"core_2", "a", "b"}));
    settings->addMod("a"); // a mod listed twice would be loaded twice
    EXPECT_EQ(settings->mods, (Mods{"core_2", "a", "b"}));
    EXPECT_TRUE(settings->isModEnabled("b"));
    EXPECT_FALSE(settings->isModEnabled("B"));

    // A direct push_back gets round the duplicate check of addMod(), so removeMod() has to take
    // out both entries of "b".
    settings->mods.push_back("b");
    settings->removeMod("b");
    EXPECT_EQ(settings->mods, (Mods{"core_2", "a"}));
    EXPECT_EQ(saved(), json::array({"core_2", "a"}));
    settings->removeMod("missing");
    EXPECT_EQ(saved(), json::array({"core_2", "a"}));
}

TEST_F(GlobalSettingsTest, DeathAnimationIsTextOnly)
{
    struct Case
    {
        std::optional<json> value;
        std::string expected;
    };
    // Numbers and booleans are not turned into text: anything but a string gives an empty name.
    // The default "54" is put in by loading and not by the getter, so a key that is missing now
    // gives an empty name as well.
    const Case cases[] = {{"54", "54"}, {"", ""}, {12, ""}, {1.5, ""}, {true, ""}, {std::nullopt, ""}};
    auto settings = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value->dump() : "missing");
        json& animations = settings->document["gameplay"]["animations"];
        // Erased first, so that the last case really has no key and does not see the value of the
        // case before.
        animations.erase("on_death");
        if (c.value)
            animations["on_death"] = *c.value;
        EXPECT_EQ(settings->getDeathAnimation(), c.expected);
    }
}

TEST_F(GlobalSettingsTest, SetTileDimensionsStoresAndSaves)
{
    auto settings = open();
    // No save() follows: the call itself has to write the file. The two sides may differ, so they
    // must not be swapped on the way.
    settings->setTileDimensions({24, 36});
    EXPECT_EQ(settings->tileDimensions, glm::ivec2(24, 36));
    EXPECT_EQ(json::parse(readTestFile(path))["viewport"]["tile_dimensions"], json::array({24, 36}));
}

TEST_F(GlobalSettingsTest, DesktopSizeNeedsSdlVideo)
{
    // If something else in this process has started SDL video, the query can succeed and the
    // failure expected below would not occur.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << "SDL video is running in this process";
    EXPECT_FALSE(GlobalSettings::sdlDesktopSize().has_value());
    EXPECT_THAT(log.text(), HasSubstr("SDL_GetDesktopDisplayMode failed"));
}

TEST_F(GlobalSettingsTest, AHostileFileNeverStopsTheStartAndIsNotWrittenOverUntilAChange)
{
    // Code that descends into nested values by calling itself can run out of stack at such a
    // depth, so reading, logging and discarding these values must all manage without that.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string readable = customDocument().dump();
    struct Case
    {
        const char* row;
        std::function<void(const std::string& path)> make;
        const char* logged;
    };
    // The cases differ in why the file cannot be taken as it is: its depth, its kind, its text or
    // its values. Opening a pipe that has no writer normally blocks, so the pipe has to be
    // recognised by its kind. The linked file holds good settings, so only the link itself can be
    // the reason for refusing it.
    const Case cases[] = {
        {"an unknown key nested 100,000 deep",
         [&](const std::string& path) { writeTestFile(path, R"({"unknown": )" + deep + "}"); },
         "the value of key /unknown/0/0"},
        {"sound.master nested 100,000 deep",
         [&](const std::string& path) {
             json document = customDocument();
             // null marks the place: no other value in the document is null, so the first match in
             // the text is this key. The nested value is put in as text and never has to be built
             // as a JSON value.
             document["sound"]["master"] = nullptr;
             std::string text = document.dump();
             text.replace(text.find("null"), 4, deep);
             writeTestFile(path, text);
         },
         "sound.master holds [[[["},
        {"a named pipe", [](const std::string& path) { ::mkfifo(path.c_str(), 0600); }, "not a file"},
        {"text that is no JSON", [](const std::string& path) { writeTestFile(path, "{\"mods\": [\"core_2\","); },
         "Unable to load file"},
        {"a link to a file elsewhere",
         [&](const std::string& path) {
             writeTestFile("elsewhere.json", readable);
             std::filesystem::create_symlink(std::filesystem::absolute("elsewhere.json"), path);
         },
         "a symbolic link, not followed"},
        {"values out of range and an over-long mod name",
         [&](const std::string& path) {
             json document = customDocument();
             document["viewport"]["scaling"] = 1e-30;
             document["mods"] = json::array({"core_2", std::string(5000, 'm')});
             writeTestFile(path, document.dump());
         },
         "viewport.scaling holds 1e-30, outside 1.0 to 10.0; using 1.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // For a link this deletes the link and not the file it points to, so elsewhere.json is
        // still there for the comparison at the end.
        std::filesystem::remove(path);
        c.make(path);
        std::string before;
        Kelvane::readFile(path, before);
        LogCapture caseLog;

        auto settings = open();

        EXPECT_THAT(caseLog.text(), HasSubstr(c.logged));
        EXPECT_EQ(settings->mods.front(), "core_2");
        // While the file is held, saveUnlessHeld() refuses and returns false, so the player can
        // still repair the text by hand. The contents before and after are compared to make sure
        // of it.
        EXPECT_TRUE(settings->holdsUserFile());
        EXPECT_FALSE(settings->saveUnlessHeld()) << "the game's own saves leave the file alone";
        std::string after;
        Kelvane::readFile(path, after);
        EXPECT_EQ(after, before);
        // Equal contents are not enough: the pipe and the link must still be a pipe and a link,
        // and no other case may have become one.
        EXPECT_EQ(std::filesystem::is_symlink(path) || std::filesystem::is_fifo(path),
                  std::string(c.row) == "a named pipe" || std::string(c.row) == "a link to a file elsewhere");
    }
    // The player's change makes the file the player's again.
    auto settings = open();
    // save() stands for a change by the player and writes even though the file is held, which also
    // ends the hold. A fresh start then finds a file without faults and may save it freely.
    ASSERT_TRUE(settings->save());
    EXPECT_FALSE(settings->holdsUserFile());
    EXPECT_TRUE(open()->saveUnlessHeld());
    std::string outside;
    Kelvane::readFile("elsewhere.json", outside);
    EXPECT_EQ(outside, readable) << "the link was replaced, never written through";
}

TEST_F(GlobalSettingsTest, ADamagedFileIsKeptBesideItBeforeTheFirstSave)
{
    // The copy lies in the same folder, with "damaged" put before the extension.
    const std::string copy = GlobalSettings::damagedCopyPath(path);
    EXPECT_EQ(std::filesystem::path(copy).filename(), "user_settings.damaged.json");
    json wrongTypes = customDocument();
    wrongTypes["sound"]["master"] = "loud";
    wrongTypes["graphics"]["3d"] = 1;
    wrongTypes["fonts"]["main"] = 7;
    // customValuesKept is true only for the text that parses to an object. There scaling stays at
    // the file's 2.5, while the other texts give up every value and end at the default of 3.
    struct Case
    {
        const char* row;
        std::string text;
        // What the log must name: the file and, for a file that reads, the faulty keys.
        std::vector<std::string> logged;
        bool customValuesKept;
    };
    const Case cases[] = {
        {"a list", "[1,2]", {"holds [1,2] instead of an object"}, false},
        {"cut short", "{", {"Unable to load file"}, false},
        {"empty", "", {"Unable to load file"}, false},
        {"wrong types", wrongTypes.dump(2), {"sound.master", "graphics.3d", "fonts.main"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // A copy left by the case before would make the check that loading writes nothing fail.
        std::filesystem::remove(copy);
        writeTestFile(path, c.text);
        LogCapture caseLog;

        auto settings = open();
        EXPECT_THAT(caseLog.text(), HasSubstr(path));
        for (const std::string& key : c.logged)
            EXPECT_THAT(caseLog.text(), HasSubstr(key));
        EXPECT_EQ(settings->mods.front(), "core_2");
        EXPECT_EQ(settings->scaling, c.customValuesKept ? 2.5f : 3.0f) << "the keys that read keep their values";
        EXPECT_TRUE(settings->graphics3d) << "a faulty key takes its default";
        EXPECT_FALSE(std::filesystem::exists(copy)) << "reading the file changes nothing on disk";

        // The field and the document are changed together, because a change to the field alone
        // would not reach the saved file.
        settings->moveFade = false;
        settings->document["graphics"]["move_fade"] = false;
        ASSERT_TRUE(settings->save());
        std::string kept;
        ASSERT_TRUE(Kelvane::readFile(copy, kept));
        EXPECT_EQ(kept, c.text) << "the player's own text survives the save";
        EXPECT_THAT(caseLog.text(), HasSubstr("it is kept as " + copy));
        EXPECT_FALSE(open()->holdsUserFile()) << "the saved file reads cleanly";

        // The copy is made once: a later save leaves it as the damaged text was.
        settings->document["graphics"]["move_fade"] = true;
        // The file replaced here is the one the first save wrote, so copying it now would destroy
        // the only record of the damaged text.
        ASSERT_TRUE(settings->save());
        Kelvane::readFile(copy, kept);
        EXPECT_EQ(kept, c.text);
    }
    // A file the game wrote itself is no damage: nothing is copied.
    std::filesystem::remove(copy);
    // The file at this point comes from the last save above and has no faults, so opening and
    // saving it must not bring the copy back.
    ASSERT_TRUE(open()->save());
    EXPECT_FALSE(std::filesystem::exists(copy));
}
