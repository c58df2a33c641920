#pragma once
// zlib stream (RFC 1950) and DEFLATE (RFC 1951) decompression for the PNG decoder.

#include <cstddef>
#include <vector>

namespace Kelvane {

// Appends the decompressed bytes to `out` and returns 0, or a PngError code. Output never grows past
// `maxSize` (PngImageDataTooLong instead), and its room grows with the data, not ahead of it: a small
// file cannot make the decoder allocate without bound. The Adler-32 checksum is not checked.
int inflateZlib(std::vector<unsigned char>& out, const unsigned char* data, std::size_t size,
                std::size_t maxSize);

} // namespace Kelvane
