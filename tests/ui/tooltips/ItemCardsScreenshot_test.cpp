// The cards of things, recipes and people on the core mod, drawn by the real OpenGL backend into an
// offscreen framebuffer under Xvfb at 1920 x 1080 and saved in the build folder as
// screenshots/item_cards.png: a weapon's card, the card of its recipe with a tool missing, a person's
// skills, a passive, and the equipment screen's two cards of the weapons in both hands.

#include <filesystem>
#include <iostream>

#include <gtest/gtest.h>

#include "Kelvane/app/AppTestSupport.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/render/OffscreenGl.h"
#include "SourceTree.h"
#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Skills.h"
#include "components/Weapon.h"
#include "core/WorldReset.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/mods/ModLoader.h"
#include "data/skills/SkillDatabase.h"
#include "ui/LayoutCheck.h"
#include "ui/frontend/FrontEndTestSupport.h"
#include "ui/hud/HudShotSupport.h"
#include "ui/tooltips/DefinitionTooltip.h"
#include "ui/tooltips/EquipmentStatTooltips.h"
#include "ui/tooltips/PassiveTooltip.h"
#include "ui/tooltips/RecipeTooltip.h"
#include "ui/tooltips/SkillsTooltip.h"

namespace {

// The framebuffer, the resolution setting, the camera and the saved picture all take their size
// from these two values, so one pixel of the interface is one pixel of the picture.
constexpr int kCardShotWidth = 1920;
constexpr int kCardShotHeight = 1080;

// A held weapon made from its core definition.
int coreWeapon(Manager& manager, const std::string& id)
{
    // The definition must have a name and an item type: at() throws when a key is missing, which
    // ends the test rather than drawing a half-made weapon.
    const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(id);
    const int item = manager.createEntity();
    manager.addComponent(item, EntityTemplates::instance().getWeapon(id));
    manager.addComponent(item, Name(id, definition.at("name").get<std::string>(), "", "", ""));
    manager.addComponent(item, Item(definition.at("item").at("type").get<int>(), 0));
    return item;
}

// Whether the card's middle shows something other than the cleared frame.
bool drawnAt(const OffscreenGl& gl, const Kelvane::Rect& card)
{
    // Only the centre pixel is read and compared with opaque black, so a card whose middle
    // happened to be pure black would count as not drawn.
    return gl.pixel(static_cast<int>(card.x() + card.width / 2.0f), static_cast<int>(card.y() + card.height / 2.0f)) !=
           Kelvane::Color(0, 0, 0, 255);
}

} // namespace

