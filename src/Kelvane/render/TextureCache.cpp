/*
 * Keeps loaded textures and their paths in two parallel lists, with maps from path and from
 * texture name to the shared index. A request is answered from the path map, else takes the
 * picture decoded ahead on the pool, else reads the file on the spot. An entry is added only after
 * a successful upload, and entries are not removed singly, so an index holds until clear replaces
 * the whole state. Reloading writes into the stored texture names, so copies already handed out
 * still name the right texture.
 */
#include "Kelvane/render/TextureCache.h"

#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/render/TextureLoader.h"

#include <exception>
#include <future>
#include <map>
#include <unordered_map>

namespace Kelvane {

namespace {

struct CacheState
{
    std::vector<std::string> paths;
    std::vector<Texture> textures;
    // Both give the first index, as the lists are searched from the start.
    std::unordered_map<std::string, std::size_t> byPath;
    std::unordered_map<std::uint32_t, std::size_t> byId;
    // Decoding on the pool, until the path's getTexture takes it.
    std::map<std::string, std::future<PngImage>> ahead;
};

CacheState& state()
{
    static CacheState cache;
    return cache;
}

void logLoadFailure(const std::string& path, const std::exception& error)
{
    getLogger("errors.log")->error("Unable to load texture: {}, Cause: {}", path, error.what());
}

} // namespace

Texture TextureCache::getTexture(const std::string& path, const Rect& slicing)
{
    CacheState& cache = state();
    if (auto found = cache.byPath.find(path); found != cache.byPath.end())
        return cache.textures[found->second];

    Texture texture;
    try {
        if (auto pending = cache.ahead.find(path); pending != cache.ahead.end()) {
            // Waits if the pool is still decoding. An unreadable or refused picture arrives as an
            // error code, which uploadPicture turns into the exception caught below.
            const PngImage image = pending->second.get();
            // Erased before the upload: if that throws, the next call reads the file afresh.
            cache.ahead.erase(pending);
            texture = uploadPicture(image);
        } else {
            texture = loadTexture(path);
        }
    } catch (const std::exception& error) {
        logLoadFailure(path, error);
        return Texture{};
    }
    texture.slicing = slicing;
    const std::size_t index = cache.textures.size();
    cache.textures.push_back(texture);
    cache.paths.push_back(path);
    cache.byPath.emplace(path, index);
    cache.byId.emplace(texture.id, index);
    return texture;
}

void TextureCache::decodeAhead(const std::vector<std::string>& paths)
{
    // Kept pictures are looked up by loadTexture alone, which a picture decoded ahead would
    // bypass.
    if (keepsDecodedPictures())
        return;
    CacheState& cache = state();
    for (const std::string& path : paths) {
        if (cache.byPath.contains(path) || cache.ahead.contains(path))
            continue;
        try {
            // The job holds its own copy of the path, as it may outlive the caller's list.
            cache.ahead.emplace(path, globalThreadPool().push([path] { return readPicture(path); }));
        } catch (const std::exception&) {
            // A pool that stopped: getTexture reads the rest itself.
            return;
        }
    }
}

void TextureCache::reloadAll()
{
    CacheState& cache = state();
    for (std::size_t i = 0; i < cache.paths.size(); ++i) {
        Texture& stored = cache.textures[i];
        try {
            // loadTexture returns a texture without slicing, so the old one is carried across the
            // assignment.
            const Rect slicing = stored.slicing;
            stored = loadTexture(cache.paths[i], stored.id);
            stored.slicing = slicing;
        } catch (const std::exception& error) {
            logLoadFailure(cache.paths[i], error);
        }
    }
}

Texture TextureCache::findById(std::uint32_t id)
{
    const CacheState& cache = state();
    auto found = cache.byId.find(id);
    return found != cache.byId.end() ? cache.textures[found->second] : Texture{};
}

std::string TextureCache::pathOf(std::uint32_t id)
{
    const CacheState& cache = state();
    auto found = cache.byId.find(id);
    return found != cache.byId.end() ? cache.paths[found->second] : std::string();
}

const std::vector<std::string>& TextureCache::paths()
{
    return state().paths;
}

const std::vector<Texture>& TextureCache::textures()
{
    return state().textures;
}

void TextureCache::clear()
{
    state() = CacheState{};
}

} // namespace Kelvane
