#pragma once
// The drawing interface of every screen, system and widget. Draw calls only queue quads; the pass is
// sorted and handed to the graphics driver at end().

#include "Kelvane/render/Color.h"
#include "Kelvane/render/GpuBackend.h"
#include "Kelvane/render/QueuedQuad.h"
#include "Kelvane/render/Rect.h"
#include "Kelvane/render/ShaderProgram.h"
#include "Kelvane/render/SpriteBatch.h"
#include "Kelvane/render/Texture.h"
#include "Kelvane/render/TileSheet.h"
#include "Kelvane/text/SpriteFont.h"
#include "Kelvane/text/TextLabel.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Kelvane {

class Renderer
{
  public:
    // Relative to the program's folder, which is the working folder.
    static constexpr const char* vertexShaderPath = "data/Shaders/textureShading.vert";
    static constexpr const char* fragmentShaderPath = "data/Shaders/textureShading.frag";

    // Both are made on first need and kept for the renderer's life.
    std::unique_ptr<ShaderProgram> shaderProgram;
    std::unique_ptr<SpriteBatch> spriteBatch;
    ShaderLocations shaderLocations;
    std::map<int, std::unique_ptr<SpriteFont>> fonts;
    int currentFont = 0;

    Renderer() = default;
    virtual ~Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    virtual void initShaders();
    virtual void initSpriteBatch();

    void begin(const glm::mat4& cameraMatrix, const Rect& viewport);
    void end();
    // Replaces the pass's matrix; it applies to every quad of the pass, the earlier ones included.
    void loadProjection(const glm::mat4& cameraMatrix);

    // A texture with a slicing rectangle is drawn as nine slices and `textureRect` is not used.
    // A clip of width 0 clips nothing; an alpha of 0 queues nothing.
    void drawTexture(const Rect& destination, const Texture& texture, float depth, Color color,
                     const Rect& textureRect = Rect(0.0f, 0.0f, 1.0f, 1.0f), float scale = 1.0f,
                     const Rect& clip = Rect());
    // For a texture known only by its name; a name the cache does not hold draws the empty texture.
    void drawTextureById(const Rect& destination, std::uint32_t id, float depth, Color color,
                         const Rect& textureRect = Rect(0.0f, 0.0f, 1.0f, 1.0f), float scale = 1.0f);
    // Tiles with a slicing region are drawn as nine slices. Negative tiles and sheets without a
    // grid draw nothing.
    void drawTile(const Rect& destination, const TileSheet& sheet, int tile, float depth, float scale,
                  Color color, const Rect& clip = Rect());
    // A part of a texture through a mask of the caller's: no clipping, no size minimum, no alpha test.
    void drawTextureMasked(const Rect& destination, const Rect& textureRect, std::uint32_t texture,
                           std::uint32_t mask, float depth, Color color);
    // One grid tile through a mask of the caller's: no clipping, no size minimum, no alpha test.
    void drawTileMasked(const Rect& destination, const TileSheet& sheet, std::uint32_t mask, int tile,
                        float depth, Color color);
    void drawNineSlice(const Rect& destination, const Texture& texture, float depth, float scale, Color color,
                       const Rect& clip = Rect());
    void drawTileNineSlice(const Rect& destination, const TileSheet& sheet, int tile, float depth,
                           float scale, Color color, const Rect& clip = Rect());

    // Told of every label drawn with the area it covers, in drawing coordinates, so a scripted run can
    // find a caption on screen; an empty observer stops it.
    using TextObserver = std::function<void(const std::string& text, const Rect& area)>;
    static void observeTexts(TextObserver observer);

    // Off, passes are queued as ever (their texts observed) but neither sorted nor handed to the
    // driver, and the frame is not shown: a scripted run leaves the frames nobody looks at undrawn.
    // On by default.
    static void sendPasses(bool on);
    static bool sendingPasses();

    // Text in the current font. The label's pulse advances; the position is floored to whole pixels.
    // Lines placed below `lowestLine` are not drawn; the pointer hovers links ((-1, -1) for none).
    // A clip of width 0 clips nothing.
    virtual Rect drawText(TextLabel& label, glm::vec2 position, float depth, float scrollOffset = 0.0f,
                          float lowestLine = 0.0f, glm::vec2 pointer = {-1.0f, -1.0f},
                          const Rect& clip = Rect());
    // Clips every glyph to `clip` when it is at least a pixel wide and high.
    virtual Rect drawTextAt(TextLabel& label, glm::vec2 position, const Rect& clip, float depth,
                            glm::vec2 pointer = {-1.0f, -1.0f});
    // Debug view of the current font's atlas.
    virtual void drawFontAtlas();

    // The measuring functions work on the label's text as wrapped; they throw std::out_of_range when no
    // font is registered under currentFont.
    glm::vec2 measureText(const TextLabel& label) const;
    // The character under a point relative to the text's start (y counted down from the first row):
    // (x of the character's left edge, bottom of its row, index into the wrapped text).
    glm::vec3 hitTestText(const TextLabel& label, glm::vec2 point) const;
    glm::vec2 caretPosition(const TextLabel& label, int index) const;
    // From an index into the wrapped text to one into the label's own text.
    int unwrappedIndex(const TextLabel& label, int index) const;
    // Back again: the place in the wrapped text of an index into the label's own text, after any line
    // break the wrapping put there.
    int wrappedIndex(const TextLabel& label, int index) const;

    // A font that does not open leaves the slot's font in place, or else takes the fallback font.
    void loadFont(int index, const std::string& fileName, int pointSize);
    // The font every renderer falls back to; the program's own.
    static void setFallbackFont(const std::string& path);
    void setCurrentFont(int index);
    SpriteFont& getCurrentFont() const;
    int getFontHeight() const;
    void setFontColors(Color linkColor, Color hoverColor);

    // What the current pass has queued so far, in queue order.
    std::vector<QueuedQuad> queuedQuads() const;

  private:
    SpriteBatch& batch();
    std::string wrappedText(const TextLabel& label) const;
    // Clips a plain quad when the clip has a width and queues it when at least a pixel remains.
    void queueClipped(Rect destination, Rect textureRect, std::uint32_t texture, float depth, Color color,
                      const Rect& clip);
    void queueNineSlice(const Rect& destination, float width, float height, const Rect& slicing,
                        const Rect& uvFrame, std::uint32_t texture, float depth, float scale, Color color,
                        const Rect& clip);
};

} // namespace Kelvane
