#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/render/ShaderProgram.h"

// The sources are read before any OpenGL call, so this needs no context.
TEST(ShaderProgram, MissingSourceFileEndsTheProgram)
{
    TempWorkFolder folder;
    writeTestFile("Shaders/textureShading.frag", "void main() {}\n");
    Kelvane::ShaderProgram program;
    EXPECT_EXIT(program.compileShaders("Shaders/textureShading.vert", "Shaders/textureShading.frag"),
                testing::ExitedWithCode(2), "Unable to read shader file Shaders/textureShading.vert");
}
