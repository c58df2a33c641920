/*
 * Draws one animation particle into the world pass and, when its life is over, puts down the
 * entity it carried. A particle still waiting on its delay is skipped; a finished one goes to
 * finishParticleEntityMove; a running one gets its tile from particlePosition and is drawn only if
 * that tile exists on the map. Tile and particle elevation are added up first, because the quad's
 * lift and both depths use the sum. The background comes before the glyph, since a raised block
 * decides the glyph's depth. Drawing also changes state: the particle's direction, the carried
 * entity's layer and the tile's pulse can be written here.
 */
#include "systems/animation/ParticleDrawing.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "core/drawing/TileDrawing.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "systems/animation/ParticleMotion.h"

namespace {

constexpr int kParticleSheet = 13;
constexpr int kBlankBackgroundImage = 1;

// The tile's own lift: its bottom layer's tile effect plus the height of the highest layer that has a
// floor colour of its own.
int tileElevation(Manager& manager, const LayerStack& layers)
{
    if (layers.empty())
        return 0;
    int elevation = layers.front().pulse.heightBump;
    const EntityDatabase& definitions = EntityDatabase::instance();
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        if (definitions.getBackground(*layer, manager).color.a != 0) {
            elevation += layer->elevation;
            break;
        }
    }
    return elevation;
}

// On a path of at most one point the particle rises or drops over its life; on a longer one with its
// progress along the path.
int particleElevation(const AnimationParticle& particle)
{
    const float e = static_cast<float>(particle.elevation);
    const bool drop = particle.has(ParticleFlag::elevationDrop);
    const bool rise = particle.has(ParticleFlag::elevationRise);
    const bool parable = particle.has(ParticleFlag::elevationParable);
    if (!drop && !rise && !parable)
        return particle.elevation;
    // While a particle runs, updateParticle takes the same step from delay and life, so this
    // difference stays at the total running time unless the flight is cut short. With life 300 and
    // delay -100 it is 400 and `left` is 0.75: an elevation of 8 then gives 6 for a drop and 2 for
    // a rise.
    const float lived = particle.life - particle.delay;
    const float left = lived != 0.0f ? particle.life / lived : 0.0f;
    if (particle.path.size() <= 1) {
        if (drop)
            return static_cast<int>(e * left);
        if (rise)
            return particle.elevation - static_cast<int>(e * left);
        // A parable that cannot move has gone its whole way.
        return 0;
    }
    const float f = particleProgress(particle);
    if (drop)
        return particle.elevation - static_cast<int>(e * f);
    if (rise)
        return static_cast<int>(e * f);
    // The parable peaks at half the given elevation, not at all of it: with elevation 10 a
    // progress of 0.5 gives 5, and 0.75 gives 2 after truncation. Drop is tested before rise and
    // rise before parable, so the first flag set in that order decides.
    return static_cast<int>(e * std::min(f, 1.0f - f));
}

// On a path of at most one point the block grows from 0 to its full height over the particle's
// life: height 4 with 100 of 400 ms left gives 3. On a longer path it grows with the progress, but
// only if elevationRise is set as well; otherwise it has its full height throughout.
int blockHeight(const AnimationParticle& particle)
{
    if (!particle.has(ParticleFlag::heightRise))
        return particle.height;
    const float h = static_cast<float>(particle.height);
    if (particle.path.size() <= 1) {
        const float lived = particle.life - particle.delay;
        return particle.height - (lived != 0.0f ? static_cast<int>(h * particle.life / lived) : 0);
    }
    return particle.has(ParticleFlag::elevationRise) ? static_cast<int>(particleProgress(particle) * h)
                                                     : particle.height;
}

// The fade is linear over the whole life rather than confined to its last part. For a running
// particle the delay is zero or negative, so its absolute value is the time already run: alpha 200
// with life 100 and delay -300 becomes 200 * 100 / 400 = 50.
std::uint8_t fadedAlpha(const AnimationParticle& particle, std::uint8_t alpha)
{
    if (!particle.has(ParticleFlag::fadeAtEnd))
        return alpha;
    const float whole = std::fabs(particle.delay) + particle.life;
    return whole > 0.0f ? static_cast<std::uint8_t>(static_cast<float>(alpha) * particle.life / whole)
                        : alpha;
}

