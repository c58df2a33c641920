#pragma once
// The game's own PNG decoder: a whole file in memory becomes 8-bit RGBA pixels.

#include "Kelvane/image/PngError.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kelvane {

// Wider or taller images are refused, and so are images whose scanlines and RGBA pixels together would
// take more memory than the whole bound: a few bytes of header cannot ask for gigabytes.
constexpr std::uint32_t pngMaxSide = 16384;
constexpr std::size_t pngMaxDecodedBytes = std::size_t{256} << 20;

struct PngImage
{
    int error = PngOk; // a PngError; on failure the pixels are empty and the sizes 0
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<unsigned char> pixels; // red, green, blue, alpha; top row first, left to right
};

// CRCs, the Adler-32 checksum and the IHDR length field are not checked.
PngImage decodePNG(const unsigned char* data, std::size_t size);

} // namespace Kelvane
