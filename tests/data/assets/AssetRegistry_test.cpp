/*
 * Checks the registry's lookups and the name-to-id functions without loading any asset files. The
 * tests fill the registry's public tables by hand and give each sheet its own texture id, so the
 * id that comes back shows which entry a lookup chose. Most cases concern what happens when an
 * entry is absent: some lookups fall back to another entry or a built-in value, while copying from
 * an absent sheet throws. The last test fills nearly every table and pins down which ones reset()
 * empties.
 */
#include "data/assets/AssetRegistry.h"

#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "data/assets/AssetNames.h"

using Kelvane::Color;
using Kelvane::TileSheet;
using testing::HasSubstr;

namespace {

// A sheet told apart by its texture name.
TileSheet sheet(std::uint32_t textureId, int columns = 2, int rows = 1)
{
    // The picture is always 64 by 32, so the default two columns and one row give tiles 32 wide.
    Kelvane::Texture texture;
    texture.id = textureId;
    texture.width = 64;
    texture.height = 32;
    return TileSheet(texture, columns, rows);
}

// The order matters to the save test: 71 comes eighth, so the seven ids before it are saved and
// 61, after it, is not.
constexpr std::int32_t baseSheets[] = {6, 5, 1, 23, 42, 35, 43, 71, 61, 39};

} // namespace

