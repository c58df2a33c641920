#pragma once
// Shared set-up of the drawing tests: a recording backend instead of the graphics driver, an empty
// texture cache, and small PNG files written without compression.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/render/GpuBackend.h"
#include "Kelvane/render/RecordingGpuBackend.h"
#include "Kelvane/render/Rect.h"
#include "Kelvane/render/TextureCache.h"
#include "Kelvane/render/TextureLoader.h"

class RecordingGpuTest : public testing::Test
{
  protected:
    // The cache starts empty for every case; a picture file's decoded pixels are kept for the process, so
    // the cases that load the same mod decode each of its pictures once (a file that changed is decoded
    // afresh).
    RecordingGpuTest() : scope(gpu)
    {
        Kelvane::TextureCache::clear();
        Kelvane::keepDecodedPictures(true);
    }
    ~RecordingGpuTest() override { Kelvane::TextureCache::clear(); }

    Kelvane::RecordingGpuBackend gpu;

  private:
    Kelvane::ScopedGpuBackend scope;
};

// A texture known by its name alone, as a driver hands them out; nothing is uploaded.
inline Kelvane::Texture namedTexture(std::uint32_t id, int width, int height)
{
    Kelvane::Texture texture;
    texture.id = id;
    texture.width = width;
    texture.height = height;
    return texture;
}

// A texture of the given pixels, uploaded the way the loader uploads pictures.
inline Kelvane::Texture textureOfPixels(int width, int height, const std::vector<Kelvane::Color>& pixels)
{
    Kelvane::Texture texture;
    return Kelvane::updateTextureFromColors(pixels, width, height, texture);
}

inline testing::AssertionResult rectNear(const Kelvane::Rect& actual, float x, float y, float w, float h,
                                         float tolerance = 1e-4f)
{
    const Kelvane::Rect expected(x, y, w, h);
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(actual.corners[i].x - expected.corners[i].x) > tolerance ||
            std::fabs(actual.corners[i].y - expected.corners[i].y) > tolerance)
            return testing::AssertionFailure()
                   << "rect (" << actual.x() << ", " << actual.y() << ", " << actual.width << ", "
                   << actual.height << ") expected (" << x << ", " << y << ", " << w << ", " << h << ")";
    }
    if (std::fabs(actual.width - w) > tolerance || std::fabs(actual.height - h) > tolerance)
        return testing::AssertionFailure() << "size " << actual.width << " x " << actual.height;
    return testing::AssertionSuccess();
}

namespace pngtest {

// By a table and plain pointers: tests are built unoptimised, and a screenshot's image chunk is megabytes
// that the bit at a time loop took seconds over.
inline const std::uint32_t* crcTable()
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> made{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t crc = n;
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            made[n] = crc;
        }
        return made;
    }();
    return table.data();
}

inline std::uint32_t crc32(const std::string& bytes)
{
    const std::uint32_t* table = crcTable();
    const unsigned char* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const end = at + bytes.size();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (; at != end; ++at)
        crc = table[(crc ^ *at) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

inline void putBig32(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

inline void putChunk(std::string& out, const std::string& type, const std::string& data)
{
    putBig32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = type + data;
    out += body;
    putBig32(out, crc32(body));
}

} // namespace pngtest

// An 8-bit RGBA PNG of the pixels (top row first), its image data in stored deflate blocks.
inline std::string makePng(int width, int height, const std::vector<std::uint8_t>& rgba)
{
    std::string raw;
    for (int row = 0; row < height; ++row) {
        raw.push_back('\0');
        raw.append(reinterpret_cast<const char*>(rgba.data()) + static_cast<std::size_t>(row) * width * 4,
                   static_cast<std::size_t>(width) * 4);
    }
    std::string zlib("\x78\x01", 2);
    std::size_t at = 0;
    do {
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + length == raw.size();
        zlib.push_back(last ? '\x01' : '\x00');
        zlib.push_back(static_cast<char>(length & 0xFF));
        zlib.push_back(static_cast<char>(length >> 8));
        zlib.push_back(static_cast<char>(~length & 0xFF));
        zlib.push_back(static_cast<char>((~length >> 8) & 0xFF));
        zlib.append(raw, at, length);
        at += length;
    } while (at < raw.size());
    std::uint32_t a = 1, b = 0;
    const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(raw.data());
    const std::size_t size = raw.size();
    for (std::size_t i = 0; i < size; ++i) {
        a = (a + bytes[i]) % 65521;
        b = (b + a) % 65521;
    }
    pngtest::putBig32(zlib, b << 16 | a);

    std::string header;
    pngtest::putBig32(header, static_cast<std::uint32_t>(width));
    pngtest::putBig32(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x06\x00\x00\x00", 5);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    pngtest::putChunk(png, "IHDR", header);
    pngtest::putChunk(png, "IDAT", zlib);
    pngtest::putChunk(png, "IEND", "");
    return png;
}

// A picture of one colour.
inline std::vector<std::uint8_t> solidPixels(int width, int height, std::uint8_t r, std::uint8_t g,
                                             std::uint8_t b, std::uint8_t a = 255)
{
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {r, g, b, a});
    return pixels;
}

// A frame read back from the backend (bottom row first) as a PNG, top row first, fully opaque.
inline std::string makePngOfFrame(int width, int height, const std::vector<Kelvane::Color>& bottomUp)
{
    std::vector<std::uint8_t> topDown(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    std::uint8_t* out = topDown.data();
    for (int row = height - 1; row >= 0; --row) {
        const Kelvane::Color* pixel = bottomUp.data() + static_cast<std::size_t>(row) * width;
        for (int x = 0; x < width; ++x, ++pixel) {
            *out++ = pixel->r;
            *out++ = pixel->g;
            *out++ = pixel->b;
            *out++ = 255;
        }
    }
    return makePng(width, height, topDown);
}
