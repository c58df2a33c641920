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

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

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
    // One grid tile through a mask of the caller's: no clipping, no size minimum, no alpha test.
    void drawTileMasked(const Rect& destination, const TileSheet& sheet, std::uint32_t mask, int tile,
                        float depth, Color color);
    void drawNineSlice(const Rect& destination, const Texture& texture, float depth, float scale, Color color,
                       const Rect& clip = Rect());
    void drawTileNineSlice(const Rect& destination, const TileSheet& sheet, int tile, float depth,
                           float scale, Color color, const Rect& clip = Rect());

    // What the current pass has queued so far, in queue order.
    std::vector<QueuedQuad> queuedQuads() const;

  private:
    SpriteBatch& batch();
    // Clips a plain quad when the clip has a width and queues it when at least a pixel remains.
    void queueClipped(Rect destination, Rect textureRect, std::uint32_t texture, float depth, Color color,
                      const Rect& clip);
    void queueNineSlice(const Rect& destination, float width, float height, const Rect& slicing,
                        const Rect& uvFrame, std::uint32_t texture, float depth, float scale, Color color,
                        const Rect& clip);
};

} // namespace Kelvane
