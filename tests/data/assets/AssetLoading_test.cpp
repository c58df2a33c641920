/*
 * Loads sample mods and small documents written in place into an asset registry, then inspects its
 * tables, the audio caches and the log. Most entries follow one path: a key in the document is
 * checked, its file is looked up inside the mod folder, and the result is stored under a numeric
 * id or a name. Malformed entries and pictures that cannot be read are logged and skipped, while
 * unreadable audio fails the whole mod, or ends the program for the core mod. The order of loads
 * matters, because a core load starts the tables afresh and later mods add to them or replace
 * entries.
 */
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AssetTestSupport.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"
#include "data/assets/AssetLoadError.h"
#include "data/json/JsonRead.h"

using Kelvane::Color;
using nlohmann::json;
using testing::EndsWith;
using testing::HasSubstr;

namespace {

// Holds the arguments of one call to the cursor loader, so that a test can check the path and
// hotspot without a real cursor.
struct CursorCall
{
    std::int32_t id;
    std::string path;
    int x;
    int y;
};

class AssetFileTest : public AssetLoadingTest
{
  protected:
    // The base SetUp has to be called explicitly, as this override hides it. The cursor loader is
    // then replaced by one that records its arguments; it captures the fixture and so must not be
    // called after the fixture is gone.
    void SetUp() override
    {
        AssetLoadingTest::SetUp();
        registry.setCursorLoader([this](AssetRegistry::CursorTable& table, std::int32_t id,
                                        const std::string& path, int x, int y) {
            cursorCalls.push_back({id, path, x, y});
            table[id] = reinterpret_cast<SDL_Cursor*>(&cursorHandle);
        });
    }

    std::size_t variants(std::int32_t type) { return registry.soundBoard().soundCount(type); }
    // Leads from a texture id back to the file it was loaded from, which lets a test check the
    // chosen picture by name.
    std::string texturePath(std::uint32_t id) { return Kelvane::TextureCache::pathOf(id); }

    LogCapture log;
    char cursorHandle = 0;
    std::vector<CursorCall> cursorCalls;
};

} // namespace

TEST_F(AssetFileTest, CoreModSoundsAndMusicGoToTheirTypesAndIds)
{
    loadMod("sample_core", true);

    struct Case
    {
        std::int32_t type;
        std::size_t count;
    };
    // grass 1, armor 19, eat 30, button_click 33, levelup 34, open_map 14; "lava" and "applause" have no
    // type.
    for (const Case& c : {Case{1, 2}, Case{19, 1}, Case{30, 2}, Case{33, 1}, Case{34, 1}, Case{14, 1},
                          Case{2, 0}, Case{35, 0}})
        EXPECT_EQ(variants(c.type), c.count) << c.type;
    // Sounds are cached by file: the types above hold 2 + 1 + 2 + 1 + 1 + 1 = 8 variants, yet only
    // four files were loaded.
    EXPECT_EQ(engine->cachedSoundCount(), 4u);

    const Kelvane::MusicPlayer& music = registry.musicPlayer();
    EXPECT_EQ(music.generalMusic.size(), 2u);
    EXPECT_EQ(music.generalMusic.count(3), 1u);
    EXPECT_EQ(music.generalMusic.count(4), 1u);
    // The size is asserted first because the calls to at() below would throw on a missing id.
    ASSERT_EQ(music.locationMusic.size(), 2u);
    EXPECT_EQ(registry.musicNames, (std::map<std::int32_t, std::string>{{1, "Harbour"}, {2, "Keep"}}));
    EXPECT_EQ(music.biomeMusic.count(2), 1u);
    EXPECT_EQ(music.combatMusic.size(), 1u);
    // The two locations use different tracks, while location 2 and biome 2 share one pointer. That
    // sharing is how the general, location, biome and combat entries come down to two cached
    // files.
    EXPECT_NE(music.locationMusic.at(1).music, music.locationMusic.at(2).music);
    EXPECT_EQ(music.locationMusic.at(2).music, music.biomeMusic.at(2).music);
    EXPECT_EQ(engine->cachedMusicCount(), 2u);
}

