// Whether a tile can be entered, the walkable areas, seeing a tile, and the fixed-step animation.

#include <algorithm>
#include <cstdint>

#include "Kelvane/ecs/Manager.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/map/TileDirections.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Actor.h"
#include "components/DamageApplier.h"
#include "components/Glyph.h"
#include "components/Health.h"
#include "components/MoveAnimation.h"
#include "components/Openable.h"
#include "components/Seen.h"
#include "core/maps/LocalMap.h"
#include "data/entities/EntityDatabase.h"

namespace {

constexpr float kAnimationStepMs = 50.0f;
// Per millisecond of animation: a full fade in three 50 ms steps.
constexpr int kFadePerMs = 9;
constexpr int kFullFade = 1000;

// The storages the walking rules ask about, looked up once: the per-tile loops ask millions of times.
struct WalkingLookups
{
    explicit WalkingLookups(const Kelvane::Manager& manager)
        : damage(manager.getStorage<DamageApplier>()), openable(manager.getStorage<Openable>()),
          health(manager.getStorage<Health>()), actor(manager.getStorage<Actor>())
    {
    }

    const Kelvane::EntitySparseSet& damage;
    const Kelvane::EntitySparseSet& openable;
    const Kelvane::EntitySparseSet& health;
    const Kelvane::EntitySparseSet& actor;
};

bool canEnterStack(const WalkingLookups& has, const LayerStack& stack, bool creaturesBlock, bool doorsOpen)
{
    if (stack.empty())
        return false;
    for (auto layer = stack.rbegin(); layer != stack.rend(); ++layer) {
        const int entity = layer->entityId;
        if (!layer->blocksMovement) {
            // A harmful surface bars entry unless it is out of sight or still being built.
            if (!layer->hidden && !layer->inProgress && has.damage.contains(entity))
                return false;
            continue;
        }
        // The topmost blocking layer decides alone.
        const bool door = has.openable.contains(entity);
        if (!doorsOpen && door)
            return false;
        if (!creaturesBlock && has.health.contains(entity) && has.actor.contains(entity))
            return true;
        return door || layer->inProgress;
    }
    return true;
}

int moveTowards(int value, int target, int amount)
{
    if (value < target)
        return std::min(value + amount, target);
    if (value > target)
        return std::max(value - amount, target);
    return value;
}

} // namespace

bool LocalMap::canEnter(Kelvane::Manager& manager, const Kelvane::GridPosition& position, bool creaturesBlock,
                        bool doorsOpen) const
{
    return canEnterStack(WalkingLookups(manager), stackAt(position), creaturesBlock, doorsOpen);
}

void LocalMap::computeAreas(Kelvane::Manager& manager)
{
    if (!changed)
        return;
    areas.assign(index(width_), std::vector<int>(index(height_), -1));
    // Each tile's walkability once, row-major, rather than once per neighbour that meets it.
    const WalkingLookups lookups(manager);
    std::vector<std::uint8_t> walkable(index(width_) * index(height_));
    for (int x = 0; x < width_; ++x)
        for (int y = 0; y < height_; ++y)
            walkable[index(x) + index(y) * index(width_)] =
                canEnterStack(lookups, tiles[index(x)][index(y)], false, true) ? 1 : 0;
    std::vector<std::pair<int, int>> queue;
    queue.reserve(walkable.size());
    int area = 1;
    for (int x = 0; x < width_; ++x)
        for (int y = 0; y < height_; ++y) {
            if (areas[index(x)][index(y)] != -1 || !walkable[index(x) + index(y) * index(width_)])
                continue;
            areas[index(x)][index(y)] = area;
            queue.clear();
            queue.emplace_back(x, y);
            // First in, first out: the queue is only read forwards.
            for (std::size_t head = 0; head < queue.size(); ++head) {
                const auto [cx, cy] = queue[head];
                for (const glm::ivec2& step : TileDirections::eight2D) {
                    const int nx = cx + step.x;
                    const int ny = cy + step.y;
                    if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_)
                        continue;
                    int& label = areas[index(nx)][index(ny)];
                    if (label != -1)
                        continue;
                    if (walkable[index(nx) + index(ny) * index(width_)]) {
                        label = area;
                        queue.emplace_back(nx, ny);
                    } else {
                        label = 0;
                    }
                }
            }
            ++area;
        }
    changed = false;
}

