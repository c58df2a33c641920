/*
 * Turns a font file into a texture atlas of a fixed character set and draws text as quads cut from
 * it. Loading takes a rasterised atlas from a store shared by all fonts, or builds one from the
 * file, and then copies its tables and uploads its pixels as the font's own texture. Drawing first
 * gets a layout, with mark-up parsed, lines wrapped and line widths measured, which is kept until
 * the glyphs change or the store fills up. It then walks the characters, clips them, records where
 * links fall and queues the quads. Colour ranges, links and line starts are all byte positions in
 * the laid-out text, so code that inserts bytes has to move them.
 */
#include "Kelvane/text/SpriteFont.h"

#include "Kelvane/io/Files.h"
#include "Kelvane/render/ClipQuad.h"
#include "Kelvane/render/GpuBackend.h"
#include "Kelvane/render/SpriteBatch.h"
#include "Kelvane/util/TextUtils.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <fmt/format.h>

#include <sys/stat.h>

namespace Kelvane {

namespace {

constexpr int maxAtlasSide = 4096;
// Texts whose numbers change would otherwise gather layouts without end.
constexpr std::size_t mostLayouts = 512;

// Handles code points up to 0xFFFF in one to three bytes. For 0x430 the two-byte branch gives 0xD0
// 0xB0.
std::string utf8(char32_t code)
{
    std::string out;
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    return out;
}

// Zero and negative values give 1; 300 gives 512.
int powerOfTwoAtLeast(int value)
{
    int p = 1;
    while (p < value)
        p *= 2;
    return p;
}

struct Partition
{
    std::vector<std::vector<int>> rows; // entry indexes per row, in list order
    int width = 0;
    int height = 0;
};

// Deals the entries into `rowCount` rows, each to the narrowest row so far (the lowest on a tie).
Partition dealRows(const std::vector<int>& widths, int rowCount, int gap)
{
    Partition p;
    p.rows.resize(static_cast<std::size_t>(rowCount));
    // Each row starts with one gap and adds one after every entry, so the width includes both
    // margins. Widths 10, 4 and 6 in two rows with a gap of 1 give rows of 12 and 13, and a
    // partition 13 wide.
    std::vector<int> rowWidths(static_cast<std::size_t>(rowCount), gap);
    for (std::size_t i = 0; i < widths.size(); ++i) {
        std::size_t best = 0;
        for (std::size_t r = 1; r < rowWidths.size(); ++r)
            if (rowWidths[r] < rowWidths[best])
                best = r;
        p.rows[best].push_back(static_cast<int>(i));
        rowWidths[best] += widths[i] + gap;
    }
    for (int w : rowWidths)
        p.width = std::max(p.width, w);
    return p;
}

struct SurfaceFree
{
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// White glyph pixels as RGBA bytes, top row first.
Surface renderGlyph(TTF_Font* font, const std::string& character)
{
    // A character that cannot be rendered gives null, which buildAtlas treats as a glyph of zero
    // width.
    Surface rendered(TTF_RenderUTF8_Blended(font, character.c_str(), SDL_Color{255, 255, 255, 255}));
    if (!rendered)
        return nullptr;
    // RGBA32 fixes the order of the bytes in memory on any machine, so buildAtlas can copy rows
    // without converting them.
    return Surface(SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

// Which file a built atlas came from: a font file replaced under the same name is built anew.
struct FontFileKey
{
    std::string path;
    int pointSize = 0;
    // The file's identity and its size, last write and last change, in nanoseconds.
    std::array<long long, 5> file{};

    // Gives the ordering std::map needs: path, then size, then the file's stamp.
    auto operator<=>(const FontFileKey&) const = default;
};

// False when the file cannot be looked at; an atlas is then neither taken from nor kept for later.
bool stampFontFile(FontFileKey& key)
{
    struct stat status {};
    if (::stat(key.path.c_str(), &status) != 0)
        return false;
    auto nanoseconds = [](const timespec& time) { return time.tv_sec * 1'000'000'000LL + time.tv_nsec; };
    // The change time is included because a copying tool can set the write time back to an old
    // value, while the system updates the change time itself.
    key.file = {static_cast<long long>(status.st_dev), static_cast<long long>(status.st_ino),
                static_cast<long long>(status.st_size), nanoseconds(status.st_mtim),
                nanoseconds(status.st_ctim)};
    return true;
}

// Every screen's renderers ask for the same few fonts at the same sizes, on each entry; the glyphs
// are rasterised once per file and size, and each renderer uploads its own texture from the copy.
std::mutex builtLock;
// Does no locking of its own: the caller holds builtLock for as long as it uses the map or an
// entry in it.
std::map<FontFileKey, SpriteFont::BuiltAtlas>& builtAtlases()
{
    static std::map<FontFileKey, SpriteFont::BuiltAtlas> atlases;
    return atlases;
}
// Font files and sizes come from mods and settings; the copies stay few unless they keep changing.
constexpr std::size_t mostBuiltAtlases = 48;

} // namespace

// Printable ASCII has to come first and without holes, because byteAdvance finds a glyph by
// subtracting firstCharacter from the byte. Some characters appear more than once; each gets its
// own atlas cell, and the map keeps the one placed last.
std::vector<std::string> SpriteFont::characterList()
{
    std::vector<std::string> list;
    for (char32_t c = 32; c <= 126; ++c)
        list.push_back(utf8(c));
    // 0x3A2 is an unassigned code point amid the Greek capitals. The Latin ranges below likewise
    // leave out the multiplication and division signs, 0xD7 and 0xF7.
    for (char32_t c = 0x391; c <= 0x3A9; ++c)
        if (c != 0x3A2)
            list.push_back(utf8(c));
    for (char32_t c = 0x430; c <= 0x44F; ++c)
        list.push_back(utf8(c));
    for (char32_t c = 0xC0; c <= 0xDE; ++c)
        if (c != 0xD7)
            list.push_back(utf8(c));
    for (char32_t c = 0xE0; c <= 0xFE; ++c)
        if (c != 0xF7)
            list.push_back(utf8(c));
    for (const char* group :
         {"Łłß€£¥₽$¢₩€£",
          "ĆćČčĘęƏəğĞĦħÍíİıjĴĵŁłĽľŃńŇňÖöÓóŐőΠπΡρῬρŚśŠšŢţŤťŨũŪūŲųŴŵÝýŽžŻżŹźšščžʒđĐÅåÄäÆæØøÖö",
          "абвгдежзийклмнопфстухцчшщъьыэюя"})
        for (std::string& c : splitUtf8(group))
            list.push_back(std::move(c));
    return list;
}

SpriteFont::~SpriteFont()
{
    dispose();
}

// Tries the shared store first and otherwise reads, rasterises and stores. A file that cannot be
// opened leaves the font's present glyphs and texture untouched, because only adopt replaces them.
bool SpriteFont::init(const std::string& path, int pointSize)
{
    if (TTF_WasInit() == 0)
        TTF_Init();
    // The path comes from mod data: a pipe or a device would block the reader.
    std::error_code error;
    const bool regular = std::filesystem::is_regular_file(path, error) && pointSize > 0;
    FontFileKey key{path, pointSize, {}};
    // The stamp is taken before the file is read, so a file replaced in between no longer matches
    // this key at the next init and is rasterised again.
    const bool stamped = regular && stampFontFile(key);
    if (stamped) {
        std::lock_guard lock(builtLock);
        const auto built = builtAtlases().find(key);
        if (built != builtAtlases().end()) {
            adopt(built->second);
            fontPath = path;
            size = pointSize;
            return true;
        }
    }
    // Read whole: FreeType reading the file itself seeks and reads a few bytes at a time.
    std::string bytes;
    TTF_Font* font = nullptr;
    // SDL takes the size as an int, hence the limit. The argument 1 hands the stream over to
    // SDL_ttf, which closes it together with the font.
    if (regular && readFile(path, bytes) && bytes.size() <= static_cast<std::size_t>(INT_MAX))
        font = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, pointSize);
    if (!font) {
        logError(fmt::format("Failed to open TTF font {} at size {}: {}", path, pointSize,
                             error ? error.message() : std::string(SDL_GetError())));
        return false;
    }
    BuiltAtlas atlasData;
    const bool built = buildAtlas(font, pointSize, atlasData);
    TTF_CloseFont(font);
    if (!built && pointSize > 1) {
        logError(fmt::format("The TTF font {} of size {} does not fit a texture; trying size {}.", path,
                             pointSize, pointSize / 2));
        // The nested call halves again if needed, 200 to 100 to 50, and stores the atlas under the
        // size that fitted.
        if (!init(path, pointSize / 2))
            return false;
    } else if (!built) {
        return false;
    } else {
        adopt(atlasData);
        // adopt copies from the atlas, so it has to run before the atlas is moved into the store.
        // A full store is emptied as a whole; fonts in use hold their own copies and are not
        // affected.
        if (stamped) {
            std::lock_guard lock(builtLock);
            if (builtAtlases().size() >= mostBuiltAtlases)
                builtAtlases().clear();
            builtAtlases().emplace(std::move(key), std::move(atlasData));
        }
    }
    // After halving, this overwrites the smaller size the nested call recorded, so pointSize()
    // answers the size asked for.
    fontPath = path;
    size = pointSize;
    return true;
}

// Renders every character, picks the number of rows that needs the smallest power-of-two texture,
// and copies the images into it with their positions. Touches only `out`, so a failed build leaves
// the font as it was.
bool SpriteFont::buildAtlas(TTF_Font* font, int pointSize, BuiltAtlas& out)
{
    const std::vector<std::string> characters = characterList();
    out.height = TTF_FontHeight(font);
    // The extra entry has no character: it takes part in the dealing with zero width and is
    // skipped when the glyphs are placed.
    out.count = static_cast<int>(characters.size()) + 1;
    const int count = out.count;
    const int height = out.height;
    // Integer division: sizes below 8 get no gap at all.
    const int gap = pointSize / 8;

    std::vector<Surface> images(characters.size());
    std::vector<int> widths(static_cast<std::size_t>(count), 0);
    for (std::size_t i = 0; i < characters.size(); ++i) {
        images[i] = renderGlyph(font, characters[i]);
        if (images[i])
            widths[i] = images[i]->w;
    }

    Partition best;
    bool found = false;
    long long bestArea = static_cast<long long>(maxAtlasSide) * maxAtlasSide;
    // More rows make the atlas narrower and taller. Layouts over the side limit are passed over,
    // equal areas prefer the later one with more rows, and the search ends at the first layout
    // that fits but is larger than the best so far.
    for (int rows = 1; rows <= count; ++rows) {
        Partition p = dealRows(widths, rows, gap);
        p.width = powerOfTwoAtLeast(p.width);
        p.height = powerOfTwoAtLeast(gap + rows * (height + gap));
        if (p.width > maxAtlasSide || p.height > maxAtlasSide)
            continue;
        const long long area = static_cast<long long>(p.width) * p.height;
        if (area > bestArea)
            break;
        best = std::move(p);
        bestArea = area;
        found = true;
    }
    if (!found)
        return false;
    const int width = best.width;
    const int heightPx = best.height;
    out.width = width;
    out.heightPx = heightPx;

    // Rows are laid out upwards from the atlas bottom, as texture v grows upwards; the buffer is top row
    // first.
    std::vector<std::uint8_t>& pixels = out.pixels;
    pixels.assign(static_cast<std::size_t>(width) * heightPx * 4, 0);
    // Turns a row counted from the bottom into a buffer row: in an atlas 256 high, row 0 is buffer
    // row 255.
    auto bufferRow = [&](int bottomUpRow) { return static_cast<std::size_t>(heightPx - 1 - bottomUpRow); };
    std::vector<CharGlyph>& glyphs = out.glyphs;
    // Characters fill the front in list order, the entry at count - 1 stays empty and the fallback
    // sits at count.
    glyphs.assign(static_cast<std::size_t>(count) + 1, CharGlyph{});
    auto& glyphMap = out.glyphMap;
    glyphMap.clear();
    int y = gap;
    for (const std::vector<int>& row : best.rows) {
        int x = gap;
        for (int index : row) {
            if (index >= static_cast<int>(characters.size()))
                continue;
            const SDL_Surface* image = images[static_cast<std::size_t>(index)].get();
            int w = 0, h = 0;
            if (image) {
                w = image->w;
                h = image->h;
                // Image rows run downwards and atlas rows upwards, so the first image row goes to
                // the top of the cell: with y = 5 and h = 20 it lands on row 24 and the last one
                // on row 5.
                for (int r = 0; r < h && y + h - 1 - r < heightPx; ++r) {
                    const auto* source = static_cast<const std::uint8_t*>(image->pixels) + r * image->pitch;
                    std::uint8_t* target = pixels.data() + (bufferRow(y + h - 1 - r) * width + x) * 4;
                    std::memcpy(target, source, static_cast<std::size_t>(std::min(w, width - x)) * 4);
                }
            }
            CharGlyph& glyph = glyphs[static_cast<std::size_t>(index)];
            glyph.character = characters[static_cast<std::size_t>(index)];
            glyph.size = {static_cast<float>(w), static_cast<float>(h)};
            glyph.textureRect =
                Rect(float(x) / width, float(y) / heightPx, float(w) / width, float(h) / heightPx);
            glyph.pixelX = x;
            glyph.pixelY = y;
            glyph.pixelWidth = w;
            glyph.pixelHeight = h;
            glyphMap[glyph.character] = glyph;
            x += w + gap;
        }
        y += height + gap;
    }

    // A small white block at the origin: spaces and plain fills draw from it.
    const int block = gap - 1;
    for (int r = 0; r < block; ++r)
        std::memset(pixels.data() + bufferRow(r) * width * 4, 255, static_cast<std::size_t>(block) * 4);

    CharGlyph& fallback = glyphs[static_cast<std::size_t>(count)];
    fallback.character.assign(1, ' ');
    // The fallback is as wide as the space, which is the first character of the list, so unknown
    // bytes measure like a space.
    fallback.size = glyphs[0].size;
    // Spaces draw with this glyph, so it must show nothing: it takes the empty corner diagonally
    // opposite the white block (no glyph reaches the top gap rows or the left gap columns).
    const int side = std::max(block, 0);
    fallback.textureRect =
        Rect(0.0f, float(heightPx - side) / heightPx, float(side) / width, float(side) / heightPx);
    // Replaces the entry the placing loop made for the space, so that drawn spaces use the
    // fallback's texture area.
    glyphMap[" "] = fallback;
    return true;
}

// The built atlas is copied because it may belong to the shared store. From here on the font
// depends on nothing outside itself except its texture.
void SpriteFont::adopt(const BuiltAtlas& built)
{
    height = built.height;
    count = built.count;
    width = built.width;
    heightPx = built.heightPx;
    glyphs = built.glyphs;
    glyphMap = built.glyphMap;
    // Has to follow the map's assignment, which invalidates the pointers taken from the old
    // entries. The layouts go as well, since their breaks and widths were measured with the old
    // glyphs.
    indexByteGlyphs();
    layouts.clear();
    // A font loaded again into the same object gives up its old atlas.
    gpuBackend().deleteTexture(atlas);
    atlas = gpuBackend().generateTexture();
    gpuBackend().uploadTexture(atlas, width, heightPx, built.pixels.data(), TextureLayout::ClampSingleLevel);
}

// Fonts already initialised keep drawing, as they hold copies of their tables and their own
// textures.
void SpriteFont::forgetBuiltAtlases()
{
    std::lock_guard lock(builtLock);
    builtAtlases().clear();
}

// Can be called again without harm: the texture and the count are reset, so nothing is released
// twice. The destructor relies on this after an explicit call.
void SpriteFont::dispose()
{
    if (atlas != 0)
        gpuBackend().deleteTexture(atlas);
    atlas = 0;
    // Built atlases need no SDL_ttf, so fonts already loaded go on drawing after this; init starts
    // the library again when it finds it shut down.
    if (count > 0 && TTF_WasInit() != 0)
        TTF_Quit();
    count = 0;
    glyphs.clear();
    glyphMap.clear();
    byteGlyphs.fill(nullptr);
    layouts.clear();
    links.clear();
    colorRanges.clear();
}

void SpriteFont::indexByteGlyphs()
{
    for (std::size_t byte = 0; byte < byteGlyphs.size(); ++byte) {
        // The pointers stay valid because std::map does not move its entries; they last until the
        // map is assigned or cleared.
        const auto found = glyphMap.find(std::string_view(std::string(1, static_cast<char>(byte))));
        byteGlyphs[byte] = found == glyphMap.end() ? nullptr : &found->second;
    }
}

// ASCII is read from the array; longer characters are searched in the map by view, without
// building a string. Null means the atlas lacks the character. The pointer holds until the next
// init or dispose.
const CharGlyph* SpriteFont::glyphFor(std::string_view character) const
{
    if (character.size() == 1 && static_cast<unsigned char>(character[0]) < byteGlyphs.size())
        return byteGlyphs[static_cast<unsigned char>(character[0])];
    const auto found = glyphMap.find(character);
    return found == glyphMap.end() ? nullptr : &found->second;
}

float SpriteFont::byteAdvance(char byte) const
{
    if (glyphs.empty())
        return 0.0f;
    // Read as signed, bytes from 0x80 up are negative and fall through to the fallback width, so a
    // two-byte letter measures as two spaces. 'A' is 65 and gives index 33.
    const int index = static_cast<signed char>(byte) - firstCharacter;
    if (index >= 0 && index < count)
        return glyphs[static_cast<std::size_t>(index)].size.x;
    return glyphs[static_cast<std::size_t>(count)].size.x;
}

// Adds up the bytes from `from` up to but not including `to`, stopping early at the end of the
// text.
float SpriteFont::measureLine(const std::string& text, std::size_t from, std::size_t to) const
{
    float sum = 0.0f;
    for (std::size_t i = from; i < to && i < text.size(); ++i)
        sum += byteAdvance(text[i]);
    return sum;
}

void SpriteFont::parseMarkup(std::string& text, Color defaultColor)
{
    Kelvane::parseMarkup(text, defaultColor, colorRanges, links);
}

// Makes room for one byte inserted at `from`. After an insertion at 5, a colour starting at 5
// starts at 6, one at 4 stays, and a link from 3 to 7 runs to 8.
void SpriteFont::shiftPositions(int from)
{
    ColorRanges moved;
    // The ranges are rebuilt because the positions are map keys, which cannot be changed in place.
    for (const auto& [position, color] : colorRanges)
        moved[position >= from ? position + 1 : position] = color;
    colorRanges = std::move(moved);
    for (TextLink& link : links) {
        if (link.first >= from)
            ++link.first;
        if (link.last >= from)
            ++link.last;
    }
}

// Breaks at the last space of an overfull line, or before the overflowing character if the line
// has no space. Line breaks already in the text start a fresh line.
void SpriteFont::wrapText(std::string& text, int wrapWidth, Color defaultColor, bool markup)
{
    if (wrapWidth == 0)
        return;
    if (markup)
        parseMarkup(text, defaultColor);
    const float limit = static_cast<float>(wrapWidth);
    float lineWidth = 0.0f;
    std::size_t lineStart = 0;
    std::size_t space = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            lineWidth = 0.0f;
            lineStart = i + 1;
            space = std::string::npos;
            continue;
        }
        // Noted before the width is tested, so a space that itself overflows becomes the break.
        if (text[i] == ' ')
            space = i;
        lineWidth += byteAdvance(text[i]);
        if (lineWidth <= limit)
            continue;
        if (space != std::string::npos) {
            // The break replaces the space byte for byte, so no position shifts. Going back to it
            // makes the loop measure the word after it again as the start of the new line.
            text[space] = '\n';
            i = space;
        } else {
            // Break before the whole character, never inside a UTF-8 sequence.
            std::size_t at = i;
            // Continuation bytes have the form 10xxxxxx; stepping back over them reaches the
            // character's first byte.
            while (at > lineStart && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
                --at;
            if (at == lineStart)
                continue; // a character wider than the line stays alone on it
            text.insert(at, 1, '\n');
            // Here the text grows by a byte, so the ranges and links behind the break have to
            // follow.
            shiftPositions(static_cast<int>(at));
            i = at;
        }
        lineWidth = 0.0f;
        lineStart = i + 1;
        space = std::string::npos;
    }
}

namespace {

float alignedX(float x, int alignment, float lineWidth)
{
    if (alignment == 1)
        return x - lineWidth / 2.0f;
    if (alignment == 2)
        return x - lineWidth;
    return x;
}

} // namespace

// Each text has one entry, so drawing it with another colour, width or mark-up setting lays it out
// again in place. The returned reference lasts until the next call, which may overwrite the entry
// or empty the store.
const SpriteFont::Layout& SpriteFont::layoutOf(const std::string& text, Color color, int wrapWidth,
                                               bool markup)
{
    auto found = layouts.find(text);
    if (found != layouts.end() && found->second.color == color && found->second.wrapWidth == wrapWidth &&
        found->second.markup == markup)
        return found->second;
    if (found == layouts.end()) {
        if (layouts.size() >= mostLayouts)
            layouts.clear();
        found = layouts.try_emplace(text).first;
    }
    Layout& layout = found->second;
    layout.color = color;
    layout.wrapWidth = wrapWidth;
    layout.markup = markup;
    layout.text = text;
    // parseMarkup and wrapText work on the font's own lists, so these are emptied first and copied
    // into the layout afterwards. Without this, ranges of the text laid out before could leak in.
    colorRanges.clear();
    links.clear();
    if (markup)
        parseMarkup(layout.text, color);
    // Mark-up is off here because it has just been parsed; the wrapping still shifts the ranges
    // and links that gave.
    if (wrapWidth > 0)
        wrapText(layout.text, wrapWidth, color, false);
    layout.colorRanges = colorRanges;
    layout.links = links;
    layout.lineStarts.assign(1, 0);
    for (std::size_t i = 0; i < layout.text.size(); ++i)
        if (layout.text[i] == '\n')
            layout.lineStarts.push_back(i + 1);
    layout.lineWidths.clear();
    for (std::size_t line = 0; line < layout.lineStarts.size(); ++line) {
        // A line ends before its line break, which would otherwise be measured as a space; the
        // last line ends with the text.
        const std::size_t end =
            line + 1 < layout.lineStarts.size() ? layout.lineStarts[line + 1] - 1 : layout.text.size();
        layout.lineWidths.push_back(measureLine(layout.text, layout.lineStarts[line], end));
    }
    return layout;
}

// The position is that of the first visible line, and further lines go downwards with falling y.
// Afterwards `links` holds the areas and hover state of this text until the font's lists are next
// changed.
Rect SpriteFont::draw(SpriteBatch& batch, const std::string& text, glm::vec2 position, float depth,
                      Color color, int alignment, int wrapWidth, float scrollOffset, float lowerLimit,
                      bool markup, const Rect& clip, glm::vec2 mouse)
{
    const Layout& layout = layoutOf(text, color, wrapWidth, markup);
    colorRanges = layout.colorRanges;
    // Drawing adds rectangles and hover state to the links, so it works on a copy and the kept
    // layout starts clean at the next draw.
    links = layout.links;
    const std::string& copy = layout.text;
    const std::vector<std::size_t>& lineStarts = layout.lineStarts;
    auto lineWidth = [&](std::size_t line) { return layout.lineWidths[line]; };
    const float lineHeightF = static_cast<float>(height);
    const float textHeight = lineHeightF * static_cast<float>(lineStarts.size());
    const float wrap = wrapWidth > 0 ? static_cast<float>(wrapWidth) : 0.0f;
    // y is the bottom of the last line. Three lines of 20 at y = 100 give y = 60 and height 60;
    // scrolled by 20, y = 80 and height 40.
    const Rect bounds(alignedX(position.x, alignment, wrap),
                      position.y - (textHeight - lineHeightF) + scrollOffset, wrap,
                      textHeight - scrollOffset);

    // Each line is aligned by its own width.
    glm::vec2 pen(alignedX(position.x, alignment, lineWidth(0)), position.y);
    // A line partly scrolled away is skipped whole: an offset of 30 with lines of 20 skips two.
    int linesToSkip =
        height > 0 && scrollOffset > 0.0f ? static_cast<int>(std::ceil(scrollOffset / lineHeightF)) : 0;
    // A clip rectangle less than one unit wide or high means no clipping, not that everything is
    // hidden.
    const bool clipping = clip.width >= 1.0f && clip.height >= 1.0f;
    // Kept from draw to draw: the interface draws a hundred texts a frame.
    std::vector<TextQuad>& quads = quads_;
    quads.clear();
    quads.reserve(copy.size());
    Color current = color;
    auto nextRange = colorRanges.begin();
    std::size_t line = 0;
    const std::string_view whole(copy);
    for (std::size_t at = 0; at < whole.size();) {
        const int index = static_cast<int>(at);
        const std::string_view character =
            whole.substr(at, utf8Length(static_cast<unsigned char>(whole[at])));
        at += character.size();
        // Runs before the skipping tests below, so a colour that begins in a scrolled-off line
        // still applies to the visible ones.
        for (; nextRange != colorRanges.end() && nextRange->first <= index; ++nextRange)
            current = nextRange->second;
        if (character.size() == 1 && character[0] == '\n') {
            ++line;
            // The pen keeps its height while lines are skipped, so the first visible line lands at
            // position.y.
            if (linesToSkip > 0) {
                --linesToSkip;
                pen.x = alignedX(position.x, alignment, lineWidth(line));
                continue;
            }
            pen = {alignedX(position.x, alignment, lineWidth(line)), pen.y - lineHeightF};
            if (lowerLimit > pen.y)
                break;
            continue;
        }
        if (linesToSkip > 0 || lowerLimit > pen.y)
            continue;
        const CharGlyph* glyph = glyphFor(character);
        if (!glyph)
            continue;
        Rect destination(pen.x, pen.y, glyph->size.x, glyph->size.y);
        Rect uv = glyph->textureRect;
        if (clipping)
            clipQuad(destination, uv, clip);
        // A glyph with no area left is neither queued nor able to catch the mouse, but the pen
        // still advances by its full width, so the rest of the line stays in place.
        if (destination.width > 0.0f && destination.height > 0.0f) {
            for (TextLink& link : links) {
                if (index < link.first || index > link.last)
                    continue;
                link.rects.push_back(destination);
                if (destination.contains(mouse))
                    link.hovered = true;
                break;
            }
            quads.push_back({destination, uv, current, index});
        }
        pen.x += glyph->size.x;
    }

    // Link colours wait for this second pass because the mouse may be over a later character, and
    // the whole link changes colour, also where it spans several lines.
    for (TextQuad& quad : quads)
        for (const TextLink& link : links)
            if (quad.position >= link.first && quad.position <= link.last)
                quad.color = link.hovered ? hoverLinkColor : linkColor;
    for (const TextQuad& quad : quads)
        batch.addQuad(quad.destination, quad.uv, atlas, batch.defaultMask, depth, quad.color);
    return bounds;
}

} // namespace Kelvane
