#pragma once
// A backend without a graphics driver: it hands out names and remembers what would have been drawn,
// so textures, batches and whole screens can be checked headless.

#include "Kelvane/render/GpuBackend.h"

#include <map>
#include <set>

namespace Kelvane {

class RecordingGpuBackend final : public GpuBackend
{
  public:
    struct TextureUpload
    {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> pixels;
        TextureLayout layout = TextureLayout::Repeat;
    };

    struct Pass
    {
        glm::mat4 projection{1.0f};
        Rect viewport;
    };

    std::uint32_t nextName = 1;
    int texturesGenerated = 0;
    int textureUploads = 0;
    std::map<std::uint32_t, TextureUpload> textures; // latest upload per live texture name
    std::set<std::uint32_t> liveTextures;            // generated and not deleted since
    int texturesDeleted = 0;
    int deletesOfDeadNames = 0; // a name deleted twice, or never generated: on a driver it may be another's
    std::vector<std::string> programsBuilt;          // the vertex shader path of each build
    int vertexArraysCreated = 0;
    std::vector<Pass> passes;
    int passesEnded = 0;
    std::vector<glm::mat4> projectionsLoaded; // by loadProjection, outside beginPass
    bool keepVertices = true;
    std::vector<Vertex> uploadedVertices; // the latest upload
    int vertexUploads = 0;
    std::vector<RenderBatch> drawnBatches; // every batch drawn, in order

    std::uint32_t generateTexture() override;
    void uploadTexture(std::uint32_t texture, int width, int height, const std::uint8_t* rgba,
                       TextureLayout layout) override;
    void deleteTexture(std::uint32_t texture) override;
    void buildProgram(ShaderProgram& program, const std::string& vertexPath, const std::string& fragmentPath,
                      ShaderLocations& locations) override;
    void createVertexArray(std::uint32_t& vertexArray, std::uint32_t& vertexBuffer) override;
    void beginPass(const ShaderProgram& program, const ShaderLocations& locations,
                   const glm::mat4& projection, const Rect& viewport) override;
    void loadProjection(const ShaderLocations& locations, const glm::mat4& projection) override;
    void uploadVertices(std::uint32_t vertexBuffer, const std::vector<Vertex>& vertices) override;
    void drawBatches(std::uint32_t vertexArray, const std::vector<RenderBatch>& batches) override;
    void endPass(const ShaderProgram& program) override;
};

} // namespace Kelvane