// Loads the core mod, builds one fighter with skills and two weapons, draws six cards in six
// passes into the same frame, saves the picture and only then checks pixels. The global settings
// are saved first and put back last.
TEST(ItemCardsScreenshot, SixCardsOfTheCoreModThroughTheRealBackend)
{
    // Comes before any global state is changed, so a run that ends here has nothing to undo.
    REQUIRE_DISPLAY_OR_SKIP();
    // Made absolute before the temporary folder is set up, so it stays valid wherever the working
    // directory points later.
    const std::filesystem::path screenshot = std::filesystem::current_path() / "screenshots/item_cards.png";
    TempWorkFolder folder;
    ScopedEnv userFolder{"XDG_DATA_HOME", (folder.root() / "user").string().c_str()};
    // Both links have relative names and so land in the working directory. The assets are
    // reachable as data/Assets and as plain Assets.
    std::filesystem::create_directory_symlink(sourceRoot() / "data", "data");
    std::filesystem::create_directory_symlink(sourceRoot() / "data/Assets", "Assets");
    OffscreenGl gl(kCardShotWidth, kCardShotHeight);
    // Checked before the settings are touched, because a failed ASSERT leaves the test at once.
    ASSERT_EQ(gl.error, "");
    GlobalSettings& settings = GlobalSettings::instance();
    const glm::ivec2 savedResolution = settings.resolution;
    const float savedScaling = settings.scaling;
    const std::vector<std::string> savedMods = settings.mods;
    settings.resolution = {kCardShotWidth, kCardShotHeight};
    settings.scaling = 2.0f;
    settings.mods = {"core_2"};
    AssetRegistry& assets = AssetRegistry::instance();
    // The cursor loader does nothing and the music goes to a recorder. Both are set before the
    // mods load. The recorder is static so that it outlives the test body, as the registry is a
    // singleton that may still refer to it.
    assets.setCursorLoader([](AssetRegistry::CursorTable&, std::int32_t, const std::string&, int, int) {});
    static RecordingMusicOutput music;
    assets.setMusicOutput(music);
    ModLoader::instance().loadMods({"core_2"});
    {
        // The inner block destroys the manager and the renderer before the world is reset and the
        // mods are unloaded, and while the framebuffer still exists.
        Manager manager;
        manager.registerComponents();
        const int fighter = manager.createEntity();
        manager.addComponent(fighter, Name("core_2_Wanderer", "Maren", "", "", "of the Reeds"));
        Skills skills;
        // The first twelve enabled skills get the levels 1 to 12, a different number for each. A
        // disabled skill is passed over without using up a level.
        int level = 1;
        for (const auto& [id, skill] : SkillDatabase::instance().skills())
            if (!skill.disabled && level <= 12)
                skills.levels[id] = level++;
        manager.addComponent(fighter, skills);
        Equipment equipment;
        equipment.slot(EquipmentSlot::RightHand) = static_cast<std::uint32_t>(coreWeapon(manager, "core_2_Short_Sword"));
        equipment.slot(EquipmentSlot::LeftHand) = static_cast<std::uint32_t>(coreWeapon(manager, "core_2_Iron_Dagger"));
        manager.addComponent(fighter, equipment);

        Kelvane::Renderer renderer;
        renderer.loadFont(0, assets.getFontPath(settings.mainFont), settings.mainFontSizeUi);
        renderer.initShaders();
        renderer.initSpriteBatch();
        Kelvane::Camera2D camera;
        camera.init(Kelvane::Rect(0, 0, kCardShotWidth, kCardShotHeight));
        camera.centerOn({kCardShotWidth / 2.0f, kCardShotHeight / 2.0f});
        camera.updateMatrix();
        // One hover card shows per pass: each card is drawn in a pass of its own over the same frame.
        const auto inPass = [&](const auto& draw) {
            renderer.begin(camera.cameraMatrix, Kelvane::Rect(0, 0, kCardShotWidth, kCardShotHeight));
            draw();
            renderer.end();
        };
        // The same definition feeds two cards: it is shown as a weapon and as the recipe that
        // makes it.
        const nlohmann::json& blade = EntityDatabase::instance().getDefinitionJson("core_2_Emberblade");
        ASSERT_TRUE(blade.is_object());
        // Filled by the passes below through reference captures and checked after the picture is
        // saved.
        Kelvane::Rect weapon;
        Kelvane::Rect recipe;
        Kelvane::Rect people;
        Kelvane::Rect passive;
        // With y pointing up, an anchor at 1030 is near the top and the card hangs down from it.
        // The three anchors at x 20, 560 and 1080 are at least 520 apart, which leaves room for a
        // recipe card's 450.
        inPass([&] { weapon = drawDefinitionTooltip(blade, Kelvane::Rect(20, 1030, 30, 30), renderer, {}); });
        inPass([&] {
            // Tool 10 is given as missing, the time is 240, and the empty entry means that no
            // cooldown is running.
            recipe = drawRecipeTooltip(renderer, Kelvane::Rect(560, 1030, 30, 30), blade, {10}, 240.0f, CrafterEntry{});
        });
        inPass([&] { people = drawSkillsTooltip(renderer, manager, fighter, Kelvane::Rect(1080, 1030, 30, 30)); });
        inPass([&] {
            passive = drawPassiveTooltip(renderer, SkillDatabase::instance().getPassive("core_2_Riposte"),
                                         Kelvane::Rect(20, 420, 30, 30));
        });
        // The upper-right corners of the two rows are (560, 450) and (1080, 450), the points from
        // which the pixel checks below are measured.
        const Kelvane::Rect damageRow(550.0f, 430.0f, 10.0f, 20.0f);
        const Kelvane::Rect hitRow(1070.0f, 430.0f, 10.0f, 20.0f);
        for (const EquipmentStatTooltip& card : equipmentStatTooltips())
            if (card.group == 1 && (card.row == 0 || card.row == 4)) {
                const Kelvane::Rect& row = card.row == 0 ? damageRow : hitRow;
                // The pointer is placed one pixel inside the row. Nothing is kept from this call,
                // so these two cards are checked at fixed pixels instead of by their rectangles.
                inPass([&] { card.draw(renderer, manager, fighter, row, {row.x() + 1.0f, row.y() + 1.0f}); });
            }
        glFinish();
        // Saved before the checks so that the picture is there to look at even when one of them
        // fails.
        saveHudShot(screenshot, gl.pixels(), kCardShotWidth, kCardShotHeight);

        for (const Kelvane::Rect& card : {weapon, recipe, people, passive}) {
            EXPECT_GT(card.width, 0.0f);
            EXPECT_TRUE(drawnAt(gl, card)) << layoutRectText(card);
        }
        // The two weapon cards hang from their rows' upper-right corners.
        EXPECT_NE(gl.pixel(560 + 20, 450 - 20), Kelvane::Color(0, 0, 0, 255)) << "the damage card";
        // 20 to the right of the row's corner and 20 below it, which is the pixel (1100, 430).
        EXPECT_NE(gl.pixel(1080 + 20, 450 - 20), Kelvane::Color(0, 0, 0, 255)) << "the weapons card";
    }
    std::cout << "screenshot: " << screenshot.string() << "\n";
    resetWorldState();
    unloadModsForTests();
    settings.resolution = savedResolution;
    settings.scaling = savedScaling;
    settings.mods = savedMods;
}
