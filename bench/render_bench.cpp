// Queueing, sorting and batching a full view of a 192 x 192 level: three layers of tiles, about
// 100,000 quads a pass, with a backend that discards what it is given. And the game's level drawing of
// a 60 x 34 tile view with two levels seen below ("ms", wanted at most 2) against queueing and batching
// the same number of plain tiles ("ratio").
// "GameScreenFonts": the fonts the game screen loads on each entry, 19 loads into its two renderers of
// two faces at 15 sizes; "first_ms" when nothing was rasterised before, the row's time for a later
// entry, and "ratio" the later entry against the first (wanted well below 1: each face and size is
// rasterised once per run).

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/GpuBackend.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/text/SpriteFont.h"
#include "components/Background.h"
#include "components/Glyph.h"
#include "core/drawing/LevelDrawing.h"
#include "core/maps/LocalMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"

namespace Kelvane {
namespace {

// A backend that draws nothing, so the rows time only the CPU side of rendering: queueing,
// sorting, batching and font building. It still hands out ids, since callers keep them, and it
// touches the vertex and batch data so that the work that made them counts as used.
class NullGpuBackend final : public GpuBackend
{
  public:
    std::uint32_t generateTexture() override { return next++; }
    void uploadTexture(std::uint32_t, int, int, const std::uint8_t*, TextureLayout) override {}
    void deleteTexture(std::uint32_t) override {}
    void buildProgram(ShaderProgram&, const std::string&, const std::string&, ShaderLocations&) override {}
    void createVertexArray(std::uint32_t& vertexArray, std::uint32_t& vertexBuffer) override
    {
        vertexArray = next++;
        vertexBuffer = next++;
    }
    void beginPass(const ShaderProgram&, const ShaderLocations&, const glm::mat4&, const Rect&) override {}
    void loadProjection(const ShaderLocations&, const glm::mat4&) override {}
    void uploadVertices(std::uint32_t, const std::vector<Vertex>& vertices) override
    {
        // Marks the pointer as used, so the compiler can't drop the building of the vertices
        // because nobody reads them.
        benchmark::DoNotOptimize(vertices.data());
    }
    void drawBatches(std::uint32_t, const std::vector<RenderBatch>& batches) override
    {
        benchmark::DoNotOptimize(batches.data());
    }
    void endPass(const ShaderProgram&) override {}

  private:
    // One counter serves textures, vertex arrays and vertex buffers, so no id is given out twice,
    // whatever its kind. It starts at 1, so the first ids don't include 0.
    std::uint32_t next = 1;
};

constexpr int levelSide = 192;
constexpr int tilePixels = 32;
// Ground, objects and an overlay on every tile: 110,592 quads.
constexpr int layers = 3;

// A renderer with one tile sheet per layer, shared by the three plain queueing rows. The order of
// the members matters: scope refers to gpu, and since members are destroyed in reverse, the
// renderer goes first, then scope, then gpu.
struct Scene
{
    NullGpuBackend gpu;
    ScopedGpuBackend scope{gpu};
    TileSheet sheets[layers];
    Renderer renderer;

    Scene()
    {
        for (int layer = 0; layer < layers; ++layer) {
            Texture texture;
            // Ids 100, 101 and 102: each layer has a texture of its own, so quads of different
            // layers differ in texture as well as in depth.
            texture.id = static_cast<std::uint32_t>(100 + layer);
            texture.width = 512;
            texture.height = 512;
            sheets[layer].init(texture, 16, 16);
        }
        renderer.initShaders();
        renderer.initSpriteBatch();
    }

    void drawTile(int x, int y, int layer)
    {
        const Rect destination(static_cast<float>(x * tilePixels), static_cast<float>(y * tilePixels),
                               tilePixels, tilePixels);
        // The tile index varies from tile to tile but stays within 0 to 255: x = 100, y = 50,
        // layer = 2 gives 1352, and 1352 % 256 = 72. The layer number is also the depth, which is
        // what the sort has to put in order.
        renderer.drawTile(destination, sheets[layer], (x * 7 + y * 13 + layer) % 256,
                          static_cast<float>(layer), 1.0f, Color(255, 255, 255, 255));
    }

    // Layer after layer, as a map drawer walks its layers: already in depth order.
    void queueByLayer()
    {
        for (int layer = 0; layer < layers; ++layer)
            for (int y = 0; y < levelSide; ++y)
                for (int x = 0; x < levelSide; ++x)
                    drawTile(x, y, layer);
    }

    // Every layer of one tile before the next tile, as per-entity drawing does: needs the sort.
    void queueByTile()
    {
        for (int y = 0; y < levelSide; ++y)
            for (int x = 0; x < levelSide; ++x)
                for (int layer = 0; layer < layers; ++layer)
                    drawTile(x, y, layer);
    }

