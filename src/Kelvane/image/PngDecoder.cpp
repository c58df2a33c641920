// Chunk reading, scanline unfiltering, Adam7 and the conversion of every colour type to 8-bit RGBA.

#include "Kelvane/image/PngDecoder.h"

#include "Kelvane/image/Inflate.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace Kelvane {
namespace {

// Turns a PNG file in memory into 8-bit RGBA pixels. decode() runs its stages in a fixed order:
// the header, a size check before the large allocations, the chunks, then inflating, and last
// unfiltering and converting pass by pass. A Header carries what the chunks say to the later
// stages, palette and colour key included, so convertPixel() relies on readChunks() having
// finished. An image without interlacing is handled as a single pass over the whole picture, which
// lets both layouts share decodePasses(). The first error code ends the work, and decodePNG() then
// returns an image without pixels.
constexpr std::array<unsigned char, 8> signature{137, 80, 78, 71, 13, 10, 26, 10};
constexpr std::size_t firstChunkPos = 33; // right after IHDR, whatever its length field says

struct Header
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    unsigned bitDepth = 0;
    unsigned colourType = 0;
    unsigned interlace = 0;
    bool colourKey = false;
    std::array<unsigned, 3> key{};      // red, green, blue; a grey key in all three
    std::vector<unsigned char> palette; // 4 bytes per entry

    // Samples stored per pixel; a palette image has one, the index, though its output takes four
    // bytes.
    unsigned channels() const
    {
        switch (colourType) {
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 1;
        }
    }
    unsigned bitsPerPixel() const { return bitDepth * channels(); }
};

// Start column and row, then the steps between pixels. Column x of a pass is image column x0 + x *
// dx: in the second Adam7 pass, column 1 is 4 + 8 = 12.
struct Pass
{
    std::uint32_t x0, y0, dx, dy;
};

