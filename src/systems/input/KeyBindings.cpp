#include "systems/input/KeyBindings.h"

#include "Kelvane/input/InputManager.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/io/Json.h"
#include "Kelvane/io/OutsideJson.h"
#include "Kelvane/io/UserFolders.h"
#include "data/character/CharacterDatabase.h"
#include "systems/input/DefaultKeyBindings.h"
#include "systems/input/KeymapFile.h"

KeyBindings& KeyBindings::instance()
{
    static KeyBindings keyBindings(getKeymapPath());
    return keyBindings;
}

KeyBindings::KeyBindings(std::string keymapPath) : path(std::move(keymapPath))
{
    if (Kelvane::fileExists(path) || Kelvane::isSymbolicLink(path)) {
        // Only the player's save writes the file: until then a copy of what could not be read is kept.
        if (Kelvane::readJsonFile(keymapDocument, path))
            readKeymap(keymapDocument, path, bindings);
        else
            Kelvane::keepUnreadableCopy(path);
    }
    installDefaults();
}

bool KeyBindings::isPressed(GameplayKey id, Kelvane::InputManager& input, bool keep)
{
    const KeyBinding& binding = bindings.at(id);
    const std::uint32_t key = Kelvane::recordedKeyCode(binding.keyCode, binding.shift);
    bool pressed = input.isKeyPressed(key, binding.shift);
    if (pressed && !keep)
        input.consumeKey(key);
    if (markedActions.contains(id)) {
        pressed = true;
        if (!keep)
            markedActions.erase(id);
    }
    return pressed;
}

bool KeyBindings::isHeld(GameplayKey id, const Kelvane::InputManager& input) const
{
    const KeyBinding& binding = bindings.at(id);
    return input.isKeyDown(Kelvane::recordedKeyCode(binding.keyCode, binding.shift), false, binding.shift);
}

const std::string& KeyBindings::keyName(GameplayKey id) const
{
    if (auto found = bindings.find(id); found != bindings.end())
        return found->second.keyName;
    return defaultBindings.at(id).keyName;
}

void KeyBindings::markAction(GameplayKey id)
{
    markedActions.insert(id);
}

void KeyBindings::clearMarks()
{
    markedActions.clear();
}

void KeyBindings::installDefaults()
{
    defaultBindings = {defaultKeyTable().begin(), defaultKeyTable().end()};
    defaultProductionBindings = productionKeyBindings(CharacterDatabase::instance().productionActions);
    for (const auto& [id, binding] : defaultBindings) {
        // The user's key stays; the label is always the program's own.
        auto [entry, added] = bindings.emplace(id, binding);
        if (!added)
            entry->second.label = binding.label;
    }
    // Nothing but a reset changes them, so they simply follow the mods now loaded: an action of an
    // earlier mod list must not keep a key.
    productionBindings = defaultProductionBindings;
}

void KeyBindings::resetToDefaults()
{
    bindings = defaultBindings;
    productionBindings = defaultProductionBindings;
}

bool KeyBindings::save()
{
    // Built afresh: a file whose top level was no array must not decide the kind of the new one.
    keymapDocument = keymapJson(bindings);
    return Kelvane::writeJsonFile(keymapDocument, path);
}