    // The pass is 1920 x 1080, while the level measures 192 * 32 = 6144 pixels a side. The
    // queueing loops don't look at this rectangle and hand over every tile, inside it or not.
    void begin() { renderer.begin(glm::mat4(1.0f), Rect(0, 0, 1920, 1080)); }
};

// Call this after the last end(), when the batches of that pass exist. The quads of the last pass
// stand for every pass, as each queues the same number; multiplied by the iterations they give the
// total, which kIsRate divides by the measured time.
void reportQuads(benchmark::State& state, const Scene& scene)
{
    const auto quads = static_cast<double>(scene.renderer.spriteBatch->glyphs().size());
    state.counters["quads"] = quads;
    state.counters["batches"] = static_cast<double>(scene.renderer.spriteBatch->batches().size());
    state.counters["quads/s"] =
        benchmark::Counter(quads * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_QueueTilesOnly(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        scene.begin();
        scene.queueByLayer();
        benchmark::ClobberMemory();
    }
    // The loop leaves out end(), so its work is not in the row's time. This single call comes
    // after the timing has stopped and makes the batches that reportQuads counts.
    scene.renderer.end();
    reportQuads(state, scene);
}

void BM_QueueSortBatchByLayer(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        scene.begin();
        scene.queueByLayer();
        scene.renderer.end();
    }
    reportQuads(state, scene);
}

// Queues the same quads as the row by layer, but with depths running 0, 1, 2, 0, 1, 2. The
// difference between the two rows is therefore the price of the order they arrive in.
void BM_QueueSortBatchByTile(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        scene.begin();
        scene.queueByTile();
        scene.renderer.end();
    }
    reportQuads(state, scene);
}

// CPU time of the calling thread alone: time spent waiting or on other threads isn't counted. Only
// the difference of two calls means anything. 2 s and 500,000,000 ns give 2500.0.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Three levels, each tile a seen floor, an object and a translucent overlay, all live entities.
struct LevelScene
{
    // 60 x 34 tiles of 24 pixels make 1440 x 816, the rectangle the row passes to begin(); change
    // them together.
    static constexpr int viewTiles[2] = {60, 34};
    static constexpr int viewPixels = 24;

    NullGpuBackend gpu;
    ScopedGpuBackend scope{gpu};
    ::Manager manager;
    Renderer renderer;
    Camera2D camera;
    std::vector<LocalMap> levels;
    TileSheet sheet;

    LevelScene()
    {
        manager.registerComponents();
        renderer.initShaders();
        renderer.initSpriteBatch();
        Texture texture;
        texture.id = 300;
        texture.width = 512;
        texture.height = 512;
        sheet.init(texture, 16, 16);
        ::AssetRegistry::instance().glyphTileSheets["bench_thing"] = sheet;
        // Three entities serve every tile of all levels. Only the floor has an opaque background;
        // the object and the overlay have one of alpha 0, and the overlay's glyph is translucent
        // at alpha 120.
        const int floor = thing(Color(90, 120, 60, 255), 255);
        const int object = thing(Color(0, 0, 0, 0), 255);
        const int overlay = thing(Color(0, 0, 0, 0), 120);
        for (int z = 0; z < 3; ++z) {
            LocalMap level;
            for (int x = 0; x < LocalMap::kLevelSide; ++x)
                for (int y = 0; y < LocalMap::kLevelSide; ++y)
                    for (int entity : {floor, object, overlay}) {
                        TileLayer layer;
                        layer.entityId = entity;
                        layer.name = "bench_thing";
                        // Index 0 is the top level, in sight and at full fade value; the two below
                        // are only remembered, with fade 0. Each LocalMap holds a single level, so
                        // the layers go in at z 0 whatever the index.
                        layer.visible = z == 0;
                        layer.remembered = true;
                        layer.fade = z == 0 ? 1000 : 0;
                        level.pushLayer(layer, {x, y, 0});
                    }
            levels.push_back(std::move(level));
        }
        camera.init(Rect(0.0f, 0.0f, viewTiles[0] * viewPixels, viewTiles[1] * viewPixels));
        // Tile 96 is the middle of a 192 tile level, so the view, 30 tiles to either side and 17
        // up and down, lies wholly inside it and no part of it is empty.
        camera.centerOn({96.0f * viewPixels, 96.0f * viewPixels});
    }

    // Makes an entity with a one-frame glyph and a background. The colour is the background's, the
    // alpha the glyph's.
    int thing(Color floor, int alpha)
    {
        const int entity = manager.createEntity();
        manager.addComponent(entity, ::Glyph({::GlyphFrame{5, Color(200, 180, 160, alpha), 0}}, false));
        ::Background background;
        background.color = floor;
        manager.addComponent(entity, background);
        return entity;
    }