TEST_F(AssetFileTest, CoreModColoursKeepTheLowEightBitsOfWholeNumbers)
{
    loadMod("sample_core", true);
    EXPECT_EQ(registry.validBorderColor, (Color{1, 2, 3, 4}));
    EXPECT_EQ(registry.invalidBorderColor, (Color{214, 67, 24, 255}));
    EXPECT_EQ(registry.rarityColors.size(), 2u);
    EXPECT_EQ(registry.getColor(1), (Color{10, 20, 30, 255}));
    // Each part is made whole and then cut to eight bits: 300 - 256 = 44, 200.7 loses its
    // fraction, true counts as 1 and -1 wraps to 255.
    EXPECT_EQ(registry.getColor(10), (Color{44, 200, 1, 255})); // [300, 200.7, true, -1]
    EXPECT_EQ(registry.colors.size(), 2u);
}

TEST_F(AssetFileTest, CoreModPicturesFontsAndCursors)
{
    loadMod("sample_core", true);

    EXPECT_EQ(registry.tileSheets.size(), 11u); // "cloud_layer" has no id
    const Kelvane::TileSheet& items = registry.getTileSheet(6);
    EXPECT_THAT(texturePath(items.texture.id), EndsWith("sample_core/assets/gfx/sheet.png"));
    // The tile size is not given in the document but worked out from the picture: 64 pixels in 2
    // columns make tiles 32 wide. The division drops the remainder, so 500 / 16 = 31.25 gives 31
    // for sheet 17 below.
    EXPECT_EQ(items.columns, 2);
    EXPECT_EQ(items.tileWidth, 32);
    EXPECT_EQ(items.tileHeight, 32);
    ASSERT_EQ(items.regions.size(), 2u);
    EXPECT_TRUE(rectNear(items.regions[1], 2, 3, 20, 10));
    EXPECT_EQ(registry.getTileSheet(17).tileWidth, 31); // 500 pixels in 16 columns
    EXPECT_EQ(registry.getTileSheet(23).tileHeight, 16);

    const Kelvane::Texture& blank = registry.getUiImage(1);
    EXPECT_EQ(blank.width, 4);
    EXPECT_TRUE(rectNear(blank.slicing, 1, 1, 2, 2));
    EXPECT_EQ(registry.getUiImage(102).width, 64);
    // A slicing width of 0 marks a picture for which no slicing was given.
    EXPECT_EQ(registry.getUiImage(102).slicing.width, 0.0f);
    EXPECT_EQ(registry.getUiImage(133).id, 0u); // not a picture: logged, drawn as nothing
    EXPECT_THAT(log.text(), HasSubstr("Unable to load texture: " + fixtureModFolder("sample_core") +
                                      "/assets/gfx/broken.png"));
    EXPECT_EQ(registry.uiImages.count(33), 1u); // the logo is always looked for
    EXPECT_EQ(registry.uiImages.size(), 4u);

    // One recorded call shows that the path arrives already joined to the mod folder, with the
    // hotspot as x and then y.
    ASSERT_EQ(cursorCalls.size(), 1u);
    EXPECT_EQ(cursorCalls[0].id, 1);
    EXPECT_THAT(cursorCalls[0].path, EndsWith("sample_core/assets/gfx/tile.png"));
    EXPECT_EQ(cursorCalls[0].x, 1);
    EXPECT_EQ(cursorCalls[0].y, 2);

    EXPECT_EQ(registry.getFontPath("Romulus"), fixtureModFolder("sample_core") + "/assets/fonts/romulus.ttf");
}

