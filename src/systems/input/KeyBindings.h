#pragma once
// The game's key-bound actions: every system that reacts to the keyboard asks here, by gameplay key id,
// whether its action's key was pressed this frame, is held, or what it is called. The user's choices
// come from the key map file; the program's defaults fill in the rest, and the production actions of
// the loaded mods bring their own keys. Main thread only.

#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "systems/input/ControlsPanelState.h"
#include "systems/input/KeyBinding.h"

namespace Kelvane {
class InputManager;
}

class KeyBindings
{
  public:
    // The user's key map, "data/keymap.json" in the per-user folder.
    static KeyBindings& instance();

    // Reads the key map at `keymapPath` when there is one, then installs the defaults, so every
    // defined id answers from the first query on.
    explicit KeyBindings(std::string keymapPath);
    KeyBindings(const KeyBindings&) = delete;
    KeyBindings& operator=(const KeyBindings&) = delete;

    // The key went down this frame with the binding's shift state, or the id was marked. Unless
    // `keep`, the key is consumed and the mark used up. An id without a binding throws
    // std::out_of_range.
    bool isPressed(GameplayKey id, Kelvane::InputManager& input, bool keep = false);
    // The key is down now (with shift when the binding asks for it); marks do not count.
    bool isHeld(GameplayKey id, const Kelvane::InputManager& input) const;
    // The bound key's name, else the default's; std::out_of_range when the id has neither.
    const std::string& keyName(GameplayKey id) const;
    // A click on an on-screen key hint: the next isPressed of the id is true.
    void markAction(GameplayKey id);
    void clearMarks();

    // The default table and the current production actions' keys: ids the bindings lack get the
    // default, the others only the default's label; the production keys become those of the actions.
    void installDefaults();
    // Takes effect at once; the file keeps the old bindings until save.
    void resetToDefaults();
    // Writes the bindings (never the production keys); false, with the old file kept, when it cannot.
    bool save();

    const std::string& keymapPath() const { return path; }

    // As last read from or written to the key map file.
    nlohmann::json keymapDocument;
    std::set<GameplayKey> markedActions;
    std::map<GameplayKey, KeyBinding> bindings;
    std::map<GameplayKey, KeyBinding> defaultBindings;
    // Production action id to its key; the production input walks them in id order.
    std::map<std::string, KeyBinding> productionBindings;
    std::map<std::string, KeyBinding> defaultProductionBindings;
    ControlsPanelState panel;

  private:
    std::string path;
};
