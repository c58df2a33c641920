/*
 * Feeds hand-built zlib and DEFLATE streams to the decoder and checks the error code or the bytes
 * that come out. For malformed data, bits are written into a block, given a zlib header, packed as
 * the IDAT chunk of a tiny PNG and passed to decodePNG. The tests of copying, size limits and
 * memory growth call inflateZlib directly, since they need the raw output and a limit of their
 * own. Blocks are written strictly in stream order, so each helper starts one and the test appends
 * the rest.
 */
#include "Kelvane/image/Inflate.h"

#include "Kelvane/image/PngBuilder.h"
#include "Kelvane/image/PngDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace Kelvane;
using namespace PngTest;

namespace {

// Every stream here is the IDAT of a 1 x 1 grey image, which needs 2 bytes: filter type and sample.
const Header oneGreyPixel{1, 1, 8, 0};

// Returns only the error code. The chunks around the stream are well formed, so the stream is what
// decides the result.
int decodeStream(const Bytes& zlibStream)
{
    const Bytes png = file({headerChunk(oneGreyPixel), chunk("IDAT", zlibStream), chunk("IEND", {})});
    return decodePNG(png.data(), png.size()).error;
}

// A zlib stream without the Adler-32, so that the data really ends where the DEFLATE bits do.
Bytes bare(const Bytes& deflate)
{
    Bytes out{0x78, 0x01};
    out.insert(out.end(), deflate.begin(), deflate.end());
    return out;
}

// Writes the final-block bit and block type 1, the fixed Huffman code. The block is left open: the
// caller adds the symbols and, if the stream is to be complete, end-of-block 256.
BitWriter fixedBlock()
{
    BitWriter w;
    w.bits(1, 1).bits(1, 2);
    return w;
}

// A final dynamic block header with 257 literal/length codes, one distance code and the code-length code
// given; symbols are then written with that code.
class DynamicBlock
{
  public:
    explicit DynamicBlock(std::initializer_list<std::pair<unsigned, unsigned>> codeLengthLengths)
    {
        for (auto [symbol, length] : codeLengthLengths)
            lengths_[symbol] = length;
        // Final bit, type 2, then the three counts, stored as offsets: 0 means 257 literal/length
        // codes, 0 means 1 distance code and 15 means 19 code-length lengths. That makes 17 bits,
        // followed by 19 times 3 bits.
        writer_.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(15, 4);
        // DEFLATE sends the code-length lengths in this fixed order, not by symbol number, and the
        // decoder assigns them by the same order.
        static constexpr std::array<unsigned, 19> order{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                        11, 4,  12, 3, 13, 2, 14, 1, 15};
        for (unsigned symbol : order)
            writer_.bits(lengths_[symbol], 3);
        assignCodes();
    }

    // Writes the code for s and then its repeat bits, if it has any. The symbol must be one that
    // was given a length in the constructor; any other has length 0 and no code.
    DynamicBlock& symbol(unsigned s, unsigned extra = 0, unsigned extraBits = 0)
    {
        writer_.code(codes_[s], lengths_[s]).bits(extra, extraBits);
        return *this;
    }

    BitWriter& writer() { return writer_; }
    const Bytes& bytes() const { return writer_.bytes(); }

  private:
    void assignCodes()
    {
        std::array<unsigned, 8> counts{}, next{};
        for (unsigned l : lengths_)
            ++counts[l];
        // Unused symbols have length 0 and must not count, or they would shift the first code of
        // every length.
        counts[0] = 0;
        // Assigns canonical codes as DEFLATE defines them: shorter codes first and, within one
        // length, by symbol number. In usualBlock, two codes of 2 bits and four of 3 bits give
        // next[2] = 0 and next[3] = (0 + 2) << 1 = 4, so symbols 0 and 9 get 00 and 01, and 1, 16,
        // 17 and 18 get 100 to 111.
        for (unsigned len = 1, code = 0; len < 8; ++len)
            next[len] = code = (code + counts[len - 1]) << 1;
        for (unsigned s = 0; s < 19; ++s)
            if (lengths_[s] != 0)
                codes_[s] = next[lengths_[s]]++;
    }

    std::array<unsigned, 19> lengths_{};
    std::array<unsigned, 19> codes_{};
    BitWriter writer_;
};

// A complete code-length code: lengths 0, 1 and 9 and the three repeat codes.
DynamicBlock usualBlock()
{
    return DynamicBlock({{0, 2}, {9, 2}, {1, 3}, {16, 3}, {17, 3}, {18, 3}});
}

struct StreamCase
{
    const char* name;
    Bytes stream;
    int error;
};

} // namespace

