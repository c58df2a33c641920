// Spawning 100,000 entities from the core mod's definitions: armed people whose equipment spawns
// nested items, loose items, trees and ground, in a fixed mix.

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "Kelvane/io/Files.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"

namespace {

constexpr int kSpawns = 100'000;

// Per ten spawns: two people, four items, two plants and furniture, two ground tiles.
const std::vector<std::string> kMix{
    "core_2_Tarn_Militia", "core_2_Flanged_Mace", "core_2_Oak_Tree", "430", "core_2_Leather_Boots",
    "core_2_Tarn_Militia", "core_2_Arrows",       "core_2_Anvil",    "430", "core_2_Acorns",
};

std::filesystem::path entitiesFolder()
{
    if (const char* root = std::getenv("TOLVREN_SOURCE_DIR"))
        return std::filesystem::path(root) / "data" / "mods" / "core_2" / "entities";
    return std::filesystem::path(__FILE__).parent_path() / ".." / "data" / "mods" / "core_2" / "entities";
}

// Loads the core definitions once, and gives every race the people name a bare record, so that race
// lookups do not log on every spawn.
bool loadCoreDefinitions()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(entitiesFolder()))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::map<std::string, nlohmann::json> definitions;
    for (const std::filesystem::path& file : files) {
        std::string text;
        if (!Kelvane::readFile(file.string(), text))
            return false;
        nlohmann::json definition = nlohmann::json::parse(text);
        const std::string id = definition.at("id").get<std::string>();
        if (const auto humanoid = definition.find("humanoid");
            humanoid != definition.end() && humanoid->is_object()) {
            Race race;
            race.id = humanoid->value("race", "");
            if (!race.id.empty())
                CharacterDatabase::instance().setRace(race);
        }
        definitions[id] = std::move(definition);
    }
    EntityTemplates::instance().start();
    EntityDatabase::instance().loadDefinitions(std::move(definitions));
    for (const std::string& id : kMix) {
        if (!EntityDatabase::instance().definitions().count(id))
            return false;
    }
    return true;
}

void BM_SpawnMix(benchmark::State& state)
{
    static const bool loaded = loadCoreDefinitions();
    if (!loaded) {
        state.SkipWithError("core definitions missing");
        return;
    }
    EntityDatabase& database = EntityDatabase::instance();
    for (auto _ : state) {
        state.PauseTiming();
        auto manager = std::make_unique<Manager>();
        manager->registerComponents();
        state.ResumeTiming();
        for (int i = 0; i < kSpawns; ++i)
            benchmark::DoNotOptimize(database.createEntity(kMix[static_cast<std::size_t>(i) % kMix.size()],
                                                           {i % 200, i / 200, 0}, *manager, 0, -1, 0, {}));
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSpawns);
}
BENCHMARK(BM_SpawnMix)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
