#pragma once
// The index of each screen in the game's screen list. Screens are added in this order at start-up, so
// the index is also the screen's identity for the whole run.

namespace ScreenId {

enum : int {
    Loading = 0,
    Game = 1,
    MapMaker = 2,
    EntityMaker = 3,
    Options = 4,
    Credits = 5,
    Animator = 6,
    Cemetery = 7,
    Mods = 8,
    DataTable = 9,
    WorldGeneration = 10,
    ProceduralMapMaker = 11,
    PlayerCreation = 12,
    MainMenu = 13,
};

inline constexpr int count = 14;

} // namespace ScreenId
