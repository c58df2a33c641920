// Whether a tile can be entered, the walkable areas, seeing a tile, and the fixed-step animation.

#include <algorithm>
#include <cstdint>
#include <cstring>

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

// All four answers at once, as LocalMap::walkAnswers gives them: reading the layers costs far more
// than weighing them.
std::uint8_t walkAnswersOf(const WalkingLookups& has, const LayerStack& stack)
{
    constexpr std::uint8_t kAllAnswered = 0x0f;
    if (stack.empty())
        return kAllAnswered;
    for (auto layer = stack.rbegin(); layer != stack.rend(); ++layer) {
        const int entity = layer->entityId;
        if (!layer->blocksMovement) {
            // A harmful surface bars entry unless it is out of sight or still being built.
            if (!layer->hidden && !layer->inProgress && has.damage.contains(entity))
                return kAllAnswered;
            continue;
        }
        // The topmost blocking layer decides alone.
        const bool door = has.openable.contains(entity);
        const bool body = has.health.contains(entity) && has.actor.contains(entity);
        std::uint8_t answers = kAllAnswered;
        for (unsigned question = 0; question < 4; ++question) {
            const bool creaturesBlock = (question & 2u) != 0;
            const bool doorsOpen = (question & 1u) != 0;
            bool enters = door || layer->inProgress;
            if (!doorsOpen && door)
                enters = false;
            else if (!creaturesBlock && body)
                enters = true;
            if (enters)
                answers = static_cast<std::uint8_t>(answers | (1u << (4 + question)));
        }
        return answers;
    }
    return 0xff;
}

bool canEnterStack(const WalkingLookups& has, const LayerStack& stack, bool creaturesBlock, bool doorsOpen)
{
    return (walkAnswersOf(has, stack) & LocalMap::walkAnswerBit(creaturesBlock, doorsOpen)) != 0;
}

// The level walks ask for a stack this many tiles before they reach it.
constexpr std::size_t kPrefetchAhead = 16;

int moveTowards(int value, int target, int amount)
{
    if (value < target)
        return std::min(value + amount, target);
    if (value > target)
        return std::max(value - amount, target);
    return value;
}

// A run of walkable tiles down one column, from `top` to before `end`.
struct AreaRun
{
    std::uint32_t top;
    std::uint32_t end;
};

std::uint32_t rootOf(std::vector<std::uint32_t>& parent, std::uint32_t run)
{
    while (parent[run] != run) {
        parent[run] = parent[parent[run]];
        run = parent[run];
    }
    return run;
}

// The areas of a walkable grid (`open` at the first tile, rows `stride` apart) into areas[x][y], which
// holds -1 everywhere: each column's runs, joined to the runs of the column before that they touch, a
// diagonal included. An area is numbered in the order of its first tile going column by column, as a
// fill from each tile not yet reached in that order numbers them; a blocked tile next to a walkable
// one is 0. A fill touches every tile eight times over; a run is read once and written whole.
void labelAreaRuns(const std::uint8_t* open, std::size_t width, std::size_t height, std::size_t stride,
                   std::vector<std::vector<int>>& areas)
{
    std::vector<AreaRun> runs;
    std::vector<std::size_t> firstRun(width + 1, 0);
    for (std::size_t x = 0; x < width; ++x) {
        firstRun[x] = runs.size();
        const std::uint8_t* cell = open + x;
        for (std::uint32_t y = 0; y < height;) {
            if (cell[y * stride] == 0) {
                ++y;
                continue;
            }
            const std::uint32_t top = y;
            while (y < height && cell[y * stride] != 0)
                ++y;
            runs.push_back({top, y});
        }
    }
    firstRun[width] = runs.size();
    std::vector<std::uint32_t> parent(runs.size());
    for (std::uint32_t run = 0; run < parent.size(); ++run)
        parent[run] = run;
    for (std::size_t x = 1; x < width; ++x) {
        std::size_t left = firstRun[x - 1];
        std::size_t right = firstRun[x];
        while (left < firstRun[x] && right < firstRun[x + 1]) {
            const AreaRun& a = runs[left];
            const AreaRun& b = runs[right];
            if (a.top <= b.end && b.top <= a.end) {
                const std::uint32_t rootA = rootOf(parent, static_cast<std::uint32_t>(left));
                const std::uint32_t rootB = rootOf(parent, static_cast<std::uint32_t>(right));
                if (rootA != rootB)
                    parent[std::max(rootA, rootB)] = std::min(rootA, rootB);
            }
            // The run that ends first touches nothing further down the other column.
            if (a.end < b.end)
                ++left;
            else
                ++right;
        }
    }
    // Blocked tiles beside a run first, so that the runs' own numbers are written over them.
    for (std::size_t x = 0; x < width; ++x)
        for (std::size_t run = firstRun[x]; run < firstRun[x + 1]; ++run) {
            const std::size_t top = runs[run].top > 0 ? runs[run].top - 1 : 0;
            const std::size_t end = std::min<std::size_t>(runs[run].end + 1, height);
            // Zero bytes make a zero: the checked build checks a memset once, not at every store.
            for (std::size_t beside = x > 0 ? x - 1 : 0; beside <= x + 1 && beside < width; ++beside)
                std::memset(areas[beside].data() + top, 0, (end - top) * sizeof(int));
        }
    std::vector<int> number(runs.size(), 0);
    int next = 1;
    for (std::size_t x = 0; x < width; ++x)
        for (std::size_t run = firstRun[x]; run < firstRun[x + 1]; ++run) {
            const std::uint32_t root = rootOf(parent, static_cast<std::uint32_t>(run));
            if (number[root] == 0)
                number[root] = next++;
            std::fill(areas[x].begin() + static_cast<std::ptrdiff_t>(runs[run].top),
                      areas[x].begin() + static_cast<std::ptrdiff_t>(runs[run].end), number[root]);
        }
}

} // namespace

