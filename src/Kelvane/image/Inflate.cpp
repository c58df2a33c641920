// DEFLATE decoding with canonical Huffman codes: a 9-bit lookup table serves the short codes, a bit-by-bit
// walk the long ones and the last few bits of the data.

#include "Kelvane/image/Inflate.h"

#include "Kelvane/image/PngError.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace Kelvane {
namespace {

// Turns a zlib stream into bytes appended to the caller's vector. inflateZlib() checks the
// two-byte header and hands the rest to an Inflater, whose run() takes block after block until one
// marked last. Stored blocks are copied; the two Huffman kinds differ in where their tables come
// from and share codes(), which writes literals and copies matches out of the output produced so
// far. They all pull from one BitReader, so a read moves the position for whoever reads next, and
// has() must come before it. An error travels up as a non-zero code and ends the decoding.
constexpr unsigned maxCodeBits = 15;
constexpr unsigned fastBits = 9;
// Literals 0 to 255, the end mark 256 and the length symbols. The largest count a dynamic header
// can state, 31 + 257 = 288, just fits.
constexpr unsigned maxSymbols = 288;

// Shortest length for symbols 257 and up, to which the value of lengthExtra more bits is added:
// symbol 266 is index 9, base 13 with 1 extra bit, so it means 13 or 14.
constexpr std::array<std::uint16_t, 29> lengthBase{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                   15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                   67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> lengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> distanceBase{
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> distanceExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                     6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic header sends its 3-bit lengths. The header may stop early, and the
// lengths it leaves out stay 0.
constexpr std::array<std::uint8_t, 19> codeLengthOrder{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                       11, 4,  12, 3, 13, 2, 14, 1, 15};

// Bits are taken least significant first, as DEFLATE packs them.
class BitReader
{
  public:
    BitReader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    bool has(unsigned bits) const { return size_ * 8 - pos_ >= bits; }

    // At most 16 bits, and only after has() said they are there. Zero bits may be asked for at the very
    // end of the data, where there is no byte left to look at.
    unsigned peek(unsigned bits) const
    {
        if (bits == 0)
            return 0;
        const std::size_t byte = pos_ >> 3;
        // Three bytes are enough: 16 bits that start at most 7 bits into a byte end within 23.
        // Near the end of the data the later bytes may not exist, and after has() none of their
        // bits are asked for.
        std::uint32_t v = data_[byte];
        if (byte + 1 < size_)
            v |= std::uint32_t(data_[byte + 1]) << 8;
        if (byte + 2 < size_)
            v |= std::uint32_t(data_[byte + 2]) << 16;
        return (v >> (pos_ & 7)) & ((1u << bits) - 1);
    }

    unsigned read(unsigned bits)
    {
        const unsigned v = peek(bits);
        pos_ += bits;
        return v;
    }

    void skip(unsigned bits) { pos_ += bits; }
    void alignToByte() { pos_ = (pos_ + 7) & ~std::size_t(7); }
    std::size_t bytePos() const { return pos_ >> 3; }
    std::size_t bytesLeft() const { return size_ - bytePos(); }
    const unsigned char* bytesHere() const { return data_ + bytePos(); }
    void skipBytes(std::size_t n) { pos_ += n * 8; }

  private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// One canonical code in two forms: counts and symbols can decode any length bit by bit, while fast
// answers the short codes with one lookup. The lengths alone fix the codes: lengths 2, 1, 3, 3 for
// symbols 0 to 3 give 10, 0, 110 and 111.
struct Huffman
{
    std::array<std::uint16_t, maxCodeBits + 1> counts{};
    std::array<std::uint16_t, maxSymbols> symbols{};  // by code length, then by symbol
    std::array<std::uint16_t, 1u << fastBits> fast{}; // (symbol << 4) | length; 0 sends to the walk

    // Over-subscribed lengths fail; incomplete ones are kept, and their unused codes fail when met.
    int build(const std::uint8_t* lengths, unsigned count)
    {
        counts.fill(0);
        for (unsigned i = 0; i < count; ++i)
            ++counts[lengths[i]];
        // Symbols of length 0 have no code; if they stayed counted, they would shift the first
        // code of length 1 below.
        counts[0] = 0;
        int left = 1;
        for (unsigned len = 1; len <= maxCodeBits; ++len) {
            // left is how many codes of this length are still free: each free prefix splits in
            // two, then counts[len] are taken. Lengths 2, 1, 3, 3 leave 1, 1, 0; three codes of
            // length 1 would leave -1.
            left = left * 2 - counts[len];
            if (left < 0)
                return PngCodeLengthsInvalid;
        }
        std::array<std::uint16_t, maxCodeBits + 2> offsets{};
        std::array<unsigned, maxCodeBits + 1> nextCode{};
        unsigned code = 0;
        for (unsigned len = 1; len <= maxCodeBits; ++len) {
            // Where each length begins in symbols, and its first code. Lengths 2, 1, 3, 3 give
            // offsets 0, 1, 2 and first codes 0, 2, 6 for lengths 1 to 3.
            offsets[len + 1] = offsets[len] + counts[len];
            code = (code + counts[len - 1]) << 1;
            nextCode[len] = code;
        }
        fast.fill(0);
        for (unsigned symbol = 0; symbol < count; ++symbol) {
            const unsigned len = lengths[symbol];
            if (len == 0)
                continue;
            // Symbols arrive in rising order, and this counter moves together with nextCode, so
            // the nth symbol of a length gets the nth code of that length, as the walk in
            // decodeSymbol() expects.
            symbols[offsets[len]++] = std::uint16_t(symbol);
            if (len <= fastBits)
                addFast(symbol, len, nextCode[len]);
            ++nextCode[len];
        }
        return PngOk;
    }

    // A code arrives highest bit first, while peek() puts the first bit lowest, so the code is
    // reversed to serve as an index. The bits above it belong to whatever follows, so each of
    // their values gets the same entry: 110 becomes 011, which fills 3, 11, 19 and so on, 64
    // entries in all.
    void addFast(unsigned symbol, unsigned len, unsigned code)
    {
        unsigned reversed = 0;
        for (unsigned i = 0; i < len; ++i)
            reversed |= ((code >> i) & 1u) << (len - 1 - i);
        for (unsigned k = reversed; k < fast.size(); k += 1u << len)
            fast[k] = std::uint16_t(symbol << 4 | len);
    }
};

// The table needs nine bits present even for a shorter code, so near the end of the data the walk
// takes over. On success just the bits of the code are consumed: peek() moves nothing, and skip()
// takes the length held in the entry.
int decodeSymbol(BitReader& bits, const Huffman& h, unsigned& symbol)
{
    if (bits.has(fastBits)) {
        const unsigned entry = h.fast[bits.peek(fastBits)];
        if (entry != 0) {
            bits.skip(entry & 15);
            symbol = entry >> 4;
            return PngOk;
        }
    }
    // first is the lowest code of the current length and index the place of its symbol. With
    // lengths 2, 1, 3, 3, the bits 1, 1, 1 give code 1 against first 0, then 3 against 2, then 7
    // against 6 with two codes there, so the answer is symbols[2 + 1], symbol 3.
    int code = 0, first = 0, index = 0;
    for (unsigned len = 1; len <= maxCodeBits; ++len) {
        if (!bits.has(1))
            return PngHuffmanDataEnded;
        code |= int(bits.read(1));
        const int count = h.counts[len];
        if (code - count < first) {
            symbol = h.symbols[index + (code - first)];
            return PngOk;
        }
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    return PngHuffmanCodeInvalid;
}

// Built on first use and kept, as these lengths never change. Symbols 286 and 287 are needed to
// complete the code, but codes() refuses them when they turn up.
const Huffman& fixedLiterals()
{
    static const Huffman table = [] {
        std::array<std::uint8_t, maxSymbols> lengths{};
        for (unsigned i = 0; i < maxSymbols; ++i)
            lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
        Huffman h;
        h.build(lengths.data(), maxSymbols);
        return h;
    }();
    return table;
}

// Likewise, symbols 30 and 31 fill up the code and are refused by copyMatch().
const Huffman& fixedDistances()
{
    static const Huffman table = [] {
        std::array<std::uint8_t, 32> lengths;
        lengths.fill(5);
        Huffman h;
        h.build(lengths.data(), 32);
        return h;
    }();
    return table;
}

class Inflater
{
  public:
    Inflater(std::vector<unsigned char>& out, const unsigned char* data, std::size_t size,
             std::size_t maxSize)
        : bits_(data, size), out_(out), maxSize_(maxSize)
    {
    }

    int run()
    {
        bool last = false;
        while (!last) {
            if (!bits_.has(3))
                return PngBlockHeaderPastEnd;
            last = bits_.read(1) != 0;
            // Stays in force for block type 3, which has no case below.
            int error = PngReservedBlockType;
            switch (bits_.read(2)) {
            case 0:
                error = stored();
                break;
            case 1:
                error = codes(fixedLiterals(), fixedDistances());
                break;
            case 2:
                error = dynamic();
                break;
            }
            if (error != PngOk)
                return error;
        }
        return PngOk;
    }

  private:
    std::size_t room() const { return maxSize_ - out_.size(); }

    // Room for `count` more bytes, grown by doubling but never past maxSize_; false when they would
    // not fit. The vector's own growth could overshoot the bound by as much again.
    bool makeRoom(std::size_t count)
    {
        if (count > room())
            return false;
        const std::size_t needed = out_.size() + count;
        if (needed > out_.capacity()) {
            constexpr std::size_t firstRoom = 64 * 1024;
            // With maxSize_ at 100000 and nothing allocated yet, the first literal reserves 65536
            // bytes; the literal after those would double that to 131072 and gets 100000.
            out_.reserve(std::min(maxSize_, std::max({needed, 2 * out_.capacity(), firstRoom})));
        }
        return true;
    }

    // The length is followed by its ones' complement, both low byte first. A length of 0 is valid
    // and adds nothing.
    int stored()
    {
        bits_.alignToByte();
        if (bits_.bytesLeft() < 4)
            return PngBlockHeaderPastEnd;
        const unsigned char* p = bits_.bytesHere();
        const unsigned length = p[0] | p[1] << 8;
        const unsigned complement = p[2] | p[3] << 8;
        if (length != (~complement & 0xffffu))
            return PngStoredLengthMismatch;
        bits_.skipBytes(4);
        if (bits_.bytesLeft() < length)
            return PngStoredBlockPastEnd;
        if (!makeRoom(length))
            return PngImageDataTooLong;
        out_.insert(out_.end(), bits_.bytesHere(), bits_.bytesHere() + length);
        bits_.skipBytes(length);
        return PngOk;
    }

    // Works in two stages: the 3-bit lengths build a small code, and that code decodes the lengths
    // of the literal and distance codes.
    int dynamic()
    {
        if (!bits_.has(14))
            return PngDynamicHeaderPastEnd;
        const unsigned literalCount = bits_.read(5) + 257;
        const unsigned distanceCount = bits_.read(5) + 1;
        const unsigned codeLengthCount = bits_.read(4) + 4;
        if (!bits_.has(3 * codeLengthCount))
            return PngDynamicHeaderPastEnd;
        std::array<std::uint8_t, 19> codeLengthLengths{};
        for (unsigned i = 0; i < codeLengthCount; ++i)
            codeLengthLengths[codeLengthOrder[i]] = std::uint8_t(bits_.read(3));
        Huffman codeLengths;
        if (codeLengths.build(codeLengthLengths.data(), 19) != PngOk)
            return PngCodeLengthsInvalid;

        // Room for the largest counts, 288 and 32. Both sets are read as one run, because a repeat
        // may cross from the literal lengths into the distance lengths; they are split afterwards.
        std::array<std::uint8_t, maxSymbols + 32> lengths{};
        if (const int error = readLengths(codeLengths, lengths.data(), literalCount + distanceCount))
            return error;
        // Without a code for 256, codes() could end only with an error.
        if (lengths[256] == 0)
            return PngEndOfBlockMissing;
        Huffman literals, distances;
        if (literals.build(lengths.data(), literalCount) != PngOk ||
            distances.build(lengths.data() + literalCount, distanceCount) != PngOk)
            return PngCodeLengthsInvalid;
        return codes(literals, distances);
    }

    int readLengths(const Huffman& codeLengths, std::uint8_t* lengths, unsigned total)
    {
        unsigned i = 0;
        while (i < total) {
            unsigned symbol = 0;
            if (const int error = decodeSymbol(bits_, codeLengths, symbol))
                return error;
            if (symbol < 16) {
                lengths[i++] = std::uint8_t(symbol);
                continue;
            }
            if (symbol > 18)
                return PngCodeLengthSymbolInvalid;
            const unsigned extraBits = symbol == 16 ? 2 : symbol == 17 ? 3 : 7;
            if (symbol == 16 && i == 0)
                return PngRepeatWithoutPrevious;
            if (!bits_.has(extraBits))
                return PngRepeatBitsPastEnd;
            // Symbol 16 repeats the previous length 3 to 6 times, 17 gives 3 to 10 zeros and 18
            // gives 11 to 138.
            const unsigned repeat = bits_.read(extraBits) + (symbol == 18 ? 11 : 3);
            if (i + repeat > total)
                return symbol == 16   ? PngRepeatPreviousPastEnd
                       : symbol == 17 ? PngRepeatZeroPastEnd
                                      : PngLongRepeatZeroPastEnd;
            const std::uint8_t value = symbol == 16 ? lengths[i - 1] : 0;
            for (unsigned k = 0; k < repeat; ++k)
                lengths[i++] = value;
        }
        return PngOk;
    }

    int codes(const Huffman& literals, const Huffman& distances)
    {
        for (;;) {
            unsigned symbol = 0;
            if (const int error = decodeSymbol(bits_, literals, symbol))
                return error;
            if (symbol < 256) {
                if (!makeRoom(1))
                    return PngImageDataTooLong;
                out_.push_back(std::uint8_t(symbol));
            } else if (symbol == 256) {
                return PngOk;
            } else if (symbol <= 285) {
                if (const int error = copyMatch(symbol - 257, distances))
                    return error;
            } else {
                return PngLiteralSymbolInvalid;
            }
        }
    }

    int copyMatch(unsigned lengthIndex, const Huffman& distances)
    {
        if (!bits_.has(lengthExtra[lengthIndex]))
            return PngLengthBitsPastEnd;
        const std::size_t length = lengthBase[lengthIndex] + bits_.read(lengthExtra[lengthIndex]);
        unsigned symbol = 0;
        if (const int error = decodeSymbol(bits_, distances, symbol))
            return error;
        if (symbol >= 30)
            return PngDistanceSymbolInvalid;
        if (!bits_.has(distanceExtra[symbol]))
            return PngLengthBitsPastEnd;
        const std::size_t distance = distanceBase[symbol] + bits_.read(distanceExtra[symbol]);
        // Keeps from, further down, inside the buffer: a match can reach back only over bytes that
        // out_ already holds.
        if (distance > out_.size())
            return PngDistanceTooFar;
        if (!makeRoom(length))
            return PngImageDataTooLong;
        // makeRoom() may have moved the buffer, so pointers into it are taken only now; resize()
        // stays within the reserved room.
        const std::size_t start = out_.size();
        out_.resize(start + length);
        unsigned char* to = out_.data() + start;
        const unsigned char* from = to - distance;
        if (distance == 1) {
            std::memset(to, *from, length); // a run of one byte, the commonest match in pictures
        } else if (distance >= length) {
            std::memcpy(to, from, length);
        } else {
            // After the bytes a, b, distance 2 and length 5 give a, b, a, b, a: the third byte
            // copied is one this loop has just written.
            for (std::size_t i = 0; i < length; ++i)
                to[i] = from[i]; // byte by byte: the match overlaps its own output
        }
        return PngOk;
    }

    BitReader bits_;
    std::vector<unsigned char>& out_;
    std::size_t maxSize_;
};

} // namespace

int inflateZlib(std::vector<unsigned char>& out, const unsigned char* data, std::size_t size,
                std::size_t maxSize)
{
    if (data == nullptr || size < 2)
        return PngZlibTooShort;
    const unsigned method = data[0], flags = data[1];
    // The header bytes 120 and 156 pass: 120 * 256 + 156 = 30876 = 31 * 996.
    if ((method * 256 + flags) % 31 != 0)
        return PngZlibCheckFailed;
    // The low four bits name the method, 8 for DEFLATE. The high four give the window size and may
    // go up to 7, for 32 KB, which is why the byte must stay below 128.
    if ((method & 15) != 8 || method >= 128)
        return PngZlibMethodInvalid;
    if (flags & 32)
        return PngZlibPresetDictionary;
    // room() subtracts unsigned sizes and would wrap around if the vector started out longer than
    // the limit.
    if (out.size() > maxSize)
        return PngImageDataTooLong;
    return Inflater(out, data + 2, size - 2, maxSize).run();
}

} // namespace Kelvane
