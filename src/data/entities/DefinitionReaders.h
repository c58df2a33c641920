#pragma once
// Readers of the structured component data of a definition: attributes drawn from ranges, skills,
// health, abilities, persona, glyph frames and overlays, and the world-changing rules of destruction
// and entering. The factory and the re-definition of people share them, so both give the same result
// for the same data. The caller holds the manager's lock; draws come from the global generator.
// Bad data throws DataReadError naming the key below the component's own key, which callers add.

#include <vector>

#include <nlohmann/json.hpp>

#include "Kelvane/ecs/Manager.h"
#include "components/Glyph.h"

void readStatistics(Kelvane::Manager& manager, const nlohmann::json& definition, int entity);
// Nothing when the definition has no "skills" object.
void readSkills(Kelvane::Manager& manager, const nlohmann::json& definition, int entity);
void readHealth(Kelvane::Manager& manager, const nlohmann::json& definition, int entity);
void readAbilityUser(Kelvane::Manager& manager, const nlohmann::json& definition, int entity);
// Nothing unless the definition has "persona" with an "occupation".
void readPersona(Kelvane::Manager& manager, const nlohmann::json& definition, int entity);
void readGlyphTop(Kelvane::Manager& manager, int entity, const nlohmann::json& randomTop);
void readOnDestruction(Kelvane::Manager& manager, const nlohmann::json& definition, int entity);
void readOnEnter(Kelvane::Manager& manager, const nlohmann::json& definition, int entity);

// The frames of `object`."glyph"."frames"; none when either is absent.
std::vector<GlyphFrame> readGlyphFrames(const nlohmann::json& object);
// A glyph of `object`."glyph": its frames and "random_frame_start" (false when absent).
Glyph readGlyph(const nlohmann::json& object);