TEST_F(AssetFileTest, LaterModsAddReplaceOrLeaveEntriesAsEachTableSays)
{
    loadMod("sample_core", true);
    // The pointer is kept so that the test can tell an untouched track from one that was loaded
    // again under the same id.
    const Mix_Music* coreHarbour = registry.musicPlayer().locationMusic.at(1).music;
    registry.saveBaseTileSheets();
    loadMod("sample_addon", false);
    // The copy has to be made while the addon's sheet 6 is still in place; the restore on the next
    // line brings the core's sheet back under that id.
    registry.storeSheetCopy(registry.itemTileSheets, 6, "addon_lantern");
    registry.restoreBaseTileSheets();
    loadMod("sample_addon", false); // its variants and tracks are added once more

    // The core gives 2 variants for type 1 and each of the two addon loads gives 1 more, so 2 + 1
    // + 1 = 4. The rarity colours grow from 2 to 4 in the same way.
    EXPECT_EQ(variants(1), 4u);
    const auto& locations = registry.musicPlayer().locationMusic;
    // Location 1 keeps the core's track. The addon's "Outside" does not replace anything: each
    // load gives it the next free id, first 3 and then 4.
    EXPECT_EQ(locations.at(1).music, coreHarbour);
    ASSERT_EQ(locations.size(), 4u);
    EXPECT_EQ(registry.musicNames.at(3), "Outside");
    EXPECT_EQ(registry.musicNames.at(4), "Outside");
    EXPECT_EQ(registry.rarityColors.size(), 4u);
    EXPECT_EQ(registry.getColor(1), (Color{10, 20, 30, 255}));
    EXPECT_EQ(registry.getColor(19), (Color{5, 6, 7, 8}));
    EXPECT_EQ(registry.getFontPath("Romulus"), fixtureModFolder("sample_core") + "/assets/fonts/romulus.ttf");
    EXPECT_EQ(registry.getFontPath("Lato"), fixtureModFolder("sample_addon") + "/assets/fonts/lato.ttf");
    // The named copy still shows the addon's 4 columns, as it is kept apart from the sheets that
    // saving and restoring act on.
    EXPECT_EQ(registry.getItemTileSheet("addon_lantern").columns, 4);
    EXPECT_EQ(registry.getTileSheet(6).columns, 4); // until the mod loader puts the core's back

    // Loading with the core flag drops what was gathered before, so the counts return to those of
    // the core alone instead of growing further.
    loadMod("sample_core", true);
    EXPECT_EQ(variants(1), 2u);
    EXPECT_EQ(registry.rarityColors.size(), 2u);
    EXPECT_EQ(registry.musicNames.at(1), "Harbour");
    EXPECT_EQ(registry.getTileSheet(6).columns, 2);
}

// The mods are cleared before every load of them, as the mod loader does when the list changes: what a
// mod gave must not outlive it, or a mod taken out (or a test's mod) would colour every later screen.
TEST_F(AssetFileTest, ClearingTheModsTakesTheirColoursAway)
{
    loadMod("sample_core", true);
    loadMod("sample_addon", false);
    ASSERT_EQ(registry.getColor(19), (Color{5, 6, 7, 8}));
    registry.clear();
    // With no colours loaded, an unknown id gives a built-in grey. Once the core is back, the same
    // id falls back to the core's colour 1.
    EXPECT_EQ(registry.getColor(19), (Color{200, 200, 200, 255}));
    loadMod("sample_core", true);
    EXPECT_EQ(registry.getColor(1), (Color{10, 20, 30, 255}));
    EXPECT_EQ(registry.getColor(19), (Color{10, 20, 30, 255})) << "the addon is no longer loaded: the basic colour";
}

