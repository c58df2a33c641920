#pragma once
// The GLSL program every quad is drawn with. Needs a current OpenGL context.

#include <cstdint>
#include <string>

namespace Kelvane {

class ShaderProgram
{
  public:
    // Reads both files, creates the program and both shaders and compiles them; ends the program
    // when a file cannot be read or a shader cannot be created or compiled.
    void compileShaders(const std::string& vertexPath, const std::string& fragmentPath);
    void compileShader(const std::string& source, const std::string& name, std::uint32_t shader);
    // Binds the next attribute location to `name`; must precede linking.
    void addAttribute(const std::string& name);
    void linkShaders();
    int getUniformLocation(const std::string& name) const;
    // Makes the program current and enables attribute arrays 0 .. attributeCount - 1.
    void use() const;
    void unuse() const;

    int attributeCount() const { return attributes; }
    std::uint32_t programId() const { return program; }

  private:
    int attributes = 0;
    std::uint32_t program = 0;
    std::uint32_t vertexShader = 0;
    std::uint32_t fragmentShader = 0;
};

} // namespace Kelvane
