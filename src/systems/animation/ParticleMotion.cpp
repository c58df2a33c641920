/*
 * Advances a particle through time and derives from its two clocks where it stands, how far it has
 * come and which background colour it shows. The delay counts down past zero and from then on its
 * negative is the running time, which the position, progress and pulse functions read instead of
 * storing a state of their own. Path timing rests on one step weight, multiplied by the velocity
 * as milliseconds per straight step. When life runs out, updateParticle appends the impact
 * animation, and finishParticleEntityMove settles a carried entity on the tile particlePosition
 * gives.
 */
#include "systems/animation/ParticleMotion.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

#include <fmt/format.h>

#include "Kelvane/log/Logger.h"
#include "Kelvane/util/Random.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "core/animations/MakeAbilityAnimation.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"

namespace {

// A diagonal step counts a quarter more than a straight one; repeated points count nothing.
float pathStepWeight(const Kelvane::GridPosition& from, const Kelvane::GridPosition& to)
{
    if (from == to)
        return 0.0f;
    return from.x != to.x && from.y != to.y ? 1.25f : 1.0f;
}

// A tile outside the map stops the particle like a wall. A light-blocking layer still marked
// inProgress lets it pass.
bool stopsParticle(const RegionMap& map, const Kelvane::GridPosition& tile)
{
    if (!map.isInBounds(tile))
        return true;
    const LayerStack& layers = map.tileAt(tile);
    return std::any_of(layers.begin(), layers.end(),
                       [](const TileLayer& layer) { return layer.blocksLight && !layer.inProgress; });
}

} // namespace

void updateParticle(AnimationParticle& particle, float t, const RegionMap& map,
                    std::vector<AbilityAnimation>& impacts)
{
    particle.delay -= t;
    // A particle whose life is already over leaves here, so the impact further down is built only
    // in the step that ends it.
    if (particle.delay > 0.0f || particle.life <= 0.0f)
        return;
    particle.life -= t;
    if (particle.has(ParticleFlag::breakOnBlockLight) && particle.velocity > 0.0f && !particle.path.empty()) {
        // Finds the path index for the running time: with velocity 50 and delay -120 it is
        // floor(2.4) = 2. The clamp holds it on the last point once the time exceeds the path.
        // Index 0 is not tested, so a particle can start on a blocking tile.
        const float steps = std::floor(-particle.delay / particle.velocity);
        const auto last = static_cast<float>(particle.path.size() - 1);
        const auto n = static_cast<std::size_t>(std::clamp(steps, 0.0f, last));
        if (n > 0 && stopsParticle(map, particle.path[n]))
            particle.life = std::min(particle.life, particle.velocity);
    }
    if (particle.spin != 0.0f) {
        // A spin of 360 makes one full turn per second and 720 half a turn, so a larger value
        // turns more slowly and a negative one turns the other way. The check for 0 keeps it out
        // of the divisor.
        const float angle = -2.0f * std::numbers::pi_v<float> / (particle.spin / 360.0f) * (t / 1000.0f);
        const glm::vec2 d = particle.direction;
        particle.direction = {d.x * std::cos(angle) - d.y * std::sin(angle),
                              d.x * std::sin(angle) + d.y * std::cos(angle)};
    }
    if (particle.life > 0.0f || particle.onImpact.empty())
        return;
    std::vector<Kelvane::GridPosition> targets;
    if (particle.has(ParticleFlag::reverseImpactPath))
        targets.assign(particle.path.rbegin(), particle.path.rend());
    // The impact starts from the end of the path, or from the fixed position when there is no
    // path. Its targets stay empty unless the path is to be walked backwards.
    const Kelvane::GridPosition origin = particle.path.empty() ? particle.position : particle.path.back();
    try {
        impacts.push_back(makeAbilityAnimation(particle.onImpact, origin, targets, particle.entity, 0.0f));
    } catch (const std::exception& error) {
        // Checked definitions do not throw; one the editor has just written may.
        Kelvane::getLogger("errors.log")
            ->error("Unable to build animation {}: {}", particle.onImpact, error.what());
    }
}

// Adds up step weights until the next point would need more time than has run. With velocity 100
// and path (0,0), (1,1), (2,1), the diagonal ends at 125 ms and the straight step at 225, so at
// 130 ms the particle stands on (1,1). A point is reached at its exact time, and repeated points
// take none.
Kelvane::GridPosition particlePosition(const AnimationParticle& particle)
{
    if (particle.velocity == 0.0f || particle.path.empty())
        return particle.position;
    const float running = -particle.delay;
    Kelvane::GridPosition reached = particle.path.front();
    Kelvane::GridPosition counted = reached;
    float sum = 0.0f;
    for (std::size_t i = 1; i < particle.path.size(); ++i) {
        const float weight = pathStepWeight(counted, particle.path[i]);
        if (weight == 0.0f)
            continue;
        sum += weight;
        counted = particle.path[i];
        if (sum * particle.velocity > running)
            break;
        reached = particle.path[i];
    }
    return reached;
}