// Each bad entry has a well-formed neighbour in the same document, which must still be loaded. For
// every entry left out, the log has to name the file and the exact key.
TEST_F(AssetFileTest, MalformedEntriesAreSkippedAndTheRestIsRead)
{
    // The faults differ in kind. "grass" is plain text where walk sounds need a list, though an
    // event such as "death" may be plain text. "items" asks for 0 columns, which leaves nothing to
    // divide the picture width by. "skills" has no file, and the slicing of "abilities" is
    // incomplete.
    loadDocument(json::parse(R"({
        "sounds": {"walk": {"grass": "assets/sounds/step_a.wav", "dirt": ["assets/sounds/step_a.wav", 5]},
                   "events": {"levelup": 7, "death": "assets/sounds/chime.wav"}},
        "music": {"locations": [{"file": "assets/music/theme.ogg", "id": "one", "name": "x"}], "biomes": 5},
        "colors": {"valid_border": [1, 2, 3], "item_rarity": [[1, 2, 3, 4], "red", [5, 6, 7, 8]]},
        "graphics": {
            "tilesheets": [
                {"name": "items", "tiles": [0, 2], "file": "assets/gfx/sheet.png"},
                {"name": "skills", "tiles": [2, 1]},
                {"name": "abilities", "tiles": [2, 1], "file": "assets/gfx/sheet.png", "slicing": [{"x": 1}]},
                {"name": "buildings", "tiles": [2, 1], "file": "assets/gfx/sheet.png"}],
            "textures": [{"name": "blank_border"}, {"name": 4, "file": "assets/gfx/tile.png"},
                         {"name": "itemslot", "file": "assets/gfx/tile.png"}],
            "cursors": [{"name": "regular", "hotspot": [1], "file": "assets/gfx/tile.png"}]},
        "fonts": [{"name": "Lato"}, {"name": "Romulus", "path": "assets/fonts/r.ttf"}],
        "gui_colors": {"basic": "blue", "tip": [1, 1, 1, 1]}
    })"),
                 false);

    EXPECT_EQ(variants(1), 0u);
    // Inside a list only the bad element is dropped: "dirt" loses the 5 and keeps its one real
    // file.
    EXPECT_EQ(variants(2), 1u);
    EXPECT_EQ(variants(34), 0u);
    EXPECT_EQ(variants(35), 1u);
    EXPECT_TRUE(registry.musicPlayer().locationMusic.empty());
    // A border colour of three numbers is refused as a whole, and the default stays in place.
    EXPECT_EQ(registry.validBorderColor, (Color{0, 200, 0, 100}));
    // Rarity colours are found by their position. Leaving out the bad second one would move {5, 6,
    // 7, 8} from index 2 to index 1 and give later rarities the wrong colour.
    ASSERT_EQ(registry.rarityColors.size(), 3u); // a bad colour keeps its place
    EXPECT_EQ(registry.rarityColors[1], (Color{200, 200, 200, 255}));
    EXPECT_EQ(registry.rarityColors[2], (Color{5, 6, 7, 8}));
    EXPECT_EQ(registry.tileSheets.size(), 1u);
    EXPECT_EQ(registry.tileSheets.count(23), 1u);
    EXPECT_EQ(registry.uiImages.count(4), 1u);
    EXPECT_EQ(registry.uiImages.count(2), 0u);
    EXPECT_TRUE(cursorCalls.empty());
    EXPECT_EQ(registry.fontPaths().size(), 1u);
    EXPECT_EQ(registry.getColor(5), (Color{1, 1, 1, 1}));
    // The refused basic colour leaves no entry behind, so lookups use the fallback and not a
    // half-read value.
    EXPECT_EQ(registry.colors.count(1), 0u);

    const std::string text = log.text();
    // loadDocument reports errors against the assets.json of sample_core, although the document
    // itself was written here.
    const std::string file = fixtureModFolder("sample_core") + "/assets.json: ";
    for (const std::string key :
         {"sounds.walk.grass", "sounds.walk.dirt[1]", "sounds.events.levelup", "music.locations[0]",
          "music.biomes", "colors.valid_border", "colors.item_rarity[1]", "graphics.tilesheets[0]",
          "graphics.tilesheets[1]", "graphics.tilesheets[2]", "graphics.textures[0]", "graphics.textures[1]",
          "graphics.cursors[0]", "fonts[0]", "gui_colors.basic"})
        EXPECT_THAT(text, HasSubstr("Unable to read " + file + key + ": ")) << key;
}

// An array, an empty object, null and plain text are each loaded as the core mod, and none of them
// ends the program. Not even the logo picture, which a normal core load brings along, is added.
TEST_F(AssetFileTest, WholeDocumentsOfTheWrongShapeChangeNothing)
{
    for (const json& document : {json::array({1, 2}), json::object(), json(), json("assets")}) {
        loadDocument(document, true);
        EXPECT_TRUE(registry.tileSheets.empty()) << document;
        EXPECT_TRUE(registry.uiImages.empty()) << document;
        EXPECT_TRUE(registry.colors.empty()) << document;
        EXPECT_EQ(engine->cachedSoundCount(), 0u) << document;
    }
    EXPECT_THAT(log.text(), HasSubstr("the document: expected an object, found [1,2]; nothing loaded"));
}