bool LocalMap::isReachable(const Kelvane::GridPosition& from, const Kelvane::GridPosition& to) const
{
    if (areas.empty())
        return false;
    auto inside = [this](const Kelvane::GridPosition& p) {
        return p.x >= 0 && p.y >= 0 && index(p.x) < areas.size() && index(p.y) < areas[index(p.x)].size();
    };
    if (!inside(from) || !inside(to))
        return false;
    const int start = areas[index(from.x)][index(from.y)];
    const int target = areas[index(to.x)][index(to.y)];
    // Also true for two tiles that no fill reached (-1) or that are both obstacles (0).
    if (start == target)
        return true;
    if (target != 0)
        return false;
    // An obstacle met by a fill, such as a door or a creature, counts as reachable from next to it.
    for (const glm::ivec2& step : TileDirections::eight2D) {
        const Kelvane::GridPosition next{to.x + step.x, to.y + step.y, to.z};
        if (inside(next) && areas[index(next.x)][index(next.y)] == start)
            return true;
    }
    return false;
}

void LocalMap::revealTile(Kelvane::Manager& manager, const Kelvane::GridPosition& position)
{
    const bool fadeIn = GlobalSettings::instance().moveFade;
    for (TileLayer& layer : stackAt(position)) {
        const int entity = layer.entityId;
        // A moving entity is revealed when it arrives.
        if (entity != 0 && manager.has<MoveAnimation>(entity) &&
            manager.getComponent<MoveAnimation>(entity).kind != 0)
            continue;
        layer.visible = true;
        if (!fadeIn)
            layer.fade = kFullFade;
        if (!layer.rememberable)
            continue;
        layer.remembered = true;
        if (entity != 0 && !manager.has<Seen>(entity))
            manager.addComponent(entity, Seen{});
    }
}

void LocalMap::updateAnimations(Kelvane::Manager& manager, float milliseconds)
{
    animationClock += milliseconds;
    if (animationClock < kAnimationStepMs)
        return;
    const int steps = static_cast<int>(animationClock / kAnimationStepMs);
    animationClock -= static_cast<float>(steps) * kAnimationStepMs;
    const int step = 50 * steps;
    const int fadeStep = kFadePerMs * step;
    const int player = EntityDatabase::instance().services().playerEntity();
    const Kelvane::EntitySparseSet& actors = manager.getStorage<Actor>();
    Kelvane::ECStorage<Glyph>& glyphs = manager.getStorage<Glyph>();
    for (std::vector<LayerStack>& column : tiles)
        for (LayerStack& stack : column)
            for (TileLayer& layer : stack) {
                const int entity = layer.entityId;
                if (entity != 0 && (layer.remembered || layer.visible || entity == player) &&
                    (layer.animated || actors.contains(entity)) && glyphs.contains(entity)) {
                    try {
                        glyphs.components[static_cast<std::size_t>(glyphs.indexOf(entity))].advanceAnimation(
                            step);
                    } catch (const std::exception& failure) {
                        Kelvane::getLogger("errors.log")
                            ->error("Unable to progress glyph for entity {}. Cause {}", entity,
                                    failure.what());
                    }
                }
                if (layer.fade != (layer.visible ? kFullFade : 0))
                    layer.fade = moveTowards(layer.fade, layer.visible ? kFullFade : 0, fadeStep);
                if (layer.pulse.duration != 0) {
                    layer.pulse.remaining -= step;
                    if (layer.pulse.remaining <= 0)
                        layer.pulse = TilePulse{};
                }
            }
}
