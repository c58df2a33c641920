// The firebolt of the core mod played through the processor and drawn by the real OpenGL backend into
// an offscreen framebuffer under Xvfb: the bolt's glyph must show in its own colour on the tile it has
// reached. Not a "RealWindow" suite: the slow unwinder those run with deadlocks in the software
// driver's shader compiler.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "AnimationTestSupport.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/OffscreenGl.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "Kelvane/render/Renderer.h"
#include "SourceTree.h"
#include "data/animations/AnimationBuilder.h"
#include "data/assets/AssetRegistry.h"
#include "systems/animation/AbilityAnimationProcessor.h"

namespace {

nlohmann::json coreAnimation(const std::string& id)
{
    std::ifstream file(sourceRoot() / "data" / "mods" / "core_2" / "animations" / (id + ".json"));
    return nlohmann::json::parse(file);
}

class AnimationScreenshot : public testing::Test, public AnimationWorld
{
  protected:
    ~AnimationScreenshot() override
    {
        assets.tileSheets = savedSheets;
        assets.uiImages = savedImages;
        settings.tileDimensions = savedTiles;
    }

    AssetRegistry& assets = AssetRegistry::instance();
    const std::map<std::int32_t, Kelvane::TileSheet> savedSheets = assets.tileSheets;
    const std::map<std::int32_t, Kelvane::Texture> savedImages = assets.uiImages;
    const glm::ivec2 savedTiles = settings.tileDimensions;
};

} // namespace

TEST_F(AnimationScreenshot, TheFireboltShowsInItsColourWhereItHasFlown)
{
    REQUIRE_DISPLAY_OR_SKIP();
    TempWorkFolder folder;
    std::filesystem::create_directory_symlink(sourceRoot() / "data", "data");
    constexpr int width = 320;
    constexpr int height = 160;
    OffscreenGl gl(width, height, Kelvane::Color(0, 0, 0, 255));
    ASSERT_EQ(gl.error, "");

    // White glyph cells, so that a drawn glyph shows exactly the particle's colour.
    const Kelvane::Color white(255, 255, 255, 255);
    assets.tileSheets[13] =
        Kelvane::TileSheet(textureOfPixels(16, 16, std::vector<Kelvane::Color>(256, white)), 16, 16);
    assets.uiImages[1] = textureOfPixels(1, 1, {white});
    settings.tileDimensions = {32, 32};
    settings.graphics3d = false;
    settings.animationSpeed = 1.0f;
    const AnimationDefinitions definitions = {{"core_2_Firebolt", coreAnimation("core_2_Firebolt")},
                                              {"core_2_Fire_Burst", coreAnimation("core_2_Fire_Burst")}};
    EntityDatabase::instance().setAnimations(definitions);

    AbilityAnimationProcessor processor(manager, map, soundRecorder());
    const std::vector<Kelvane::GridPosition> line{{2, 2, 0}, {3, 2, 0}, {4, 2, 0}, {5, 2, 0}, {6, 2, 0}};
    manager.animationQueue.push_back(
        makeAbilityAnimation(definitions, "core_2_Firebolt", {1, 2, 0}, line, 0, 0.0f));
    processor.update(10.0f);
    ASSERT_TRUE(manager.animationQueue.front().started);
    // 30 ms into its flight at 25 ms a tile the bolt stands on (3, 2).
    processor.update(30.0f);

    Kelvane::Renderer renderer;
    Kelvane::Camera2D camera;
    camera.init(Kelvane::Rect(0, 0, width, height));
    camera.updateMatrix();
    renderer.begin(camera.cameraMatrix, Kelvane::Rect(0, 0, width, height));
    processor.drawWorld(renderer, camera);
    renderer.end();

    const Kelvane::Color bolt = gl.pixel(3 * 32 + 16, 2 * 32 + 16);
    EXPECT_EQ(bolt, Kelvane::Color(250, 150, 50, 255));
    EXPECT_EQ(gl.pixel(9 * 32 + 16, 4 * 32 + 16), Kelvane::Color(0, 0, 0, 255))
        << "nothing far from the line";
    EXPECT_EQ(sounds.size(), 1u);
}
