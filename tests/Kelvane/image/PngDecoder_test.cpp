/*
 * Tests the PNG decoder from two sides: against a corpus of files with stored RGBA output, and
 * against small files assembled byte by byte whose pixels or error code are known in advance.
 * Malformed inputs are grouped in tables of ErrorCase, which expectErrors decodes one by one,
 * asking for the exact error code and an image left empty. Several helpers and cases work at fixed
 * offsets in a finished file, so they rest on the PNG layout: 8 signature bytes, then chunks of
 * length, type, data and CRC.
 */
#include "Kelvane/image/PngDecoder.h"

#include "Kelvane/image/PngBuilder.h"
#include "SourceTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace Kelvane;
using namespace PngTest;

namespace {

std::filesystem::path corpusDir()
{
    return sourceRoot() / "tests" / "fixtures" / "png";
}

// A file that cannot be opened yields an empty vector and no error here, so a missing fixture
// shows up in the caller as a failed decode or a size mismatch.
Bytes readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

struct CorpusEntry
{
    std::string name;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Stops at the first entry that does not parse. A missing manifest gives an empty list, so a test
// that loops over it has to check a count or it would pass without decoding anything.
std::vector<CorpusEntry> corpus()
{
    std::ifstream in(corpusDir() / "manifest.txt");
    std::vector<CorpusEntry> entries;
    CorpusEntry e;
    while (in >> e.name >> e.width >> e.height)
        entries.push_back(e);
    return entries;
}

PngImage decode(const Bytes& file)
{
    return decodePNG(file.data(), file.size());
}

// Index of the first pixel where the two differ, or -1.
long firstDifference(const Bytes& a, const Bytes& b)
{
    // Buffers of different length count as differing from pixel 0, even when one is a prefix of
    // the other, which also keeps the loop below inside both.
    if (a.size() != b.size())
        return 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return long(i / 4);
    return -1;
}

// Every chunk's CRC inverted.
Bytes withBadCrcs(Bytes file)
{
    std::size_t pos = 8;
    while (pos + 12 <= file.size()) {
        const std::size_t length =
            std::size_t(file[pos]) << 24 | file[pos + 1] << 16 | file[pos + 2] << 8 | file[pos + 3];
        // The CRC follows the data. For IHDR at position 8 with length 13 it is bytes 29 to 32,
        // and the next chunk starts at 33. The second bound keeps a length that runs past the end
        // from writing outside the file.
        for (std::size_t i = pos + 8 + length; i < pos + 12 + length && i < file.size(); ++i)
            file[i] ^= 0xff;
        pos += 12 + length;
    }
    return file;
}

Bytes rgba(std::initializer_list<unsigned char> v)
{
    return Bytes(v);
}

} // namespace

TEST(PngDecoder, MatchesTheReferenceDecodingOfEveryCorpusFile)
{
    const auto entries = corpus();
    ASSERT_GE(entries.size(), 50u) << "corpus missing at " << corpusDir();
    for (const CorpusEntry& e : entries) {
        SCOPED_TRACE(e.name);
        const PngImage decoded = decode(readBytes(corpusDir() / (e.name + ".png")));
        const Bytes expected = readBytes(corpusDir() / (e.name + ".rgba"));
        ASSERT_EQ(decoded.error, 0);
        EXPECT_EQ(decoded.width, e.width);
        EXPECT_EQ(decoded.height, e.height);
        EXPECT_EQ(expected.size(), std::size_t(e.width) * e.height * 4);
        EXPECT_EQ(firstDifference(decoded.pixels, expected), -1);
    }
}

TEST(PngDecoder, InterlacedImagesMatchTheSameImageWithoutInterlacing)
{
    const std::string suffix = "_interlaced";
    int pairs = 0;
    for (const CorpusEntry& e : corpus()) {
        if (e.name.size() <= suffix.size() || !e.name.ends_with(suffix))
            continue;
        // A name such as x_interlaced is compared with x.png; entries with no such partner are
        // skipped.
        const auto plainPath = corpusDir() / (e.name.substr(0, e.name.size() - suffix.size()) + ".png");
        if (!std::filesystem::exists(plainPath))
            continue;
        SCOPED_TRACE(e.name);
        const PngImage interlaced = decode(readBytes(corpusDir() / (e.name + ".png")));
        const PngImage plain = decode(readBytes(plainPath));
        ASSERT_EQ(interlaced.error, 0);
        ASSERT_EQ(plain.error, 0);
        EXPECT_EQ(firstDifference(interlaced.pixels, plain.pixels), -1);
        ++pairs;
    }
    // Since missing partners are skipped silently, this count proves that pairs were really
    // compared.
    EXPECT_GE(pairs, 10);
}

TEST(PngDecoder, IgnoresCorruptedCrcs)
{
    const auto entries = corpus();
    ASSERT_FALSE(entries.empty()) << "corpus missing at " << corpusDir();
    for (const CorpusEntry& e : entries) {
        SCOPED_TRACE(e.name);
        const PngImage decoded = decode(withBadCrcs(readBytes(corpusDir() / (e.name + ".png"))));
        ASSERT_EQ(decoded.error, 0);
        EXPECT_EQ(firstDifference(decoded.pixels, readBytes(corpusDir() / (e.name + ".rgba"))), -1);
    }
}

TEST(PngDecoder, ConvertsSamplesToEightBitRgba)
{
    const Bytes palette = chunk("PLTE", {1, 2, 3, 4, 5, 6, 7, 8, 9});
    struct Case
    {
        const char* name;
        Bytes file;
        Bytes pixels;
    };
    // The header braces give width, height, bit depth and colour type, and each scanline starts
    // with filter type 0. Low depths are scaled to the full range: 0xf5 holds the 4-bit samples 15
    // and 5, and times 17 they become 255 and 85. Packed samples start at the high bits, so
    // 0b10010000 gives indices 2, 1, 0 and two bits of padding. A palette entry beyond the end of
    // tRNS stays opaque.
    const std::vector<Case> cases = {
        {"1x1 RGBA is its four bytes", image({1, 1, 8, 6}, {0, 10, 20, 30, 40}), rgba({10, 20, 30, 40})},
        {"grey 4-bit samples 15 and 5 scale to 255 and 85", image({2, 1, 4, 0}, {0, 0xf5}),
         rgba({255, 255, 255, 255, 85, 85, 85, 255})},
        {"grey 2-bit", image({4, 1, 2, 0}, {0, 0b00011011}),
         rgba({0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255})},
        {"16-bit RGB keeps the high bytes", image({1, 1, 16, 2}, {0, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc}),
         rgba({0x12, 0x56, 0x9a, 255})},
        {"16-bit grey with alpha", image({1, 1, 16, 4}, {0, 0xab, 0xcd, 0x40, 0x01}),
         rgba({0xab, 0xab, 0xab, 0x40})},
        {"16-bit grey key compares all 16 bits",
         image({3, 1, 16, 0}, {0, 0x12, 0x34, 0x12, 0x35, 0x34, 0x12}, {chunk("tRNS", {0x12, 0x34})}),
         rgba({0x12, 0x12, 0x12, 0, 0x12, 0x12, 0x12, 255, 0x34, 0x34, 0x34, 255})},
        {"RGB key needs all three samples",
         image({2, 1, 8, 2}, {0, 1, 2, 3, 1, 2, 4}, {chunk("tRNS", {0, 1, 0, 2, 0, 3})}),
         rgba({1, 2, 3, 0, 1, 2, 4, 255})},
        {"palette with a two-byte tRNS",
         image({3, 1, 8, 3}, {0, 0, 1, 2}, {palette, chunk("tRNS", {0, 100})}),
         rgba({1, 2, 3, 0, 4, 5, 6, 100, 7, 8, 9, 255})},
        {"palette indices packed in 2 bits", image({3, 1, 2, 3}, {0, 0b10010000}, {palette}),
         rgba({7, 8, 9, 255, 4, 5, 6, 255, 1, 2, 3, 255})},
        // A PLTE whose length is no multiple of 3 uses the whole entries; the chunks after it stay in step.
        {"PLTE of 7 bytes",
         image({2, 1, 8, 3}, {0, 1, 0}, {chunk("PLTE", {1, 2, 3, 4, 5, 6, 7}), chunk("tEXt", {})}),
         rgba({4, 5, 6, 255, 1, 2, 3, 255})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PngImage decoded = decode(c.file);
        ASSERT_EQ(decoded.error, 0);
        EXPECT_EQ(decoded.pixels, c.pixels);
    }
}

TEST(PngDecoder, SkipsAncillaryChunksAndReadsNothingAfterTheEnd)
{
    const Bytes scanline{0, 1, 2, 3, 4};
    // A lower-case first letter marks a chunk as ancillary, so both unknown types must be passed
    // over, with data or without.
    Bytes file = image({1, 1, 8, 6}, scanline, {chunk("abCD", {9, 9}), chunk("zzzz", {})});
    // Read as a chunk, these bytes would be an IHDR of length 0xdeadbeef and bring an error, so a
    // good decode shows that reading stopped at IEND.
    file.insert(file.end(), {0xde, 0xad, 0xbe, 0xef, 'I', 'H', 'D', 'R'});
    const PngImage decoded = decode(file);
    ASSERT_EQ(decoded.error, 0);
    EXPECT_EQ(decoded.pixels, rgba({1, 2, 3, 4}));
}

TEST(PngDecoder, AcceptsTheLargestSideWithoutAllocatingForIt)
{
    // 16384 x 2047 RGBA is the tallest such picture within the decoded bound; the little data there is must
    // fail before any image buffer.
    const PngImage decoded = decode(image({pngMaxSide, 2047, 8, 6}, {0, 1, 2, 3, 4}));
    // One more row is refused with PngImageDecodedTooLarge in decodedSizeErrors, so this code
    // shows that the header passed and the missing scanlines were the reason.
    EXPECT_EQ(decoded.error, PngImageDataTooShort);
}

namespace {

struct ErrorCase
{
    const char* name;
    Bytes file;
    int error;
};

Bytes truncated(const Bytes& file, long cut)
{
    return Bytes(file.begin(), file.end() - cut);
}

// Overwrites in place and does not grow the file, so pos plus the patch must fit inside it. The
// chunk's CRC is left stale, which does not matter to a decoder that ignores CRCs.
Bytes patched(Bytes file, std::size_t pos, std::initializer_list<unsigned char> bytes)
{
    std::copy(bytes.begin(), bytes.end(), file.begin() + long(pos));
    return file;
}

// The five zero bytes are one full scanline of the default 1x1 RGBA picture. Fields a caller does
// not name keep valid defaults, so the error comes from the ones it does name.
Bytes withHeader(Header h)
{
    return image(h, {0, 0, 0, 0, 0});
}

std::vector<ErrorCase> fileErrors()
{
    const Bytes good = image({1, 1, 8, 6}, {0, 1, 2, 3, 4});
    const Bytes ihdr = headerChunk({});
    const Bytes idat = chunk("IDAT", zlib(stored({0, 1, 2, 3, 4})));
    const Bytes iend = chunk("IEND", {});
    Bytes hugeLength = chunk("tEXt", {});
    // The length is big-endian, so this top byte alone makes it 0x80000000, or 2^31.
    hugeLength[0] = 0x80;
    Bytes overlongIdat = idat;
    overlongIdat[3] += 4; // its data now reaches 4 bytes into IEND's CRC

    // Offset 1 is inside the signature and 12 is the type of the first chunk. 28 bytes stop one
    // short of the end of the IHDR data. IEND takes 12 bytes: cutting 4 leaves 8 and is reported
    // as a chunk header past the end, while cutting 2 leaves 10 and is reported as chunk data past
    // the end.
    return {
        {"28 bytes", Bytes(good.begin(), good.begin() + 28), PngFileTooShort},
        {"signature", patched(good, 1, {'p'}), PngBadSignature},
        {"first chunk not IHDR", patched(good, 12, {'I', 'H', 'D', 'X'}), PngFirstChunkNotHeader},
        {"PLTE first", file({chunk("PLTE", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), idat, iend}),
         PngFirstChunkNotHeader},
        {"nothing after IHDR", file({ihdr}), PngChunkHeaderPastEnd},
        {"no IEND", file({ihdr, idat}), PngChunkHeaderPastEnd},
        {"IEND without its CRC", truncated(good, 4), PngChunkHeaderPastEnd},
        {"IEND CRC cut short", truncated(good, 2), PngChunkDataPastEnd},
        {"IDAT data runs into the CRC after it", file({ihdr, overlongIdat}), PngChunkDataPastEnd},
        {"chunk length of 2^31", file({ihdr, hugeLength, idat, iend}), PngChunkLengthTooLarge},
        {"unknown critical chunk", file({ihdr, chunk("ABCD", {}), idat, iend}), PngUnknownCriticalChunk},
        {"second IHDR", file({ihdr, ihdr, idat, iend}), PngUnknownCriticalChunk},
    };
}

std::vector<ErrorCase> headerErrors()
{
    // The case with both a bad compression method and a bad colour type pins the order of the
    // checks: swapping them would change which code comes back.
    return {
        {"compression method", withHeader({.compression = 1}), PngCompressionMethodInvalid},
        {"compression checked before colour type", withHeader({.colourType = 7, .compression = 1}),
         PngCompressionMethodInvalid},
        {"filter method", withHeader({.filter = 1}), PngFilterMethodInvalid},
        {"interlace method", withHeader({.interlace = 2}), PngInterlaceMethodInvalid},
        {"colour type 1", withHeader({.colourType = 1}), PngColourTypeInvalid},
        {"colour type 5", withHeader({.colourType = 5}), PngColourTypeInvalid},
        {"colour type 7", withHeader({.colourType = 7}), PngColourTypeInvalid},
        {"grey at 3 bits", withHeader({.bitDepth = 3, .colourType = 0}), PngBitDepthInvalid},
        {"grey at 32 bits", withHeader({.bitDepth = 32, .colourType = 0}), PngBitDepthInvalid},
        {"palette at 16 bits", withHeader({.bitDepth = 16, .colourType = 3}), PngBitDepthInvalid},
        {"RGB at 4 bits", withHeader({.bitDepth = 4, .colourType = 2}), PngBitDepthInvalid},
        {"grey-alpha at 1 bit", withHeader({.bitDepth = 1, .colourType = 4}), PngBitDepthInvalid},
        {"RGBA at 2 bits", withHeader({.bitDepth = 2, .colourType = 6}), PngBitDepthInvalid},
        {"width 0", withHeader({.width = 0}), PngImageEmpty},
        {"height 0", withHeader({.height = 0}), PngImageEmpty},
        {"width above the limit", withHeader({.width = pngMaxSide + 1}), PngImageTooLarge},
        {"height of 2^32 - 1", withHeader({.height = 0xffffffffu}), PngImageTooLarge},
    };
}

std::vector<ErrorCase> paletteAndKeyErrors()
{
    const Bytes twoEntries = chunk("PLTE", {1, 2, 3, 4, 5, 6});
    // Packed and 8-bit indices have separate error codes. In 0b01000000 the second pixel is index
    // 1 of a palette with one entry. In the interlaced 2x2 case passes 1, 6 and 7 carry one
    // scanline each, and 0x20 puts index 2 in the second of them.
    return {
        {"palette of 257 entries", image({1, 1, 8, 3}, {0, 0}, {chunk("PLTE", Bytes(257 * 3, 7))}),
         PngPaletteTooLarge},
        {"tRNS longer than the palette", image({1, 1, 8, 3}, {0, 0}, {twoEntries, chunk("tRNS", {1, 2, 3})}),
         PngTransparencyPastPalette},
        {"tRNS before any palette", image({1, 1, 8, 3}, {0, 0}, {chunk("tRNS", {1}), twoEntries}),
         PngTransparencyPastPalette},
        {"grey key of 3 bytes", image({1, 1, 8, 0}, {0, 0}, {chunk("tRNS", {0, 1, 2})}), PngGreyKeyLength},
        {"RGB key of 2 bytes", image({1, 1, 8, 2}, {0, 0, 0, 0}, {chunk("tRNS", {0, 1})}),
         PngColourKeyLength},
        {"tRNS with grey-alpha", image({1, 1, 8, 4}, {0, 0, 0}, {chunk("tRNS", {0, 1})}),
         PngTransparencyWithAlpha},
        {"tRNS with RGBA", image({1, 1, 8, 6}, {0, 0, 0, 0, 0}, {chunk("tRNS", {})}),
         PngTransparencyWithAlpha},
        {"index past the palette, 8 bits", image({2, 1, 8, 3}, {0, 1, 2}, {twoEntries}),
         PngPaletteIndexInvalid},
        {"no palette at all", image({1, 1, 8, 3}, {0, 0}), PngPaletteIndexInvalid},
        {"index past the palette, 1 bit", image({2, 1, 1, 3}, {0, 0b01000000}, {chunk("PLTE", {1, 2, 3})}),
         PngPaletteIndexInvalidSmall},
        {"index past the palette, interlaced",
         image({2, 2, 4, 3, 1}, {0, 0x00, 0, 0x20, 0, 0x00}, {twoEntries}), PngPaletteIndexInvalidSmall},
    };
}

std::vector<ErrorCase> scanlineErrors()
{
    // A 2x2 Adam7 picture at 8 bits takes 7 bytes: two for pass 1, two for pass 6 and three for
    // pass 7. The 255 is therefore the filter byte of pass 7, and the four-byte case stops before
    // that pass. A plain 2x2 picture takes 6 bytes and a 1x1 one takes 2.
    return {
        {"filter type 5", image({1, 2, 8, 0}, {0, 9, 5, 9}), PngFilterTypeInvalid},
        {"filter type 255 in a later Adam7 pass", image({2, 2, 8, 0, 1}, {0, 1, 0, 1, 255, 1, 1}),
         PngFilterTypeInvalid},
        {"one scanline byte short", image({2, 2, 8, 0}, {0, 1, 2, 0, 1}), PngImageDataTooShort},
        {"Adam7 pass missing", image({2, 2, 8, 0, 1}, {0, 1, 0, 1}), PngImageDataTooShort},
        {"no image data", image({1, 1, 8, 0}, {}), PngImageDataTooShort},
        {"one scanline byte too many", image({1, 1, 8, 0}, {0, 1, 2}), PngImageDataTooLong},
    };
}

// Headers within the side limit whose pictures would not fit the decoded bound, refused before their data is
// inflated: the first would take 2 GiB of scanlines, and its data, 13 MiB of zeros, stops one row short.
std::vector<ErrorCase> decodedSizeErrors()
{
    const Header deepest{pngMaxSide, pngMaxSide, 16, 6};
    // A filter byte and 8 bytes a pixel: 1 + 16384 * 8 = 131073.
    const std::uint64_t row = 1 + std::uint64_t(pngMaxSide) * 8;
    // With a row missing, a decoder that inflated first would have reason to report too little
    // data instead of too large a picture.
    return {
        {"16384 x 16384 RGBA at 16 bits, one row short",
         imageWithDeflate(deepest, zeroRun(row * (pngMaxSide - 1))), PngImageDecodedTooLarge},
        {"16384 x 2048 RGBA", image({pngMaxSide, 2048, 8, 6}, {0, 1, 2, 3, 4}), PngImageDecodedTooLarge},
        {"16384 x 2048 RGBA, interlaced", image({pngMaxSide, 2048, 8, 6, 1}, {0, 1, 2, 3, 4}),
         PngImageDecodedTooLarge},
        {"16384 x 16384 grey at 1 bit", image({pngMaxSide, pngMaxSide, 1, 0}, {0, 1}), PngImageDecodedTooLarge},
    };
}

void expectErrors(const std::vector<ErrorCase>& cases)
{
    // A refused file must leave no partial result. These are EXPECTs, so one wrong case does not
    // hide the ones after it.
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PngImage decoded = decode(c.file);
        EXPECT_EQ(decoded.error, c.error);
        EXPECT_TRUE(decoded.pixels.empty());
        EXPECT_EQ(decoded.width, 0u);
        EXPECT_EQ(decoded.height, 0u);
    }
}

} // namespace

TEST(PngDecoder, RefusesEmptyInput)
{
    const unsigned char byte = 0;
    // A null pointer is refused even when the size claims 100 bytes, and size 0 is refused even
    // with a valid pointer.
    EXPECT_EQ(decodePNG(nullptr, 0).error, PngEmptyInput);
    EXPECT_EQ(decodePNG(nullptr, 100).error, PngEmptyInput);
    EXPECT_EQ(decodePNG(&byte, 0).error, PngEmptyInput);
}

TEST(PngDecoder, ReportsMalformedFilesAndChunks)
{
    expectErrors(fileErrors());
}

TEST(PngDecoder, ReportsHeaderFieldsInTheirOrder)
{
    expectErrors(headerErrors());
}

TEST(PngDecoder, ReportsBadPalettesAndKeys)
{
    expectErrors(paletteAndKeyErrors());
}

TEST(PngDecoder, ReportsBadScanlines)
{
    expectErrors(scanlineErrors());
}

TEST(PngDecoder, RefusesPicturesTooLargeToDecodeBeforeInflatingThem)
{
    expectErrors(decodedSizeErrors());
}
