/*
 * Declares a backend that holds no state of its own: texture names, buffers, programs and uniform
 * locations all come from the caller, who keeps them between calls.
 */
#pragma once
// The OpenGL backend of the game: needs a current context with GLEW loaded.

#include "Kelvane/render/GpuBackend.h"

namespace Kelvane {

class GlBackend final : public GpuBackend
{
  public:
    std::uint32_t generateTexture() override;
    void uploadTexture(std::uint32_t texture, int width, int height, const std::uint8_t* rgba,
                       TextureLayout layout) override;
    void deleteTexture(std::uint32_t texture) override;
    void buildProgram(ShaderProgram& program, const std::string& vertexPath, const std::string& fragmentPath,
                      ShaderLocations& locations) override;
    void createVertexArray(std::uint32_t& vertexArray, std::uint32_t& vertexBuffer) override;
    // Puts the program in use, so it comes before drawBatches and before any further
    // loadProjection in the same pass.
    void beginPass(const ShaderProgram& program, const ShaderLocations& locations,
                   const glm::mat4& projection, const Rect& viewport) override;
    void loadProjection(const ShaderLocations& locations, const glm::mat4& projection) override;
    // Replaces the buffer's whole content; the first vertex of each batch then counts from the
    // start of this list.
    void uploadVertices(std::uint32_t vertexBuffer, const std::vector<Vertex>& vertices) override;
    void drawBatches(std::uint32_t vertexArray, const std::vector<RenderBatch>& batches) override;
    void endPass(const ShaderProgram& program) override;
};

} // namespace Kelvane