TEST(Inflate, ReportsBadZlibHeaders)
{
    // The two header bytes, read as one big-endian number, must be a multiple of 31. 0x7802 is
    // not, while 0x7709, 0x881c and 0x7820 are, so those three pass the check and fail on the
    // field they are meant to test: the method, the window size and the dictionary bit.
    const std::vector<StreamCase> cases = {
        {"empty IDAT", {}, PngZlibTooShort},
        {"one byte", {0x78}, PngZlibTooShort},
        {"check bits", {0x78, 0x02, 1, 0, 0, 0xff, 0xff}, PngZlibCheckFailed},
        {"method 7", {0x77, 0x09}, PngZlibMethodInvalid},
        {"window of 64 KiB", {0x88, 0x1c}, PngZlibMethodInvalid},
        {"preset dictionary", {0x78, 0x20, 0, 0, 0, 0}, PngZlibPresetDictionary},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeStream(c.stream), c.error);
    }
}

TEST(Inflate, ReportsBadBlocks)
{
    BitWriter shortLiteral = fixedBlock();
    shortLiteral.code(0x30, 5); // a fixed literal needs 8 bits; 5 are there
    BitWriter farDistance = fixedBlock();
    farDistance.fixedSymbol(0).fixedSymbol(257).code(1, 5); // distance 2 with one byte written
    BitWriter distance30 = fixedBlock();
    // The fixed distance code has 5 bits and so can spell 30 and 31, but neither stands for a
    // distance.
    distance30.fixedSymbol(0).fixedSymbol(257).code(30, 5);
    BitWriter lengthBitsCut = fixedBlock();
    lengthBitsCut.fixedSymbol(144).fixedSymbol(284); // 20 bits: 4 left in the byte, 5 needed
    BitWriter distanceBitsCut = fixedBlock();
    distanceBitsCut.fixedSymbol(0).fixedSymbol(257).code(29, 5); // 23 bits: 1 left, 13 needed
    BitWriter endsAfterLength; // three empty blocks, then a length: 40 bits, nothing left for its distance
    for (int i = 0; i < 3; ++i)
        endsAfterLength.bits(0, 1).bits(1, 2).fixedSymbol(256);
    endsAfterLength.bits(1, 1).bits(1, 2).fixedSymbol(257);
    BitWriter reserved;
    reserved.bits(1, 1).bits(3, 2);
    BitWriter noFinalBlock;
    noFinalBlock.bits(0, 1).bits(1, 2).fixedSymbol(256);

    // In the stored blocks, byte 1 is the header, followed by the length and its complement, low
    // byte first. Length 2 needs the complement 0xfffd: the first case stops one byte short of it,
    // and the second has 0xfefd. In the third, length 5 matches its complement but only two data
    // bytes follow.
    const std::vector<StreamCase> cases = {
        {"no block at all", bare({}), PngBlockHeaderPastEnd},
        {"no block after a non-final one", bare(noFinalBlock.bytes()), PngBlockHeaderPastEnd},
        {"stored header cut", bare({1, 2, 0, 0xfd}), PngBlockHeaderPastEnd},
        {"stored length complement", bare({1, 2, 0, 0xfd, 0xfe, 0, 7}), PngStoredLengthMismatch},
        {"stored block longer than the data", bare({1, 5, 0, 0xfa, 0xff, 0, 7}), PngStoredBlockPastEnd},
        {"reserved block type", bare(reserved.bytes()), PngReservedBlockType},
        {"data ends inside a code", bare(shortLiteral.bytes()), PngHuffmanDataEnded},
        {"data ends right after a length", bare(endsAfterLength.bytes()), PngHuffmanDataEnded},
        {"distance before the output", bare(farDistance.bytes()), PngDistanceTooFar},
        {"distance symbol 30", bare(distance30.bytes()), PngDistanceSymbolInvalid},
        {"length extra bits cut", bare(lengthBitsCut.bytes()), PngLengthBitsPastEnd},
        {"distance extra bits cut", bare(distanceBitsCut.bytes()), PngLengthBitsPastEnd},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeStream(c.stream), c.error);
    }
}

