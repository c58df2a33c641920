/*
 * Turns the renderer's requests into OpenGL calls. Setup builds a program and a vertex array once;
 * a frame then uploads its vertices and draws batches between beginPass and endPass. The vertex
 * array remembers its buffer and layout, so drawing binds only the array. Attribute indices and
 * texture units are fixed numbers that have to agree between setup, pass start and drawing.
 */
#include "Kelvane/render/GlBackend.h"

#include "Kelvane/io/Files.h"
#include "Kelvane/render/ShaderProgram.h"

#include <cstddef>

#include <GL/glew.h>
#include <glm/gtc/type_ptr.hpp>

namespace Kelvane {

namespace {

// OpenGL reports -1 for a misspelt uniform and also for one the shader declares but does not use,
// so either stops the game here.
int requireUniform(const ShaderProgram& program, const std::string& name)
{
    const int location = program.getUniformLocation(name);
    if (location == -1)
        fatalError("Uniform " + name + " not found in shader");
    return location;
}

// With a buffer bound to GL_ARRAY_BUFFER, OpenGL reads the pointer argument of an attribute as a
// byte offset into that buffer.
const void* byteOffset(std::size_t offset)
{
    return reinterpret_cast<const void*>(offset);
}

} // namespace

std::uint32_t GlBackend::generateTexture()
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    return texture;
}

void GlBackend::uploadTexture(std::uint32_t texture, int width, int height, const std::uint8_t* rgba,
                              TextureLayout layout)
{
    const bool repeat = layout == TextureLayout::Repeat;
    // Binds on whichever texture unit is active, which is unit 1 after drawBatches. Clearing that
    // binding at the end does no harm to drawing, as each batch binds both units again.
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    // OpenGL's default minifying filter expects smaller levels, and a texture without them would
    // count as incomplete. GL_NEAREST and a maximum level of 0 make the single level enough.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GlBackend::deleteTexture(std::uint32_t texture)
{
    const GLuint name = texture;
    if (name != 0)
        glDeleteTextures(1, &name);
}

void GlBackend::buildProgram(ShaderProgram& program, const std::string& vertexPath,
                             const std::string& fragmentPath, ShaderLocations& locations)
{
    program.compileShaders(vertexPath, fragmentPath);
    program.addAttribute("vertexPosition");
    program.addAttribute("vertexColor");
    program.addAttribute("vertexUV");
    program.linkShaders();
    // Uniform locations exist only once the program is linked, so these lookups come last.
    locations.genericTexture = requireUniform(program, "genericTexture");
    locations.maskTexture = requireUniform(program, "maskTexture");
    locations.projection = requireUniform(program, "P");
}

void GlBackend::createVertexArray(std::uint32_t& vertexArray, std::uint32_t& vertexBuffer)
{
    if (vertexArray == 0)
        glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    if (vertexBuffer == 0)
        glGenBuffers(1, &vertexBuffer);
    // The buffer must be bound before the attribute pointers are set, because each pointer records
    // the buffer bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);

    for (GLuint i = 0; i < 4; ++i)
        glEnableVertexAttribArray(i);
    constexpr GLsizei stride = sizeof(Vertex);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(Vertex, x)));
    // GL_TRUE scales the colour bytes to 0 to 1, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, byteOffset(offsetof(Vertex, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(Vertex, u)));
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(Vertex, maskU)));

    glBindVertexArray(0);
}

void GlBackend::beginPass(const ShaderProgram& program, const ShaderLocations& locations,
                          const glm::mat4& projection, const Rect& viewport)
{
    // glUniform calls act on the program in use, so this comes before the sampler and projection
    // values are set.
    program.use();
    glViewport(static_cast<GLint>(viewport.x()), static_cast<GLint>(viewport.y()),
               static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
    // The samplers hold unit numbers, not texture names: 0 and 1 match GL_TEXTURE0 and GL_TEXTURE1
    // in drawBatches.
    glUniform1i(locations.genericTexture, 0);
    glUniform1i(locations.maskTexture, 1);
    loadProjection(locations, projection);
}

void GlBackend::loadProjection(const ShaderLocations& locations, const glm::mat4& projection)
{
    // GL_FALSE means no transposing, as glm already stores matrices column by column.
    glUniformMatrix4fv(locations.projection, 1, GL_FALSE, glm::value_ptr(projection));
}

void GlBackend::uploadVertices(std::uint32_t vertexBuffer, const std::vector<Vertex>& vertices)
{
    const auto bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex));
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // Re-specifying the storage first lets the driver hand out fresh memory instead of waiting
    // for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlBackend::drawBatches(std::uint32_t vertexArray, const std::vector<RenderBatch>& batches)
{
    glBindVertexArray(vertexArray);
    for (const RenderBatch& batch : batches) {
        // Without a depth test, later batches cover earlier ones, so the order of the list decides
        // what ends up on top.
        glDisable(GL_DEPTH_TEST);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, batch.texture);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, batch.mask);
        glDrawArrays(GL_TRIANGLES, batch.firstVertex, batch.vertexCount);
    }
    glBindVertexArray(0);
}

void GlBackend::endPass(const ShaderProgram& program)
{
    program.unuse();
}

} // namespace Kelvane
