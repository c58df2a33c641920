/*
 * Turns draw calls into quads in one sprite batch and brackets them with driver calls. begin()
 * makes the shader program and the batch if needed, opens the pass and empties the queue; the draw
 * methods then queue a plain quad, nine slices or a masked quad; end() sorts, uploads and draws
 * them. Plain and sliced drawing go through queueClipped() and queueNineSlice(), while the masked
 * methods add to the batch directly. A switch shared by all renderers holds back the pass's driver
 * calls while queueing goes on.
 */
#include "Kelvane/render/Renderer.h"

#include "Kelvane/render/ClipQuad.h"
#include "Kelvane/render/NineSlice.h"
#include "Kelvane/render/TextureCache.h"

namespace Kelvane {

namespace {

// Maps texture coordinates of a whole picture into a frame inside it (a tile's grid cell).
Rect mapInto(const Rect& uv, const Rect& frame)
{
    // The frame's origin shifts and its size scales: x 0.25 and width 0.5 in a frame at x 0.5 with
    // width 0.25 become x 0.5625 and width 0.125.
    return Rect(frame.x() + uv.x() * frame.width, frame.y() + uv.y() * frame.height, uv.width * frame.width,
                uv.height * frame.height);
}

bool& passesSent()
{
    static bool sent = true;
    return sent;
}

} // namespace

void Renderer::sendPasses(bool on)
{
    // begin() and end() each read the switch, so change it between passes; otherwise a pass could
    // be opened and not ended, or drawn without having been opened.
    passesSent() = on;
}

bool Renderer::sendingPasses()
{
    return passesSent();
}

void Renderer::initShaders()
{
    if (shaderProgram)
        return;
    shaderProgram = std::make_unique<ShaderProgram>();
    gpuBackend().buildProgram(*shaderProgram, vertexShaderPath, fragmentShaderPath, shaderLocations);
}

void Renderer::initSpriteBatch()
{
    if (spriteBatch)
        return;
    spriteBatch = std::make_unique<SpriteBatch>();
    // SpriteBatch::begin() ends in fatalError() while the vertex array or buffer name is 0, so the
    // batch gets its names as soon as it is made.
    spriteBatch->init();
}

void Renderer::begin(const glm::mat4& cameraMatrix, const Rect& viewport)
{
    initShaders();
    initSpriteBatch();
    if (passesSent())
        gpuBackend().beginPass(*shaderProgram, shaderLocations, cameraMatrix, viewport);
    // This empties the queue even when passes are not sent, so quads queued before begin() are
    // lost.
    spriteBatch->begin();
}

void Renderer::end()
{
    // Returning here leaves the quads queued and unsorted, still readable through queuedQuads()
    // until the next begin().
    if (!passesSent())
        return;
    SpriteBatch& quads = batch();
    // Sorting builds the batches and uploads the vertices that renderBatches() draws from, so it
    // has to come first.
    quads.end();
    quads.renderBatches();
    if (shaderProgram)
        gpuBackend().endPass(*shaderProgram);
}

void Renderer::loadProjection(const glm::mat4& cameraMatrix)
{
    // The matrix goes to the backend at once, while the quads wait for end(); that is why earlier
    // quads are affected too.
    if (passesSent())
        gpuBackend().loadProjection(shaderLocations, cameraMatrix);
}

SpriteBatch& Renderer::batch()
{
    // Lets a draw call or end() work on a renderer whose batch has not been made yet.
    initSpriteBatch();
    return *spriteBatch;
}

void Renderer::queueClipped(Rect destination, Rect textureRect, std::uint32_t texture, float depth,
                            Color color, const Rect& clip)
{
    if (clip.width > 0.0f)
        clipQuad(destination, textureRect, clip);
    // The one-pixel minimum holds with or without a clip: a plain quad 40 wide and 0.5 high is
    // dropped.
    if (destination.width >= 1.0f && destination.height >= 1.0f) {
        SpriteBatch& quads = batch();
        quads.addQuad(destination, textureRect, texture, quads.defaultMask, depth, color);
    }
}

void Renderer::queueNineSlice(const Rect& destination, float width, float height, const Rect& slicing,
                              const Rect& uvFrame, std::uint32_t texture, float depth, float scale,
                              Color color, const Rect& clip)
{
    // Unlike queueClipped(), a clip with a width but no height clips nothing here.
    const bool clipping = clip.width > 0.0f && clip.height > 0.0f;
    SpriteBatch& quads = batch();
    // Each piece is a copy, so mapping and clipping can change it in place.
    for (NineSlicePiece piece : nineSlicePieces(destination, width, height, slicing, scale)) {
        piece.uv = mapInto(piece.uv, uvFrame);
        if (clipping)
            clipQuad(piece.destination, piece.uv, clip);
        // Any positive size is enough, so a border half a pixel thick is still queued; a middle
        // squeezed to zero or below is skipped.
        if (piece.destination.width > 0.0f && piece.destination.height > 0.0f)
            quads.addQuad(piece.destination, piece.uv, texture, quads.defaultMask, depth, color);
    }
}

void Renderer::drawTexture(const Rect& destination, const Texture& texture, float depth, Color color,
                           const Rect& textureRect, float scale, const Rect& clip)
{
    // The alpha test sits here and in drawTextureById(); drawNineSlice() and the tile methods
    // queue a quad of alpha 0 like any other.
    if (color.a == 0)
        return;
    if (texture.slicing.width > 0.0f) {
        drawNineSlice(destination, texture, depth, scale, color, clip);
        return;
    }
    queueClipped(destination, textureRect, texture.id, depth, color, clip);
}

void Renderer::drawTextureById(const Rect& destination, std::uint32_t id, float depth, Color color,
                               const Rect& textureRect, float scale)
{
    if (color.a == 0)
        return;
    drawTexture(destination, TextureCache::findById(id), depth, color, textureRect, scale, Rect());
}

void Renderer::drawTile(const Rect& destination, const TileSheet& sheet, int tile, float depth, float scale,
                        Color color, const Rect& clip)
{
    if (!sheet.hasTile(tile))
        return;
    const auto index = static_cast<std::size_t>(tile);
    // The region list may be shorter than the grid; tiles past its end, or with a region of width
    // 0, are drawn plain.
    if (index < sheet.regions.size() && sheet.regions[index].width > 0.0f) {
        drawTileNineSlice(destination, sheet, tile, depth, scale, color, clip);
        return;
    }
    queueClipped(destination, sheet.tileUv(tile), sheet.texture.id, depth, color, clip);
}

void Renderer::drawTextureMasked(const Rect& destination, const Rect& textureRect, std::uint32_t texture,
                                 std::uint32_t mask, float depth, Color color)
{
    batch().addQuad(destination, textureRect, texture, mask, depth, color);
}

void Renderer::drawTileMasked(const Rect& destination, const TileSheet& sheet, std::uint32_t mask, int tile,
                              float depth, Color color)
{
    if (!sheet.hasTile(tile))
        return;
    batch().addQuad(destination, sheet.tileUv(tile), sheet.texture.id, mask, depth, color);
}

void Renderer::drawNineSlice(const Rect& destination, const Texture& texture, float depth, float scale,
                             Color color, const Rect& clip)
{
    queueNineSlice(destination, static_cast<float>(texture.width), static_cast<float>(texture.height),
                   texture.slicing, Rect(0.0f, 0.0f, 1.0f, 1.0f), texture.id, depth, scale, color, clip);
}

void Renderer::drawTileNineSlice(const Rect& destination, const TileSheet& sheet, int tile, float depth,
                                 float scale, Color color, const Rect& clip)
{
    if (!sheet.hasTile(tile))
        return;
    const auto index = static_cast<std::size_t>(tile);
    const Rect slicing = index < sheet.regions.size() ? sheet.regions[index] : Rect();
    // The slicing is in pixels of one tile, so the tile's size stands for the picture's, and
    // tileUv() places the result in the sheet.
    queueNineSlice(destination, static_cast<float>(sheet.tileWidth), static_cast<float>(sheet.tileHeight),
                   slicing, sheet.tileUv(tile), sheet.texture.id, depth, scale, color, clip);
}

std::vector<QueuedQuad> Renderer::queuedQuads() const
{
    // A const method cannot create the batch, so none yet means an empty list. The qualifier is
    // needed because the member's name hides the free function.
    return spriteBatch ? Kelvane::queuedQuads(*spriteBatch) : std::vector<QueuedQuad>{};
}

} // namespace Kelvane
