// Queueing, sorting and batching a full view of a 192 x 192 level: three layers of tiles, about
// 100,000 quads a pass, with a backend that discards what it is given.

#include <benchmark/benchmark.h>

#include "Kelvane/render/GpuBackend.h"
#include "Kelvane/render/Renderer.h"

namespace Kelvane {
namespace {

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
        benchmark::DoNotOptimize(vertices.data());
    }
    void drawBatches(std::uint32_t, const std::vector<RenderBatch>& batches) override
    {
        benchmark::DoNotOptimize(batches.data());
    }
    void endPass(const ShaderProgram&) override {}

  private:
    std::uint32_t next = 1;
};

constexpr int levelSide = 192;
constexpr int tilePixels = 32;
// Ground, objects and an overlay on every tile: 110,592 quads.
constexpr int layers = 3;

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

    void begin() { renderer.begin(glm::mat4(1.0f), Rect(0, 0, 1920, 1080)); }
};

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

} // namespace

BENCHMARK(BM_QueueTilesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueueSortBatchByLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueueSortBatchByTile)->Unit(benchmark::kMillisecond);

} // namespace Kelvane
