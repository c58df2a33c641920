// Item slots of the core mod drawn by the real OpenGL backend into an offscreen framebuffer under Xvfb
// at 1600 x 900 and saved in the build folder as screenshots/item_slots.png: a panel with its title, a
// row of slots in every rarity and the empty one, a row of a stolen, a dragged (dimmed), a worn, a
// producing, a hovered and lit slot, a stack and a lit torch, and a value box.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/render/OffscreenGl.h"
#include "Kelvane/render/TextureCache.h"
#include "SourceTree.h"
#include "components/Durability.h"
#include "components/Item.h"
#include "components/LightSource.h"
#include "components/Name.h"
#include "components/Ownership.h"
#include "components/Producer.h"
#include "components/Stackable.h"
#include "systems/items/ItemHelper.h"
#include "ui/hud/HudShotSupport.h"
#include "ui/items/ItemSlots.h"
#include "ui/items/PanelTitles.h"

namespace {

// Set once at static initialization and read again after the test has moved to a temporary work
// folder, so it must not depend on the current folder.
const std::filesystem::path kSlotShotMod = sourceRoot() / "data/mods/core_2";

// A missing or malformed file makes the parse throw, which ends the test there instead of handing
// back an empty object.
nlohmann::json slotShotFile(const std::filesystem::path& relative)
{
    std::ifstream in(kSlotShotMod / relative);
    return nlohmann::json::parse(in);
}

// The core mod's picture or sheet picture of the name, with its slicing, as the asset loader reads it.
Kelvane::Texture slotShotPicture(const nlohmann::json& graphics, const char* table, const std::string& name)
{
    // The first entry with the name wins; a table that is missing from the file throws in at().
    for (const nlohmann::json& entry : graphics.at(table))
        if (entry.at("name") == name) {
            // Stays a default rectangle when the entry has no slicing or a value that is no
            // object, such as null.
            Kelvane::Rect slicing;
            if (const auto cut = entry.find("slicing"); cut != entry.end() && cut->is_object())
                slicing = Kelvane::Rect(cut->at("x").get<float>(), cut->at("y").get<float>(),
                                        cut->at("w").get<float>(), cut->at("h").get<float>());
            return Kelvane::TextureCache::getTexture(
                (kSlotShotMod / entry.at("file").get<std::string>()).string(), slicing);
        }
    // Records a failure without stopping, so the caller goes on with an empty texture and one run
    // names every missing picture.
    ADD_FAILURE() << "the core mod has no picture " << name;
    return Kelvane::Texture{};
}

// Adds items made from the mod's own definitions to the HUD fixture. The test has to fill
// definitions and itemSheet before it calls coreItem, and the item sheets found at construction
// are put back at the end, because coreItem writes into the shared table.
class ItemSlotsScreenshot : public HudShotTest
{
  protected:
    ~ItemSlotsScreenshot() override
    {
        assets.itemTileSheets = savedItemSheets;
        // The cached textures are names in this test's context, which ends with it.
        Kelvane::TextureCache::clear();
    }

    // An item made from its core definition: its type, picture and rarity, shown from the core items sheet.
    int coreItem(const std::string& id)
    {
        // An id without a definition throws here, so a renamed item stops the test by name lookup
        // and not by a blank slot.
        const nlohmann::json& definition = definitions.at(id);
        const nlohmann::json& item = definition.at("item");
        const int entity = manager.createEntity();
        Item shown(item.at("type").get<int>(), item.at("image").get<int>());
        // Type and image are required, while a definition without a rarity counts as rarity 0.
        shown.rarity = item.value("rarity", 0);
        manager.addComponent(entity, shown);
        manager.addComponent(entity, Name(id, definition.at("name").get<std::string>(), "", "", ""));
        // Sheets are looked up by item id, so each id made here gets an entry of its own pointing
        // to the one core sheet.
        assets.itemTileSheets[id] = itemSheet;
        return entity;
    }

    // Keyed by the id inside each definition, not by its file name.
    std::map<std::string, nlohmann::json> definitions;
    Kelvane::TileSheet itemSheet;
    // Copied while the fixture is constructed, before the test body can add entries; the
    // destructor restores from it.
    const AssetRegistry::SheetCopies savedItemSheets = assets.itemTileSheets;
};

constexpr int kSlotShotWidth = 1600;
constexpr int kSlotShotHeight = 900;

// Opaque black stands for untouched background, so a point painted pure black would count as not
// drawn. Fractions of a coordinate are cut off.
bool slotShotDrawnAt(const OffscreenGl& gl, glm::vec2 point)
{
    return gl.pixel(static_cast<int>(point.x), static_cast<int>(point.y)) != Kelvane::Color(0, 0, 0, 255);
}

} // namespace

