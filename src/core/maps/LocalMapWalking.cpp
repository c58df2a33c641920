// Whether a tile can be entered, the walkable areas, seeing a tile, and the fixed-step animation.

#include <algorithm>
#include <deque>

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

bool canEnterStack(const Kelvane::Manager& manager, const LayerStack& stack, bool creaturesBlock,
                   bool doorsOpen)
{
    if (stack.empty())
        return false;
    for (auto layer = stack.rbegin(); layer != stack.rend(); ++layer) {
        const int entity = layer->entityId;
        if (!layer->blocksMovement) {
            // A harmful surface bars entry unless it is out of sight or still being built.
            if (!layer->hidden && !layer->inProgress && manager.has<DamageApplier>(entity))
                return false;
            continue;
        }
        // The topmost blocking layer decides alone.
        const bool door = manager.has<Openable>(entity);
        if (!doorsOpen && door)
            return false;
        if (!creaturesBlock && manager.has<Health>(entity) && manager.has<Actor>(entity))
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
    return canEnterStack(manager, stackAt(position), creaturesBlock, doorsOpen);
}

void LocalMap::computeAreas(Kelvane::Manager& manager)
{
    if (!changed)
        return;
    areas.assign(index(width_), std::vector<int>(index(height_), -1));
    auto walkable = [&](int x, int y) {
        return canEnterStack(manager, tiles[index(x)][index(y)], false, true);
    };
    std::deque<std::pair<int, int>> queue;
    int area = 1;
    for (int x = 0; x < width_; ++x)
        for (int y = 0; y < height_; ++y) {
            if (areas[index(x)][index(y)] != -1 || !walkable(x, y))
                continue;
            areas[index(x)][index(y)] = area;
            queue.emplace_back(x, y);
            while (!queue.empty()) {
                const auto [cx, cy] = queue.front();
                queue.pop_front();
                for (const glm::ivec2& step : TileDirections::eight2D) {
                    const int nx = cx + step.x;
                    const int ny = cy + step.y;
                    if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_ ||
                        areas[index(nx)][index(ny)] != -1)
                        continue;
                    if (walkable(nx, ny)) {
                        areas[index(nx)][index(ny)] = area;
                        queue.emplace_back(nx, ny);
                    } else {
                        areas[index(nx)][index(ny)] = 0;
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
    for (std::vector<LayerStack>& column : tiles)
        for (LayerStack& stack : column)
            for (TileLayer& layer : stack) {
                const int entity = layer.entityId;
                if ((layer.remembered || layer.visible || (entity != 0 && entity == player)) &&
                    (layer.animated || manager.has<Actor>(entity)) && manager.has<Glyph>(entity)) {
                    try {
                        manager.getComponent<Glyph>(entity).advanceAnimation(step);
                    } catch (const std::exception& failure) {
                        Kelvane::getLogger("errors.log")
                            ->error("Unable to progress glyph for entity {}. Cause {}", entity,
                                    failure.what());
                    }
                }
                layer.fade = moveTowards(layer.fade, layer.visible ? kFullFade : 0, fadeStep);
                if (layer.pulse.duration != 0) {
                    layer.pulse.remaining -= step;
                    if (layer.pulse.remaining <= 0)
                        layer.pulse = TilePulse{};
                }
            }
}
