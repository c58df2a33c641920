// The core mod's assets as the game loads them: its "assets.json" through the asset loader, in a
// program folder laid out like the real one (data/ and Assets/ beside the program).

#include "data/assets/AssetRegistry.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Kelvane/audio/AudioEngine.h"
#include "Kelvane/audio/AudioTestSupport.h"
#include "Kelvane/image/PngDecoder.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/render/GpuBackend.h"
#include "Kelvane/render/RecordingGpuBackend.h"
#include "Kelvane/render/TextureCache.h"
#include "SourceTree.h"

namespace fs = std::filesystem;

namespace {

// A relative path, used in two ways: joined to sourceRoot() by the tests that read the source tree
// directly, and as it stands by the fixture, where it resolves through the "data" link in the
// temporary folder.
const char* const coreFolder = "data/mods/core_2";

// A missing or malformed file makes the parser throw, so the test fails here and not later on an
// empty document.
nlohmann::json readJson(const fs::path& path)
{
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

// Binary mode keeps the bytes as they are on platforms that translate line ends. A file that
// cannot be opened gives an empty string, not an exception.
std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Decoding faults come back in the image's error field, so callers compare it with PngOk before
// they touch the size or the pixels.
Kelvane::PngImage decodeFile(const fs::path& path)
{
    const std::string bytes = readBytes(path);
    return Kelvane::decodePNG(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Every file name in the document, wherever it sits.
void collectFiles(const nlohmann::json& value, std::set<std::string>& files)
{
    // The last four characters are compared, which works because the three endings are all four
    // long, and case counts. A bare ".png" is refused by the length test. The set keeps a file
    // that is named several times down to one entry.
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        for (const char* ending : {".png", ".ogg", ".ttf"})
            if (text.size() > 4 && text.compare(text.size() - 4, 4, ending) == 0)
                files.insert(text);
    } else if (value.is_structured()) {
        // Walking an object visits its values and not its keys, so a file name used as a key is
        // not collected. Numbers, booleans and nulls fall through both branches.
        for (const auto& item : value)
            collectFiles(item, files);
    }
}

// The program's folder: data/ and Assets/ as the build lays them out beside the program.
class ProgramFolder
{
  public:
    // Both link names are relative and so are created in the current folder. A link that cannot be
    // made throws, which ends the set-up before any asset is looked for.
    ProgramFolder()
    {
        fs::create_directory_symlink(sourceRoot() / "data", "data");
        fs::create_directory_symlink(sourceRoot() / "data" / "Assets", "Assets");
    }

  private:
    TempWorkFolder work; // made first, so the links go into it
};

} // namespace

// Each file on its own, so a broken one is named before the loader would stop the program on it.
TEST(CoreModAssetFiles, EveryFileTheAssetFileNamesDecodes)
{
    // Declared before the engine so that it is destroyed after it: the engine needs SDL's audio
    // for as long as it lives.
    SdlAudioScope sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    Kelvane::AudioEngine engine;
    engine.init();
    // Stops here when no device opens, so a machine without sound is reported once and not as a
    // fault of each sound file.
    ASSERT_TRUE(engine.isOpen());
    // SDL_ttf is process-wide and an earlier test may have started it already. TTF_Init returns 0
    // on success.
    if (!TTF_WasInit()) {
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    }

    const fs::path mod = sourceRoot() / coreFolder;
    const nlohmann::json document = readJson(mod / "assets.json");
    std::set<std::string> files;
    collectFiles(document, files);
    // Guards the loop below: if the document changed its layout and few names were found, the test
    // would otherwise pass while checking next to nothing.
    ASSERT_GT(files.size(), 300u);

    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const fs::path path = mod / name;
        // A missing file ends the whole test, while the decoding checks below only record a
        // failure and go on, so one run can list several broken files. The trace adds the file's
        // name to each message.
        ASSERT_TRUE(fs::is_regular_file(path));
        const std::string ending = name.substr(name.size() - 4);
        if (ending == ".png") {
            const Kelvane::PngImage image = decodeFile(path);
            EXPECT_EQ(image.error, Kelvane::PngOk);
            EXPECT_GT(image.width, 0u);
        } else if (ending == ".ogg") {
            // rfind with position 0 can only match at the start, so this asks whether the name
            // begins with the music folder. Music and effects have separate load calls in the
            // engine, and each file must pass the one that fits its folder.
            const bool music = name.rfind("assets/music/", 0) == 0;
            if (music)
                EXPECT_NO_THROW(engine.loadMusic(path.string()));
            else
                EXPECT_NO_THROW(engine.loadSoundEffect(path.string()));
        } else {
            // Only ".ttf" is left here, since collectFiles takes no other endings. The font is
            // closed at once because opening it is the whole check.
            TTF_Font* font = TTF_OpenFont(path.string().c_str(), 16);
            EXPECT_NE(font, nullptr) << TTF_GetError();
            if (font)
                TTF_CloseFont(font);
        }
    }
    engine.shutdown();
}

TEST(CoreModAssetFiles, FixedPathsBesideTheProgramDecode)
{
    // loadCoreAssets and the version check read these without going through any assets file
    for (const char* name : {"data/Assets/gfx/logo.png", "data/mods/core_2/assets/gfx/tilebg.png",
                             "data/mods/core_2/assets/gfx/ui/start_menu/main_background.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(decodeFile(sourceRoot() / name).error, Kelvane::PngOk);
    }
    // These three are checked for presence only; their contents are not opened here.
    EXPECT_TRUE(fs::is_regular_file(sourceRoot() / "data/mods/core_2/assets/fonts/romulus.ttf"));
    EXPECT_TRUE(fs::is_regular_file(sourceRoot() / "data/mods/core_2/assets/music/intro_Tolvren2.ogg"));
    EXPECT_TRUE(fs::is_regular_file(sourceRoot() / "data/version.txt"));
}

TEST(CoreModAssetFiles, TheDefaultMaskIsOpaqueWhite)
{
    // every renderer masks its quads with this picture: any transparency would show through everything
    const Kelvane::PngImage image = decodeFile(sourceRoot() / "data/mods/core_2/assets/gfx/tilebg.png");
    ASSERT_EQ(image.error, Kelvane::PngOk);
    // All four channels are compared with 255, which covers white and opaque in one pass. The
    // assertion stops at the first wrong byte instead of reporting every one.
    for (unsigned char byte : image.pixels)
        ASSERT_EQ(byte, 255);
}

TEST(CoreModAssetFiles, ThePortraitMaskIsOpaqueInside)
{
    // portraits and the veils over them show only where this picture is opaque: a frame with a clear
    // middle would hide every face
    const Kelvane::PngImage image = decodeFile(sourceRoot() / "data/mods/core_2/assets/gfx/ui/base_portrait_border.png");
    ASSERT_EQ(image.error, Kelvane::PngOk);
    const std::uint32_t w = image.width;
    const std::uint32_t h = image.height;
    // An eighth of the picture is left out on each side, so the frame's edge and corners may be
    // clear. With a height of 80 the rows 10 to 69 are checked.
    for (std::uint32_t y = h / 8; y < h - h / 8; ++y)
        for (std::uint32_t x = w / 8; x < w - w / 8; ++x)
            ASSERT_EQ(image.pixels[(y * w + x) * 4 + 3], 255) << x << "," << y;
}

namespace {

// How wide the ink of one cell of a row of square icons runs, row by row.
struct IconShape
{
    std::vector<int> inkedRows; // the widths of the rows holding any ink, top first
};

// Cells are squares as high as the picture, so in a sheet 32 high cell 2 starts at column 64. The
// cell must lie inside the picture, as nothing is checked here; the caller does that by testing
// the sheet's proportions first. Ink means an alpha above 128, which leaves faint edges out.
IconShape iconShape(const Kelvane::PngImage& image, std::uint32_t cell)
{
    const std::uint32_t side = image.height;
    IconShape shape;
    for (std::uint32_t y = 0; y < side; ++y) {
        // -1 marks a row in which no ink has been seen yet.
        int first = -1, last = -1;
        for (std::uint32_t x = 0; x < side; ++x) {
            const bool inked = image.pixels[(y * image.width + cell * side + x) * 4 + 3] > 128;
            if (inked) {
                last = static_cast<int>(x);
                if (first < 0)
                    first = static_cast<int>(x);
            }
        }
        // The width runs from the first inked pixel to the last, holes included: ink at columns 4
        // and 20 alone gives 17.
        if (first >= 0)
            shape.inkedRows.push_back(last - first + 1);
    }
    return shape;
}

} // namespace

TEST(CoreModAssetFiles, WorldMapButtonIconsShowWhatTheirButtonsDo)
{
    // the world map's buttons draw these cells by number (zoom out 0, zoom in 1, centre 2, the settlement
    // window 3, and 4 over the player's own settlement): a picture in the wrong cell puts a house on the
    // zoom button and a target on the one that founds a settlement
    const Kelvane::PngImage image = decodeFile(sourceRoot() / "data/mods/core_2/assets/gfx/sheets/map_button_icons.png");
    ASSERT_EQ(image.error, Kelvane::PngOk);
    // Five square cells in one row. This also keeps the reads of cells 0 to 4 in iconShape inside
    // the pixels.
    ASSERT_EQ(image.width, 5 * image.height);
    const IconShape zoomOut = iconShape(image, 0);
    const IconShape zoomIn = iconShape(image, 1);
    const IconShape centre = iconShape(image, 2);
    // The empty checks must come before max_element, front and back, which have no valid result on
    // an empty list.
    ASSERT_FALSE(zoomOut.inkedRows.empty());
    ASSERT_FALSE(centre.inkedRows.empty());

    const int barWidth = *std::max_element(zoomOut.inkedRows.begin(), zoomOut.inkedRows.end());
    // The bar must be at least three times as wide as it is high: 18 wide and 6 rows passes, 7
    // rows gives 21 and fails.
    EXPECT_LE(3 * static_cast<int>(zoomOut.inkedRows.size()), barWidth) << "zoom out is not a flat minus bar";
    ASSERT_FALSE(zoomIn.inkedRows.empty());
    const int crossWidth = *std::max_element(zoomIn.inkedRows.begin(), zoomIn.inkedRows.end());
    EXPECT_NEAR(crossWidth, barWidth, 1) << "zoom in is not the minus bar crossed";
    // The top row of a plus holds only the upright stroke, so it must be narrower than half the
    // cross. A second minus bar would be at full width there.
    EXPECT_LT(zoomIn.inkedRows.front(), crossWidth / 2) << "zoom in has no upright stroke";
    EXPECT_GE(zoomIn.inkedRows.size(), 2 * zoomOut.inkedRows.size()) << "zoom in has no upright stroke";

    // The middle entry is compared with both ends: a round mark is narrower at the top and bottom,
    // while a square one would be equally wide in all three.
    const int middle = centre.inkedRows[centre.inkedRows.size() / 2];
    EXPECT_LT(centre.inkedRows.front(), middle) << "the centre mark is not round";
    EXPECT_LT(centre.inkedRows.back(), middle) << "the centre mark is not round";

    for (std::uint32_t cell : {3u, 4u}) {
        const IconShape house = iconShape(image, cell);
        ASSERT_FALSE(house.inkedRows.empty()) << cell;
        const int widest = *std::max_element(house.inkedRows.begin(), house.inkedRows.end());
        // A narrow top row stands for the roof's peak and a bottom row at full width for the
        // floor. Together they tell a house from the round mark, which narrows again at the
        // bottom.
        EXPECT_LT(house.inkedRows.front(), widest) << "cell " << cell << " has no roof";
        EXPECT_EQ(house.inkedRows.back(), widest) << "cell " << cell << " does not stand on a wide floor";
    }
}

TEST(CoreModAssetFiles, PortraitPictureMatchesThePortraitLayerList)
{
    const fs::path mod = sourceRoot() / coreFolder;
    const fs::path parts = mod / "portraits" / "portrait_parts.json";
    // The layer list is optional, so its absence skips the test and does not fail it.
    if (!fs::exists(parts))
        GTEST_SKIP() << "no portrait layer list in the core mod yet";
    const nlohmann::json layers = readJson(parts);
    const nlohmann::json assets = readJson(mod / "assets.json");
    std::string picture;
    // The document is const, so a key read with [] has to exist; nothing is inserted for a missing
    // one. If several sheets carried the name, the last would be used.
    for (const auto& sheet : assets["graphics"]["tilesheets"])
        if (sheet["name"] == "portraits")
            picture = sheet["file"].get<std::string>();
    ASSERT_FALSE(picture.empty());
    const Kelvane::PngImage image = decodeFile(mod / picture);
    ASSERT_EQ(image.error, Kelvane::PngOk);

    // the loader cuts the picture by the layer list's size, 52 pixels a cell
    EXPECT_EQ(layers["meta"]["size"]["w"].get<int>(), static_cast<int>(image.width));
    EXPECT_EQ(layers["meta"]["size"]["h"].get<int>(), static_cast<int>(image.height));
    // Only layers with an "opacity" key are counted as parts.
    int partCount = 0;
    for (const auto& layer : layers["meta"]["layers"])
        partCount += layer.contains("opacity") ? 1 : 0;
    // Whole cells only: a picture of 520 by 104 has 10 times 2, so room for 20 parts. Spare cells
    // are allowed.
    EXPECT_LE(partCount, static_cast<int>((image.width / 52) * (image.height / 52)));
}

// The whole core mod loaded once, as the loading screen does it.
class CoreModAssets : public testing::Test
{
  protected:
    // Runs once before the first test of the suite. The order matters: the core assets are loaded
    // first and what they provide is noted, then "assets.json" is loaded over them, and the combat
    // sounds come last.
    static void SetUpTestSuite()
    {
        world = std::make_unique<World>();
        World& w = *world;
        ASSERT_TRUE(w.sdl.ok) << SDL_GetError();
        w.engine.init();
        // The cache is reached through static calls and outlives a single test, so entries left by
        // earlier tests are dropped before this world's backend fills it.
        Kelvane::TextureCache::clear();
        // Stands in for the real cursor creation and only notes which path was asked for under
        // which id. The captured reference stays good because the registry is a member of the same
        // world.
        w.registry.setCursorLoader([&w](AssetRegistry::CursorTable&, std::int32_t id, const std::string& path,
                                        int, int) { w.cursorFiles[id] = path; });
        w.registry.loadCoreAssets(w.engine);
        // These three values have to be noted before loadAssetsJson, which changes the registry:
        // sheet 7 has one column now and four cells afterwards.
        w.coreLogo = Kelvane::TextureCache::pathOf(w.registry.getUiImage(33).id);
        w.coreBackground = w.registry.getTileSheet(7);
        w.coreMusic = w.registry.musicPlayer().generalMusic.count(3) == 1;
        // Keeps the parsed document in the registry, where loadCombatSounds below and the
        // interface image test read it.
        w.registry.document = readJson(std::string(coreFolder) + "/assets.json");
        w.registry.loadAssetsJson(coreFolder, w.engine, true);
        w.registry.loadCombatSounds(w.registry.document, coreFolder, w.engine, true);
    }

    static void TearDownTestSuite()
    {
        // The cache is emptied while the backend still exists, since the reset destroys the
        // backend along with the world.
        Kelvane::TextureCache::clear();
        world.reset();
    }

    // Members are built in the order they are declared and destroyed in reverse, and that order is
    // relied on: the folder must be ready before paths are used, SDL before the engine, and gpu
    // before gpuScope, which is built from it.
    struct World
    {
        World() : gpuScope(gpu) {}
        // The body runs before any member is destroyed, so the engine shuts down while the
        // registry with its sounds and SDL are still alive.
        ~World() { engine.shutdown(); }

        ProgramFolder folder;
        SdlAudioScope sdl;
        Kelvane::RecordingGpuBackend gpu;
        Kelvane::ScopedGpuBackend gpuScope;
        Kelvane::AudioEngine engine;
        AssetRegistry registry;
        std::map<std::int32_t, std::string> cursorFiles;
        // what the loading screen has before any assets file is read
        std::string coreLogo;
        Kelvane::TileSheet coreBackground;
        bool coreMusic = false;
    };

    // Usable only between the suite's set-up and tear-down, when world is set.
    static AssetRegistry& registry() { return world->registry; }

    // One world serves all the tests of the suite, so a test that changed the registry would
    // change what the next one sees.
    static std::unique_ptr<World> world;
};

std::unique_ptr<CoreModAssets::World> CoreModAssets::world;

TEST_F(CoreModAssets, EveryTileSheetIdHasASheetCutIntoWholeCells)
{
    for (std::int32_t id = 1; id <= 71; ++id) {
        if (id == 18) // no sheet has this id
            continue;
        SCOPED_TRACE(id);
        // Asserted first because at() throws on a missing id.
        ASSERT_EQ(registry().tileSheets.count(id), 1u);
        const Kelvane::TileSheet& sheet = registry().tileSheets.at(id);
        EXPECT_NE(sheet.texture.id, 0u);
        ASSERT_GT(sheet.tileWidth, 0);
        ASSERT_GT(sheet.tileHeight, 0);
        // The cells must fill the picture exactly. A picture 100 wide cut at 32 fails: three cells
        // cover 96 and four would need 128.
        EXPECT_EQ(sheet.tileWidth * sheet.columns, sheet.texture.width);
        EXPECT_EQ(sheet.tileHeight * sheet.rows, sheet.texture.height);
    }
}

TEST_F(CoreModAssets, SheetsHoldEveryCellTheGameDraws)
{
    struct Need
    {
        std::int32_t sheet;
        // The least number of cells, which is the highest index drawn plus one: tile 176 needs
        // 177. Where the sheet is a grid it is a product, such as 8 directions times 2 runs times
        // 6 frames, 96.
        int cells;
        const char* why;
    };
    const Need needs[] = {
        {1, 177, "glyph32: the player's default glyph is tile 176"},
        {2, 16, "buttons_plus_minus: close, minus, plus and confirm in four states"},
        {3, 83, "actions: the action icons up to 82"},
        {4, 2, "gold_exchange"},
        {6, 74, "items: tile 73 is the picture of an item without one"},
        {8, 4, "resistance_eq_icons"},
        {9, 11, "editor_icons up to 10"},
        {10, 41, "tile_border_anim_32: pulse and border pieces up to 40"},
        {11, 3, "entity_editor_icons"},
        {12, 20, "eq_slots: one per equipment slot"},
        {14, 8, "damage_over_time: one per damage type"},
        {15, 45, "tile_transitions: 15 shapes in 3 variants"},
        {16, 96, "sight: 8 directions, idle and turning runs of 6"},
        {17, 12, "sundial: one per day phase"},
        {19, 4, "animation_heard: four frames"},
        {22, 8, "item_type_icons"},
        {24, 3, "buildings_borders"},
        {25, 17, "settlement_base_resource_icons up to 16"},
        {26, 9, "map_travel_path"},
        {27, 3, "menu_tabs"},
        {28, 7, "menu_tabs_icons"},
        {29, 36, "keyboard_small: key caps up to 35"},
        {30, 20, "buttons up to 19"},
        {31, 12, "buttons2 up to 11"},
        {32, 5, "map_button_icons"},
        {33, 3, "button_enter"},
        {34, 8, "select_arrow up to 7"},
        {36, 6, "weapon_swap_buttons"},
        {38, 2, "sex"},
        {40, 6, "horizontal_arrows"},
        {44, 48, "pillars_flame: 48 frames"},
        {45, 6, "amplifier_slots"},
        {46, 9, "region_exit: nine pieces"},
        {47, 11, "minimap_target"},
        {48, 11, "damage_numbers: ten digits and the mark"},
        {49, 3, "building_selection_border"},
        {51, 3, "building_search_border"},
        {52, 4, "move_dots"},
        {53, 4, "menu_buttons"},
        {54, 9, "exit_menu_buttons up to 8"},
        {55, 6, "statistics"},
        {56, 6, "game_modes"},
        {57, 15, "unknown_resource"},
        {58, 4, "action_round_frames"},
        {59, 1, "world_markers"},
        {60, 4, "aging"},
        {62, 3, "amplifier_backgrounds"},
        {63, 3, "dices"},
        {64, 5, "portrait_animated_border"},
        {65, 2, "question_tooltip"},
        {66, 2, "sailing"},
        {67, 4, "sleeping"},
        {68, 3, "repeat_trade"},
        {70, 3, "building_groups_border"},
    };
    for (const Need& need : needs) {
        SCOPED_TRACE(need.why);
        ASSERT_EQ(registry().tileSheets.count(need.sheet), 1u);
        const Kelvane::TileSheet& sheet = registry().tileSheets.at(need.sheet);
        // Only the total matters, so a sheet may be laid out differently or hold spare cells.
        EXPECT_GE(sheet.columns * sheet.rows, need.cells);
    }
}

TEST_F(CoreModAssets, EveryInterfaceImageNameHasItsPicture)
{
    const nlohmann::json& textures = registry().document["graphics"]["textures"];
    std::set<std::int32_t> ids;
    for (const auto& entry : textures) {
        const std::string name = entry["name"].get<std::string>();
        SCOPED_TRACE(name);
        // 0 is the answer for a name that has no id.
        const std::int32_t id = AssetRegistry::uiImageIdFromName(name);
        EXPECT_NE(id, 0);
        ids.insert(id);
        const Kelvane::Texture& texture = registry().getUiImage(id);
        EXPECT_NE(texture.id, 0u);
        EXPECT_GT(texture.width, 0);
        // a nine-slice centre must lie inside its picture
        EXPECT_LE(texture.slicing.x() + texture.slicing.width, static_cast<float>(texture.width));
        EXPECT_LE(texture.slicing.y() + texture.slicing.height, static_cast<float>(texture.height));
    }
    // The set counts distinct ids, so two names that led to the same id would leave it short of
    // 108. The next line then rules out images in the registry beyond these.
    EXPECT_EQ(ids.size(), 108u);
    EXPECT_EQ(registry().uiImages.size(), 108u);
}

TEST_F(CoreModAssets, EverySoundTypeHasASound)
{
    for (std::int32_t type = 1; type <= 71; ++type) {
        if (type == 18 || (type >= 39 && type <= 42)) // types without a key
            continue;
        SCOPED_TRACE(type);
        const Kelvane::SoundEffect* sound = registry().getSound(type);
        // Two separate faults: no entry for the type, or an entry whose sound was not loaded.
        ASSERT_NE(sound, nullptr);
        EXPECT_NE(sound->chunk, nullptr);
    }
    EXPECT_FALSE(registry().combatSounds.empty());
    for (const auto& [id, sound] : registry().combatSounds) {
        SCOPED_TRACE(id);
        EXPECT_NE(sound.chunk, nullptr);
        // Each combat sound needs a name under the same id.
        EXPECT_EQ(registry().combatSoundNames.count(id), 1u);
    }
}

TEST_F(CoreModAssets, EveryBiomeAndGeneralTrackIsThere)
{
    Kelvane::MusicPlayer& music = registry().musicPlayer();
    for (std::int32_t id : {1, 2, 3, 4}) { // death, level up, main menu, theme
        SCOPED_TRACE(id);
        ASSERT_EQ(music.generalMusic.count(id), 1u);
        EXPECT_NE(music.generalMusic.at(id).music, nullptr);
    }
    // The biome ids have gaps: 5 and 11 are not asked for.
    for (std::int32_t biome : {1, 2, 3, 4, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18}) {
        SCOPED_TRACE(biome);
        ASSERT_EQ(music.biomeMusic.count(biome), 1u);
        EXPECT_NE(music.biomeMusic.at(biome).music, nullptr);
    }
    EXPECT_FALSE(music.combatMusic.empty());
    EXPECT_FALSE(music.locationMusic.empty());
}

TEST_F(CoreModAssets, FontsColoursAndCursorsAreSet)
{
    const std::string romulus = registry().getFontPath("Romulus");
    const std::string lato = registry().getFontPath("Lato");
    EXPECT_TRUE(fs::is_regular_file(romulus)) << romulus;
    EXPECT_TRUE(fs::is_regular_file(lato)) << lato;
    // Different paths show that the lookup does not answer both names with one and the same font.
    EXPECT_NE(romulus, lato);
    EXPECT_TRUE(fs::is_regular_file(registry().getFontPath("basic")));

    EXPECT_GE(registry().rarityColors.size(), 5u); // rarities 0 to 4 index it
    EXPECT_EQ(registry().colors.size(), 15u);      // every interface colour key

    // Filled by the recording cursor loader during the suite's set-up. The files are decoded here
    // because that loader never opens them.
    ASSERT_EQ(world->cursorFiles.size(), 4u);
    for (const auto& [id, path] : world->cursorFiles) {
        SCOPED_TRACE(path);
        EXPECT_EQ(decodeFile(path).error, Kelvane::PngOk);
    }
}

TEST_F(CoreModAssets, TheLoadingScreenHasItsPicturesAndMusicBeforeAnyAssetsFile)
{
    EXPECT_EQ(world->coreLogo, "Assets/gfx/logo.png");
    EXPECT_NE(world->coreBackground.texture.id, 0u);
    // This is the copy taken before the assets file was read, when the background was still a
    // single column.
    EXPECT_EQ(world->coreBackground.columns, 1);
    EXPECT_TRUE(world->coreMusic);
    // the assets file then animates the background in four frames
    EXPECT_EQ(registry().getTileSheet(7).columns * registry().getTileSheet(7).rows, 4);
}
