/*
 * Checks the texture cache with real picture files in a temporary folder and a recording GPU, so
 * that uploads can be counted and pixels compared. A path goes from getTexture() through decoding
 * to an upload and a cache entry; later requests return that entry, while a failure leaves a log
 * line and no entry. decodeAhead() can prepare pictures before they are asked for, and reloadAll()
 * refreshes the cached ones under their old ids. The cache is reached through static calls, so the
 * cases count on finding it empty at the start.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"
#include "Kelvane/render/TextureCache.h"
#include "Kelvane/render/TextureLoader.h"
#include "RenderTestSupport.h"

using Kelvane::Color;
using Kelvane::Rect;
using Kelvane::Texture;
using Kelvane::TextureCache;

namespace {

class TextureCacheTest : public RecordingGpuTest
{
  protected:
    // These cases check the pool's decoding ahead, which kept pictures would skip.
    TextureCacheTest() { Kelvane::keepDecodedPictures(false); }

    TempWorkFolder folder;
    LogCapture log;
};

} // namespace

// The path alone is the key: the second call asks for a slicing 2 wide but gets the stored one, 1
// wide. An id that was never handed out yields a texture with id 0 and an empty path.
TEST_F(TextureCacheTest, LoadsAPathOnceAndKeepsItsFirstSlicing)
{
    // Two pixels wide, two high: red and green on the top row, blue and white below.
    const std::vector<std::uint8_t> pixels = {255, 0, 0,   255, 0,   255, 0,   255,
                                              0,   0, 255, 255, 255, 255, 255, 255};
    writeTestFile("art/frame.png", makePng(2, 2, pixels));

    const Texture first = TextureCache::getTexture("art/frame.png", Rect(0, 0, 1, 1));
    const Texture second = TextureCache::getTexture("art/frame.png", Rect(0, 0, 2, 2));

    EXPECT_NE(first.id, 0u);
    EXPECT_EQ(second.id, first.id);
    EXPECT_EQ(first.width, 2);
    EXPECT_EQ(first.height, 2);
    EXPECT_EQ(second.slicing.width, 1.0f);
    EXPECT_EQ(TextureCache::paths().size(), 1u);
    EXPECT_EQ(TextureCache::textures().size(), 1u);
    EXPECT_EQ(gpu.texturesGenerated, 1);
    EXPECT_EQ(gpu.textures[first.id].pixels, pixels);
    EXPECT_EQ(TextureCache::findById(first.id).slicing.width, 1.0f);
    EXPECT_EQ(TextureCache::pathOf(first.id), "art/frame.png");
    EXPECT_EQ(TextureCache::findById(first.id + 100).id, 0u);
    EXPECT_EQ(TextureCache::pathOf(first.id + 100), "");
}

TEST_F(TextureCacheTest, UnreadableOrUndecodableFilesAreLoggedAndGiveTheEmptyTexture)
{
    writeTestFile("empty.png", "");
    writeTestFile("text.png", "not a picture at all, only some words");
    struct Case
    {
        const char* path;
        const char* cause;
    };
    const Case cases[] = {
        {"missing.png", "Unable to load texture: missing.png, Cause: "},
        {"empty.png", "Unable to load texture: empty.png, Cause: decodePNG failed with error code: 48"},
        {"text.png", "Unable to load texture: text.png, Cause: decodePNG failed with error code: 28"},
    };
    for (const Case& c : cases) {
        // The request names a slicing 1 wide, so a width of 0 afterwards shows that a blank
        // texture came back and not a half-filled one.
        const Texture texture = TextureCache::getTexture(c.path, Rect(1, 1, 1, 1));
        EXPECT_EQ(texture.id, 0u) << c.path;
        EXPECT_EQ(texture.width, 0) << c.path;
        EXPECT_EQ(texture.slicing.width, 0.0f) << c.path;
        EXPECT_NE(log.text().find(c.cause), std::string::npos) << log.text();
    }
    EXPECT_TRUE(TextureCache::paths().empty());
    EXPECT_EQ(gpu.textureUploads, 0);

    // Nothing was cached, so the path is tried again once the file is there.
    writeTestFile("missing.png", makePng(1, 1, solidPixels(1, 1, 9, 9, 9)));
    EXPECT_NE(TextureCache::getTexture("missing.png").id, 0u);
}

// The list given to decodeAhead() mixes a fresh path, one already cached, a missing file, an
// undecodable one and a repeat of the first; none of this may change what getTexture() returns
// later.
TEST_F(TextureCacheTest, PicturesDecodedAheadUploadAndFailAsTheyDoWhenLoadedInTurn)
{
    writeTestFile("a.png", makePng(2, 1, solidPixels(2, 1, 4, 5, 6)));
    writeTestFile("b.png", makePng(1, 2, solidPixels(1, 2, 7, 8, 9)));
    writeTestFile("text.png", "not a picture at all, only some words");
    const Texture cached = TextureCache::getTexture("b.png", Rect(0, 0, 3, 3));
    // The file now differs from the cached picture, so finding the old 1 x 2 pixels further down
    // shows that the cached texture was left alone.
    writeTestFile("b.png", makePng(1, 1, solidPixels(1, 1, 1, 1, 1)));

    TextureCache::decodeAhead({"a.png", "b.png", "missing.png", "text.png", "a.png"});
    const Texture a = TextureCache::getTexture("a.png", Rect(0, 0, 2, 2));
    EXPECT_EQ(a.width, 2);
    EXPECT_EQ(a.height, 1);
    EXPECT_EQ(a.slicing.width, 2.0f);
    EXPECT_EQ(gpu.textures[a.id].pixels, solidPixels(2, 1, 4, 5, 6));
    // A path already cached keeps its texture: nothing is decoded for it again.
    EXPECT_EQ(TextureCache::getTexture("b.png").id, cached.id);
    EXPECT_EQ(gpu.textures[cached.id].pixels, solidPixels(1, 2, 7, 8, 9));
    // One upload for b.png and one for a.png, though a.png was listed twice.
    EXPECT_EQ(gpu.textureUploads, 2);

    EXPECT_EQ(TextureCache::getTexture("missing.png").id, 0u);
    EXPECT_EQ(TextureCache::getTexture("text.png").id, 0u);
    EXPECT_NE(log.text().find("Unable to load texture: missing.png, Cause: the file cannot be read"),
              std::string::npos)
        << log.text();
    EXPECT_NE(log.text().find("Unable to load texture: text.png, Cause: decodePNG failed with error code: 28"),
              std::string::npos)
        << log.text();
    // A failure is not kept: once the file is there it loads.
    writeTestFile("missing.png", makePng(1, 1, solidPixels(1, 1, 9, 9, 9)));
    EXPECT_EQ(gpu.textures[TextureCache::getTexture("missing.png").id].pixels, solidPixels(1, 1, 9, 9, 9));
    // Paths stand in the order in which they were first cached; text.png never loaded and so has
    // no entry.
    EXPECT_EQ(TextureCache::paths(), (std::vector<std::string>{"b.png", "a.png", "missing.png"}));
}

// Ids must outlive a reload, because copies of a Texture, such as a, b and c here, go on naming
// the GPU texture by them.
TEST_F(TextureCacheTest, ReloadKeepsNamesAndSlicingAndSkipsFilesThatFailNow)
{
    writeTestFile("a.png", makePng(1, 1, solidPixels(1, 1, 1, 1, 1)));
    writeTestFile("b.png", makePng(1, 1, solidPixels(1, 1, 2, 2, 2)));
    writeTestFile("c.png", makePng(1, 1, solidPixels(1, 1, 3, 3, 3)));
    const Texture a = TextureCache::getTexture("a.png", Rect(0, 0, 5, 5));
    const Texture b = TextureCache::getTexture("b.png");
    const Texture c = TextureCache::getTexture("c.png", Rect(0, 0, 7, 7));

    writeTestFile("a.png", makePng(2, 1, solidPixels(2, 1, 10, 10, 10)));
    std::filesystem::remove("b.png");
    // c.png comes after the removed b.png in the cache, so its new pixels show that one failure
    // does not end the reload.
    writeTestFile("c.png", makePng(1, 1, solidPixels(1, 1, 30, 30, 30)));
    TextureCache::reloadAll();

    const auto& textures = TextureCache::textures();
    ASSERT_EQ(textures.size(), 3u);
    EXPECT_EQ(textures[0].id, a.id);
    EXPECT_EQ(textures[0].width, 2);
    EXPECT_EQ(textures[0].slicing.width, 5.0f);
    EXPECT_EQ(textures[1].id, b.id);
    EXPECT_EQ(textures[2].id, c.id);
    EXPECT_EQ(textures[2].slicing.width, 7.0f);
    // Still the three names from the first loads: new pixels went into the existing textures, and
    // b.png keeps its old ones.
    EXPECT_EQ(gpu.texturesGenerated, 3);
    EXPECT_EQ(gpu.textures[a.id].pixels, solidPixels(2, 1, 10, 10, 10));
    EXPECT_EQ(gpu.textures[b.id].pixels, solidPixels(1, 1, 2, 2, 2));
    EXPECT_EQ(gpu.textures[c.id].pixels, solidPixels(1, 1, 30, 30, 30));
    EXPECT_NE(log.text().find("Unable to load texture: b.png"), std::string::npos);
}

TEST_F(TextureCacheTest, ColoursUploadIntoOneTextureNamedOnce)
{
    Texture minimap;
    const std::vector<Color> colours = {Color(1, 2, 3, 4), Color(5, 6, 7, 8)};
    // The blank minimap gets its GPU name here and keeps it; the next call finds that name and
    // replaces only size and pixels.
    const Texture first = Kelvane::updateTextureFromColors(colours, 2, 1, minimap);
    const Texture second = Kelvane::updateTextureFromColors(colours, 1, 2, minimap);

    EXPECT_EQ(gpu.texturesGenerated, 1);
    EXPECT_EQ(first.id, second.id);
    EXPECT_EQ(minimap.width, 1);
    EXPECT_EQ(minimap.height, 2);
    EXPECT_EQ(gpu.textures[first.id].pixels, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    // Too few colours for the size upload nothing.
    Kelvane::updateTextureFromColors(colours, 2, 2, minimap);
    // 2 x 2 needs four colours and only two are there, so the count stays at the two earlier
    // uploads and the size stays 1 x 2.
    EXPECT_EQ(gpu.textureUploads, 2);
    EXPECT_EQ(minimap.height, 2);
}