TEST_F(ItemSlotsScreenshot, EveryKindOfSlotOfTheCoreModThroughTheRealBackend)
{
    REQUIRE_DISPLAY_OR_SKIP();
    // Taken before the work folder changes; afterwards current_path() would name the temporary
    // folder and the picture would not land in the build folder.
    const std::filesystem::path screenshot = std::filesystem::current_path() / "screenshots/item_slots.png";
    // The shaders are read from the program's data folder.
    TempWorkFolder folder;
    std::filesystem::create_directory_symlink(sourceRoot() / "data", "data");
    OffscreenGl gl(kSlotShotWidth, kSlotShotHeight);
    ASSERT_EQ(gl.error, "");
    // Textures cached under an earlier context have names that mean nothing in this one, so the
    // cache is emptied before the first picture loads.
    Kelvane::TextureCache::clear();
    settings.resolution = {kSlotShotWidth, kSlotShotHeight};
    settings.scaling = 3.0f;
    const nlohmann::json graphics = slotShotFile("assets.json").at("graphics");
    // The numbers are the keys under which the drawing code asks for its pictures; the panel
    // below, for one, fetches 143.
    const std::pair<int, const char*> pictures[] = {
        {1, "blank_background"},     {5, "itemslot_bg"},         {6, "itemslot_bg_light"},
        {22, "item_rarity_no_item"}, {23, "item_rarity_normal"}, {24, "item_rarity_uncommon"},
        {25, "item_rarity_rare"},    {26, "item_rarity_epic"},   {27, "item_rarity_mythic"},
        {123, "unknown_ability"},    {143, "game_menu_window"},  {168, "itemslot_bg_stolen"}};
    for (const auto& [id, name] : pictures)
        assets.uiImages[id] = slotShotPicture(graphics, "textures", name);
    assets.tileSheets[25] =
        Kelvane::TileSheet(slotShotPicture(graphics, "tilesheets", "settlement_base_resource_icons"), 6, 3);
    itemSheet = Kelvane::TileSheet(slotShotPicture(graphics, "tilesheets", "items"), 16, 8);
    // The order of the folder's entries is unspecified, which does no harm because the map is
    // keyed by id; if two files shared an id, the one read last would stay.
    for (const auto& entry : std::filesystem::directory_iterator(kSlotShotMod / "entities")) {
        std::ifstream in(entry.path());
        nlohmann::json definition = nlohmann::json::parse(in);
        definitions[definition.at("id").get<std::string>()] = definition;
    }
    buildHudWorld();
    {
        // The inner block destroys the renderer while gl, declared outside it, still holds the
        // context.
        Kelvane::Renderer renderer;
        // One font file fills three slots: slot 2 at size 22, slots 0 and 3 at 16.
        for (int font : {0, 2, 3})
            renderer.loadFont(font, (kSlotShotMod / "assets/fonts/romulus.ttf").string(),
                              font == 2 ? 22 : 16);
        renderer.initShaders();
        renderer.initSpriteBatch();
        Kelvane::Camera2D camera;
        camera.init(Kelvane::Rect(0, 0, kSlotShotWidth, kSlotShotHeight));
        // Centred on (800, 450), the middle of the window, because the checks at the end use the
        // drawing coordinates directly as pixel coordinates.
        camera.centerOn({kSlotShotWidth / 2.0f, kSlotShotHeight / 2.0f});
        camera.updateMatrix();
        renderer.begin(camera.cameraMatrix, Kelvane::Rect(0, 0, kSlotShotWidth, kSlotShotHeight));

        const Kelvane::Rect panel(100.0f, 150.0f, 1400.0f, 600.0f);
        renderer.drawTexture(panel, assets.getUiImage(143), 20.1f, Kelvane::WHITE);
        drawPanelTitleText(renderer, "Item slots", panel);
        const float side = 96.0f;
        // Slots are 96 wide at a pitch of 170, leaving gaps of 74. Column 0 starts at x = 100 + 80
        // = 180 and column 5 at 1030; row 0 has y = 150 + 600 - 200 = 550 and row 1 has 380.
        const auto slotAt = [&](int column, int row) {
            return Kelvane::Rect(panel.x() + 80.0f + static_cast<float>(column) * 170.0f,
                                 panel.y() + panel.height - 200.0f - static_cast<float>(row) * 170.0f, side,
                                 side);
        };

        // Every rarity, then a slot whose rarity is no rarity (the empty slot's border).
        const char* byRarity[] = {"core_2_Short_Sword", "core_2_Iron_Helm", "core_2_Emberblade",
                                  "core_2_Longsword", "core_2_Silverthread_Pendant"};
        for (int rarity = 0; rarity <= 5; ++rarity) {
            const Kelvane::Rect slot = slotAt(rarity, 0);
            // The sixth column passes 7, outside the 0 to 4 used by the others, and gets no item.
            drawItemSlot(renderer, slot, Kelvane::Rect(), 20.2f, false, false, rarity == 5 ? 7 : rarity,
                         false);
            if (rarity < 5) {
                const int item = coreItem(byRarity[rarity]);
                // Overrides the definition's rarity so that the item always agrees with the frame
                // of its column.
                manager.getComponent<Item>(item).rarity = rarity;
                drawItemInSlot(manager, static_cast<std::uint32_t>(item), renderer, slot, Kelvane::Rect(),
                               20.3f, false, 0, false);
            }
        }

        const int stolen = coreItem("core_2_Agate_Ring");
        Ownership owner;
        // The owner is a newly added creature and not the player, which is what the ownership
        // query below looks at.
        owner.owner = addCreature({12, 10, 0}, 5.0f, 5.0f);
        manager.addComponent(stolen, owner);
        const int dragged = coreItem("core_2_Hand_Axe");
        const int worn = coreItem("core_2_Chain_Shirt");
        Durability wear;
        // 3 of 10 leaves the shirt partly worn, neither whole nor broken.
        wear.current = 3;
        wear.maximum = 10;
        manager.addComponent(worn, wear);
        const int producing = coreItem("core_2_Large_Carcass");
        Producer producer;
        producer.time = 100.0f;
        // 60 against a time of 100 keeps the production under way, neither just begun nor
        // finished.
        producer.progress["core_2_Raw_Venison"] = 60.0f;
        manager.addComponent(producing, producer);
        const int stack = coreItem("core_2_Arrows");
        Stackable arrows;
        arrows.count = 24;
        manager.addComponent(stack, arrows);
        const int torch = coreItem("core_2_Torch");
        manager.addComponent(torch, LightSource(4, -1.0f, {}, -1));
        struct Shown
        {
            int item;
            bool hovered;
            bool dimmed;
        };
        // The position in this array is the column, so the hovered stack stands in column 4.
        const Shown second[] = {{stolen, false, false},    {dragged, false, true}, {worn, false, false},
                                {producing, false, false}, {stack, true, false},   {torch, false, false}};
        for (int column = 0; column < 6; ++column) {
            const Shown& shown = second[column];
            const Kelvane::Rect slot = slotAt(column, 1);
            // The hovered flag is passed twice, for the hover and for the light. Whether the slot
            // looks stolen is asked of ItemHelper for each item, so the picture follows the game's
            // own ownership rule.
            drawItemSlot(renderer, slot, Kelvane::Rect(), 20.2f, shown.hovered, shown.hovered, 0,
                         ItemHelper::isOwnedByOther(manager, playerEntityId, shown.item));
            drawItemInSlot(manager, static_cast<std::uint32_t>(shown.item), renderer, slot, Kelvane::Rect(),
                           20.3f, shown.dimmed, 0, false);
        }
        // At y = 190 to 200 the box keeps clear of the second row, which begins at 380.
        const Kelvane::Rect valueBox(panel.x() + 80.0f, panel.y() + 40.0f, 300.0f, 10.0f);
        drawIconValueBox(renderer, valueBox, Kelvane::Rect(), 20.4f, 1250, assets.getColor(1));
        renderer.end();
        // Waits until the drawing commands are complete before the pixels are read.
        glFinish();
        // Saved ahead of the checks, so the picture is there to look at even when one of them
        // fails.
        saveHudShot(screenshot, gl.pixels(), kSlotShotWidth, kSlotShotHeight);

        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 6; ++column) {
                // The probe sits 3 inside the left edge at half height, for column 0 of row 0 at
                // (183, 598), near the border and away from the middle, since the last slot of
                // that row holds no item.
                const Kelvane::Rect slot = slotAt(column, row);
                EXPECT_TRUE(slotShotDrawnAt(gl, {slot.x() + 3.0f, slot.y() + slot.height / 2.0f}))
                    << "slot " << column << " of row " << row;
            }
        EXPECT_TRUE(slotShotDrawnAt(gl, {valueBox.x() + 5.0f, valueBox.y() + 5.0f})) << "value box";
    }
    std::cout << "screenshot: " << screenshot.string() << "\n";
}
