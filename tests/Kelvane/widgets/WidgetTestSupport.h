#pragma once
// Widgets driven frame by frame with synthetic input, drawing through a renderer on the recording
// backend with a real font, so tests can check both state and the quads and texts queued.

#include "../text/TextTestSupport.h"

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"

#include <SDL2/SDL.h>

#include <filesystem>
#include <string>
#include <vector>

class WidgetTest : public RecordingGpuTest
{
  protected:
    static constexpr std::uint32_t leftButton = 1;

    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(dejaVuPath)) << "install fonts-dejavu-core";
        renderer.loadFont(0, dejaVuPath, 16);
        renderer.initSpriteBatch();
        renderer.spriteBatch->begin();
    }

    // A new frame: what was down stays down but is no longer "pressed".
    void frame() { input.beginFrame(); }
    void press(std::uint32_t key)
    {
        frame();
        input.pressKey(key);
    }
    void release(std::uint32_t key) { input.releaseKey(key); }

    void clearQueue() { renderer.spriteBatch->begin(); }
    std::vector<Kelvane::QueuedQuad> quads() const { return renderer.queuedQuads(); }
    // Quads drawn from the font's atlas, i.e. glyphs.
    std::vector<Kelvane::QueuedQuad> glyphQuads() const
    {
        std::vector<Kelvane::QueuedQuad> glyphs;
        for (const Kelvane::QueuedQuad& q : quads())
            if (q.texture == renderer.getCurrentFont().texture())
                glyphs.push_back(q);
        return glyphs;
    }
    std::vector<Kelvane::QueuedQuad> quadsOf(std::uint32_t texture) const
    {
        std::vector<Kelvane::QueuedQuad> found;
        for (const Kelvane::QueuedQuad& q : quads())
            if (q.texture == texture)
                found.push_back(q);
        return found;
    }

    float lineHeight() { return static_cast<float>(renderer.getFontHeight()); }
    float width(const std::string& text)
    {
        return renderer.getCurrentFont().measureLine(text, 0, text.size());
    }

    Kelvane::Renderer renderer;
    Kelvane::InputManager input;
    const Kelvane::Color white{255, 255, 255, 255};
    const Kelvane::Rect noClip{};
};

// A texture record that only needs a distinct name for the quads to tell pictures apart.
inline Kelvane::Texture picture(std::uint32_t id, int width = 16, int height = 16)
{
    Kelvane::Texture t;
    t.id = id;
    t.width = width;
    t.height = height;
    return t;
}