TEST(Inflate, ReportsBadDynamicCodes)
{
    BitWriter headerCut;
    // Stops after 8 bits, exactly one byte, so the count of distance codes is already missing.
    headerCut.bits(1, 1).bits(2, 2).bits(0, 5);
    Bytes lengthsCut = usualBlock().bytes();
    lengthsCut.resize(4); // 17 header bits and 15 of the 57 bits of code-length lengths

    DynamicBlock repeatFirst = usualBlock();
    repeatFirst.symbol(16, 0, 2);
    // 1 + 138 + 117 + 1 = 257 lengths given; 258 are wanted.
    auto almostFull = [] {
        DynamicBlock b = usualBlock();
        // Symbol 18 writes 11 zeros plus the value of its 7 extra bits, so 127 gives 138 and 106
        // gives 117. One length is left to fill, and the shortest repeat, 3, already goes past it.
        b.symbol(9).symbol(18, 127, 7).symbol(18, 106, 7).symbol(1);
        return b;
    };
    DynamicBlock repeatPast = almostFull();
    repeatPast.symbol(16, 0, 2);
    DynamicBlock zerosPast = almostFull();
    zerosPast.symbol(17, 0, 3);
    DynamicBlock longZerosPast = usualBlock();
    longZerosPast.symbol(18, 127, 7).symbol(18, 127, 7);
    DynamicBlock noEndCode = usualBlock();
    // 138 + 120 = 258 lengths, exactly the number wanted and all zero. The count is right, so what
    // remains to be refused is that symbol 256 has no code.
    noEndCode.symbol(18, 127, 7).symbol(18, 109, 7);
    DynamicBlock overSubscribed = usualBlock(); // three 1-bit literal codes
    // The lengths are 1, 1, then 138 + 116 zeros, then 1 for symbol 256 and 0 for the distance
    // code: 258 in all. A 1-bit code has room for two symbols, not three.
    overSubscribed.symbol(1).symbol(1).symbol(18, 127, 7).symbol(18, 105, 7).symbol(1).symbol(0);
    DynamicBlock repeatBitsCut = usualBlock();
    repeatBitsCut.symbol(9).symbol(18);
    DynamicBlock unusedCode({{0, 1}}); // '1' is no code
    unusedCode.writer().bits(0xffff, 16);

    // The block ends right after symbol 18, whose 7 repeat bits must be missing. With the bit
    // count one past a byte boundary, the padding would supply them and the case would test
    // something else.
    ASSERT_NE(repeatBitsCut.writer().count() % 8, 1u) << "7 padding bits would hold the repeat count";
    const std::vector<StreamCase> cases = {
        {"header cut", bare(headerCut.bytes()), PngDynamicHeaderPastEnd},
        {"code-length lengths cut", bare(lengthsCut), PngDynamicHeaderPastEnd},
        {"repeat with nothing before it", bare(repeatFirst.bytes()), PngRepeatWithoutPrevious},
        {"repeat past the lengths", bare(repeatPast.bytes()), PngRepeatPreviousPastEnd},
        {"zeros past the lengths", bare(zerosPast.bytes()), PngRepeatZeroPastEnd},
        {"long zeros past the lengths", bare(longZerosPast.bytes()), PngLongRepeatZeroPastEnd},
        {"no end-of-block code", bare(noEndCode.bytes()), PngEndOfBlockMissing},
        {"over-subscribed literal code", bare(overSubscribed.bytes()), PngCodeLengthsInvalid},
        {"over-subscribed code-length code", bare(DynamicBlock({{0, 1}, {1, 1}, {2, 1}}).bytes()),
         PngCodeLengthsInvalid},
        {"repeat count cut", bare(repeatBitsCut.bytes()), PngRepeatBitsPastEnd},
        {"code outside the code", bare(unusedCode.bytes()), PngHuffmanCodeInvalid},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeStream(c.stream), c.error);
    }
}

TEST(Inflate, RefusesLiteralSymbols286And287)
{
    for (unsigned symbol : {286u, 287u}) {
        SCOPED_TRACE(symbol);
        BitWriter w = fixedBlock();
        // Without the bad symbol this is a complete image: filter type 0, sample 77 and end of
        // block. A decoder that merely skipped 286 or 287 would therefore succeed, and the test
        // would catch it.
        w.fixedSymbol(0).fixedSymbol(symbol).fixedSymbol(77).fixedSymbol(256);
        const Bytes png = imageWithDeflate(oneGreyPixel, w.bytes());
        const PngImage decoded = decodePNG(png.data(), png.size());
        EXPECT_EQ(decoded.error, PngLiteralSymbolInvalid);
        EXPECT_TRUE(decoded.pixels.empty());
    }
}

