#pragma once
// Reads one ability file into an Ability record. A missing required key or a value of the wrong kind
// throws DataReadError; the caller reports the file and goes on with the next.

#include <nlohmann/json.hpp>

#include "components/Ability.h"

Ability readAbility(const nlohmann::json& file);