bool LocalMap::canEnter(Kelvane::Manager& manager, const Kelvane::GridPosition& position, bool creaturesBlock,
                        bool doorsOpen) const
{
    return canEnterStack(WalkingLookups(manager), stackAt(position), creaturesBlock, doorsOpen);
}

std::uint8_t LocalMap::walkAnswers(Kelvane::Manager& manager, const Kelvane::GridPosition& position) const
{
    return walkAnswersOf(WalkingLookups(manager), stackAt(position));
}

void LocalMap::walkAnswers(Kelvane::Manager& manager, std::vector<std::uint8_t>& answers) const
{
    const WalkingLookups lookups(manager);
    const std::size_t width = index(width_);
    const std::size_t height = index(height_);
    answers.resize(width * height);
    for (std::size_t x = 0; x < width; ++x) {
        const std::vector<LayerStack>& column = tiles[x];
        for (std::size_t y = 0; y < height; ++y) {
            if (y + kPrefetchAhead < height)
                prefetchStack(column[y + kPrefetchAhead]);
            answers[x * height + y] = walkAnswersOf(lookups, column[y]);
        }
    }
}

void LocalMap::computeAreas(Kelvane::Manager& manager)
{
    if (!changed)
        return;
    // The fill works on flat row-major grids with a frame of one cell that reads as already labelled,
    // so that no step needs a bounds test; the labels go to `areas` at the end.
    const std::size_t width = index(width_);
    const std::size_t height = index(height_);
    const std::size_t stride = width + 2;
    // Each tile's walkability once, rather than once per neighbour that meets it.
    const WalkingLookups lookups(manager);
    std::vector<std::uint8_t> walkable(stride * (height + 2), 0);
    for (std::size_t x = 0; x < width; ++x) {
        const LayerStack* const column = tiles[x].data();
        std::uint8_t* const out = walkable.data() + x + 1 + stride;
        for (std::size_t y = 0; y < height; ++y) {
            if (y + kPrefetchAhead < height)
                prefetchStack(column[y + kPrefetchAhead]);
            out[y * stride] = canEnterStack(lookups, column[y], false, true) ? 1 : 0;
        }
    }
    walked.take(walkedTiles);
    fillAreas(std::move(walkable));
}

void LocalMap::computeAreasFromWrites(Kelvane::Manager& manager)
{
    const std::size_t width = index(width_);
    const std::size_t height = index(height_);
    const std::size_t stride = width + 2;
    // A whole level written (read from text, resized, cleared) or areas never made: read it all.
    if (walked.take(walkedTiles) || areaWalkable.size() != stride * (height + 2)) {
        changed = true;
        computeAreas(manager);
        return;
    }
    const WalkingLookups lookups(manager);
    std::vector<std::uint8_t> walkable = areaWalkable;
    for (const std::uint32_t tile : walkedTiles) {
        const std::size_t x = tile / height;
        const std::size_t y = tile % height;
        walkable[x + 1 + (y + 1) * stride] = canEnterStack(lookups, tiles[x][y], false, true) ? 1 : 0;
    }
    fillAreas(std::move(walkable));
}

