// libFuzzer entry: any bytes must decode or fail with a code, never crash or read outside the input.

#include "Kelvane/image/PngDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Kelvane::PngImage image = Kelvane::decodePNG(data, size);
    if (image.error == 0 && image.pixels.size() != std::size_t(image.width) * image.height * 4)
        std::abort();
    if (image.error != 0 && (!image.pixels.empty() || image.width != 0 || image.height != 0))
        std::abort();
    return 0;
}