// Turns each corner about the quad's centre, which therefore stays in place. At a quarter turn a
// corner offset of (12, 0) becomes (0, 12).
Kelvane::Rect turned(const Kelvane::Rect& quad, float angle)
{
    Kelvane::Rect result = quad;
    const glm::vec2 centre = quad.center();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (glm::vec2& corner : result.corners) {
        const glm::vec2 d = corner - centre;
        corner = centre + glm::vec2(d.x * c - d.y * s, d.x * s + d.y * c);
    }
    return result;
}

// Rotates towards the flight: from the orbit centre when there is one, else the built facing.
float particleAngle(AnimationParticle& particle, const Kelvane::GridPosition& at)
{
    const bool towardTarget = particle.has(ParticleFlag::rotateTowardTarget);
    // A centre of (-1000, -1000) means there is no orbit. Otherwise the direction is overwritten
    // at each draw with the sign of the offset from the centre, so it takes one of eight headings
    // or zero.
    if (towardTarget && particle.centre != glm::ivec2(-1000, -1000)) {
        const auto sign = [](int v) { return static_cast<float>((v > 0) - (v < 0)); };
        particle.direction = {sign(at.x - particle.centre.x), sign(at.y - particle.centre.y)};
        if (particle.has(ParticleFlag::orbitCounterclockwise))
            particle.direction = -particle.direction;
    }
    const glm::vec2 d = particle.direction;
    const bool zero = d == glm::vec2(0.0f);
    // A zero direction must leave here, as its length would be the divisor below.
    if (towardTarget ? zero : (zero || d == glm::vec2(1.0f, 0.0f)))
        return 0.0f;
    // The clamp keeps a ratio that rounding pushed past 1 from making acos return NaN. acos covers
    // only 0 to pi, so the sign of y picks the side: a particle at (5, 3) orbiting (5, 5) has
    // direction (0, -1) and gets -pi/2.
    const float angle = std::acos(std::clamp(d.x / std::hypot(d.x, d.y), -1.0f, 1.0f));
    return d.y < 0.0f ? -angle : angle;
}

// Marks the entity's layer hidden and moving at the tile it still occupies, as its Position2D does
// not change during the flight. finishParticleEntityMove clears the moving mark when the particle
// ends.
void hideCarriedEntity(Manager& manager, RegionMap& map, const AnimationParticle& particle)
{
    const int entity = particle.entity;
    if (entity == 0 || !particle.has(ParticleFlag::moveEntity) || !manager.has<Name>(entity) ||
        !manager.has<Position2D>(entity))
        return;
    const Kelvane::GridPosition at = manager.getComponent<Position2D>(entity).grid();
    if (at == Kelvane::noPosition)
        return;
    if (TileLayer* layer = map.findLayer(entity, at)) {
        layer->visible = false;
        layer->moving = true;
    }
}

void handTileEffect(RegionMap& map, const Kelvane::GridPosition& at, const TileEffect& effect)
{
    LocalMap* level = map.levelAt(at.z);
    if (level == nullptr || effect.life <= 0)
        return;
    LayerStack& layers = level->stackAt(at);
    // A pulse with time remaining is kept, so a particle that stays on the tile for many frames
    // does not restart it at each draw.
    if (layers.empty() || layers.front().pulse.remaining != 0)
        return;
    layers.front().pulse =
        TilePulse{effect.height, effect.alpha, effect.transitionTime, effect.remaining, effect.life};
}

} // namespace

ParticleCanvas ParticleCanvas::fromAssets(const Kelvane::Rect& view)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    ParticleCanvas canvas;
    canvas.view = view;
    canvas.tileSize = GlobalSettings::instance().tileDimensions;
    canvas.glyphs = assets.getTileSheet(kParticleSheet);
    // A mod without the plain block draws particles without their backgrounds rather than failing.
    if (assets.uiImages.contains(kBlankBackgroundImage))
        canvas.background = assets.uiImages.at(kBlankBackgroundImage);
    return canvas;
}