// Names that climb out with "..", start from the root, use backslashes to climb or are empty are
// refused by the name check, each logged under its own key. The last "grass" entry is valid, which
// shows that the refusals do not stop the rest of the list.
TEST_F(AssetFileTest, FileNamesNeverLeaveTheModFolder)
{
    loadDocument(json::parse(R"({
        "sounds": {"walk": {"grass": ["../sample_addon/assets/sounds/step_c.wav", "", "assets/sounds/step_a.wav"]},
                   "events": {"death": "/etc/hosts"}},
        "music": {"biomes": [{"file": "assets/../../sample_addon/assets/music/outside.ogg", "biome": 1}]},
        "graphics": {"tilesheets": [{"name": "items", "tiles": [1, 1], "file": "..\\sample_addon\\assets\\gfx\\items.png"}],
                     "textures": [{"name": "itemslot", "file": "/etc/passwd"}]},
        "fonts": [{"name": "Lato", "path": "../../../fonts/lato.ttf"}]
    })"),
                 false);

    EXPECT_EQ(variants(1), 1u);
    EXPECT_EQ(engine->cachedSoundCount(), 1u);
    EXPECT_EQ(engine->cachedMusicCount(), 0u);
    EXPECT_TRUE(registry.musicPlayer().biomeMusic.empty());
    EXPECT_TRUE(registry.tileSheets.empty());
    EXPECT_EQ(registry.uiImages.count(4), 0u);
    EXPECT_TRUE(registry.fontPaths().empty());
    for (const std::string& path : Kelvane::TextureCache::paths()) {
        // The logo is the one picture taken from outside the mod. For the others, the slash at the
        // end of the expected prefix keeps a folder whose name merely begins with "sample_core"
        // from passing.
        if (path != "Assets/gfx/logo.png") {
            EXPECT_THAT(path, testing::StartsWith(fixtureModFolder("sample_core") + "/")) << path;
        }
    }
    const std::string text = log.text();
    for (const std::string key :
         {"sounds.walk.grass[0]", "sounds.walk.grass[1]", "sounds.events.death", "music.biomes[0]",
          "graphics.tilesheets[0]", "graphics.textures[0]", "fonts[0]"})
        EXPECT_THAT(text, HasSubstr(key + ": the file name")) << key;
}

// Unlike a bad picture, which is only logged, a sound or track that cannot be loaded raises
// AssetLoadError. By then, nothing of that mod may remain in the registry, including the entries
// that were read without trouble.
TEST_F(AssetFileTest, UnreadableAudioOfAModFailsThatModAndLeavesNoTrace)
{
    struct Case
    {
        const char* document;
        const char* key;
        const char* cause;
    };
    // In both cases something valid comes before or beside the bad file. step_a.wav loads before
    // missing.wav fails, and chime.wav is fine while a picture is offered as music. The counts of
    // 0 below therefore cover good entries too.
    const Case cases[] = {
        {R"({"sounds": {"walk": {"grass": ["assets/sounds/step_a.wav", "assets/sounds/missing.wav"]}},
             "graphics": {"tilesheets": [{"name": "items", "tiles": [2, 1], "file": "assets/gfx/sheet.png"}]},
             "fonts": [{"name": "Lato", "path": "lato.ttf"}]})",
         "sounds.walk.grass[1]", "Mix_LoadWAV error for "},
        {R"({"sounds": {"events": {"death": "assets/sounds/chime.wav"}},
             "music": {"general": [{"id": "theme", "file": "assets/gfx/sheet.png"}]},
             "gui_colors": {"basic": [1, 2, 3, 4]}})",
         "music.general[0]", "Mix_LoadMUS error for "},
    };
    for (const Case& c : cases) {
        try {
            loadDocument(json::parse(c.document), false);
            ADD_FAILURE() << "no error for " << c.key;
        } catch (const AssetLoadError& error) {
            // The message joins the file, the key and the library's cause, so a mod's author can
            // find the entry from the error alone.
            EXPECT_THAT(error.what(), HasSubstr(fixtureModFolder("sample_core") + "/assets.json: " + c.key +
                                                ": " + c.cause));
        }
        EXPECT_EQ(variants(1), 0u) << c.key;
        EXPECT_EQ(variants(35), 0u) << c.key;
        EXPECT_TRUE(registry.tileSheets.empty()) << c.key;
        EXPECT_TRUE(registry.fontPaths().empty()) << c.key;
        EXPECT_TRUE(registry.colors.empty()) << c.key;
    }
    EXPECT_THAT(log.text(), HasSubstr("music.general[0]: Mix_LoadMUS error for "));
}

