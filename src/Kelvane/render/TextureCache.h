#pragma once
// Every picture the game loads, once per run, keyed by file path. Main thread only; only the
// decoding that decodeAhead starts runs elsewhere.

#include "Kelvane/render/Rect.h"
#include "Kelvane/render/Texture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane {

class TextureCache
{
  public:
    // The cached texture of the path (the slicing given now is then ignored), else the file is loaded
    // and cached with this slicing. A file that cannot be read or decoded is logged to "errors.log",
    // nothing is cached and the empty texture is returned, so the path is tried again next time.
    static Texture getTexture(const std::string& path, const Rect& slicing = Rect());

    // Starts reading and decoding the files not cached yet on the pool, side by side, so that their
    // getTexture later only uploads. What a file's getTexture logs and returns stays as it was.
    // Nothing is started while decoded pictures are kept (keepDecodedPictures).
    static void decodeAhead(const std::vector<std::string>& paths);

    // Loads every cached file again into the same texture names, keeping their slicing. A file that
    // fails now is logged and keeps its previous pixels; the others are still reloaded.
    static void reloadAll();

    // The first cached texture with this name, else the empty texture.
    static Texture findById(std::uint32_t id);
    // The path a texture name was loaded from; "" when the cache does not hold it.
    static std::string pathOf(std::uint32_t id);

    // Load order, index by index.
    static const std::vector<std::string>& paths();
    static const std::vector<Texture>& textures();

    // Forgets every entry without deleting the driver's textures; for tests that start afresh.
    static void clear();
};

} // namespace Kelvane
