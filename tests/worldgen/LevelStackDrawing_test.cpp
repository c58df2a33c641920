#include <gtest/gtest.h>

#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "Kelvane/render/Renderer.h"
#include "core/WorldReset.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "worldgen/LevelStackDrawing.h"

namespace {

constexpr std::uint32_t kStackBackdrop = 900;
constexpr std::uint32_t kStackSheet = 901;

class LevelStackDrawing : public RecordingGpuTest
{
  protected:
    LevelStackDrawing()
    {
        resetWorldState();
        manager.registerComponents();
        assets.uiImages[1] = namedTexture(kStackBackdrop, 4, 4);
        assets.tileSheets[15] = Kelvane::TileSheet(namedTexture(kStackSheet, 32, 32), 2, 2);
        renderer.initShaders();
        renderer.initSpriteBatch();
        camera.init(Kelvane::Rect(0.0f, 0.0f, 192.0f, 192.0f));
    }

    ~LevelStackDrawing() override
    {
        assets.uiImages.erase(1);
        assets.tileSheets.erase(15);
        resetWorldState();
    }

    void loadLevels(const std::vector<int>& levels)
    {
        map.clearLevelMaps();
        for (int z : levels)
            map.setLevelMap(LocalMap({8, 8}), {0, 0, z});
        map.currentLevel = {0, 0, 0};
    }

    // Depths of the backdrop's quads in the colour given.
    std::vector<float> backdropDepths(Kelvane::Color colour) const
    {
        std::vector<float> depths;
        for (const Kelvane::QueuedQuad& quad : renderer.queuedQuads())
            if (quad.texture == kStackBackdrop && quad.color == colour)
                depths.push_back(quad.depth);
        return depths;
    }

    AssetRegistry& assets = AssetRegistry::instance();
    RegionMap& map = RegionMap::instance();
    Manager manager;
    Kelvane::Renderer renderer;
    Kelvane::Camera2D camera;
};

TEST_F(LevelStackDrawing, EachLevelBelowTheChosenOneIsDarkenedOnceMoreAndNothingAboveIsDrawn)
{
    struct Case
    {
        std::vector<int> loaded;
        int chosen;
        int backdrops;
        std::vector<float> overlays;
    };
    const std::vector<Case> cases{
        {{0}, 0, 1, {}},
        {{0, -1, -2, 1}, 0, 3, {-98.9f, -49.9f}},
        {{0, -1, -2, 1}, -1, 2, {-98.9f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loaded.size());
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 192.0f, 192.0f));
        loadLevels(c.loaded);
        drawLevelStack(renderer, camera, {24.0f, 24.0f}, manager, c.chosen);
        const std::vector<float> backdrops = backdropDepths({10, 10, 10, 100});
        EXPECT_EQ(backdrops.size(), static_cast<std::size_t>(c.backdrops));
        const std::vector<float> overlays = backdropDepths({50, 50, 120, 30});
        ASSERT_EQ(overlays.size(), c.overlays.size());
        for (std::size_t i = 0; i < overlays.size(); ++i)
            EXPECT_FLOAT_EQ(overlays[i], c.overlays[i]);
        for (const Kelvane::QueuedQuad& quad : renderer.queuedQuads())
            if (quad.texture == kStackBackdrop && quad.color == Kelvane::Color(10, 10, 10, 100)) {
                EXPECT_EQ(quad.destination.width, 8 * 24.0f);
            }
        renderer.end();
    }
}

} // namespace
