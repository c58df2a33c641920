/*
 * Advances the MoveAnimation components and draws the gliding entities between their start and end
 * tiles. update() adds to each progress, lets finishStep() put the map layer back in order once it
 * reaches 1, and then removes the component; drawWorld() only reads the progress and moves the
 * camera along. Both stand still while MovementRules::inputPaused holds, so a glide goes on where
 * it stopped.
 */
#include "systems/movement/ProcessMoveAnimation.h"

#include <cmath>
#include <vector>

#include "Kelvane/log/Logger.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Glyph.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Seen.h"
#include "core/drawing/EntityBars.h"
#include "core/drawing/HudTileDrawing.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"
#include "systems/movement/BaseMovement.h"
#include "systems/movement/MovementRules.h"

namespace {

// Height of the hop at the middle of a step.
constexpr float kHopPixels = 5.0f;
constexpr float kGlideDepth = 21.1f;

// Halves away from zero.
float roundHalfAway(float value)
{
    return std::round(value);
}

// Not fully opaque colours keep their own alpha; others fade with the light of the tile.
Kelvane::Color shadeGlyphColour(Kelvane::Color colour, bool isPlayer, float light, glm::u8vec4 background)
{
    // Light 0 gives alpha 140 and light 1 gives 255, so a dark tile dims a glyph without hiding
    // it; 0.5 gives 197. Light has to stay within 0 to 1 for the sum to fit a byte. The player is
    // exempt and keeps full colour.
    if (!isPlayer && colour.a == 255)
        colour.a = static_cast<std::uint8_t>(static_cast<int>(light * 115.0f + 140.0f));
    // Returned unblended so that drawWorld can see the zero alpha and skip the tile.
    if (colour.a == 0)
        return colour;
    const float a = static_cast<float>(colour.a) / 255.0f;
    const auto mix = [a](std::uint8_t c, std::uint8_t b) {
        // Blends with the background here and returns an opaque colour: a channel of 200 at alpha
        // 140 over a background of 0 becomes 109.
        return static_cast<std::uint8_t>(static_cast<int>(static_cast<float>(c) * a) +
                                         static_cast<int>(static_cast<float>(b) * (1.0f - a)));
    };
    return Kelvane::Color(mix(colour.r, background.r), mix(colour.g, background.g), mix(colour.b, background.b), 255);
}

} // namespace

int ProcessMoveAnimation::update(float elapsedMs)
{
    if (MovementRules::inputPaused(*manager))
        return 0;
    std::vector<int> finished;
    const std::vector<int> entities = manager->getEntities(Kelvane::componentTypeId<MoveAnimation>);
    for (auto it = entities.rbegin(); it != entities.rend(); ++it) {
        const int entity = *it;
        MoveAnimation& animation = manager->getComponent<MoveAnimation>(entity);
        // Progress is a share of the duration: 16 ms of a 200 ms glide add 0.08. A duration of
        // zero or less completes at once and avoids the division.
        animation.progress += animation.duration > 0.0f ? elapsedMs / animation.duration : 1.0f;
        // Kind 0 means that nothing is being animated; such a component is removed without the
        // finishing work on the map.
        if (finishStep(entity, animation) || animation.kind == 0)
            finished.push_back(entity);
    }
    // Removal waits until the loop is over, so no MoveAnimation is taken away while a reference to
    // one is in use.
    for (int entity : finished) {
        if (manager->has<MoveAnimation>(entity))
            manager->removeComponent(entity, Kelvane::componentTypeId<MoveAnimation>);
    }
    markerClock += elapsedMs;
    // Subtracting keeps the remainder, so 1010 becomes 10 and the cycle doesn't drift.
    if (markerClock > 1000.0f)
        markerClock -= 1000.0f;
    return 1;
}