float particleProgress(const AnimationParticle& particle)
{
    float total = 0.0f;
    for (std::size_t i = 1; i < particle.path.size(); ++i)
        total += pathStepWeight(particle.path[i - 1], particle.path[i]);
    if (total == 0.0f)
        return 1.0f;
    const float running = -particle.delay;
    float sum = 0.0f;
    for (std::size_t i = 1; i < particle.path.size(); ++i) {
        sum += pathStepWeight(particle.path[i - 1], particle.path[i]);
        // The step under way counts as done, unlike in particlePosition. On four straight steps
        // with velocity 100, 150 ms gives 2 / 4 = 0.5 while the position is still the second
        // point. Progress therefore starts at the share of the first step, not at 0.
        if (sum * particle.velocity > running)
            return sum / total;
    }
    return 1.0f;
}

Kelvane::Color particleBackgroundColor(AnimationParticle& particle)
{
    std::vector<Kelvane::Color>& colors = particle.backgrounds;
    if (colors.empty())
        return {};
    const int count = static_cast<int>(colors.size());
    const int period = static_cast<int>(particle.pulseBackground);
    const int share = static_cast<int>(100.0f / static_cast<float>(count));
    // A period under a millisecond, or a share under a hundredth, would divide by zero: no pulse then.
    if (particle.pulseBackground > 0.0f && period >= 1 && share >= 1) {
        // The pulse runs through the colours once per period and wraps from the last to the first.
        // Two colours, a period of 1000 and 750 ms run give phase 0.75: i is 1, j is 0 and t is
        // (75 % 50) / 100 = 0.25, so a red of 200 going to 100 shows 175.
        const float phase = static_cast<float>(static_cast<int>(std::fabs(particle.delay)) % period) /
                            particle.pulseBackground;
        const float slice = 1.0f / static_cast<float>(count);
        const int i = std::min(static_cast<int>(phase / slice), count - 1);
        const int j = i + 1 == count ? 0 : i + 1;
        const float t = static_cast<float>(static_cast<int>(phase * 100.0f) % share) / 100.0f;
        const Kelvane::Color& a = colors[static_cast<std::size_t>(i)];
        const Kelvane::Color& b = colors[static_cast<std::size_t>(j)];
        const auto blend = [t](std::uint8_t from, std::uint8_t to) {
            return from + static_cast<int>(static_cast<float>(to - from) * t);
        };
        return {blend(a.r, b.r), blend(a.g, b.g), blend(a.b, b.b), blend(a.a, b.a)};
    }
    // Reached only without a working pulse, so the pulse wins when both are set.
    if (particle.has(ParticleFlag::randomColorEveryFrame) && count > 1) {
        const Kelvane::Color pick = colors[static_cast<std::size_t>(Kelvane::randomInt(0, count - 1))];
        colors.assign(1, pick);
    }
    return colors.front();
}

void finishParticleEntityMove(Manager& manager, RegionMap& map, AnimationParticle& particle)
{
    const int entity = particle.entity;
    // Cleared before the checks, so an entity lacking a Name or Position2D is let go as well,
    // without being moved.
    particle.entity = 0;
    if (entity == 0 || !manager.has<Name>(entity) || !manager.has<Position2D>(entity))
        return;
    const int player = EntityDatabase::instance().services().playerEntity();
    Position2D& position = manager.getComponent<Position2D>(entity);
    const Kelvane::GridPosition from = position.grid();
    if (from != Kelvane::noPosition) {
        if (TileLayer* layer = map.findLayer(entity, from)) {
            layer->moving = false;
            // The player's layer is shown again in any case, another entity's only if the tile it
            // left is open to below.
            if (entity == player || map.isOpenToBelow(from))
                layer->visible = true;
        }
        // A landing of any carried entity makes the player's field of view stale, not just the
        // player's own.
        if (player != 0 && manager.has<Sight>(player))
            manager.getComponent<Sight>(player).fovDirty = true;
    }
    const Kelvane::GridPosition to = particlePosition(particle);
    // The map needs the old tile to find the entity, so `from` is read before the position is
    // overwritten below.
    map.moveEntity(from, to, entity);
    position.x = to.x;
    position.y = to.y;
    position.z = to.z;
    if (to.z != from.z && manager.has<Moveable>(entity)) {
        Moveable& moveable = manager.getComponent<Moveable>(entity);
        moveable.x = to.x;
        moveable.y = to.y;
        moveable.z = to.z;
    }
}
