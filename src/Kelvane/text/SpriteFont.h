#pragma once
// A TrueType font rendered once at one size into a texture atlas; draws text as quads of that atlas,
// interpreting colour and link mark-up, wrapping to a width and recording where links were drawn.

#include "Kelvane/render/Color.h"
#include "Kelvane/render/Rect.h"
#include "Kelvane/text/Markup.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

// SDL_ttf's font, as its header declares it.
struct _TTF_Font;

namespace Kelvane {

class SpriteBatch;

struct CharGlyph
{
    std::string character;
    Rect textureRect; // atlas units
    int pixelX = 0, pixelY = 0, pixelWidth = 0, pixelHeight = 0;
    glm::vec2 size{0.0f, 0.0f};
};

enum class TextAlign { Left = 0, Middle = 1, Right = 2 };

class SpriteFont
{
  public:
    static constexpr int firstCharacter = 32;

    ColorRanges colorRanges;
    std::vector<TextLink> links;
    Color linkColor;
    Color hoverLinkColor;

    SpriteFont() = default;
    ~SpriteFont();
    SpriteFont(const SpriteFont&) = delete;
    SpriteFont& operator=(const SpriteFont&) = delete;

    // False, logged, when the file is no font that opens. A size whose atlas would exceed 4096 x 4096
    // is halved until it fits; pointSize() still answers the size asked for.
    bool init(const std::string& path, int pointSize);
    void dispose();

    void parseMarkup(std::string& text, Color defaultColor);
    // Inserts line breaks so that no line measures wider than `wrapWidth`; 0 leaves the text alone.
    void wrapText(std::string& text, int wrapWidth, Color defaultColor, bool markup);
    // Queues the text's quads and returns the rectangle the text occupies.
    Rect draw(SpriteBatch& batch, const std::string& text, glm::vec2 position, float depth, Color color,
              int alignment, int wrapWidth, float scrollOffset, float lowerLimit, bool markup,
              const Rect& clip, glm::vec2 mouse);

    // Byte by byte: printable ASCII as its own glyph, every other byte as the width of a space.
    float byteAdvance(char byte) const;
    float measureLine(const std::string& text, std::size_t from, std::size_t to) const;

    int lineHeight() const { return height; }
    int glyphCount() const { return count; }
    std::uint32_t texture() const { return atlas; }
    int atlasWidth() const { return width; }
    int atlasHeight() const { return heightPx; }
    const std::string& path() const { return fontPath; }
    int pointSize() const { return size; }
    const std::vector<CharGlyph>& glyphArray() const { return glyphs; }
    const CharGlyph* glyphFor(std::string_view character) const;

    // The characters the atlas holds, in atlas order.
    static std::vector<std::string> characterList();
    // Drops the atlases rasterised so far: the next init of any font builds it from its file.
    static void forgetBuiltAtlases();

    // What rasterising one file at one size gives, before it is uploaded.
    struct BuiltAtlas
    {
        int height = 0;
        int count = 0;
        int width = 0;
        int heightPx = 0;
        std::vector<CharGlyph> glyphs;
        std::map<std::string, CharGlyph, std::less<>> glyphMap;
        std::vector<std::uint8_t> pixels;
    };

  private:
    // The glyph atlas of the open font; false when no atlas of the largest side holds it.
    bool buildAtlas(_TTF_Font* font, int pointSize, BuiltAtlas& out);
    // Takes the built tables and uploads the pixels as this font's own texture.
    void adopt(const BuiltAtlas& built);

    void shiftPositions(int from);

    // A text as it is drawn: its mark-up parsed and its lines wrapped, with the colour ranges, links
    // and line widths that gives. Interface texts are drawn unchanged frame after frame, so each is
    // laid out once, kept by the text itself and checked against what its layout depends on.
    struct Layout
    {
        Color color;
        int wrapWidth = 0;
        bool markup = false;
        std::string text;
        ColorRanges colorRanges;
        std::vector<TextLink> links;
        std::vector<std::size_t> lineStarts;
        std::vector<float> lineWidths;
    };
    const Layout& layoutOf(const std::string& text, Color color, int wrapWidth, bool markup);
    std::unordered_map<std::string, Layout> layouts;
    // One character of a text being drawn, until the links' colours are known.
    struct TextQuad
    {
        Rect destination;
        Rect uv;
        Color color;
        int position = 0;
    };
    std::vector<TextQuad> quads_;

    std::vector<CharGlyph> glyphs; // count + 1 entries, the last one the fallback
    std::map<std::string, CharGlyph, std::less<>> glyphMap;
    // glyphMap's entries of the one-byte characters: a drawn text is looked up character by character.
    std::array<const CharGlyph*, 128> byteGlyphs{};
    void indexByteGlyphs();
    int count = 0;
    int height = 0;
    std::uint32_t atlas = 0;
    int width = 0;
    int heightPx = 0;
    std::string fontPath;
    int size = 0;
};

} // namespace Kelvane
