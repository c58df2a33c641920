#pragma once
// Drawing one animation particle in the world pass: its background block (flat or raised), its glyph
// turned towards where it flies, both lifted by the particle's and the tile's elevation, and the tile
// effect it hands to the tile it stands on.

#include <glm/ext/vector_int2.hpp>

#include "Kelvane/render/Rect.h"
#include "Kelvane/render/Texture.h"
#include "Kelvane/render/TileSheet.h"
#include "components/AbilityAnimation.h"

namespace Kelvane {
class Renderer;
}
class Manager;
class RegionMap;

// What every particle of one frame is drawn with.
struct ParticleCanvas
{
    Kelvane::Rect view;
    glm::ivec2 tileSize{24, 24};
    Kelvane::TileSheet glyphs;
    // Texture id 0: no background blocks are drawn.
    Kelvane::Texture background;

    // The particle sheet (13) and the plain block (interface image 1) of the asset registry, the tile
    // size of the settings.
    static ParticleCanvas fromAssets(const Kelvane::Rect& view);
};

// The glyph's depth over the background's, and the background's over the map.
inline constexpr float kParticleGlyphDepth = 8.6f;
inline constexpr float kParticleBackgroundDepth = 2.1f;
inline constexpr float kParticleLowBackgroundDepth = 0.11f;

void drawParticle(Kelvane::Renderer& renderer, const ParticleCanvas& canvas, Manager& manager, RegionMap& map,
                  AnimationParticle& particle);