TEST_F(AssetFileTest, UnreadableAudioOfTheCoreModEndsTheProgram)
{
    // In this style GoogleTest starts the program again for each death test instead of only
    // forking it, which matters when other threads may be running. The child repeats the test from
    // its beginning, so the setup must be repeatable.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement has to end the process with code 2, and the text is matched as a regular
    // expression against the error output. This is why the brackets of the index are escaped.
    EXPECT_EXIT(
        loadDocument(json::parse(R"({"sounds": {"ui": {"button_click": ["assets/sounds/missing.wav"]}}})"),
                     true),
        testing::ExitedWithCode(2), "sounds.ui.button_click\\[0\\]: Mix_LoadWAV error for ");
    // An empty working folder makes the relative path of the menu music lead nowhere, which forces
    // the failure.
    TempWorkFolder emptyFolder;
    EXPECT_EXIT(registry.loadCoreAssets(*engine), testing::ExitedWithCode(2),
                "Unable to load the main menu music: Mix_LoadMUS error for "
                "data/mods/core_2/assets/music/intro_Tolvren2.ogg");
}

// Combat sounds are loaded by their own call and are keyed by a text id. An id that is already
// present keeps both its sound and its name, so mods loaded first take precedence.
TEST_F(AssetFileTest, CombatSoundsKeepTheFirstModsEntries)
{
    json core;
    ASSERT_TRUE(Kelvane::readJsonFile(core, fixtureModFolder("sample_core") + "/assets.json"));
    registry.loadCombatSounds(core, fixtureModFolder("sample_core"), *engine, true);
    ASSERT_EQ(registry.combatSounds.size(), 1u); // "quiet" names no file
    // Comparing this pointer later proves that the same sound is still there, and not an equal one
    // loaded in its place.
    const Mix_Chunk* slash = registry.combatSounds.at("slash").chunk;
    EXPECT_NE(slash, nullptr);

    registry.loadCombatSounds(json::parse(R"({"sounds": {"combat": [
                                  {"id": "slash", "file": "assets/sounds/step_c.wav", "name": "Other"},
                                  {"id": "thud", "file": "assets/sounds/step_c.wav", "name": "Thud"}]}})"),
                              fixtureModFolder("sample_addon"), *engine, false);
    EXPECT_EQ(registry.combatSounds.at("slash").chunk, slash);
    EXPECT_EQ(registry.combatSoundNames,
              (std::map<std::string, std::string>{{"slash", "Slash"}, {"thud", "Thud"}}));

    // A document without a combat list is accepted and changes nothing.
    registry.loadCombatSounds(json::parse(R"({"sounds": {"walk": {}}})"), fixtureModFolder("sample_core"),
                              *engine, false);
    EXPECT_THROW(
        registry.loadCombatSounds(
            json::parse(R"({"sounds": {"combat": [{"id": "boom", "file": "boom.wav", "name": "Boom"}]}})"),
            fixtureModFolder("sample_addon"), *engine, false),
        AssetLoadError);
    // The failed "boom" leaves no entry; only "slash" and "thud" remain.
    EXPECT_EQ(registry.combatSounds.size(), 2u);
}

