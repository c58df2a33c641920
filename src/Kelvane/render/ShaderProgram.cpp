/*
 * Compiles, links and activates an OpenGL program made from two source files. The calls have an
 * order: compileShaders() creates the objects, addAttribute() numbers the vertex inputs, and
 * linkShaders() puts those numbers into effect and releases the shaders; uniform lookups and use()
 * need the linked program. The attribute count gathered before linking also tells use() and
 * unuse() how many arrays to switch. Failed steps end in fatalError(), after printing the driver's
 * log when compiling or linking went wrong.
 */
#include "Kelvane/render/ShaderProgram.h"

#include "Kelvane/io/Files.h"

#include <cstdio>
#include <string>
#include <vector>

#include <GL/glew.h>

namespace Kelvane {

namespace {

std::string readShaderSource(const std::string& path)
{
    std::string source;
    if (!readFile(path, source))
        fatalError("Unable to read shader file " + path);
    return source;
}

void printInfoLog(std::uint32_t object, bool isProgram)
{
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // OpenGL counts the terminator in the length and reports 0 when there is no log; the one-byte
    // minimum keeps the text terminated even then.
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    if (isProgram)
        glGetProgramInfoLog(object, length, &length, log.data());
    else
        glGetShaderInfoLog(object, length, &length, log.data());
    std::printf("%s\n", log.data());
}

} // namespace

void ShaderProgram::compileShaders(const std::string& vertexPath, const std::string& fragmentPath)
{
    // Both files are read before any OpenGL object is created, so an unreadable path leaves none
    // behind.
    const std::string vertexSource = readShaderSource(vertexPath);
    const std::string fragmentSource = readShaderSource(fragmentPath);

    program = glCreateProgram();
    vertexShader = glCreateShader(GL_VERTEX_SHADER);
    if (vertexShader == 0)
        fatalError("Vertex shader failed to be created!");
    fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    if (fragmentShader == 0)
        fatalError("Fragment shader failed to be created!");

    compileShader(vertexSource, "Vertex Shader", vertexShader);
    compileShader(fragmentSource, "Fragment Shader", fragmentShader);
}

void ShaderProgram::compileShader(const std::string& source, const std::string& name, std::uint32_t shader)
{
    const char* text = source.c_str();
    // Null lengths tell OpenGL that the source ends at its terminating zero.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);

    GLint compiled = GL_FALSE;
    // glCompileShader() returns no result, so the status has to be asked for.
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_FALSE) {
        // The log belongs to the shader object and must be printed before the object is deleted.
        printInfoLog(shader, false);
        glDeleteShader(shader);
        fatalError("Shader " + name + " failed to compile");
    }
}

void ShaderProgram::addAttribute(const std::string& name)
{
    // Locations follow the order of the calls, 0, 1, 2 and so on, so that order must match the
    // vertex layout.
    glBindAttribLocation(program, static_cast<GLuint>(attributes++), name.c_str());
}

void ShaderProgram::linkShaders()
{
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);

    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_FALSE) {
        printInfoLog(program, true);
        glDeleteProgram(program);
        glDeleteShader(vertexShader);
        glDeleteShader(fragmentShader);
        fatalError("Shaders failed to link!");
    }

    // The linked program keeps its own executable. A shader deleted while attached would only be
    // marked for deletion, so detaching comes first.
    glDetachShader(program, vertexShader);
    glDetachShader(program, fragmentShader);
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
}

int ShaderProgram::getUniformLocation(const std::string& name) const
{
    // Gives -1 for a name that is not an active uniform, which includes one the shader declares
    // but does not use.
    return glGetUniformLocation(program, name.c_str());
}

void ShaderProgram::use() const
{
    glUseProgram(program);
    // Three attributes enable arrays 0, 1 and 2; unuse() disables the same ones.
    for (int i = 0; i < attributes; ++i)
        glEnableVertexAttribArray(static_cast<GLuint>(i));
}

void ShaderProgram::unuse() const
{
    glUseProgram(0);
    for (int i = 0; i < attributes; ++i)
        glDisableVertexAttribArray(static_cast<GLuint>(i));
}

} // namespace Kelvane
