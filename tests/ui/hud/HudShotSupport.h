#pragma once
// The HUD drawn by the real OpenGL backend into an offscreen framebuffer under Xvfb at 1600 x 900: the
// HUD world with every asset table and setting a picture changes put back afterwards, pictures of one
// colour, and the frame saved as a PNG in the build folder.

#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "HudTestSupport.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "core/drawing/HighlightMarker.h"

inline constexpr int kHudShotWidth = 1600;
inline constexpr int kHudShotHeight = 900;

inline Kelvane::Texture solidHudTexture(Kelvane::Color colour)
{
    return textureOfPixels(2, 2, std::vector<Kelvane::Color>(4, colour));
}

// The framebuffer's rows come bottom row first.
inline void saveHudShot(const std::filesystem::path& file, const std::vector<Kelvane::Color>& bottomUp,
                        int width = kHudShotWidth, int height = kHudShotHeight)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << makePngOfFrame(width, height, bottomUp);
}

class HudShotTest : public testing::Test, public HudWorld
{
  protected:
    ~HudShotTest() override
    {
        clearHudWorld();
        assets.tileSheets = savedSheets;
        assets.uiImages = savedImages;
        assets.glyphTileSheets = savedGlyphSheets;
        assets.portraitPartTileSheets = savedPortraitSheets;
        assets.abilityTileSheets = savedAbilitySheets;
        messages.messages = savedMessages;
        HighlightMarker::instance() = savedMarker;
        settings.resolution = savedResolution;
        settings.scaling = savedScaling;
        settings.tileDimensions = savedTileSize;
    }

    AssetRegistry& assets = AssetRegistry::instance();
    GlobalSettings& settings = GlobalSettings::instance();
    const std::map<std::int32_t, Kelvane::TileSheet> savedSheets = assets.tileSheets;
    const std::map<std::int32_t, Kelvane::Texture> savedImages = assets.uiImages;
    const AssetRegistry::SheetCopies savedGlyphSheets = assets.glyphTileSheets;
    const AssetRegistry::SheetCopies savedPortraitSheets = assets.portraitPartTileSheets;
    const AssetRegistry::SheetCopies savedAbilitySheets = assets.abilityTileSheets;
    MessageDatabase& messages = MessageDatabase::instance();
    const std::vector<Kelvane::TextLabel> savedMessages = messages.messages;
    const glm::ivec2 savedResolution = settings.resolution;
    const float savedScaling = settings.scaling;
    const glm::ivec2 savedTileSize = settings.tileDimensions;
    const HighlightMarker savedMarker = HighlightMarker::instance();
};
