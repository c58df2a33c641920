// The crafting tab of the core mod drawn by the real OpenGL backend into an offscreen framebuffer under
// Xvfb at 1600 x 900 and saved in the build folder as screenshots/crafting_tab.png: the recipes a new
// character knows with the club chosen, its two log slots, its ore slot and its magic slot.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/render/OffscreenGl.h"
#include "Kelvane/render/TextureCache.h"
#include "SourceTree.h"
#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Name.h"
#include "data/entities/EntityDatabase.h"
#include "ui/crafting/CraftingScreen.h"
#include "ui/hud/HudShotSupport.h"
#include "ui/items/CoreShotPictures.h"

namespace {

constexpr int kCraftShotWidth = 1600;
constexpr int kCraftShotHeight = 900;

class CraftingScreenshot : public HudShotTest
{
  protected:
    ~CraftingScreenshot() override
    {
        EntityDatabase::instance().loadDefinitions(savedDefinitions);
        assets.itemTileSheets = savedItemSheets;
        Kelvane::TextureCache::clear();
    }

    const std::map<std::string, nlohmann::json> savedDefinitions = EntityDatabase::instance().definitions();
    const AssetRegistry::SheetCopies savedItemSheets = assets.itemTileSheets;
};

} // namespace

TEST_F(CraftingScreenshot, TheBaseRecipesWithTheClubChosenThroughTheRealBackend)
{
    REQUIRE_DISPLAY_OR_SKIP();
    const std::filesystem::path screenshot = std::filesystem::current_path() / "screenshots/crafting_tab.png";
    TempWorkFolder folder;
    std::filesystem::create_directory_symlink(sourceRoot() / "data", "data");
    OffscreenGl gl(kCraftShotWidth, kCraftShotHeight);
    ASSERT_EQ(gl.error, "");
    Kelvane::TextureCache::clear();
    settings.resolution = {kCraftShotWidth, kCraftShotHeight};
    settings.scaling = 3.0f;

    const nlohmann::json graphics = coreShotFile("assets.json").at("graphics");
    const std::pair<int, const char*> pictures[] = {
        {1, "blank_background"},
        {5, "itemslot_bg"},
        {6, "itemslot_bg_light"},
        {22, "item_rarity_no_item"},
        {23, "item_rarity_normal"},
        {24, "item_rarity_uncommon"},
        {25, "item_rarity_rare"},
        {26, "item_rarity_epic"},
        {27, "item_rarity_mythic"},
        {91, "options_half_segment_slider_frame"},
        {92, "options_half_segment_slider_fill"},
        {100, "options_small_slider_normal"},
        {101, "options_small_slider_hover"},
        {102, "input_background"},
        {123, "unknown_ability"},
        {143, "game_menu_window"},
        {168, "itemslot_bg_stolen"}};
    for (const auto& [id, name] : pictures)
        assets.uiImages[id] = coreShotPicture(graphics, name);
    const std::pair<int, const char*> sheets[] = {{22, "item_type_icons"}, {25, "settlement_base_resource_icons"},
                                                  {30, "buttons"},         {31, "buttons2"},
                                                  {37, "resource_types"}};
    for (const auto& [id, name] : sheets)
        assets.tileSheets[id] = coreShotSheet(graphics, name);
    const Kelvane::TileSheet items = coreShotSheet(graphics, "items");

    std::map<std::string, nlohmann::json> definitions;
    for (const auto& entry : std::filesystem::directory_iterator(coreShotMod() / "entities")) {
        std::ifstream in(entry.path());
        nlohmann::json definition = nlohmann::json::parse(in);
        const std::string id = definition.at("id").get<std::string>();
        assets.itemTileSheets[id] = items;
        definitions[id] = std::move(definition);
    }
    EntityDatabase::instance().loadDefinitions(definitions);
    const nlohmann::json texts = coreShotFile("messages.json").at("main");
    messages.messages.resize(std::max(messages.messages.size(), texts.size()));
    for (std::size_t id = 0; id < texts.size(); ++id)
        messages.messages[id] = Kelvane::TextLabel(texts[id].at("format").get<std::string>(), Kelvane::Color(200, 200, 200, 255), 0);

    buildHudWorld();
    manager.addComponent(player, Equipment{});
    manager.addComponent(player, Name("player", "Maren", "", "", ""));
    Crafter crafter;
    const nlohmann::json character = coreShotFile("character.json");
    for (const nlohmann::json& recipe : character.at("base_recipes"))
        crafter.knownRecipes.insert(recipe.get<std::string>());
    manager.addComponent(player, crafter);
    {
        Kelvane::Renderer renderer;
        for (int font : {0, 1, 2, 3, 5})
            renderer.loadFont(font, (coreShotMod() / "assets/fonts/romulus.ttf").string(), font == 2 ? 22 : 16);
        renderer.initShaders();
        renderer.initSpriteBatch();
        Kelvane::Camera2D camera;
        camera.init(Kelvane::Rect(0, 0, kCraftShotWidth, kCraftShotHeight));
        camera.centerOn({kCraftShotWidth / 2.0f, kCraftShotHeight / 2.0f});
        camera.updateMatrix();

        CraftingScreen tab(manager);
        const float s = settings.getUiScale();
        const Kelvane::Rect content(std::floor(4.0f * s), std::floor(4.0f * s), kCraftShotWidth - std::floor(7.0f * s),
                                    kCraftShotHeight - std::floor(25.0f * s));
        tab.update(16.6f);
        ASSERT_EQ(tab.recipeList.size(), crafter.knownRecipes.size());
        tab.selectedRecipeId = "core_2_Knotted_Club";
        // The input sets how many the slider offers: one club at a time.
        tab.input();
        renderer.begin(camera.cameraMatrix, Kelvane::Rect(0, 0, kCraftShotWidth, kCraftShotHeight));
        renderer.drawTexture(content, assets.getUiImage(143), 20.1f, Kelvane::WHITE);
        tab.layout(content, renderer, s);
        tab.drawUI(renderer);
        renderer.end();
        glFinish();
        saveHudShot(screenshot, gl.pixels(), kCraftShotWidth, kCraftShotHeight);

        const auto drawn = [&](const Kelvane::Rect& slot) {
            return gl.pixel(static_cast<int>(slot.x() + slot.width / 2.0f), static_cast<int>(slot.y() + slot.height / 2.0f)) !=
                   Kelvane::Color(0, 0, 0, 255);
        };
        for (std::size_t k = 0; k < tab.recipeList.size(); ++k)
            EXPECT_TRUE(drawn(tab.gridCell(static_cast<int>(k)))) << "recipe cell " << k;
        for (int k = 0; k < 5; ++k) {
            EXPECT_TRUE(drawn(tab.ingredientSlot(k))) << "ingredient slot " << k;
            EXPECT_TRUE(drawn(tab.magicSlot(k))) << "magic slot " << k;
        }
        EXPECT_TRUE(drawn(tab.resultSlot()));
    }
    std::cout << "screenshot: " << screenshot.string() << "\n";
}
