/*
 * Answers the renderer's driver calls by counting them and storing their arguments in public
 * fields. Texture, vertex array and buffer names come from one counter, so no name is handed out
 * twice. Passes, projections and drawn batches are appended to lists that no method here clears,
 * so they run on from pass to pass, while the stored vertices are replaced by each upload that is
 * kept.
 */
#include "Kelvane/render/RecordingGpuBackend.h"

namespace Kelvane {

std::uint32_t RecordingGpuBackend::generateTexture()
{
    ++texturesGenerated;
    liveTextures.insert(nextName);
    return nextName++;
}

void RecordingGpuBackend::uploadTexture(std::uint32_t texture, int width, int height,
                                        const std::uint8_t* rgba, TextureLayout layout)
{
    ++textureUploads;
    TextureUpload& upload = textures[texture];
    upload.width = width;
    upload.height = height;
    upload.layout = layout;
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // Null pixels still record the size and layout, but drop the contents of an earlier upload to
    // that name.
    if (rgba)
        upload.pixels.assign(rgba, rgba + bytes);
    else
        upload.pixels.clear();
}

void RecordingGpuBackend::deleteTexture(std::uint32_t texture)
{
    if (texture == 0)
        return;
    ++texturesDeleted;
    // erase() returns how many names it removed, so 0 means this one was not live.
    if (liveTextures.erase(texture) == 0)
        ++deletesOfDeadNames;
    textures.erase(texture);
}

void RecordingGpuBackend::buildProgram(ShaderProgram&, const std::string& vertexPath, const std::string&,
                                       ShaderLocations& locations)
{
    programsBuilt.push_back(vertexPath);
    // Fixed, distinct locations; no shader file is read and the program object is left untouched.
    locations = ShaderLocations{0, 1, 2};
}

void RecordingGpuBackend::createVertexArray(std::uint32_t& vertexArray, std::uint32_t& vertexBuffer)
{
    ++vertexArraysCreated;
    // Names that are already set are kept; a fresh backend gives out array 1 and buffer 2.
    if (vertexArray == 0)
        vertexArray = nextName++;
    if (vertexBuffer == 0)
        vertexBuffer = nextName++;
}

void RecordingGpuBackend::beginPass(const ShaderProgram&, const ShaderLocations&, const glm::mat4& projection,
                                    const Rect& viewport)
{
    passes.push_back(Pass{projection, viewport});
}

void RecordingGpuBackend::loadProjection(const ShaderLocations&, const glm::mat4& projection)
{
    projectionsLoaded.push_back(projection);
}

void RecordingGpuBackend::uploadVertices(std::uint32_t, const std::vector<Vertex>& vertices)
{
    ++vertexUploads;
    // The upload is counted even when the copy is switched off.
    if (keepVertices)
        uploadedVertices = vertices;
}

void RecordingGpuBackend::drawBatches(std::uint32_t, const std::vector<RenderBatch>& batches)
{
    drawnBatches.insert(drawnBatches.end(), batches.begin(), batches.end());
}

void RecordingGpuBackend::endPass(const ShaderProgram&)
{
    ++passesEnded;
}

} // namespace Kelvane
