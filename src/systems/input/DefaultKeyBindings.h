#pragma once
// The program's own keys: every action it defines, and the keys the loaded production actions bring.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/character/ProductionAction.h"
#include "systems/input/KeyBinding.h"

// The 67 defined actions, in the order their defaults are installed. Ids 16, 24, 25, 27, 28, 29 and
// 53 are not bound.
const std::vector<std::pair<GameplayKey, KeyBinding>>& defaultKeyTable();

// One binding per production action with a key code (-1 is none), under the action's id; the first
// action of an id wins.
std::map<std::string, KeyBinding> productionKeyBindings(const std::vector<ProductionAction>& actions);
