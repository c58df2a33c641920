#pragma once
// The only door from drawing to the graphics driver. Everything before it (queued quads, sorting,
// batching, clipping, tile and nine-slice geometry, camera maths) runs without an OpenGL context;
// tests install a recording backend, the game uses the OpenGL one.

#include "Kelvane/render/Rect.h"
#include "Kelvane/render/RenderBatch.h"
#include "Kelvane/render/Vertex.h"

#include <cstdint>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

namespace Kelvane {

class ShaderProgram;

// Uniform locations of the texture shading program.
struct ShaderLocations
{
    int genericTexture = 0;
    int maskTexture = 0;
    int projection = 0;
};

// How a texture is sampled. Pictures repeat past their edges; a font atlas is read pixel for pixel, so
// its glyphs never pick up a neighbour from the opposite edge. Every texture is read from its one full
// size level with the nearest texel: smaller levels would never be read, and making them on each upload
// (the minimap uploads every turn) cost a software renderer a great deal.
enum class TextureLayout
{
    Repeat,
    ClampSingleLevel,
};

class GpuBackend
{
  public:
    virtual ~GpuBackend() = default;

    virtual std::uint32_t generateTexture() = 0;
    // RGBA pixels, first image row first, into an existing texture name.
    virtual void uploadTexture(std::uint32_t texture, int width, int height, const std::uint8_t* rgba,
                               TextureLayout layout) = 0;
    // Frees the texture and its name; 0 is ignored.
    virtual void deleteTexture(std::uint32_t texture) = 0;

    // Compiles and links a renderer's program from the two shader files and finds its uniforms;
    // any failure ends the program.
    virtual void buildProgram(ShaderProgram& program, const std::string& vertexPath,
                              const std::string& fragmentPath, ShaderLocations& locations) = 0;
    // Generates whichever of the two names is still 0 and declares the vertex layout.
    virtual void createVertexArray(std::uint32_t& vertexArray, std::uint32_t& vertexBuffer) = 0;

    virtual void beginPass(const ShaderProgram& program, const ShaderLocations& locations,
                           const glm::mat4& projection, const Rect& viewport) = 0;
    virtual void loadProjection(const ShaderLocations& locations, const glm::mat4& projection) = 0;
    virtual void uploadVertices(std::uint32_t vertexBuffer, const std::vector<Vertex>& vertices) = 0;
    virtual void drawBatches(std::uint32_t vertexArray, const std::vector<RenderBatch>& batches) = 0;
    virtual void endPass(const ShaderProgram& program) = 0;
};

// The backend in use: the OpenGL one unless a ScopedGpuBackend is alive. Main thread only.
GpuBackend& gpuBackend();

// Puts `backend` in use for its own lifetime, then restores the previous one.
class ScopedGpuBackend
{
  public:
    explicit ScopedGpuBackend(GpuBackend& backend);
    ~ScopedGpuBackend();
    ScopedGpuBackend(const ScopedGpuBackend&) = delete;
    ScopedGpuBackend& operator=(const ScopedGpuBackend&) = delete;

  private:
    GpuBackend* previous;
};

} // namespace Kelvane
