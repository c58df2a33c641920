#pragma once
// Older entity files refer to definitions by number; the game now names them by text. This brings a
// definition up to date in place.

#include <nlohmann/json.hpp>

// Turns the numeric references of the definition into decimal texts (a fraction cut toward zero) and
// the placeholder "-1" of "usable" "recipe" and "ability" into the empty text. True when anything
// changed. A reference of the wrong shape (a slot that is not an array, an element that is not an
// object, a number outside 32 bits) throws DataReadError naming the key. Keys that are missing stay
// missing.
bool migrateEntityIds(nlohmann::json& definition);
