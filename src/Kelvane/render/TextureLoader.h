#pragma once
// Decoding pictures and uploading them, or colours the program computed, into textures.

#include "Kelvane/image/PngDecoder.h"
#include "Kelvane/render/Color.h"
#include "Kelvane/render/Texture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane {

// Reads and decodes the PNG file and uploads it into `reuseName`, or into a new texture name when
// that is noTextureName. Throws std::runtime_error when the file cannot be read or decoded; the
// message is the cause ("decodePNG failed with error code: N" for a picture the decoder refuses).
Texture loadTexture(const std::string& path, std::uint32_t reuseName = noTextureName);

// Any thread: the file read and decoded, or an error set when it cannot be read (PngError's codes
// are all positive; -1 stands for an unreadable file). Keeps nothing.
PngImage readPicture(const std::string& path);

// The decoded picture uploaded as loadTexture would upload the file; throws as loadTexture does for
// a picture that did not read.
Texture uploadPicture(const PngImage& image, std::uint32_t reuseName = noTextureName);

// While on, each file's decoded pixels are kept and used again as long as the file's bytes are the
// same; for test processes that load the same mod's pictures into a fresh backend case after case.
// Off by default: the game's texture cache already loads each file once.
void keepDecodedPictures(bool keep);
bool keepsDecodedPictures();

// Uploads width x height colours (first row first) into `texture`, generating a name only while the
// texture still has no size; returns a copy of the updated texture. Too few colours upload nothing.
Texture updateTextureFromColors(const std::vector<Color>& colors, int width, int height, Texture& texture);

} // namespace Kelvane