constexpr std::array<Pass, 1> wholeImage{{{0, 0, 1, 1}}};
constexpr std::array<Pass, 7> adam7{
    {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};

struct PassSize
{
    std::uint32_t width, height;
    bool empty() const { return width == 0 || height == 0; }
};

// PNG numbers are big-endian. Widening before the shift keeps a first byte of 128 or more out of
// the sign bit of int.
std::uint32_t readU32(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

unsigned readU16(const unsigned char* p)
{
    return unsigned(p[0]) << 8 | p[1];
}

bool isType(const unsigned char* type, const char* name)
{
    return std::memcmp(type, name, 4) == 0;
}

// The default case stands for types 2, 4 and 6, as readHeader() refuses the other values before it
// calls this.
bool bitDepthAllowed(unsigned colourType, unsigned depth)
{
    switch (colourType) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    default:
        return depth == 8 || depth == 16;
    }
}

int readHeader(const unsigned char* data, std::size_t size, Header& header)
{
    // The furthest byte read here is data[28], so the file must have at least 29.
    if (size <= 28)
        return PngFileTooShort;
    if (std::memcmp(data, signature.data(), signature.size()) != 0)
        return PngBadSignature;
    if (!isType(data + 12, "IHDR"))
        return PngFirstChunkNotHeader;
    header.width = readU32(data + 16);
    header.height = readU32(data + 20);
    header.bitDepth = data[24];
    header.colourType = data[25];
    header.interlace = data[28];
    if (data[26] != 0)
        return PngCompressionMethodInvalid;
    if (data[27] != 0)
        return PngFilterMethodInvalid;
    if (header.interlace > 1)
        return PngInterlaceMethodInvalid;
    if (header.colourType > 6 || header.colourType == 1 || header.colourType == 5)
        return PngColourTypeInvalid;
    if (!bitDepthAllowed(header.colourType, header.bitDepth))
        return PngBitDepthInvalid;
    if (header.width == 0 || header.height == 0)
        return PngImageEmpty;
    if (header.width > pngMaxSide || header.height > pngMaxSide)
        return PngImageTooLarge;
    return PngOk;
}

// Widens each colour to four bytes with full alpha, so that readTransparency() has only the alpha
// to replace and convertPixel() can copy an entry whole.
int readPalette(const unsigned char* body, std::uint32_t length, Header& header)
{
    const std::uint32_t entries = length / 3;
    if (entries > 256)
        return PngPaletteTooLarge;
    header.palette.resize(std::size_t(entries) * 4);
    for (std::uint32_t i = 0; i < entries; ++i) {
        std::memcpy(&header.palette[4 * i], body + 3 * i, 3);
        header.palette[4 * i + 3] = 255;
    }
    return PngOk;
}

int readTransparency(const unsigned char* body, std::uint32_t length, Header& header)
{
    switch (header.colourType) {
    case 3:
        // The palette must come first: without one, any non-empty list is longer than its zero
        // entries. A list shorter than the palette leaves the remaining entries opaque.
        if (length > header.palette.size() / 4)
            return PngTransparencyPastPalette;
        for (std::uint32_t i = 0; i < length; ++i)
            header.palette[4 * i + 3] = body[i];
        return PngOk;
    case 0:
        if (length != 2)
            return PngGreyKeyLength;
        header.key.fill(readU16(body));
        header.colourKey = true;
        return PngOk;
    case 2:
        if (length != 6)
            return PngColourKeyLength;
        header.key = {readU16(body), readU16(body + 2), readU16(body + 4)};
        header.colourKey = true;
        return PngOk;
    default:
        return PngTransparencyWithAlpha;
    }
}

// Reads the chunks up to IEND, gathering the IDAT data into `compressed`.
int readChunks(const unsigned char* data, std::size_t size, Header& header,
               std::vector<unsigned char>& compressed)
{
    std::size_t pos = firstChunkPos;
    for (;;) {
        // Also keeps size - pos - 8 below from wrapping around.
        if (pos + 8 >= size)
            return PngChunkHeaderPastEnd;
        const std::uint32_t length = readU32(data + pos);
        if (length >= 0x80000000u)
            return PngChunkLengthTooLarge;
        // A chunk is 12 bytes besides its data: length, type and CRC.
        if (std::uint64_t(size - pos - 8) < std::uint64_t(length) + 4)
            return PngChunkDataPastEnd;
        const unsigned char* type = data + pos + 4;
        const unsigned char* body = data + pos + 8;
        // An unknown type is skipped if its first letter is lower case, PNG's mark for a chunk
        // that decoders may ignore. Other unknown types are errors, and so is a second IHDR.
        int error = PngOk;
        if (isType(type, "IEND"))
            return PngOk;
        // The zlib stream may be cut between IDAT chunks at any byte, so the pieces are joined in
        // file order before inflating.
        if (isType(type, "IDAT"))
            compressed.insert(compressed.end(), body, body + length);
        else if (isType(type, "PLTE"))
            error = readPalette(body, length, header);
        else if (isType(type, "tRNS"))
            error = readTransparency(body, length, header);
        else if (type[0] < 'a' || type[0] > 'z')
            error = PngUnknownCriticalChunk;
        if (error != PngOk)
            return error;
        pos += 12 + std::size_t(length);
    }
}

// Counts by rounding up: width 10 with first column 2 and step 4 gives (10 - 2 + 3) / 4 = 2, the
// columns 2 and 6. An image that ends before the first column gives 0, and testing for that keeps
// the subtraction from wrapping.
PassSize passSize(const Pass& pass, const Header& header)
{
    const auto count = [](std::uint32_t size, std::uint32_t first, std::uint32_t step) {
        return size > first ? (size - first + step - 1) / step : 0;
    };
    return {count(header.width, pass.x0, pass.dx), count(header.height, pass.y0, pass.dy)};
}

// Each row starts on a new byte, so a partly filled last byte counts whole: 10 pixels of 1 bit
// take 17 / 8 = 2 bytes.
std::size_t rowBytes(std::uint32_t width, unsigned bitsPerPixel)
{
    return std::size_t((std::uint64_t(width) * bitsPerPixel + 7) / 8);
}

// Filter-type byte plus the packed pixels for every row; a pass without pixels has no rows at all.
std::size_t passBytes(PassSize size, unsigned bitsPerPixel)
{
    return size.empty() ? 0 : std::size_t(size.height) * (1 + rowBytes(size.width, bitsPerPixel));
}

// Picks whichever of left, above and upper left is nearest to a + b - c. For 10, 20 and 15 the
// target is 15, the distances are 5, 5 and 0, and c wins. Ties go to a, then b; the order matters,
// since the encoder made its choice by the same rule.
unsigned paeth(unsigned a, unsigned b, unsigned c)
{
    const int p = int(a + b) - int(c);
    const int pa = std::abs(p - int(a)), pb = std::abs(p - int(b)), pc = std::abs(p - int(c));
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// Bytes left of the first pixel count as 0; `above` is a row of zeros for the first scanline.
void unfilterRow(unsigned char* row, const unsigned char* above, std::size_t length, std::size_t step,
                 unsigned filter)
{
    // The cast cuts the sum to a byte, as PNG filters work modulo 256: 250 + 10 gives 4.
    const auto add = [row](std::size_t i, unsigned predicted) {
        row[i] = static_cast<unsigned char>(row[i] + predicted);
    };
    const std::size_t first = std::min(step, length);
    // Type 0 has no case because its row is stored plain. The loops run from left to right, since
    // row[i - step] must be unfiltered before it serves as a prediction.
    switch (filter) {
    case 1:
        for (std::size_t i = first; i < length; ++i)
            add(i, row[i - step]);
        break;
    case 2:
        for (std::size_t i = 0; i < length; ++i)
            add(i, above[i]);
        break;
    case 3:
        for (std::size_t i = 0; i < first; ++i)
            add(i, above[i] / 2u);
        // The sum is formed in unsigned, so the carry survives the halving: 200 and 100 give 150.
        for (std::size_t i = first; i < length; ++i)
            add(i, (unsigned(row[i - step]) + above[i]) / 2);
        break;
    case 4:
        for (std::size_t i = 0; i < first; ++i)
            add(i, above[i]); // the Paeth predictor of (0, b, 0) is b
        for (std::size_t i = first; i < length; ++i)
            add(i, paeth(row[i - step], above[i], above[i - step]));
        break;
    }
}

// Works in place from the top down, because a row is predicted from the finished row above it. It
// is called once per pass, so each pass starts from zeros and nothing is predicted across passes.
int unfilter(unsigned char* data, PassSize size, unsigned bitsPerPixel)
{
    const std::size_t length = rowBytes(size.width, bitsPerPixel);
    // How far back the filters look for the byte to the left: one whole pixel, but at least one
    // byte. 16-bit RGBA gives 8, and 1-bit grey gives (1 + 7) / 8 = 1.
    const std::size_t step = (bitsPerPixel + 7) / 8;
    const std::vector<unsigned char> zeros(length, 0);
    const unsigned char* above = zeros.data();
    for (std::uint32_t y = 0; y < size.height; ++y) {
        unsigned char* line = data + y * (length + 1);
        if (line[0] > 4)
            return PngFilterTypeInvalid;
        unfilterRow(line + 1, above, length, step, line[0]);
        above = line + 1;
    }
    return PngOk;
}

unsigned readSample(const unsigned char* row, std::size_t index, unsigned depth)
{
    switch (depth) {
    case 16:
        return unsigned(row[2 * index]) << 8 | row[2 * index + 1];
    case 8:
        return row[index];
    default: {
        // Samples below 8 bits are packed from the high bits of each byte down.
        const std::size_t bit = index * depth;
        // For depth 2 and index 5, bit 10 lies in byte 1, and the shift 8 - 2 - 2 = 4 brings down
        // bits 5 and 4 of that byte.
        const unsigned shift = 8 - depth - unsigned(bit & 7);
        return (row[bit >> 3] >> shift) & ((1u << depth) - 1);
    }
    }
}

// Depths below 8 are stretched so that the largest sample becomes 255: a 2-bit 2 gives 2 * 255 / 3
// = 170. The division is exact, as 1, 3 and 15 all divide 255. Sixteen bits keep their high byte.
unsigned char toByte(unsigned sample, unsigned depth)
{
    if (depth == 16)
        return static_cast<unsigned char>(sample >> 8);
    return static_cast<unsigned char>(depth == 8 ? sample : sample * 255 / ((1u << depth) - 1));
}

int convertPixel(const Header& header, const unsigned char* row, std::size_t x, unsigned char* out)
{
    const unsigned depth = header.bitDepth;
    const std::size_t first = x * header.channels();
    std::array<unsigned, 4> s{};
    for (unsigned k = 0; k < header.channels(); ++k)
        s[k] = readSample(row, first + k, depth);
    switch (header.colourType) {
    case 0:
        out[0] = out[1] = out[2] = toByte(s[0], depth);
        // The key is compared with the sample as stored, before toByte(): two 16-bit greys may
        // share a high byte while only one of them is the key.
        out[3] = header.colourKey && s[0] == header.key[0] ? 0 : 255;
        return PngOk;
    case 2:
        for (unsigned k = 0; k < 3; ++k)
            out[k] = toByte(s[k], depth);
        out[3] = header.colourKey && s[0] == header.key[0] && s[1] == header.key[1] && s[2] == header.key[2]
                     ? 0
                     : 255;
        return PngOk;
    case 3:
        // Without a PLTE chunk the palette is empty, so any index ends here.
        if (std::size_t(s[0]) * 4 >= header.palette.size())
            return depth == 8 ? PngPaletteIndexInvalid : PngPaletteIndexInvalidSmall;
        std::memcpy(out, &header.palette[std::size_t(s[0]) * 4], 4);
        return PngOk;
    case 4:
        out[0] = out[1] = out[2] = toByte(s[0], depth);
        out[3] = toByte(s[1], depth);
        return PngOk;
    default:
        for (unsigned k = 0; k < 4; ++k)
            out[k] = toByte(s[k], depth);
        return PngOk;
    }
}

// Puts the unfiltered rows of one pass at their places in the full image.
int convertPass(const Header& header, const unsigned char* data, PassSize size, const Pass& pass,
                std::vector<unsigned char>& pixels)
{
    // The extra byte is the filter type, which unfilter() leaves in front of each row.
    const std::size_t stride = rowBytes(size.width, header.bitsPerPixel()) + 1;
    const bool rgba8 = header.colourType == 6 && header.bitDepth == 8;
    for (std::uint32_t y = 0; y < size.height; ++y) {
        const unsigned char* row = data + y * stride + 1;
        const std::size_t outRow = std::size_t(pass.y0 + y * pass.dy) * header.width;
        unsigned char* out = pixels.data() + (outRow + pass.x0) * 4;
        // With a column step of 1 such a row already has the output's form. This holds for the
        // last Adam7 pass too, whose rows start at column 0 and span the full width.
        if (rgba8 && pass.dx == 1) {
            std::memcpy(out, row, stride - 1);
            continue;
        }
        for (std::uint32_t x = 0; x < size.width; ++x)
            if (const int error = convertPixel(header, row, x, out + std::size_t(x) * pass.dx * 4))
                return error;
    }
    return PngOk;
}

template <std::size_t N> std::size_t scanlineBytes(const Header& header, const std::array<Pass, N>& passes)
{
    std::size_t bytes = 0;
    for (const Pass& pass : passes)
        bytes += passBytes(passSize(pass, header), header.bitsPerPixel());
    return bytes;
}

// Both sides are at most pngMaxSide, so none of these sums overflows.
bool decodedSizeAllowed(const Header& header)
{
    // decodePasses() holds the scanlines and the finished pixels at the same time, so the limit is
    // on their sum: 8 by 8 pixels of 8-bit RGBA count 8 * 33 + 256 = 520 bytes.
    const std::size_t scanlines =
        header.interlace == 1 ? scanlineBytes(header, adam7) : scanlineBytes(header, wholeImage);
    return scanlines + std::size_t(header.width) * header.height * 4 <= pngMaxDecodedBytes;
}

template <std::size_t N>
int decodePasses(const Header& header, const std::vector<unsigned char>& compressed,
                 const std::array<Pass, N>& passes, std::vector<unsigned char>& pixels)
{
    const unsigned bitsPerPixel = header.bitsPerPixel();
    const std::size_t expected = scanlineBytes(header, passes);

    // The scanlines grow as the data inflates, so a stream that stops short costs only what it holds.
    std::vector<unsigned char> raw;
    // expected is the limit for inflating as well as the least accepted below, so from there on
    // raw holds exactly that many bytes and the offsets of the passes stay inside it.
    if (const int error = inflateZlib(raw, compressed.data(), compressed.size(), expected))
        return error;
    if (raw.size() < expected)
        return PngImageDataTooShort;

    pixels.assign(std::size_t(header.width) * header.height * 4, 0);
    std::size_t offset = 0;
    for (const Pass& pass : passes) {
        const PassSize size = passSize(pass, header);
        // An empty pass has no bytes in the data, so offset must not move.
        if (size.empty())
            continue;
        if (const int error = unfilter(raw.data() + offset, size, bitsPerPixel))
            return error;
        if (const int error = convertPass(header, raw.data() + offset, size, pass, pixels))
            return error;
        offset += passBytes(size, bitsPerPixel);
    }
    return PngOk;
}

int decode(const unsigned char* data, std::size_t size, PngImage& image)
{
    if (data == nullptr || size == 0)
        return PngEmptyInput;
    Header header;
    if (const int error = readHeader(data, size, header))
        return error;
    if (!decodedSizeAllowed(header))
        return PngImageDecodedTooLarge;
    std::vector<unsigned char> compressed;
    // A file without IDAT gets through here; inflateZlib() then refuses the empty data with
    // PngZlibTooShort.
    if (const int error = readChunks(data, size, header, compressed))
        return error;
    image.width = header.width;
    image.height = header.height;
    return header.interlace == 1 ? decodePasses(header, compressed, adam7, image.pixels)
                                 : decodePasses(header, compressed, wholeImage, image.pixels);
}

} // namespace

PngImage decodePNG(const unsigned char* data, std::size_t size)
{
    PngImage image;
    image.error = decode(data, size, image);
    // decode() sets the size before the pixels are converted and may stop midway, so on failure
    // everything but the code is dropped.
    if (image.error != PngOk)
        image = PngImage{image.error, 0, 0, {}};
    return image;
}

} // namespace Kelvane