TEST(Inflate, CopiesOverlappingMatchesAcrossBlocks)
{
    // The match in the second block reaches into the first and overlaps itself: "ab" + 7 = "ababababa".
    BitWriter w;
    w.bits(0, 1).bits(1, 2).fixedSymbol('a').fixedSymbol('b').fixedSymbol(256);
    w.bits(1, 1).bits(1, 2).fixedSymbol(261).code(1, 5).fixedSymbol(256); // length 7, distance 2
    const Bytes stream = zlib(w.bytes());
    std::vector<unsigned char> out;
    ASSERT_EQ(inflateZlib(out, stream.data(), stream.size(), 100), 0);
    EXPECT_EQ(std::string(out.begin(), out.end()), "ababababa");
}

TEST(Inflate, ReachesBackTheWholeWindow)
{
    Bytes raw(32768);
    for (std::size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<unsigned char>(i * 7 + i / 256);
    Bytes deflate = stored(raw);
    deflate[0] = 0; // not the last block
    BitWriter w;
    // Distance symbol 29 starts at 24577, and its 13 extra bits add 8191, which gives 32768, the
    // largest distance DEFLATE has. The copy must therefore yield the first four bytes of raw.
    w.bits(1, 1).bits(1, 2).fixedSymbol(258).code(29, 5).bits(8191, 13).fixedSymbol(
        256); // 4 bytes from 32768 back
    deflate.insert(deflate.end(), w.bytes().begin(), w.bytes().end());
    const Bytes stream = zlib(deflate);
    std::vector<unsigned char> out;
    ASSERT_EQ(inflateZlib(out, stream.data(), stream.size(), 40000), 0);
    ASSERT_EQ(out.size(), raw.size() + 4);
    EXPECT_TRUE(std::equal(out.end() - 4, out.end(), raw.begin()));
}

TEST(Inflate, NeverWritesPastTheSizeAsked)
{
    BitWriter w = fixedBlock();
    w.fixedSymbol('a').fixedSymbol(285).code(0, 5).fixedSymbol(256); // 1 + 258 bytes
    const Bytes stream = zlib(w.bytes());
    std::vector<unsigned char> out;
    // A limit equal to the output size is enough; one byte less is an error, and the output may
    // not exceed the limit even then. The stored block below checks the same rule where bytes are
    // copied from the input instead of from earlier output.
    EXPECT_EQ(inflateZlib(out, stream.data(), stream.size(), 259), 0);
    out.clear();
    EXPECT_EQ(inflateZlib(out, stream.data(), stream.size(), 258), PngImageDataTooLong);
    EXPECT_LE(out.size(), 258u);
    out.clear();
    const Bytes storedStream = zlib(stored(Bytes(10, 1)));
    EXPECT_EQ(inflateZlib(out, storedStream.data(), storedStream.size(), 9), PngImageDataTooLong);
    EXPECT_LE(out.size(), 9u);
}

TEST(Inflate, RoomGrowsWithTheDataAndNeverPastTheSizeAsked)
{
    struct RoomCase
    {
        std::size_t zeros;
        std::size_t maxSize;
    };
    // The first and last cases pass a limit of 2^40 bytes, which must not be taken as the size to
    // reserve. In the second, the data fills the limit exactly, so growing by doubling has to stop
    // there.
    const RoomCase cases[] = {
        {1000, std::size_t{1} << 40},
        {3 << 20, 3 << 20},
        {(3 << 20) + 1, std::size_t{1} << 40},
    };
    for (const RoomCase& c : cases) {
        SCOPED_TRACE(c.zeros);
        const Bytes stream = zlib(zeroRun(c.zeros));
        std::vector<unsigned char> out;
        ASSERT_EQ(inflateZlib(out, stream.data(), stream.size(), c.maxSize), 0);
        EXPECT_EQ(out, Bytes(c.zeros, 0));
        EXPECT_LE(out.capacity(), c.maxSize);
        // Room may be at most twice the data, with 64 KiB allowed for small outputs: 1000 zeros
        // may take 65536 bytes, and 3 MiB plus one byte may take 6 MiB plus two.
        EXPECT_LE(out.capacity(), std::max<std::size_t>(2 * c.zeros, 64 * 1024));
    }
}
