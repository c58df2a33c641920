#pragma once
// A real TrueType font for the text tests (Debian package fonts-dejavu-core), built on the recording backend.

#include "../render/RenderTestSupport.h"

#include "Kelvane/text/SpriteFont.h"

#include <filesystem>
#include <string>

inline const char* dejaVuPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontTest : public RecordingGpuTest
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(dejaVuPath)) << "install fonts-dejavu-core";
        font.init(dejaVuPath, 16);
    }

    float width(const std::string& text) const { return font.measureLine(text, 0, text.size()); }
    float advance(const std::string& character) const { return font.glyphFor(character)->size.x; }

    Kelvane::SpriteFont font;
};
