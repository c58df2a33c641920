#pragma once
// The seven tabs of the in-game menu and what each brings: the key that opens it, the sounds of
// opening and closing it by that key, its title and its icon.

#include <array>

enum class GameMenuTab : int {
    WorldMap = 0,
    Equipment = 1,
    Skills = 2,
    Crafting = 3,
    Knowledge = 4,
    Settlement = 5,
    SettlementDebug = 6,
};

inline constexpr int kGameMenuTabCount = 7;

struct GameMenuTabInfo
{
    // The gameplay key that opens the tab; -1 for a tab reached from the tab strip only.
    int openKey;
    // Played when the key opens or closes the tab; -1 none.
    int openSound;
    int closeSound;
    int titleMessage;
    // Cell of the tab icons sheet.
    int icon;
};

const std::array<GameMenuTabInfo, kGameMenuTabCount>& gameMenuTabTable();

// The key of "Exit Window", which closes the menu.
inline constexpr int kMenuExitKey = 22;
