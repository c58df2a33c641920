#pragma once
// A new world from the world generation screen's choices: the screen keeps one NewWorld and its buttons
// call the routines here. Main thread only.
//
// generateWorld builds the whole world in memory (map, regions, features, seaports, first settlements,
// states and families) and arms the history runner 25 days ahead; nothing is saved until saveNewWorld.
// Every draw follows from the seed text (a fresh one is drawn into an empty box): the global engine is
// seeded from it and the module engines are put back to their start, so a seed text gives one world,
// also as the second world of a run.

#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "history/HistorySimulationRunner.h"
#include "worldgen/WorldGenerator.h"

namespace Kelvane {
class SteamAchievements;
}
class WorldRegions;

struct NewWorld
{
    NewWorld();

    // The seed box, the world-name box and the two choices.
    std::string seedText;
    // The seed text the world in memory was made from (the box's, or the one drawn for an empty box),
    // which its "general.json" records so that the world can be made again; empty for a world loaded
    // from its folder, whose "general.json" keeps its own.
    std::string worldSeedText;
    std::string worldNameText;
    int worldPower = 6;
    int settlementAmount = 1;
    // Written by generateWorld.
    float mapScale = 1.0f;
    // The folder of the world chosen in the list; empty when none is.
    std::string chosenWorld;
    // The folder this very world was saved in; empty until it is, and again for each new world.
    std::string savedFolder;
    // Folder name -> "general.json" of every listed world.
    std::map<std::string, nlohmann::json> worldSummaries;

    WorldGenerator generator;
    HistorySimulationRunner historyRunner{50.0f};

    // Where the "worlds" statistic is counted; the store's when null.
    Kelvane::SteamAchievements* achievements = nullptr;
    // The screen's: shows a message text by id (followed by ": " and `detail` when there is one),
    // reloads its world list, switches to a screen id.
    std::function<void(int messageId, const std::string& detail)> showMessage;
    std::function<void()> reloadWorldList;
    std::function<void(int screenId)> switchScreen;
};

// Exceptions of its steps (a mod missing a lookup the pipeline needs) reach the caller.
void generateWorld(NewWorld& world);

// The world-map tiles of every region: base, river and overlay pictures of its biome, and its
// settlement's picture. Throws std::out_of_range for a settled culture without pictures.
void chooseWorldTiles(WorldRegions& world);