void LocalMap::fillAreas(std::vector<std::uint8_t>&& walkable)
{
    const std::size_t width = index(width_);
    const std::size_t height = index(height_);
    const std::size_t stride = width + 2;
    // The areas follow from the walkable grid alone: a settlement's generation asks again after every
    // building it lays, and most levels are as they were.
    if (walkable == areaWalkable && areas.size() == width && (width == 0 || areas.front().size() == height)) {
        changed = false;
        return;
    }
    areas.resize(width);
    for (std::vector<int>& column : areas)
        column.assign(height, -1);
    labelAreaRuns(walkable.data() + 1 + stride, width, height, stride, areas);
    areaWalkable = std::move(walkable);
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

namespace {

// Written only where it changes: a clean cache line needs no writing back.
void hideStack(LayerStack& stack, bool keepFade)
{
    for (TileLayer& layer : stack) {
        if (layer.visible)
            layer.visible = false;
        if (!keepFade && layer.fade != 0)
            layer.fade = 0;
    }
}

} // namespace

// Every layer is shown or faded in through a write to its tile, so after one walk over the whole level
// only the tiles written since need hiding; fades left by a hiding that kept them need the whole level.
void LocalMap::hideAll(bool keepFade)
{
    if (!keepFade && fadesKept)
        shown.markAll();
    fadesKept = keepFade;
    if (!shown.wholeLevel()) {
        const std::size_t height = index(height_);
        for (const std::uint32_t tile : shown.tilesToVisit()) {
            hideStack(tiles[tile / height][tile % height], keepFade);
            shown.settle(tile, false);
        }
        return;
    }
    shown.beginWholeLevel();
    std::uint32_t tile = 0;
    for (std::vector<LayerStack>& column : tiles)
        for (LayerStack& stack : column) {
            if (!stack.empty())
                hideStack(stack, keepFade);
            shown.settle(tile++, false);
        }
}

namespace {

// One fixed step of one tile's layers; says whether anything on the tile may still move on a later step.
struct AnimationStep
{
    int step;
    int fadeStep;
    int player;
    const Kelvane::EntitySparseSet& actors;
    Kelvane::ECStorage<Glyph>& glyphs;

    bool operator()(LayerStack& stack) const
    {
        bool stirring = false;
        for (TileLayer& layer : stack) {
            const int entity = layer.entityId;
            if (entity != 0 && (layer.remembered || layer.visible || entity == player) &&
                (layer.animated || actors.contains(entity)) && glyphs.contains(entity)) {
                try {
                    glyphs.components[static_cast<std::size_t>(glyphs.indexOf(entity))].advanceAnimation(step);
                } catch (const std::exception& failure) {
                    Kelvane::getLogger("errors.log")
                        ->error("Unable to progress glyph for entity {}. Cause {}", entity, failure.what());
                }
            }
            if (layer.fade != (layer.visible ? kFullFade : 0))
                layer.fade = moveTowards(layer.fade, layer.visible ? kFullFade : 0, fadeStep);
            if (layer.pulse.duration != 0) {
                layer.pulse.remaining -= step;
                if (layer.pulse.remaining <= 0)
                    layer.pulse = TilePulse{};
            }
            // What makes an entity's layer animate may change without a write to its tile (it comes
            // into memory, or its glyph), but not its being animated or an actor. The light's reset
            // hides a layer in view by a write to every tile that marks none.
            stirring = stirring || layer.visible || layer.fade != 0 || layer.pulse.duration != 0 ||
                       (entity != 0 && (layer.animated || actors.contains(entity)));
        }
        return stirring;
    }
};

} // namespace

void LocalMap::updateAnimations(Kelvane::Manager& manager, float milliseconds)
{
    animationClock += milliseconds;
    if (animationClock < kAnimationStepMs)
        return;
    const int steps = static_cast<int>(animationClock / kAnimationStepMs);
    animationClock -= static_cast<float>(steps) * kAnimationStepMs;
    const int step = 50 * steps;
    const AnimationStep animate{step, kFadePerMs * step, EntityDatabase::instance().services().playerEntity(),
                                manager.getStorage<Actor>(), manager.getStorage<Glyph>()};
    const std::size_t height = index(height_);
    if (watch.wholeLevel()) {
        watch.beginWholeLevel();
        for (std::size_t x = 0; x < tiles.size(); ++x) {
            std::vector<LayerStack>& column = tiles[x];
            for (std::size_t y = 0; y < column.size(); ++y) {
                if (y + kPrefetchAhead < column.size())
                    prefetchStack(column[y + kPrefetchAhead]);
                watch.settle(static_cast<std::uint32_t>(x * height + y), animate(column[y]));
            }
        }
        return;
    }
    for (const std::uint32_t tile : watch.tilesToVisit())
        watch.settle(tile, animate(tiles[tile / height][tile % height]));
}