void drawParticle(Kelvane::Renderer& renderer, const ParticleCanvas& canvas, Manager& manager, RegionMap& map,
                  AnimationParticle& particle)
{
    if (particle.delay > 0.0f)
        return;
    // Finishing sets the particle's entity to 0, so drawing the same dead particle again moves
    // nothing.
    if (particle.life <= 0.0f) {
        finishParticleEntityMove(manager, map, particle);
        return;
    }
    const Kelvane::GridPosition at = particlePosition(particle);
    const LocalMap* level = map.levelAt(at.z);
    if (level == nullptr || !map.isInBounds(at))
        return;
    const LayerStack& layers = map.tileAt(at);
    const int effectHeight = layers.empty() ? 0 : layers.front().pulse.heightBump;
    const int elevation = tileElevation(manager, layers) + particleElevation(particle);
    const int height = blockHeight(particle);

    const auto tileW = static_cast<float>(canvas.tileSize.x);
    const auto tileH = static_cast<float>(canvas.tileSize.y);
    Kelvane::Rect quad(static_cast<float>(at.x) * tileW, static_cast<float>(at.y) * tileH, tileW, tileH);
    const int player = EntityDatabase::instance().services().playerEntity();
    // A particle that carries the player is not shifted by the elevation, though the elevation
    // still counts towards its depths below.
    if (particle.entity == 0 || particle.entity != player) {
        const glm::vec2 lift(heightDrawOffset(elevation, quad.center(), canvas.view));
        quad = Kelvane::Rect(quad.x() + lift.x, quad.y() + lift.y, tileW, tileH);
    }

    float glyphDepth = kParticleGlyphDepth;
    if (!particle.backgrounds.empty() && canvas.background.id != 0) {
        Kelvane::Color color = particleBackgroundColor(particle);
        color.a = fadedAlpha(particle, color.a);
        const float depth =
            (particle.has(ParticleFlag::betweenGlyphAndBackground) ? kParticleLowBackgroundDepth
                                                                   : kParticleBackgroundDepth) +
            static_cast<float>(elevation);
        if (height < 1) {
            renderer.drawTexture(quad, canvas.background, depth, color);
        } else {
            Kelvane::Rect block = quad;
            glm::ivec2 offset{0, 0};
            // The raised block returns the depth for the glyph, which replaces the default so that
            // the glyph fits the top of the block.
            glyphDepth = drawRaisedTile(renderer, block, height, color, canvas.view, canvas.background.id,
                                        depth, offset, canvas.tileSize, effectHeight);
        }
    }

    const Kelvane::Rect glyphQuad = turned(quad, particleAngle(particle, at));
    hideCarriedEntity(manager, map, particle);
    if (!particle.colors.empty()) {
        // Only a positive elevation moves the glyph's depth; the background's depth above takes a
        // negative one too.
        if (elevation > 0)
            glyphDepth += static_cast<float>(elevation);
        Kelvane::Color color = particle.colors.front();
        color.a = fadedAlpha(particle, color.a);
        const glm::vec2 half(canvas.view.width / 2.0f, canvas.view.height / 2.0f);
        const glm::vec2 fromCentre = quad.center() - canvas.view.center();
        // The quad's centre relative to the view, from -1 to 1 inside it: 200 pixels right of the
        // centre of a view 800 wide gives 0.5. A view without width or height gives 0 instead of a
        // division by zero.
        const glm::vec2 viewPosition(half.x != 0.0f ? fromCentre.x / half.x : 0.0f,
                                     half.y != 0.0f ? fromCentre.y / half.y : 0.0f);
        // The height goes to the glyph only when the particle has no backgrounds; otherwise it
        // belongs to the block. A negative tileId draws no glyph.
        if (particle.tileId >= 0)
            drawGlyphTile(renderer, glyphQuad, particle.backgrounds.empty() ? height : 0, color, viewPosition,
                          canvas.glyphs, particle.tileId, glyphDepth, effectHeight);
    }
    // Comes last, so this draw used the heightBump the tile had before the particle's own effect
    // reached it. It also runs for a particle without colours.
    handTileEffect(map, at, particle.tileEffect);
}
