#pragma once
// Builds small PNG files and raw DEFLATE bit streams by hand, for cases no encoder writes.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace PngTest {

using Bytes = std::vector<unsigned char>;

// By table: some test files carry megabytes of data.
inline std::uint32_t crc32(const unsigned char* data, std::size_t size)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? (c >> 1) ^ 0xedb88320u : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xffu] ^ (crc >> 8);
    return ~crc;
}

inline void appendU32(Bytes& out, std::uint32_t v)
{
    out.insert(out.end(), {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                           static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)});
}

inline Bytes chunk(const std::string& type, const Bytes& body)
{
    Bytes out;
    appendU32(out, static_cast<std::uint32_t>(body.size()));
    Bytes typed(type.begin(), type.end());
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    appendU32(out, crc32(typed.data(), typed.size()));
    return out;
}

struct Header
{
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    int bitDepth = 8;
    int colourType = 6;
    int interlace = 0;
    int compression = 0;
    int filter = 0;
};

inline Bytes headerChunk(const Header& h)
{
    Bytes body;
    appendU32(body, h.width);
    appendU32(body, h.height);
    body.insert(body.end(), {static_cast<unsigned char>(h.bitDepth), static_cast<unsigned char>(h.colourType),
                             static_cast<unsigned char>(h.compression), static_cast<unsigned char>(h.filter),
                             static_cast<unsigned char>(h.interlace)});
    return chunk("IHDR", body);
}

inline Bytes file(std::initializer_list<Bytes> chunks)
{
    Bytes out{137, 80, 78, 71, 13, 10, 26, 10};
    for (const Bytes& c : chunks)
        out.insert(out.end(), c.begin(), c.end());
    return out;
}

// zlib header for a 32 KiB window, the DEFLATE data, and an Adler-32 the decoder does not check.
inline Bytes zlib(const Bytes& deflate)
{
    Bytes out{0x78, 0x01};
    out.insert(out.end(), deflate.begin(), deflate.end());
    out.insert(out.end(), {0, 0, 0, 0});
    return out;
}

// One final stored block.
inline Bytes stored(const Bytes& raw)
{
    const auto n = static_cast<unsigned>(raw.size());
    Bytes out{1, static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
              static_cast<unsigned char>(~n), static_cast<unsigned char>(~n >> 8)};
    out.insert(out.end(), raw.begin(), raw.end());
    return out;
}

// A whole file: IHDR, the given chunks, one IDAT holding `scanlines` in stored form, IEND.
inline Bytes image(const Header& h, const Bytes& scanlines, std::initializer_list<Bytes> before = {})
{
    Bytes out = file({headerChunk(h)});
    for (const Bytes& c : before)
        out.insert(out.end(), c.begin(), c.end());
    for (const Bytes& c : {chunk("IDAT", zlib(stored(scanlines))), chunk("IEND", {})})
        out.insert(out.end(), c.begin(), c.end());
    return out;
}

// As `image`, with IDAT holding the DEFLATE data given.
inline Bytes imageWithDeflate(const Header& h, const Bytes& deflate)
{
    return file({headerChunk(h), chunk("IDAT", zlib(deflate)), chunk("IEND", {})});
}

// Writes bits least significant first; Huffman codes go most significant bit first, as DEFLATE wants.
class BitWriter
{
  public:
    BitWriter& bits(unsigned value, unsigned count)
    {
        for (unsigned i = 0; i < count; ++i)
            put((value >> i) & 1u);
        return *this;
    }

    BitWriter& code(unsigned value, unsigned length)
    {
        for (unsigned i = length; i-- > 0;)
            put((value >> i) & 1u);
        return *this;
    }

    BitWriter& fixedSymbol(unsigned symbol)
    {
        if (symbol < 144)
            return code(0x30 + symbol, 8);
        if (symbol < 256)
            return code(0x190 + symbol - 144, 9);
        if (symbol < 280)
            return code(symbol - 256, 7);
        return code(0xc0 + symbol - 280, 8);
    }

    std::size_t count() const { return count_; }
    const Bytes& bytes() const { return bytes_; }

  private:
    void put(unsigned bit)
    {
        if (count_ % 8 == 0)
            bytes_.push_back(0);
        bytes_.back() |= static_cast<unsigned char>(bit << (count_ % 8));
        ++count_;
    }

    Bytes bytes_;
    std::size_t count_ = 0;
};

// One final block of fixed codes holding `count` zero bytes (at least 1): a literal, then matches of 258
// bytes at distance 1. After the first match the bits are byte-aligned, and eight matches fill 13 bytes, so
// the long middle of a big run is one 13-byte pattern repeated.
inline Bytes zeroRun(std::uint64_t count)
{
    const auto match = [](BitWriter& w) { w.fixedSymbol(285).code(0, 5); };
    std::uint64_t left = count - 1;
    BitWriter head;
    head.bits(1, 1).bits(1, 2).fixedSymbol(0);
    BitWriter period;
    for (int i = 0; i < 8; ++i)
        match(period);
    std::uint64_t periods = 0;
    if (left >= 258) {
        match(head);
        left -= 258;
        periods = left / (8 * 258);
        left -= periods * 8 * 258;
    }
    BitWriter tail;
    BitWriter& last = periods > 0 ? tail : head;
    for (; left >= 258; left -= 258)
        match(last);
    for (; left > 0; --left)
        last.fixedSymbol(0);
    last.fixedSymbol(256);

    Bytes out = head.bytes();
    out.reserve(out.size() + periods * period.bytes().size() + tail.bytes().size());
    for (std::uint64_t i = 0; i < periods; ++i)
        out.insert(out.end(), period.bytes().begin(), period.bytes().end());
    out.insert(out.end(), tail.bytes().begin(), tail.bytes().end());
    return out;
}

} // namespace PngTest