TEST(AssetNames, NamesGiveTheirIdsAndAnythingElseZero)
{
    struct Case
    {
        std::int32_t (*lookup)(std::string_view);
        std::string_view name;
        std::int32_t id;
    };
    // The tables are separate and an unknown name gives 0: "glyph32" is 1 as a tile sheet but 0 as
    // an interface image.
    const Case cases[] = {
        {AssetRegistry::tileSheetIdFromName, "glyph32", 1},
        {AssetRegistry::tileSheetIdFromName, "animation_heard", 19},
        {AssetRegistry::tileSheetIdFromName, "world_tiles_locations", 61},
        {AssetRegistry::tileSheetIdFromName, "stackers", 71},
        {AssetRegistry::tileSheetIdFromName, "Items", 0},
        {AssetRegistry::tileSheetIdFromName, "", 0},
        {AssetRegistry::uiImageIdFromName, "blank_background", 1},
        {AssetRegistry::uiImageIdFromName, "logo", 33},
        {AssetRegistry::uiImageIdFromName, "input_background", 102},
        {AssetRegistry::uiImageIdFromName, "notification_background", 133},
        {AssetRegistry::uiImageIdFromName, "building_lock", 173},
        {AssetRegistry::uiImageIdFromName, "glyph32", 0},
        {generalMusicIdFromName, "main_menu", 3},
        {generalMusicIdFromName, "credits", 0},
        {cursorIdFromName, "grabby_invalid", 4},
        {cursorIdFromName, "pointer", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lookup(c.name), c.id) << c.name;
}

TEST(AssetNames, SoundKeysDependOnTheirGroup)
{
    struct Case
    {
        std::string_view group;
        std::string_view key;
        std::int32_t type;
    };
    // A key means nothing without its group: "armor" is 19 under equip, 22 under drop and 26 under
    // pickup. A known key in an unknown group, such as "grass" under "combat", still gives 0.
    const Case cases[] = {
        {"walk", "grass", 1},
        {"walk", "mist", 54},
        {"equip", "armor", 19},
        {"drop", "armor", 22},
        {"pickup", "armor", 26},
        {"drop", "other", 25},
        {"equip", "other", 0},
        {"food", "eat_resource", 51},
        {"ui", "tab_change", 55},
        {"events", "sea_travel", 71},
        {"events", "tutorial_ping", 46},
        {"screens", "close_crafting", 17},
        {"screens", "levelup", 0},
        {"walk", "lava", 0},
        {"combat", "grass", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(soundTypeFromKey(c.group, c.key), c.type) << c.group << "/" << c.key;
}

TEST(AssetRegistry, SheetLookupsFallBackToTheSmallestKey)
{
    AssetRegistry registry;
    // With no sheets at all there is nothing to fall back to, and the lookup returns an empty
    // sheet instead of throwing.
    EXPECT_EQ(registry.getTileSheet(1).tileWidth, 0);
    EXPECT_EQ(registry.getItemTileSheet("sword").tileWidth, 0);

    // Ids go in from 71 down to 1, so sheet 1 is inserted last. That 999 and the omitted 18 both
    // give texture 101 shows the fallback follows the smallest key, not the oldest entry.
    for (std::int32_t id = 71; id >= 1; --id)
        if (id != 18)
            registry.tileSheets[id] = sheet(static_cast<std::uint32_t>(100 + id));
    EXPECT_EQ(registry.getTileSheet(999).texture.id, 101u);
    EXPECT_EQ(registry.getTileSheet(18).texture.id, 101u);
    EXPECT_EQ(registry.getTileSheet(42).texture.id, 142u);

    // Keys compare by character code, where capitals precede small letters, so "Zebra_hide" is the
    // smallest key and its texture 9 is the fallback.
    registry.itemTileSheets = {{"sword", sheet(7)}, {"axe", sheet(8)}, {"Zebra_hide", sheet(9)}};
    EXPECT_EQ(registry.getItemTileSheet("sword").texture.id, 7u);
    EXPECT_EQ(registry.getItemTileSheet("never_loaded").texture.id, 9u);

    registry.registerSettlementTileSheet("elven", 2);
    registry.registerLocationTileSheet("tower");
    EXPECT_EQ(registry.locationTileSheets.count("settl_elven_2"), 1u);
    // The settlement copy is taken from sheet 61, hence texture 100 + 61 = 161.
    EXPECT_EQ(registry.getSettlementTileSheet("elven", 2).texture.id, 161u);
    registry.locationTileSheets["settl_elven_2"] = sheet(5);
    EXPECT_EQ(registry.getSettlementTileSheet("elven", 2).texture.id, 5u);
    // No dwarven sheet was registered, so the fallback picks "settl_elven_2", which now holds
    // texture 5.
    EXPECT_EQ(registry.getSettlementTileSheet("dwarven", 1).texture.id, 5u);
}

TEST(AssetRegistry, CopiesNeedTheirSourceSheetAndReplaceOlderOnes)
{
    AssetRegistry registry;
    // The source sheet has to be found before the destination entry is made. Otherwise a failed
    // call would leave a blank sheet under the new key, and the emptiness checks below would fail.
    EXPECT_THROW(registry.registerBuildingTileSheet("mill"), std::out_of_range);
    EXPECT_THROW(registry.registerSettlementTileSheet("elven", 1), std::out_of_range);
    EXPECT_THROW(registry.storeSheetCopy(registry.abilityTileSheets, 5, "fireball"), std::out_of_range);
    EXPECT_TRUE(registry.buildingTileSheets.empty());
    EXPECT_TRUE(registry.locationTileSheets.empty());
    EXPECT_TRUE(registry.abilityTileSheets.empty());

    registry.tileSheets[23] = sheet(1);
    registry.registerBuildingTileSheet("mill");
    // Buildings copy sheet 23. Registering "mill" again after that sheet changes must overwrite
    // the old copy, leaving one entry with texture 2.
    registry.tileSheets[23] = sheet(2);
    registry.registerBuildingTileSheet("mill");
    ASSERT_EQ(registry.buildingTileSheets.size(), 1u);
    EXPECT_EQ(registry.getBuildingTileSheet("mill").texture.id, 2u);
}

TEST(AssetRegistry, BaseSheetsAreKeptAsideAndPutBack)
{
    AssetRegistry registry;
    // Saving from a registry with no sheets is accepted and does nothing, unlike the partly filled
    // one below, which throws.
    registry.saveBaseTileSheets();
    registry.restoreBaseTileSheets();
    EXPECT_TRUE(registry.baseTileSheets.empty());
    EXPECT_TRUE(registry.tileSheets.empty());

    for (std::int32_t id : baseSheets)
        if (id != 71)
            registry.tileSheets[id] = sheet(static_cast<std::uint32_t>(id));
    EXPECT_THROW(registry.saveBaseTileSheets(), std::out_of_range);
    // A failed save is not rolled back: the sheets copied before the absent 71 stay in
    // baseTileSheets.
    for (std::int32_t id : {6, 5, 1, 23, 42, 35, 43})
        EXPECT_EQ(registry.baseTileSheets.count(id), 1u) << id;
    EXPECT_EQ(registry.baseTileSheets.count(61), 0u);

    registry.tileSheets[71] = sheet(71);
    registry.keepDefinitionTileSheets();
    registry.tileSheets[6] = sheet(600, 4, 2); // a mod's own "items"
    // The item copy is taken while the mod's sheet is in slot 6, so it keeps texture 600 and four
    // columns after the restore puts texture 6 back in that slot.
    registry.storeSheetCopy(registry.itemTileSheets, 6, "mod_sword");
    registry.tileSheets[20] = sheet(2000); // a mod's version of a sheet nobody copies
    registry.restoreDefinitionTileSheets();

    EXPECT_EQ(registry.getTileSheet(6).texture.id, 6u);
    EXPECT_EQ(registry.getItemTileSheet("mod_sword").texture.id, 600u);
    EXPECT_EQ(registry.getItemTileSheet("mod_sword").columns, 4);
    // Sheet 20 is not among the base sheets, so the restore leaves the mod's version in place.
    EXPECT_EQ(registry.getTileSheet(20).texture.id, 2000u);
}

TEST(AssetRegistry, PortraitGridKeepsThePicture)
{
    AssetRegistry registry;
    // Sheet 39 does not exist yet; setting the grid creates it with no texture.
    registry.setPortraitSheetGrid(5, 3);
    EXPECT_EQ(registry.getTileSheet(39).columns, 5);
    EXPECT_EQ(registry.getTileSheet(39).rows, 3);
    EXPECT_EQ(registry.getTileSheet(39).texture.id, 0u);

    registry.tileSheets[39] = sheet(9);
    registry.setPortraitSheetGrid(4, 4);
    const TileSheet& portraits = registry.getTileSheet(39);
    EXPECT_EQ(portraits.columns, 4);
    EXPECT_EQ(portraits.rows, 4);
    EXPECT_EQ(portraits.texture.id, 9u);
    // The tile width stays at the 32 that two columns gave. Dividing the 64-wide picture by the
    // new four columns would give 16, so only the column and row counts change.
    EXPECT_EQ(portraits.tileWidth, 32);
}

TEST(AssetRegistry, ColoursFallBackToDefaultsThenTypeOne)
{
    struct Case
    {
        std::int32_t type;
        Color withoutColours;
        Color withBasic;
    };
    const Color grey{200, 200, 200, 255};
    const Color basic{10, 20, 30, 255};
    // Types 8, 9, 13, 15 and 17 have built-in colours that type 1 does not affect. Type 6 stays
    // grey in both passes, while the other rows are grey only until type 1 has a colour.
    const Case cases[] = {
        {1, grey, basic},
        {2, grey, basic},
        {0, grey, basic},
        {4, grey, basic},
        {19, grey, basic},
        {25, grey, basic},
        {6, grey, grey},
        {8, Color{100, 109, 155, 255}, Color{100, 109, 155, 255}},
        {9, Color{110, 46, 46, 75}, Color{110, 46, 46, 75}},
        {13, Color{135, 135, 135, 255}, Color{135, 135, 135, 255}},
        {15, Color{144, 238, 144, 25}, Color{144, 238, 144, 25}},
        {17, Color{143, 211, 194, 255}, Color{143, 211, 194, 255}},
    };
    AssetRegistry registry;
    for (const Case& c : cases)
        EXPECT_EQ(registry.getColor(c.type), c.withoutColours) << c.type;
    // The second pass also shows that the first stored nothing: had getColor kept its grey under
    // type 2, that type would not pick up the new colour.
    registry.colors[1] = basic;
    for (const Case& c : cases)
        EXPECT_EQ(registry.getColor(c.type), c.withBasic) << c.type;

    // Red sits in the lowest byte and alpha in the highest: 100, 109, 155, 255 are 64, 6D, 9B and
    // FF in hexadecimal.
    EXPECT_EQ(registry.getColor(8).packed(), 0xFF9B6D64u);
    registry.rarityColors = {Color{1, 1, 1, 255}, Color{2, 2, 2, 255}};
    EXPECT_EQ(registry.getRarityColor(1), (Color{2, 2, 2, 255}));
    // Two rarity colours make 0 and 1 the valid indexes; 2 and -1 lie outside and get the colour
    // of type 1.
    EXPECT_EQ(registry.getRarityColor(2), basic);
    EXPECT_EQ(registry.getRarityColor(-1), basic);
}

TEST(AssetRegistry, MissingInterfaceImagesDrawNothingAndAreLoggedOnce)
{
    LogCapture log;
    AssetRegistry registry;
    Kelvane::Texture frame;
    frame.id = 12;
    registry.uiImages[102] = frame;

    EXPECT_EQ(registry.getUiImage(102).id, 12u);
    EXPECT_EQ(registry.getUiImage(7).id, 0u);
    EXPECT_EQ(registry.getUiImage(7).width, 0);
    const std::string text = log.text();
    const std::string line = "Unable to find interface image 7";
    ASSERT_NE(text.find(line), std::string::npos);
    // Image 7 was looked up twice, so a second match past the first would mean the miss is logged
    // on each call.
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos);
}

TEST(AssetRegistry, FontsKeepTheirFirstPathAndFallBackToTheFirstFont)
{
    AssetRegistry registry;
    EXPECT_EQ(registry.getFontPath("Lato"), "");
    registry.addFont("basic", "fonts/romulus.ttf");
    registry.addFont("Lato", "fonts/lato.ttf");
    // Adding a name that is already present changes nothing; the first path stays.
    registry.addFont("basic", "fonts/other.ttf");
    EXPECT_EQ(registry.getFontPath("basic"), "fonts/romulus.ttf");
    EXPECT_EQ(registry.getFontPath("Lato"), "fonts/lato.ttf");
    // "Lato" sorts before "basic", so getting the "basic" path here shows the fallback goes by
    // order of adding, not by name.
    EXPECT_EQ(registry.getFontPath("Gothic"), "fonts/romulus.ttf");

    registry.reset();
    EXPECT_EQ(registry.getFontPath("basic"), "");
    registry.addFont("Lato", "fonts/lato.ttf");
    registry.addFont("Aardvark", "fonts/a.ttf");
    // After the reset "Lato" is the first font added, and it wins although "Aardvark" sorts
    // earlier. The name "basic" has no special standing.
    EXPECT_EQ(registry.getFontPath("basic"), "fonts/lato.ttf");
}

TEST(AssetRegistry, ResetEmptiesWhatTheModsFillAgainAndKeepsTheRest)
{
    // Only the address is used, as a non-null cursor handle. It is not a real SDL cursor, so
    // nothing in this test may draw with it or free it.
    static char cursorHandle;
    AssetRegistry registry;
    registry.tileSheets[1] = sheet(1);
    registry.baseTileSheets[1] = sheet(1);
    registry.uiImages[1] = Kelvane::Texture{};
    for (auto* table : {&registry.itemTileSheets, &registry.abilityTileSheets, &registry.glyphTileSheets,
                        &registry.buildingTileSheets, &registry.locationTileSheets,
                        &registry.amplifierTileSheets, &registry.stackerTileSheets, &registry.skillTileSheets,
                        &registry.passiveTileSheets, &registry.portraitPartTileSheets})
        (*table)["key"] = sheet(3);
    registry.soundBoard().addSound(1, Kelvane::SoundEffect{});
    registry.soundBoard().addSound(40, Kelvane::SoundEffect{});
    registry.eventSounds[1] = {};
    registry.combatSounds["slash"] = {};
    registry.productionSounds["saw"] = {};
    registry.combatSoundNames["slash"] = "Slash";
    // This reference is used again after reset(), so reset() has to clear the player's tables in
    // place and not replace the player.
    Kelvane::MusicPlayer& music = registry.musicPlayer();
    music.generalMusic[3] = {};
    music.positionMusic["1,2,0"] = 1;
    music.locationMusic[1] = {};
    music.biomeMusic[2] = {};
    music.combatMusic.push_back({});
    registry.musicNames[1] = "Harbour";
    registry.addFont("basic", "romulus.ttf");
    registry.colors[1] = Color{1, 2, 3, 4};
    registry.rarityColors = {Color{5, 5, 5, 5}};
    registry.validBorderColor = Color{6, 6, 6, 6};
    registry.cursors[1] = reinterpret_cast<SDL_Cursor*>(&cursorHandle);
    registry.document = {{"fonts", 1}};
    registry.started = true;

    registry.reset();

    EXPECT_TRUE(registry.tileSheets.empty());
    EXPECT_TRUE(registry.uiImages.empty());
    EXPECT_TRUE(registry.itemTileSheets.empty());
    EXPECT_TRUE(registry.abilityTileSheets.empty());
    EXPECT_TRUE(registry.glyphTileSheets.empty());
    EXPECT_EQ(registry.soundBoard().soundCount(1), 0u);
    EXPECT_EQ(registry.soundBoard().soundCount(40), 0u);
    EXPECT_TRUE(registry.eventSounds.empty());
    EXPECT_TRUE(registry.combatSounds.empty());
    EXPECT_TRUE(registry.productionSounds.empty());
    EXPECT_TRUE(registry.combatSoundNames.empty());
    EXPECT_TRUE(music.generalMusic.empty());
    EXPECT_TRUE(music.positionMusic.empty());
    EXPECT_TRUE(music.locationMusic.empty());
    EXPECT_TRUE(music.combatMusic.empty());
    EXPECT_TRUE(registry.musicNames.empty());
    EXPECT_TRUE(registry.fontPaths().empty());

    EXPECT_EQ(registry.baseTileSheets.size(), 1u);
    // These seven tables survive, while the item, ability and glyph tables filled in the same loop
    // are emptied.
    for (const auto* table :
         {&registry.buildingTileSheets, &registry.locationTileSheets, &registry.amplifierTileSheets,
          &registry.stackerTileSheets, &registry.skillTileSheets, &registry.passiveTileSheets,
          &registry.portraitPartTileSheets})
        EXPECT_EQ(table->size(), 1u);
    // Biome music is kept although the general, position, location and combat music are cleared.
    EXPECT_EQ(music.biomeMusic.size(), 1u);
    // The mods' colours are read again with the mods; the built-in one shows meanwhile.
    EXPECT_EQ(registry.getColor(1), (Color{200, 200, 200, 255}));
    EXPECT_EQ(registry.rarityColors.size(), 1u);
    EXPECT_EQ(registry.validBorderColor, (Color{6, 6, 6, 6}));
    EXPECT_EQ(registry.cursors.size(), 1u);
    EXPECT_EQ(registry.document, (nlohmann::json{{"fonts", 1}}));
    EXPECT_TRUE(registry.started);
}