    // Level 2 is drawn with depth offset 2.0 and dimming 80, level 1 with 1.0 and 40, and the top
    // level with 0 and 0.
    void drawLevels()
    {
        // The levels below first, dimmed and pushed back, as the level stack is drawn.
        for (int below = 2; below >= 0; --below)
            drawLocalMapTiles(levels[static_cast<std::size_t>(below)], manager, renderer, camera,
                              {viewPixels, viewPixels}, 301, TileSheet(), {}, {0.0f, 0.0f},
                              static_cast<float>(below), 40 * below);
    }
};

// Times the level drawing and the plain tiles by hand, in turn within each iteration, so both meet
// the same conditions. The row's own time covers the two together; read "ms" and "plain_ms"
// instead. The sheet registered by LevelScene is taken out of the shared registry at the end.
void BM_LevelDrawingOfAView(benchmark::State& state)
{
    LevelScene scene;
    double drawMs = 0.0;
    double plainMs = 0.0;
    double quads = 0.0;
    for (auto _ : state) {
        double start = threadMilliseconds();
        scene.renderer.begin(glm::mat4(1.0f), Rect(0, 0, 1440, 816));
        scene.drawLevels();
        // Read before end() and used below, so the plain pass queues exactly as many quads as the
        // level drawing did.
        quads = static_cast<double>(scene.renderer.spriteBatch->glyphs().size());
        scene.renderer.end();
        drawMs += threadMilliseconds() - start;

        start = threadMilliseconds();
        scene.renderer.begin(glm::mat4(1.0f), Rect(0, 0, 1440, 816));
        // Fills the view row by row and starts again at the top after 60 * 34 = 2040 quads. Quad
        // 125 lands at x = 5 * 24 = 120, y = 2 * 24 = 48, with depth 1.002; the depths cycle
        // through three values, so the sort has work here too.
        for (int i = 0; i < static_cast<int>(quads); ++i)
            scene.renderer.drawTile(Rect(static_cast<float>(i % 60 * 24), static_cast<float>(i / 60 % 34 * 24), 24, 24),
                                    scene.sheet, i % 256, 1.0f + static_cast<float>(i % 3) * 0.001f, 1.0f,
                                    Color(255, 255, 255, 255));
        scene.renderer.end();
        plainMs += threadMilliseconds() - start;
    }
    ::AssetRegistry::instance().glyphTileSheets.erase("bench_thing");
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms"] = drawMs / runs;
    state.counters["plain_ms"] = plainMs / runs;
    state.counters["ratio"] = drawMs / plainMs;
    state.counters["quads"] = quads;
}

// Both faces are read from these system paths, so the fonts row needs them installed there.
constexpr const char* kMainFace = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
constexpr const char* kSecondaryFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The game screen's loads at the default settings' sizes, into a world and an interface renderer.
void loadGameScreenFonts()
{
    Renderer world;
    Renderer ui;
    // Added to the secondary face's sizes only: 10 is loaded as 16 and 24 as 30, while the main
    // face is loaded at the sizes given.
    const int bonus = 6;
    world.loadFont(0, kMainFace, 25);
    const int worldSecondary[] = {10, 12, 13, 14, 15, 16, 17, 18, 19};
    for (int i = 0; i < 9; ++i)
        world.loadFont(5 + i, kSecondaryFace, bonus + worldSecondary[i]);
    world.loadFont(14, kSecondaryFace, bonus + 24);
    ui.loadFont(0, kMainFace, 25);
    ui.loadFont(3, kMainFace, 24);
    ui.loadFont(1, kMainFace, 27);
    ui.loadFont(2, kMainFace, 32);
    // These sizes repeat the world renderer's first five, as main face 25 is also loaded by both.
    // Both renderers end with this function, so what a later entry saves must be kept outside
    // them.
    const int uiSecondary[] = {10, 12, 13, 14, 15};
    for (int i = 0; i < 5; ++i)
        ui.loadFont(5 + i, kSecondaryFace, bonus + uiSecondary[i]);
    benchmark::DoNotOptimize(ui.fonts.size() + world.fonts.size());
}

void BM_GameScreenFonts(benchmark::State& state)
{
    NullGpuBackend gpu;
    ScopedGpuBackend scope{gpu};
    // Has to come before the first load. The library may call this function several times while it
    // settles the number of iterations, and without this "first_ms" would then measure an entry
    // with its atlases already built.
    SpriteFont::forgetBuiltAtlases();
    // Wall time, unlike the level row, so waits for reading the font files count too. The first
    // entry is timed outside the loop and stays out of the row's time.
    const auto start = std::chrono::steady_clock::now();
    loadGameScreenFonts();
    const double firstMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    double laterMs = 0.0;
    std::int64_t entries = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        loadGameScreenFonts();
        laterMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        ++entries;
    }
    state.counters["first_ms"] = firstMs;
    // The mean later entry over the first: 100 entries in 50 ms after a first of 100 ms give
    // 0.005. The check avoids dividing by zero if the loop never ran.
    state.counters["ratio"] = entries > 0 ? laterMs / static_cast<double>(entries) / firstMs : 0.0;
}

} // namespace

// The unit only affects the times the library prints; the counters named "ms" are computed in
// milliseconds by the functions themselves.
BENCHMARK(BM_LevelDrawingOfAView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueueTilesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueueSortBatchByLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueueSortBatchByTile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameScreenFonts)->Name("GameScreenFonts")->Unit(benchmark::kMillisecond);

} // namespace Kelvane
