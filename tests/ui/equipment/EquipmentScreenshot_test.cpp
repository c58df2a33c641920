// The equipment tab of the core mod drawn by the real OpenGL backend into an offscreen framebuffer under
// Xvfb at 1600 x 900 and saved in the build folder as screenshots/equipment_stats.png: the statistics
// with points assigned but not confirmed, two companions in the party strip and the action row of a
// carried sword.

#include <algorithm>
#include <filesystem>
#include <iostream>

#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/render/OffscreenGl.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Skills.h"
#include "components/Statistics.h"
#include "components/Weight.h"
#include "data/entities/EntityDatabase.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "ui/equipment/EquipmentScreen.h"
#include "ui/hud/HudShotSupport.h"
#include "ui/items/CoreShotPictures.h"

namespace {

class EquipmentScreenshot : public HudShotTest
{
  protected:
    ~EquipmentScreenshot() override
    {
        setDerivedStatisticsServices({});
        EntityDatabase::instance().loadDefinitions(savedDefinitions);
        assets.itemTileSheets = savedItemSheets;
        messages.actionTypes = savedActionTypes;
        Kelvane::TextureCache::clear();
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

    const std::map<std::string, nlohmann::json> savedDefinitions = EntityDatabase::instance().definitions();
    const AssetRegistry::SheetCopies savedItemSheets = assets.itemTileSheets;
    const std::map<int, MessageDatabase::TextPair> savedActionTypes = messages.actionTypes;
};

} // namespace

TEST_F(EquipmentScreenshot, StatisticsPartyAndTheActionRowThroughTheRealBackend)
{
    REQUIRE_DISPLAY_OR_SKIP();
    const std::filesystem::path screenshot = std::filesystem::current_path() / "screenshots/equipment_stats.png";
    TempWorkFolder folder;
    std::filesystem::create_directory_symlink(sourceRoot() / "data", "data");
    OffscreenGl gl(kHudShotWidth, kHudShotHeight);
    ASSERT_EQ(gl.error, "");
    Kelvane::TextureCache::clear();
    settings.resolution = {kHudShotWidth, kHudShotHeight};
    settings.scaling = 3.0f;

    // Every picture and sheet of the core mod the game knows by number.
    const nlohmann::json graphics = coreShotFile("assets.json").at("graphics");
    for (const nlohmann::json& entry : graphics.at("textures"))
        if (const int id = AssetRegistry::uiImageIdFromName(entry.at("name").get<std::string>()); id != 0)
            assets.uiImages[id] = coreShotPicture(graphics, entry.at("name").get<std::string>());
    for (const nlohmann::json& entry : graphics.at("tilesheets"))
        if (const int id = AssetRegistry::tileSheetIdFromName(entry.at("name").get<std::string>()); id != 0)
            assets.tileSheets[id] = coreShotSheet(graphics, entry.at("name").get<std::string>());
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
    setDerivedStatisticsServices({[] { return playerEntityId.load(); }, [] { return 0.0f; }});
    Statistics statistics;
    statistics.strength = statistics.dexterity = statistics.endurance = 10;
    statistics.intelligence = statistics.willpower = 10;
    statistics.unspentStatPoints = 3;
    manager.addComponent(player, statistics);
    manager.addComponent(player, Name("player", "Maren", "", "", ""));
    Equipment equipment;
    const int sword = coreItem("core_2_Short_Sword");
    equipment.backpack[0] = static_cast<std::uint32_t>(sword);
    equipment.backpack[1] = static_cast<std::uint32_t>(coreItem("core_2_Waterskin"));
    equipment.backpack[2] = static_cast<std::uint32_t>(coreItem("core_2_Torch"));
    equipment.slots[8] = static_cast<std::uint32_t>(coreItem("core_2_Skinning_Knife"));
    manager.addComponent(player, equipment);

    // Two companions, as a milestone's passive allows.
    Passive leader;
    leader.id = "equipment_shot_leader";
    PassiveProperty places;
    places.kind = PassivePropertyKind::Companion;
    places.value = EffectValue::ofInt(2);
    leader.properties = {places};
    SkillDatabase::instance().setPassive(leader);
    Milestone milestone;
    milestone.id = "equipment_shot_milestone";
    milestone.skillId = "lore";
    MilestoneReward reward;
    reward.passive = leader.id;
    milestone.rewards = {reward};
    SkillDatabase::instance().setMilestone(milestone);
    manager.getOrAdd<Skills>(player).unlockedMilestones = {milestone.id};
    for (const char* name : {"Tarn", "Ila"}) {
        const int companion = manager.createEntity();
        manager.addComponent(companion, Equipment{});
        manager.addComponent(companion, Party{});
        manager.addComponent(companion, Statistics{});
        manager.addComponent(companion, Name("friend", name, "", "", ""));
    }

    bool wieldShown = false;
    Kelvane::Rect wieldLabel;
    Kelvane::Rect row;
    {
        Kelvane::Renderer renderer;
        for (int font : {0, 1, 2, 3, 5})
            renderer.loadFont(font, (coreShotMod() / "assets/fonts/romulus.ttf").string(), font == 2 ? 22 : 16);
        renderer.initShaders();
        renderer.initSpriteBatch();
        Kelvane::Camera2D camera;
        camera.init(Kelvane::Rect(0, 0, kHudShotWidth, kHudShotHeight));
        camera.centerOn({kHudShotWidth / 2.0f, kHudShotHeight / 2.0f});
        camera.updateMatrix();

        EquipmentScreen tab(manager);
        const float s = settings.getUiScale();
        const Kelvane::Rect content(std::floor(4.0f * s), std::floor(4.0f * s), kHudShotWidth - std::floor(7.0f * s),
                                    kHudShotHeight - std::floor(25.0f * s));
        tab.update(16.6f);
        tab.selection = 20;
        tab.pendingPointsFor = player;
        tab.pendingAttributePoints[0] = 1;
        tab.pendingAttributePoints[2] = 1;
        const std::string wield = messages.getActionType(11, false);
        Kelvane::Renderer::observeTexts([&](const std::string& text, const Kelvane::Rect& area) {
            if (text == wield) {
                wieldShown = true;
                wieldLabel = area;
            }
        });
        renderer.begin(camera.cameraMatrix, Kelvane::Rect(0, 0, kHudShotWidth, kHudShotHeight));
        renderer.drawTexture(content, assets.getUiImage(143), 20.1f, Kelvane::WHITE);
        tab.layout(content, renderer, s);
        tab.drawUI(renderer);
        renderer.end();
        Kelvane::Renderer::observeTexts(nullptr);
        glFinish();
        saveHudShot(screenshot, gl.pixels(), kHudShotWidth, kHudShotHeight);
        const float c = std::floor(16.0f * std::ceil(s / 1.5f));
        row = Kelvane::Rect(wieldLabel.x() - std::floor(2.0f * s + c), std::floor(content.y() + 0.04f * content.height),
                            c, c);
        EXPECT_EQ(tab.pendingPointsTotal(), 2) << "the points stay pending while drawn";
    }
    ASSERT_TRUE(wieldShown) << "the sword's row offers to wield it";
    // The cap's light face beside the caption, left of its letter.
    const Kelvane::Color face = gl.pixel(static_cast<int>(row.x() + row.width * 0.2f),
                                         static_cast<int>(row.y() + row.height * 0.8f));
    EXPECT_GT(face.r + face.g + face.b, 450) << "the wield cap at " << row.x() << ", " << row.y();
    std::cout << "screenshot: " << screenshot.string() << "\n";
}