// Returns true when the animation is done and its component can go. The position is the entity's
// current one, so for a real step the layer is looked up on the tile where it now stands.
bool ProcessMoveAnimation::finishStep(int entity, const MoveAnimation& animation)
{
    if (animation.progress < 1.0f || animation.kind == 0 || !manager->has<Position2D>(entity))
        return false;
    RegionMap& map = RegionMap::instance();
    const Kelvane::GridPosition at = manager->getComponent<Position2D>(entity).grid();
    const bool isPlayer = entity == MovementRules::player();
    TileLayer* layer = map.findLayer(entity, at);
    if (layer != nullptr) {
        layer->visible = true;
        layer->fade = 1000;
        if (isPlayer)
            layer->remembered = true;
    }
    const bool logging = selectEntityLog(*manager, entity);
    if (animation.kind == BaseMovement::kBump) {
        if (logging)
            Kelvane::getLogger("")->info(isPlayer ? "ProcessMoveAnimation: Movement failed."
                                                  : "ProcessMoveAnimation: AI Movement failed. Probably hit the enemy.");
    } else if (!isPlayer && !map.isOpenToBelow(at)) {
        // Takes back the visibility set above, for a creature ending a real step on a tile where
        // isOpenToBelow is false. Its Seen goes too; the player and bumps never come here.
        if (layer != nullptr)
            layer->visible = layer->remembered = false;
        if (manager->has<Seen>(entity))
            manager->removeComponent(entity, Kelvane::componentTypeId<Seen>);
    }
    // The top layer is ours but for something lying over us; either way the tile is drawn whole again.
    // The stack belongs to the level; only the shared default of an empty tile must stay untouched.
    if (const LayerStack& stack = map.tileAt(at); !stack.empty())
        const_cast<TileLayer&>(stack.back()).animated = false;
    if (animation.kind != BaseMovement::kBump && logging)
        Kelvane::getLogger("")->info("ProcessMoveAnimation: Movement success.");
    return true;
}

void ProcessMoveAnimation::drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera)
{
    if (MovementRules::inputPaused(*manager))
        return;
    const GlobalSettings& settings = GlobalSettings::instance();
    const auto w = static_cast<float>(settings.tileDimensions.x);
    const auto h = static_cast<float>(settings.tileDimensions.y);
    const int player = MovementRules::player();
    const int state = player != 0 && manager->has<Player>(player) ? manager->getComponent<Player>(player).state : 0;
    for (int entity : manager->view<MoveAnimation, Glyph, Name>()) {
        const MoveAnimation& animation = manager->getComponent<MoveAnimation>(entity);
        if (animation.kind == 0)
            continue;
        // A bump goes halfway to the target and back: progress 0.75 is drawn at 0.25, so it ends
        // on its start tile.
        float t = animation.progress;
        if (animation.kind == BaseMovement::kBump && t >= 0.5f)
            t = 1.0f - t;
        // Rises and falls in a straight line: 2.5 pixels at t 0.25, 5 at 0.5 and 0 again at 1.
        const float hop = (t <= 0.5f ? t : 1.0f - t) * 2.0f * kHopPixels;
        // With tiles 32 wide, going from column 3 to 4 at t 0.25 gives 96 + 8 = 104.
        const float x = roundHalfAway(static_cast<float>(animation.start.x) * w +
                                      static_cast<float>(animation.end.x - animation.start.x) * w * t);
        const float y = roundHalfAway(static_cast<float>(animation.start.y) * h +
                                      static_cast<float>(animation.end.y - animation.start.y) * h * t + hop);
        const Glyph& glyph = manager->getComponent<Glyph>(entity);
        if (!glyph.frames.empty()) {
            const Kelvane::TileSheet& sheet =
                AssetRegistry::instance().getGlyphTileSheet(manager->getComponent<Name>(entity).definitionId);
            const GlyphFrame& frame = glyph.getCurrentFrame();
            // The light is that of the start tile for the whole glide, so the shade doesn't change
            // on the way.
            const Kelvane::Color colour = shadeGlyphColour(frame.color, entity == player,
                                                           RegionMap::instance().lightAt(animation.start),
                                                           settings.baseBackground);
            if (colour.a != 0)
                renderer.drawTile(Kelvane::Rect(x, y, w, h), sheet, frame.cell, kGlideDepth, 1.0f, colour);
        }
        // Layers and bars share the glyph's rectangle and so hop and glide with it.
        const Kelvane::Rect glidingTile(x, y, w, h);
        if (!glyph.layers.empty())
            drawGlyphLayers(renderer, glyph, glidingTile, kGlideDepth, entityMarkerColour(*manager, entity));
        drawEntityBars(*manager, renderer, glidingTile, entity, kGlideDepth);
        const bool followed = followedEntity == 0 ? entity == player : entity == followedEntity;
        // Both ends of the camera-hold range count as holding; in those states the glide is drawn
        // but the camera stays put.
        if (followed && (state < PlayerState::FirstCameraHold || state > PlayerState::LastCameraHold)) {
            // The hop is taken off again so that the view glides evenly and doesn't bob with each
            // step; the half tile centres it on the entity.
            camera.moveTo({x + w / 2.0f, y - hop + h / 2.0f});
            camera.updateMatrix();
        }
    }
}
