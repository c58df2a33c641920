#pragma once
// A screen of the core mod drawn by the real OpenGL backend into an offscreen framebuffer under Xvfb at
// 1600 x 900, as the pictures of the item screens are made: every interface image and tile sheet of
// the core mod the game knows by number, its entity definitions with the item sheet, its messages and
// action names, its font, and a frame saved as a PNG under the build folder's "screenshots". Whatever
// the test changes of the asset tables and databases is put back.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/render/OffscreenGl.h"
#include "Kelvane/render/TextureCache.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Weight.h"
#include "data/entities/EntityDatabase.h"
#include "ui/hud/HudShotSupport.h"
#include "ui/items/CoreShotPictures.h"

class CoreShotTest : public HudShotTest
{
  protected:
    ~CoreShotTest() override
    {
        EntityDatabase::instance().loadDefinitions(savedDefinitions);
        assets.itemTileSheets = savedItemSheets;
        messages.actionTypes = savedActionTypes;
        Kelvane::TextureCache::clear();
    }

    // Opens the offscreen frame and loads the core mod's pictures, definitions and texts into the HUD
    // world; false (the test then returns) when no frame could be had.
    bool openCoreShot()
    {
        std::filesystem::create_directory_symlink(sourceRoot() / "data", "data");
        gl.emplace(kHudShotWidth, kHudShotHeight);
        EXPECT_EQ(gl->error, "");
        if (!gl->error.empty())
            return false;
        Kelvane::TextureCache::clear();
        settings.resolution = {kHudShotWidth, kHudShotHeight};
        settings.scaling = 3.0f;

        const nlohmann::json graphics = coreShotFile("assets.json").at("graphics");
        for (const nlohmann::json& entry : graphics.at("textures"))
            if (const int id = AssetRegistry::uiImageIdFromName(entry.at("name").get<std::string>()); id != 0)
                assets.uiImages[id] = coreShotPicture(graphics, entry.at("name").get<std::string>());
        for (const nlohmann::json& entry : graphics.at("tilesheets"))
            if (const int id = AssetRegistry::tileSheetIdFromName(entry.at("name").get<std::string>()); id != 0)
                assets.tileSheets[id] = coreShotSheet(graphics, entry.at("name").get<std::string>());
        const Kelvane::TileSheet items = coreShotSheet(graphics, "items");
        const Kelvane::TileSheet glyphs = coreShotSheet(graphics, "glyph32");
        std::map<std::string, nlohmann::json> definitions;
        for (const auto& entry : std::filesystem::directory_iterator(coreShotMod() / "entities")) {
            std::ifstream in(entry.path());
            nlohmann::json definition = nlohmann::json::parse(in);
            const std::string id = definition.at("id").get<std::string>();
            assets.itemTileSheets[id] = items;
            if (definition.contains("glyph"))
                assets.glyphTileSheets[id] = glyphs;
            definitions[id] = std::move(definition);
        }
        EntityDatabase::instance().loadDefinitions(definitions);
        const nlohmann::json texts = coreShotFile("messages.json");
        const nlohmann::json& main = texts.at("main");
        messages.messages.resize(std::max(messages.messages.size(), main.size()));
        for (std::size_t id = 0; id < main.size(); ++id)
            messages.messages[id] =
                Kelvane::TextLabel(main[id].at("format").get<std::string>(), Kelvane::Color(200, 200, 200, 255), 0);
        for (const nlohmann::json& type : texts.at("action_type"))
            messages.actionTypes[type.at("id").get<int>()] = {type.at("name").get<std::string>(),
                                                              type.value("description", "")};
        buildHudWorld();
        return true;
    }

    // An item of a core definition, as the entity factory would give its picture, name and weight.
    int coreItem(const std::string& id)
    {
        const nlohmann::json& definition = EntityDatabase::instance().definitions().at(id);
        const int item = manager.createEntity();
        const nlohmann::json& picture = definition.at("item");
        manager.addComponent(item, Item(picture.value("type", 0), picture.value("image", 0)));
        manager.addComponent(item, Name(id, definition.value("name", id), "", "", ""));
        Weight weight;
        weight.weight = definition.value("weight", 0.0f);
        manager.addComponent(item, weight);
        return item;
    }

    // The menu's content area of the window, as the game menu's tabs are given it.
    static Kelvane::Rect menuContent(float s)
    {
        return Kelvane::Rect(std::floor(4.0f * s), std::floor(4.0f * s), kHudShotWidth - std::floor(7.0f * s),
                             kHudShotHeight - std::floor(25.0f * s));
    }

    // One frame drawn with the core font and saved as screenshots/<name>; `draw` is given the renderer and
    // the interface scale. The frame's pixels stay readable through `gl` afterwards.
    void shoot(const std::string& name, const std::function<void(Kelvane::Renderer&, float s)>& draw)
    {
        const std::filesystem::path file = shotsFolder / name;
        Kelvane::Renderer renderer;
        for (int font : {0, 1, 2, 3, 5})
            renderer.loadFont(font, (coreShotMod() / "assets/fonts/romulus.ttf").string(), font == 2 ? 22 : 16);
        renderer.initShaders();
        renderer.initSpriteBatch();
        Kelvane::Camera2D camera;
        camera.init(Kelvane::Rect(0, 0, kHudShotWidth, kHudShotHeight));
        camera.centerOn({kHudShotWidth / 2.0f, kHudShotHeight / 2.0f});
        camera.updateMatrix();
        renderer.begin(camera.cameraMatrix, Kelvane::Rect(0, 0, kHudShotWidth, kHudShotHeight));
        draw(renderer, settings.getUiScale());
        renderer.end();
        glFinish();
        saveHudShot(file, gl->pixels(), kHudShotWidth, kHudShotHeight);
        std::cout << "screenshot: " << file.string() << "\n";
    }

    // The build folder's, taken before the test moves into its own folder.
    const std::filesystem::path shotsFolder = std::filesystem::current_path() / "screenshots";
    TempWorkFolder folder;
    std::optional<OffscreenGl> gl;
    const std::map<std::string, nlohmann::json> savedDefinitions = EntityDatabase::instance().definitions();
    const AssetRegistry::SheetCopies savedItemSheets = assets.itemTileSheets;
    const std::map<int, MessageDatabase::TextPair> savedActionTypes = messages.actionTypes;
};
