#pragma once
// The user's key map, "data/keymap.json": an array of bindings, each an object with "gameplay_key",
// "kvn_key", "string_key", "description" and "shift". It is outside input: a broken element costs
// only itself, never the bindings around it.

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "systems/input/KeyBinding.h"

// Sets the binding of each element's id in array order, so a later element of an id replaces an
// earlier one. An element that is not a binding (a value of the wrong type, a missing key, a key code
// below 0 or beyond 32 bits) is skipped with one line in errors.log naming the file, the element's
// index and the key; a top level other than an array or null gives one such line and no bindings.
void readKeymap(const nlohmann::json& document, const std::string& path,
                std::map<GameplayKey, KeyBinding>& bindings);

// One element per binding in ascending id order.
nlohmann::json keymapJson(const std::map<GameplayKey, KeyBinding>& bindings);
