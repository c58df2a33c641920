/*
 * Turns PNG files, or colours already in memory, into driver textures. A file is read whole,
 * decoded and handed to uploadPicture, which turns a picture's error code into an exception before
 * it touches the driver. readPicture stops after decoding and uses none of the state shared here,
 * so it can run on another thread. loadTexture does all the steps in one call and, while keeping
 * is on, goes through a process-wide map of decoded pictures.
 */
#include "Kelvane/render/TextureLoader.h"

#include "Kelvane/image/PngDecoder.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/render/GpuBackend.h"

#include <cstddef>
#include <map>
#include <stdexcept>

#include <fmt/format.h>

namespace Kelvane {

namespace {

struct KeptPicture
{
    // The whole file as it was when decoded; a lookup compares it, so a changed file is decoded
    // again and replaces both members.
    std::string bytes;
    PngImage image;
};

bool keepingPictures = false;

std::map<std::string, KeptPicture>& keptPictures()
{
    static std::map<std::string, KeptPicture> kept;
    return kept;
}

// The decoded picture of the file's bytes; kept only when decoded without error.
const PngImage& decodedPicture(const std::string& path, std::string&& bytes, PngImage& scratch)
{
    if (keepingPictures) {
        auto found = keptPictures().find(path);
        if (found != keptPictures().end() && found->second.bytes == bytes)
            return found->second.image;
    }
    scratch = decodePNG(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (!keepingPictures || scratch.error != PngOk)
        return scratch;
    // The returned reference points into the map, whose elements stay in place when others are
    // added. The scratch picture has been moved from by then.
    KeptPicture& kept = keptPictures()[path];
    kept.bytes = std::move(bytes);
    kept.image = std::move(scratch);
    return kept.image;
}

} // namespace

void keepDecodedPictures(bool keep)
{
    keepingPictures = keep;
    if (!keep)
        keptPictures().clear();
}

bool keepsDecodedPictures()
{
    return keepingPictures;
}

namespace {

constexpr int unreadableFile = -1;

} // namespace

PngImage readPicture(const std::string& path)
{
    std::string bytes;
    if (!readFile(path, bytes)) {
        PngImage unread;
        unread.error = unreadableFile;
        return unread;
    }
    return decodePNG(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

Texture uploadPicture(const PngImage& image, std::uint32_t reuseName)
{
    if (image.error == unreadableFile)
        throw std::runtime_error("the file cannot be read");
    if (image.error != PngOk)
        throw std::runtime_error(fmt::format("decodePNG failed with error code: {}", image.error));

    // Reached only with a good picture, so a failed one uses up no texture name.
    GpuBackend& gpu = gpuBackend();
    Texture texture;
    texture.id = reuseName == noTextureName ? gpu.generateTexture() : reuseName;
    texture.width = static_cast<int>(image.width);
    texture.height = static_cast<int>(image.height);
    gpu.uploadTexture(texture.id, texture.width, texture.height, image.pixels.data(),
                      TextureLayout::Repeat);
    return texture;
}

Texture loadTexture(const std::string& path, std::uint32_t reuseName)
{
    std::string bytes;
    if (!readFile(path, bytes))
        throw std::runtime_error("the file cannot be read");

    // Owns the pixels when they are not kept, so it has to live until the upload is done.
    PngImage scratch;
    return uploadPicture(decodedPicture(path, std::move(bytes), scratch), reuseName);
}

Texture updateTextureFromColors(const std::vector<Color>& colors, int width, int height, Texture& texture)
{
    // The signs are tested first because a negative side would become a huge number in the cast;
    // multiplying as size_t keeps the product out of int range.
    if (width <= 0 || height <= 0 ||
        colors.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        logError(
            fmt::format("Unable to upload {} colours as a {} x {} texture", colors.size(), width, height));
        return texture;
    }

    // A colour is its four bytes in the driver's order: the list is sent as it is, not copied byte by byte.
    static_assert(sizeof(Color) == 4 && offsetof(Color, r) == 0 && offsetof(Color, g) == 1 &&
                  offsetof(Color, b) == 2 && offsetof(Color, a) == 3);
    GpuBackend& gpu = gpuBackend();
    // Later calls upload into the same name, so copies of the texture show the new pixels too.
    if (texture.width == 0 && texture.height == 0)
        texture.id = gpu.generateTexture();
    gpu.uploadTexture(texture.id, width, height, reinterpret_cast<const std::uint8_t*>(colors.data()),
                      TextureLayout::Repeat);
    texture.width = width;
    texture.height = height;
    return texture;
}

} // namespace Kelvane
