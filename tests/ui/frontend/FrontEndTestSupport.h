/*
 * Puts small generated pictures, a font, messages and music into the process-wide settings, asset
 * registry and message database, where the screens under test find them, and takes most of it out
 * again afterwards. The earlier values are copied while the fixture is constructed, so SetUp may
 * overwrite them and TearDown can put them back. Derived fixtures call this SetUp before their own
 * steps and this TearDown after them. Results are read back from the recorded music starts, the
 * recorded texts, or the quads waiting in a renderer.
 */
#pragma once
// Front-end screens in a 1366 x 768 window (interface scale 2) on the recording backend: pictures for
// the backdrop, the footer and the tooltips, a font under the main font's name, the footer's tooltip
// messages, and a music output that records what would play.

#include <algorithm>
#include <string>
#include <vector>

#include "Kelvane/audio/MusicOutput.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "Kelvane/render/TextureCache.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/TextTestSupport.h"
#include "Kelvane/widgets/WidgetTestSupport.h"
#include "data/assets/AssetRegistry.h"
#include "data/mods/ModLoader.h"
#include "data/texts/MessageDatabase.h"
#include "data/mods/ModTraces.h"

// Reports silence even after a start, while startNow() reports success, so a caller that asks
// isPlaying() is told each time that nothing plays.
class RecordingMusicOutput : public Kelvane::MusicOutput
{
  public:
    bool isPlaying() override { return false; }
    bool startNow(Kelvane::Music, int loops, int) override
    {
        started.push_back(loops);
        return true;
    }
    void fadeIn(Kelvane::Music, int) override {}
    void fadeOut(int) override {}
    void setVolume(int) override {}

    // The loops of every track started.
    std::vector<int> started;
};

// Remembers every text drawn, with its position and depth.
class TextRecordingRenderer : public Kelvane::Renderer
{
  public:
    // Holds copies taken at the moment of drawing, so a label changed or destroyed later does not
    // alter the record.
    struct DrawnText
    {
        std::string text;
        glm::vec2 position;
        float depth;
        Kelvane::Color color;
        int alignment;
    };

    // The text is noted before the base class draws it, so it is listed whatever the clip
    // rectangle leaves visible. The base's rectangle is returned unchanged, which keeps layout
    // that depends on it the same as with a plain Renderer.
    Kelvane::Rect drawText(Kelvane::TextLabel& label, glm::vec2 position, float depth, float scrollOffset,
                           float lowestLine, glm::vec2 pointer, const Kelvane::Rect& clip) override
    {
        texts.push_back({label.text, position, depth, label.color, label.alignment});
        return Renderer::drawText(label, position, depth, scrollOffset, lowestLine, pointer, clip);
    }

    // In drawing order. Nothing here empties it, so texts of several drawings add up until a test
    // clears it.
    std::vector<DrawnText> texts;
};

class FrontEndTest : public RecordingGpuTest
{
  protected:
    static constexpr int backdropTexture = 700;
    // Follows the numbering SetUp uses for the other pictures, 1000 plus the image number: 1000 +
    // 145.
    static constexpr std::uint32_t dividerTexture = 1145;

    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(dejaVuPath)) << "install fonts-dejavu-core";
        settings.resolution = {1366, 768};
        writeTestFile("backdrop.png", makePng(4, 4, solidPixels(4, 4, 40, 60, 80)));
        assets.tileSheets[7] = Kelvane::TileSheet(Kelvane::TextureCache::getTexture("backdrop.png"), 2, 2);
        // Each picture gets a texture number of its own, such as 1033 for image 33, so quadsOf()
        // can pick out its quads.
        for (int image : {1, 15, 33, 134, 135, 163, 169})
            assets.uiImages[image] = picture(static_cast<std::uint32_t>(1000 + image), 32, 32);
        // The divider as thin as the core mod's.
        assets.uiImages[145] = picture(dividerTexture, 64, 6);
        assets.addFont("Romulus", dejaVuPath);
        // Index 644 is written next, so the list must be long enough first; 700 entries allow
        // indices up to 699.
        messages.messages.resize(700);
        messages.messages[644] = Kelvane::TextLabel("Follow us", Kelvane::Color(200, 200, 200, 255), 0);
        // The output is one static object shared by the tests of a run, so starts noted by an
        // earlier test are dropped here.
        musicOutput().started.clear();
        assets.setMusicOutput(musicOutput());
        assets.musicPlayer().generalMusic[3] = Kelvane::Music{};
        assets.musicPlayer().generalMusic[4] = Kelvane::Music{};
        assets.musicPlayer().reset();
    }

    void TearDown() override
    {
        settings.resolution = savedResolution;
        settings.scaling = savedScaling;
        messages.messages = savedMessages;
        assets.tileSheets.erase(7);
        for (int image : {1, 15, 33, 134, 135, 145, 163, 169})
            assets.uiImages.erase(image);
    }

    // The registry keeps the output for the rest of the run.
    static RecordingMusicOutput& musicOutput()
    {
        static RecordingMusicOutput output;
        return output;
    }

    static std::vector<Kelvane::QueuedQuad> quadsOf(const Kelvane::Renderer& renderer, std::uint32_t texture)
    {
        std::vector<Kelvane::QueuedQuad> found;
        for (const Kelvane::QueuedQuad& quad : renderer.queuedQuads())
            if (quad.texture == texture)
                found.push_back(quad);
        return found;
    }

    // The whole rectangle the quads of one texture cover (a sliced picture queues several).
    static Kelvane::Rect coveredBy(const Kelvane::Renderer& renderer, std::uint32_t texture)
    {
        const std::vector<Kelvane::QueuedQuad> quads = quadsOf(renderer, texture);
        if (quads.empty())
            return Kelvane::Rect();
        // Starts from the first quad's corner, not from zero, which would stretch the result to
        // the origin. The loop visits that quad again and adds its size: quads at x 10 and 20,
        // each 10 wide, give left 10 and width 20.
        float left = quads[0].destination.x(), bottom = quads[0].destination.y();
        float right = left, top = bottom;
        for (const Kelvane::QueuedQuad& quad : quads) {
            const Kelvane::Rect& d = quad.destination;
            left = std::min(left, d.x());
            bottom = std::min(bottom, d.y());
            right = std::max(right, d.x() + d.width);
            top = std::max(top, d.y() + d.height);
        }
        return Kelvane::Rect(left, bottom, right - left, top - bottom);
    }

    TempWorkFolder folder;
    GlobalSettings& settings = GlobalSettings::instance();
    // Members are initialised in the order they are declared, so this must stay below settings,
    // through which it reads.
    const glm::ivec2 savedResolution = settings.resolution;
    const float savedScaling = settings.scaling;
    AssetRegistry& assets = AssetRegistry::instance();
    MessageDatabase& messages = MessageDatabase::instance();
    const std::vector<Kelvane::TextLabel> savedMessages = messages.messages;
};
