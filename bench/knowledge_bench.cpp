// The knowledge tab's history lists over a long chronicle: a log of 50,000 events in which one being
// takes part 300 times and one settlement 2,000 times. A frame of the being's page, and of the
// settlement's history, once its sentences are kept, should stay within 2 ms ("limit", at most 1 when
// met); the first frame after the log grew, which makes them all again, within 20 ms ("first_limit").

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/GpuBackend.h"
#include "Kelvane/render/RecordingGpuBackend.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Glyph.h"
#include "components/KnownByPlayer.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Player.h"
#include "data/assets/AssetRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "ui/knowledge/KnowledgeScreen.h"

namespace {

// An absolute system path, so the font file must be installed there on the machine that runs the
// bench.
constexpr const char* kKnowledgeBenchFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kKnowledgeBenchEvents = 50000;
// This count and the settlement's become strides through the log in fillWorld, so integer division
// and overlaps decide the real numbers of events.
constexpr int kKnowledgeBenchBeingEvents = 300;
constexpr int kKnowledgeBenchSettlementEvents = 2000;
constexpr int kKnowledgeBenchPeople = 400;

Kelvane::Texture knowledgeBenchTexture(std::uint32_t id)
{
    Kelvane::Texture texture;
    texture.id = id;
    texture.width = 32;
    texture.height = 32;
    return texture;
}

// Member order matters, since C++ destroys members in reverse: the backend outlives the scope that
// refers to it and the renderer, the input manager outlives the manager that keeps a pointer to
// it, and the manager outlives the screen built on it.
struct KnowledgeBenchScene
{
    Kelvane::RecordingGpuBackend gpu;
    Kelvane::ScopedGpuBackend scope{gpu};
    Kelvane::InputManager input;
    Manager manager;
    Kelvane::Renderer renderer;
    KnowledgeScreen screen{manager};
    unsigned being = 0;
    int settlementId = 0;

    KnowledgeBenchScene()
    {
        GlobalSettings::instance().resolution = {1920, 1080};
        GlobalSettings::instance().scaling = 3.0f;
        AssetRegistry& assets = AssetRegistry::instance();
        // Image ids start at 1000 and sheet ids at 2000, so the two ranges stay apart: image 143
        // becomes texture 1143 and sheet 20 becomes texture 2020.
        for (int image : {1, 2, 6, 23, 143, 147, 155, 156, 157, 162, 167})
            assets.uiImages[image] = knowledgeBenchTexture(static_cast<std::uint32_t>(1000 + image));
        for (int sheet : {20, 25, 30, 31}) {
            Kelvane::TileSheet tiles;
            tiles.init(knowledgeBenchTexture(static_cast<std::uint32_t>(2000 + sheet)), 4, 4);
            assets.tileSheets[sheet] = tiles;
        }
        for (int font : {0, 1, 2, 3})
            renderer.loadFont(font, kKnowledgeBenchFont, 14);
        renderer.initShaders();
        renderer.initSpriteBatch();
        manager.registerComponents();
        manager.inputManager = &input;
        const int player = manager.createEntity();
        manager.addComponent(player, Player{});
        playerEntityId = player;
        MessageDatabase& messages = MessageDatabase::instance();
        // Sentence templates for the three event kinds that fillWorld and growLog write; a new
        // kind there needs its template here.
        messages.historyEvents = {{4, "::name started working at ::building_name."},
                                  {5, "A caravan set out from ::settlement for ::settlement_target."},
                                  {12, "::name met ::related_entity and they talked of the weather in ::settlement."}};
        fillWorld();
        screen.setShown(true);
    }
    // The player id and the event log are global and outlive the scene, so they are put back
    // before the next scene is built.
    ~KnowledgeBenchScene()
    {
        playerEntityId = 0;
        HistoryEventLog& log = HistoryEventLog::instance();
        WorldWriteLock guard(log.lock);
        log.reset();
    }

