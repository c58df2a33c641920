#include "systems/input/DefaultKeyBindings.h"

#include <SDL2/SDL_keycode.h>
#include <fmt/format.h>

namespace {

// Plain rows, turned into bindings by one loop: built from a braced list of bindings, each with two
// strings, the table was a single function of hundreds of temporaries, seconds of the sanitised build.
struct Row
{
    GameplayKey id;
    const char* label;
    const char* keyName;
    SDL_Keycode code;
    bool shift = false;
};

constexpr Row kLeading[] = {
    {1, "Move Forward", "w", 'w'},
    {2, "Move Backward", "s", 's'},
    {3, "Move Left", "a", 'a'},
    {4, "Move Right", "d", 'd'},
    {5, "Rotate Left", "q", 'q'},
    {6, "Rotate Right", "e", 'e'},
    {57, "Move North", "Keypad 8", SDLK_KP_8},
    {58, "Move Northeast", "Keypad 9", SDLK_KP_9},
    {56, "Move Northwest", "Keypad 7", SDLK_KP_7},
    {59, "Move East", "Keypad 6", SDLK_KP_6},
    {55, "Move West", "Keypad 4", SDLK_KP_4},
    {60, "Move Southeast", "Keypad 3", SDLK_KP_3},
    {62, "Move Southwest", "Keypad 1", SDLK_KP_1},
    {61, "Move South", "Keypad 2", SDLK_KP_2},
    {63, "Without Rotation (hold)", "Keypad 0", SDLK_KP_0},
    {7, "Move Up / Down", "z", 'z'},
    // Named by the character they type, coded by the key that types it.
    {8, "Move Up", ">", '.', true},
    {9, "Move Down", "<", ',', true},
    {10, "Open Inventory", "i", 'i'},
    {11, "Open World Map", "m", 'm'},
    {68, "Open map", "M", 'm', true},
    {12, "Open Crafting", "c", 'c'},
    {14, "Open Building", "l", 'l'},
    {13, "Open Book of Abilities", "v", 'v'},
    {15, "Open Tutorials", "j", 'j'},
    {17, "Use Item", "u", 'u'},
    {18, "Rest", "r", 'r'},
    {19, "Rest Until Healed", "h", 'h'},
    {20, "Sleep", "R", 'r', true},
    {21, "Options", "o", 'o'},
    {22, "Exit Window", "Escape", SDLK_ESCAPE},
    {23, "Cancel Action", "Escape", SDLK_ESCAPE},
    {26, "Salvaging", "s", 's'},
    {30, "Eating", "e", 'e'},
    {31, "Equip / Unequip", "e", 'e'},
    {32, "Drop Item", "d", 'd'},
    {33, "Pick Up Item", "p", 'p'},
    {34, "Split Stack", "p", 'p'},
    {35, "Drink", "n", 'n'},
    {36, "Fill Container", "f", 'f'},
    {37, "Light On / Off", "g", 'g'},
};

constexpr Row kTrailing[] = {
    {38, "Drag Item", "g", 'g'},
    {70, "Swap Weapons", "X", 'x', true},
    {39, "Open / Close", "y", 'y'},
    {40, "Clean Up", "x", 'x'},
    {54, "Clear Container", "l", 'l'},
    {64, "Cheat Console (only in debug)", "`", '`'},
    {65, "Ability Bar Switch", "Left Ctrl", SDLK_LCTRL},
    {66, "Look (hold)", "Left Shift", SDLK_LSHIFT},
    {67, "Open Knowledge Screen", "k", 'k'},
    {69, "Rotate (hold)", "Left Alt", SDLK_LALT},
    {71, "Repeat Equipment Action (hold)", "Left Alt", SDLK_LALT},
    {72, "Camera Mode", "F11", SDLK_F11},
    {73, "Z-level Up", "+", '+'},
    {74, "Z-level Down", "-", '-'},
};

void addRows(std::vector<std::pair<GameplayKey, KeyBinding>>& table, const Row* row, const Row* end)
{
    for (; row != end; ++row)
        table.emplace_back(
            row->id, KeyBinding{row->label, row->keyName, static_cast<std::uint32_t>(row->code), row->shift});
}

std::vector<std::pair<GameplayKey, KeyBinding>> makeTable()
{
    std::vector<std::pair<GameplayKey, KeyBinding>> table;
    addRows(table, std::begin(kLeading), std::end(kLeading));
    const char* hotkeys[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "="};
    for (int n = 1; n <= 12; ++n)
        table.emplace_back(40 + n, KeyBinding{fmt::format("Ability Hotkey {}", n), hotkeys[n - 1],
                                              static_cast<std::uint32_t>(hotkeys[n - 1][0]), false});
    addRows(table, std::begin(kTrailing), std::end(kTrailing));
    return table;
}

} // namespace

const std::vector<std::pair<GameplayKey, KeyBinding>>& defaultKeyTable()
{
    static const std::vector<std::pair<GameplayKey, KeyBinding>> table = makeTable();
    return table;
}

std::map<std::string, KeyBinding> productionKeyBindings(const std::vector<ProductionAction>& actions)
{
    std::map<std::string, KeyBinding> bindings;
    for (const ProductionAction& action : actions)
        if (action.actionKey != -1)
            bindings.emplace(action.id, KeyBinding{action.name, action.key,
                                                   static_cast<std::uint32_t>(action.actionKey), false});
    return bindings;
}
