#pragma once
// Decorations drawn on top of the entity's glyph, drawn at random when the entity is made and kept
// in the save so a reloaded entity looks the same.

#include <string>
#include <vector>

#include "Kelvane/render/Color.h"
#include "components/Component.h"

struct GlyphTopLayer
{
    int glyphId = 0;
    Kelvane::Color color;
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    // The field this layer was read from; empty for a layer made at run time.
    std::string savedText;

    bool operator==(const GlyphTopLayer&) const = default;
};

struct GlyphTop : Component
{
    std::string serialize() const override;
    // Adds the layers of the text behind those already held.
    void deserialize(std::string_view text) override;
    bool operator==(const GlyphTop&) const = default;

    std::vector<GlyphTopLayer> layers;
    // Sways in the wind.
    bool wind = true;
    // Set by the wind each step; not saved. The phase runs 0 to 1 and back to 0 over a sway.
    float windPhase = 0.0f;
    float windStrength = 0.0f;
    float windDirectionX = 0.0f;
    float windDirectionY = 0.0f;
};

template <> struct Kelvane::ComponentTypeId<GlyphTop> : ComponentTypeIdOf<ComponentType::GlyphTop>
{
};