    void fillWorld()
    {
        std::vector<unsigned> people;
        for (int k = 0; k < kKnowledgeBenchPeople; ++k) {
            const int person = manager.createEntity();
            manager.addComponent(person, Name("", "Person " + std::to_string(k), "", "", ""));
            manager.addComponent(person, Persona{});
            manager.addComponent(person, KnownByPlayer{});
            manager.addComponent(person, Glyph({GlyphFrame{0, Kelvane::WHITE, 0}}, false));
            people.push_back(static_cast<unsigned>(person));
        }
        being = people.front();
        int other = 0;
        {
            // The inner block releases the faction lock before the log's lock is taken, so the two
            // are not held together; just the ids are carried out of it.
            FactionRegistry& factions = FactionRegistry::instance();
            WorldWriteLock guard(factions.lock);
            factions.reset();
            settlementId = factions.createSettlement("Benchford", 0, 0, "bench_folk").id;
            other = factions.createSettlement("Farholm", 1, 0, "bench_folk").id;
        }
        HistoryEventLog& log = HistoryEventLog::instance();
        WorldWriteLock guard(log.lock);
        log.reset();
        // The being's stride is 50000 / 300 = 166, which gives 302 events from k = 0 to k = 49966.
        // The settlement's stride is 25 with remainder 1, which matches 2,000 values of k; 12 of
        // them, from k = 1826 on, fall to the being's branch first, leaving 1,988.
        for (int k = 0; k < kKnowledgeBenchEvents; ++k) {
            HistoryEvent event;
            // A hundred events fill a year and the log runs forward in time: k = 250 is year 2,
            // day 51.
            event.year = k / 100;
            event.day = k % 100 + 1;
            if (k % (kKnowledgeBenchEvents / kKnowledgeBenchBeingEvents) == 0) {
                event.kind = 12;
                event.subject = being;
                event.related = people[static_cast<std::size_t>(k) % people.size()];
                event.settlementId = other;
            } else if (k % (kKnowledgeBenchEvents / kKnowledgeBenchSettlementEvents) == 1) {
                event.kind = 5;
                event.settlementId = settlementId;
                event.targetSettlementId = other;
            } else {
                event.kind = 4;
                // The index runs from 1 to 399, so filler events leave out the being at index 0
                // and do not add to its history.
                event.subject = people[1 + static_cast<std::size_t>(k) % (people.size() - 1)];
            }
            log.addEvent(event);
        }
    }

    // Adds an event about another entity than the being and with no settlement set, so the log
    // grows while the measured page gains no event of its own.
    void growLog()
    {
        HistoryEventLog& log = HistoryEventLog::instance();
        WorldWriteLock guard(log.lock);
        HistoryEvent event;
        event.kind = 4;
        event.subject = being + 1;
        log.addEvent(event);
    }

    // Wall-clock time of one whole frame: batch start, layout, input and drawing. The scale handed
    // to layout matches the one the constructor puts in the global settings.
    double frameMs()
    {
        const auto start = std::chrono::steady_clock::now();
        renderer.spriteBatch->begin();
        screen.layout(Kelvane::Rect(12.0f, 12.0f, 1899.0f, 1005.0f), renderer, 3.0f);
        screen.input();
        screen.drawUI(renderer);
        benchmark::DoNotOptimize(renderer.spriteBatch.get());
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
};

void runKnowledgeBench(benchmark::State& state, bool settlementPage)
{
    KnowledgeBenchScene scene;
    if (settlementPage) {
        scene.screen.switchPage(KnowledgePage::Settlements);
        scene.screen.selectSettlement(scene.settlementId);
    } else {
        scene.screen.selectBeing(scene.being);
    }
    // An untimed frame makes the sentences beforehand, so that the first pass of the loop already
    // measures a frame with kept ones.
    scene.frameMs();
    double cached = 0.0;
    double first = 0.0;
    for (auto _ : state) {
        // The order inside the loop is what separates the two figures: this frame finds the log
        // unchanged since the last one, then the log grows, and the next frame pays for it and
        // leaves its sentences kept for the following pass.
        cached += scene.frameMs();
        state.PauseTiming();
        scene.growLog();
        state.ResumeTiming();
        first += scene.frameMs();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ms"] = cached / iterations;
    // The mean as a share of 2 ms, so a mean of 1 ms gives 0.5; first_limit does the same against
    // 20 ms.
    state.counters["limit"] = cached / iterations / 2.0;
    state.counters["first_ms"] = first / iterations;
    state.counters["first_limit"] = first / iterations / 20.0;
    state.counters["rows"] = static_cast<double>(scene.screen.historyRows.size());
}

void BM_KnowledgeBeingPage(benchmark::State& state)
{
    runKnowledgeBench(state, false);
}

void BM_KnowledgeSettlementHistory(benchmark::State& state)
{
    runKnowledgeBench(state, true);
}

BENCHMARK(BM_KnowledgeBeingPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KnowledgeSettlementHistory)->Unit(benchmark::kMillisecond);

} // namespace
