/*
 * Holds the menu's fixed table of tabs, its rows in the order of the GameMenuTab values that index
 * it.
 */
#include "ui/menu/GameMenuTab.h"

const std::array<GameMenuTabInfo, kGameMenuTabCount>& gameMenuTabTable()
{
    static const std::array<GameMenuTabInfo, kGameMenuTabCount> table{{
        {11, 14, 15, 171, 0},
        {10, 10, 11, 35, 1},
        {13, 12, 13, 382, 2},
        {12, 16, 17, 37, 3},
        {67, 12, 13, 383, 4},
        {-1, -1, -1, 384, 5},
        {-1, -1, -1, 171, 6},
    }};
    return table;
}
