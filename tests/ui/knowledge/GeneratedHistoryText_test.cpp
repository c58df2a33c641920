// A small world made from the core mod by its seed, its history run some years as the game runs it on
// one worker: every event the history logged reads as a whole sentence of the core mod's texts. A kind
// or a cause of death the simulators record without a text in the mod shows up here.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "SourceTree.h"
#include "core/WorldClock.h"
#include "core/WorldReset.h"
#include "data/assets/AssetRegistry.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "data/manager/Manager.h"
#include "data/mods/ModLoader.h"
#include "data/mods/ModTraces.h"
#include "history/HistorySimulationRunner.h"
#include "ui/knowledge/HistoryEventText.h"
#include "worldgen/HistoryYearsTestSupport.h"
#include "worldgen/NewWorld.h"
#include "worldgen/WorldgenTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Long enough for births, deaths, marriages, work, recruits and successions; the sanitised build makes
// the world and runs these years in some twenty seconds on one worker.
constexpr int kHistoryYears = 30;

class GeneratedHistoryText : public RecordingGpuTest
{
  protected:
    GeneratedHistoryText()
    {
        fs::create_directories("data/mods");
        fs::create_directory_symlink(sourceRoot() / "data" / "mods" / "core_2", "data/mods/core_2");
        fs::create_directory_symlink(sourceRoot() / "data" / "Assets", "Assets");
        assets.setCursorLoader([](AssetRegistry::CursorTable&, std::int32_t, const std::string&, int, int) {});
        ModLoader::instance().setAssetRegistry(assets);
        savedMods = GlobalSettings::instance().mods;
        GlobalSettings::instance().mods = {"core_2"};
        world.seedText = "chronicle";
        world.worldPower = 5;
        world.settlementAmount = 1;
    }

    ~GeneratedHistoryText() override
    {
        resetWorldState();
        unloadModsForTests();
        ModLoader::instance().setAssetRegistry(AssetRegistry::instance());
        GlobalSettings::instance().mods = savedMods;
    }

    TempWorkFolder folder;
    QuietWorldLog quiet;
    AssetRegistry assets;
    std::vector<std::string> savedMods;
    NewWorld world;
};

// What is left of a template in a sentence: a placeholder other than the related family of an event
// without one (that one stays as written), or a format's braces.
std::string leftOver(const std::string& sentence, const HistoryEvent& event)
{
    if (sentence.empty())
        return "an empty sentence";
    if (sentence.find("{}") != std::string::npos)
        return "\"{}\"";
    std::string rest = sentence;
    if (event.relatedFamily <= 0)
        for (std::size_t at = rest.find("::related_family"); at != std::string::npos; at = rest.find("::related_family"))
            rest.erase(at, std::string("::related_family").size());
    if (const std::size_t at = rest.find("::"); at != std::string::npos)
        return "\"" + rest.substr(at, rest.find_first_of(" .,", at) - at) + "\"";
    return std::string();
}

TEST_F(GeneratedHistoryText, EveryEventOfAGeneratedWorldsHistoryReadsAsASentence)
{
    LogCapture errors;
    generateAndRunHistory(world, kHistoryYears, 1);

    Manager& manager = Manager::instance();
    HistoryEventLog& log = HistoryEventLog::instance();
    std::map<int, int> eventsOfKind;
    // One example per kind and fault, so a missing text names its kind once.
    std::map<std::pair<int, std::string>, std::string> faults;
    {
        WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Shared},
                           {FactionRegistry::instance().lock, LockMode::Shared},
                           {BuildingRegistry::instance().lock, LockMode::Shared},
                           {manager.mutex, LockMode::Shared},
                           {log.lock, LockMode::Shared}};
        for (const HistoryEvent& event : log.events) {
            ++eventsOfKind[event.kind];
            const std::string sentence = historyEventText(event, manager);
            if (const std::string fault = leftOver(sentence, event); !fault.empty())
                faults.emplace(std::make_pair(event.kind, fault),
                               "event " + std::to_string(event.id) + ": \"" + sentence + "\"");
        }
    }
    for (const auto& [kindAndFault, example] : faults)
        ADD_FAILURE() << "kind " << kindAndFault.first << " leaves " << kindAndFault.second << ", e.g. " << example;
    EXPECT_EQ(errors.text().find("historyEventText"), std::string::npos) << errors.text();

    // The years are enough for many kinds: a sentence test over a thin log would prove little. Which
    // kinds a young world shows follows from the core mod's economy, so only their number is asked for.
    std::string seen;
    for (const auto& [kind, count] : eventsOfKind)
        seen += " " + std::to_string(kind) + "x" + std::to_string(count);
    EXPECT_GE(eventsOfKind.size(), 5u) << "too few kinds of event in" << seen;
}

} // namespace