TEST_F(AssetFileTest, DefinitionSoundsFollowTheModRules)
{
    const Kelvane::SoundEffect saw = AssetRegistry::loadModSound(fixtureModFolder("sample_core"),
                                                                 "assets/sounds/click.wav", *engine, false);
    EXPECT_NE(saw.chunk, nullptr);
    // The file exists, as the test above loads it from sample_addon itself, so the name is what
    // gets refused. The error type tells the two faults apart: DataReadError for a name that is
    // not allowed, AssetLoadError for an allowed name whose file cannot be loaded.
    EXPECT_THROW(AssetRegistry::loadModSound(fixtureModFolder("sample_core"),
                                             "../sample_addon/assets/sounds/step_c.wav", *engine, false),
                 DataReadError);
    EXPECT_THROW(AssetRegistry::loadModSound(fixtureModFolder("sample_core"), "gone.wav", *engine, false),
                 AssetLoadError);
}

TEST_F(AssetFileTest, CoreAssetsFillOnlyWhatIsMissing)
{
    // The core assets are read through relative paths, so the test works in a temporary folder and
    // lays sample files out under the expected names.
    TempWorkFolder folder;
    const std::filesystem::path core = fixtureModFolder("sample_core");
    const std::pair<const char*, const char*> files[] = {
        {"assets/gfx/tile.png", "Assets/gfx/logo.png"},
        {"assets/gfx/sheet.png", "data/mods/core_2/assets/gfx/ui/start_menu/main_background.png"},
        {"assets/gfx/wide.png", "data/mods/core_2/assets/gfx/tilebg.png"},
        {"assets/music/theme.ogg", "data/mods/core_2/assets/music/intro_Tolvren2.ogg"},
    };
    for (const auto& [from, to] : files) {
        // copy_file does not create folders, so the parent folders have to exist first.
        std::filesystem::create_directories(std::filesystem::path(to).parent_path());
        std::filesystem::copy_file(core / from, to);
    }

    registry.loadCoreAssets(*engine);
    EXPECT_EQ(registry.getUiImage(33).width, 4);
    EXPECT_EQ(registry.getUiImage(1).width, 500);
    const Kelvane::TileSheet& background = registry.getTileSheet(7);
    // The background counts as one tile, so its tile size is that of the whole 64 by 32 picture.
    EXPECT_EQ(background.columns, 1);
    EXPECT_EQ(background.tileWidth, 64);
    EXPECT_EQ(background.tileHeight, 32);
    // "Lato" was not registered, so the lookup falls back to the font that the core assets added.
    // No font file was copied, since only the path is stored.
    EXPECT_EQ(registry.getFontPath("Lato"), "data/mods/core_2/assets/fonts/romulus.ttf");
    ASSERT_EQ(registry.musicPlayer().generalMusic.count(3), 1u);
    EXPECT_NE(registry.musicPlayer().generalMusic.at(3).music, nullptr);

    Kelvane::Texture own;
    // An id of 77 that no picture was loaded for serves as a marker: if the second load replaced
    // the entry, the id would change.
    own.id = 77;
    registry.uiImages[1] = own;
    registry.loadCoreAssets(*engine);
    EXPECT_EQ(registry.getUiImage(1).id, 77u);

    // After a reset the entry is missing again, so the same call now fills it with the 500 pixel
    // wide picture.
    registry.reset();
    registry.loadCoreAssets(*engine);
    EXPECT_EQ(registry.getUiImage(1).width, 500);
    EXPECT_EQ(registry.getFontPath("Romulus"), "data/mods/core_2/assets/fonts/romulus.ttf");

    // The reset clears the core font first. With "Lato" registered before the load, no core font
    // is added, and a name that is not registered, such as "basic", falls back to "Lato".
    registry.reset();
    registry.addFont("Lato", "lato.ttf");
    registry.loadCoreAssets(*engine);
    EXPECT_EQ(registry.fontPaths().size(), 1u);
    EXPECT_EQ(registry.getFontPath("basic"), "lato.ttf");
}
