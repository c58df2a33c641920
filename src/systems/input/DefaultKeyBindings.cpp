#include "systems/input/DefaultKeyBindings.h"

#include <SDL2/SDL_keycode.h>
#include <fmt/format.h>

namespace {

KeyBinding key(std::string label, std::string name, SDL_Keycode code, bool shift = false)
{
    return KeyBinding{std::move(label), std::move(name), static_cast<std::uint32_t>(code), shift};
}

std::vector<std::pair<GameplayKey, KeyBinding>> makeTable()
{
    std::vector<std::pair<GameplayKey, KeyBinding>> table = {
        {1, key("Move Forward", "w", 'w')},
        {2, key("Move Backward", "s", 's')},
        {3, key("Move Left", "a", 'a')},
        {4, key("Move Right", "d", 'd')},
        {5, key("Rotate Left", "q", 'q')},
        {6, key("Rotate Right", "e", 'e')},
        {57, key("Move North", "Keypad 8", SDLK_KP_8)},
        {58, key("Move Northeast", "Keypad 9", SDLK_KP_9)},
        {56, key("Move Northwest", "Keypad 7", SDLK_KP_7)},
        {59, key("Move East", "Keypad 6", SDLK_KP_6)},
        {55, key("Move West", "Keypad 4", SDLK_KP_4)},
        {60, key("Move Southeast", "Keypad 3", SDLK_KP_3)},
        {62, key("Move Southwest", "Keypad 1", SDLK_KP_1)},
        {61, key("Move South", "Keypad 2", SDLK_KP_2)},
        {63, key("Without Rotation (hold)", "Keypad 0", SDLK_KP_0)},
        {7, key("Move Up / Down", "z", 'z')},
        // Named by the character they type, coded by the key that types it.
        {8, key("Move Up", ">", '.', true)},
        {9, key("Move Down", "<", ',', true)},
        {10, key("Open Inventory", "i", 'i')},
        {11, key("Open World Map", "m", 'm')},
        {68, key("Open map", "M", 'm', true)},
        {12, key("Open Crafting", "c", 'c')},
        {14, key("Open Building", "l", 'l')},
        {13, key("Open Book of Abilities", "v", 'v')},
        {15, key("Open Tutorials", "j", 'j')},
        {17, key("Use Item", "u", 'u')},
        {18, key("Rest", "r", 'r')},
        {19, key("Rest Until Healed", "h", 'h')},
        {20, key("Sleep", "R", 'r', true)},
        {21, key("Options", "o", 'o')},
        {22, key("Exit Window", "Escape", SDLK_ESCAPE)},
        {23, key("Cancel Action", "Escape", SDLK_ESCAPE)},
        {26, key("Salvaging", "s", 's')},
        {30, key("Eating", "e", 'e')},
        {31, key("Equip / Unequip", "e", 'e')},
        {32, key("Drop Item", "d", 'd')},
        {33, key("Pick Up Item", "p", 'p')},
        {34, key("Split Stack", "p", 'p')},
        {35, key("Drink", "n", 'n')},
        {36, key("Fill Container", "f", 'f')},
        {37, key("Light On / Off", "g", 'g')},
    };
    const char* hotkeys[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "="};
    for (int n = 1; n <= 12; ++n)
        table.emplace_back(40 + n,
                           key(fmt::format("Ability Hotkey {}", n), hotkeys[n - 1], hotkeys[n - 1][0]));
    table.insert(table.end(), {
                                  {38, key("Drag Item", "g", 'g')},
                                  {70, key("Swap Weapons", "X", 'x', true)},
                                  {39, key("Open / Close", "y", 'y')},
                                  {40, key("Clean Up", "x", 'x')},
                                  {54, key("Clear Container", "l", 'l')},
                                  {64, key("Cheat Console (only in debug)", "`", '`')},
                                  {65, key("Ability Bar Switch", "Left Ctrl", SDLK_LCTRL)},
                                  {66, key("Look (hold)", "Left Shift", SDLK_LSHIFT)},
                                  {67, key("Open Knowledge Screen", "k", 'k')},
                                  {69, key("Rotate (hold)", "Left Alt", SDLK_LALT)},
                                  {71, key("Repeat Equipment Action (hold)", "Left Alt", SDLK_LALT)},
                                  {72, key("Camera Mode", "F11", SDLK_F11)},
                                  {73, key("Z-level Up", "+", '+')},
                                  {74, key("Z-level Down", "-", '-')},
                              });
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
