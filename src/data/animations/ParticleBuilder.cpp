/*
 * Turns one JSON particle definition into timed AnimationParticle steps appended to an
 * AbilityAnimation. createParticle makes a short-lived ParticleMaker whose run reads the keys
 * first, then takes either the explosion branch or the path branch, and finishes with spreads and
 * repeats. Both branches go through timeParticle, which sets position, delay, life and path, and
 * then through appendStep, which also moves the total duration on. The single `particle` member is
 * reworked from step to step, so the order of these calls matters: copies and spreads start from
 * whatever the last timing left in it. Colour shuffles draw from an engine of their own.
 */
#include "data/animations/ParticleBuilder.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <fmt/format.h>

#include "Kelvane/map/GridShapes.h"
#include "Kelvane/map/TileDirections.h"
#include "Kelvane/util/Random.h"
#include "data/json/JsonRead.h"

using Kelvane::GridPosition;
using nlohmann::json;

namespace {

// Lines of the builder never run past this many points.
constexpr int kParticleLineLimit = 100;
// Far above what the copies along a line of kParticleLineLimit tiles hold.
constexpr std::size_t kMaxCopiedPathPoints = 1000000;

// The fixed seed gives the same sequence of shuffles in each run of the program. The state carries
// over between calls, so the order in which lists are shuffled decides how each one ends up.
std::mt19937_64& animationEngine()
{
    static std::mt19937_64 engine{1};
    return engine;
}

// Gives -1, 0 or 1: for -7 the two comparisons yield 0 - 1 = -1.
int signOf(int value)
{
    return (value > 0) - (value < 0);
}

// A missing key gives an empty list. Elements past the fourth of a colour are ignored, while a
// shorter or non-array colour throws. The result comes back shuffled, so callers must not rely on
// the order in the definition.
std::vector<Kelvane::Color> readColorList(const json& definition, std::string_view key)
{
    std::vector<Kelvane::Color> colors;
    const json* list = findMember(definition, key);
    if (list == nullptr)
        return colors;
    for (const json& color : *list) {
        if (!color.is_array() || color.size() < 4)
            throw DataReadError(std::string(key) + ": expected [r, g, b, a], found " + jsonValueText(color));
        colors.emplace_back(jsonInt(color[0], key), jsonInt(color[1], key), jsonInt(color[2], key),
                            jsonInt(color[3], key));
    }
    shuffleColors(colors);
    return colors;
}

// Accepts a number or a list and uses the last element of a list, so [0.2, 0.5] gives 0.5. A
// missing key gives 0.
float readPulseBackground(const json& definition)
{
    const json* pulse = findMember(definition, "pulse_background");
    if (pulse == nullptr)
        return 0.0f;
    if (pulse->is_array()) {
        // Calling back() on an empty JSON array is undefined, so this case has to be refused
        // first.
        if (pulse->empty())
            throw DataReadError("pulse_background: an empty list");
        return jsonFloat(pulse->back(), "pulse_background");
    }
    return jsonFloat(*pulse, "pulse_background");
}

// The state of one createParticle call: the particle as it is being timed, and where its steps go.
class ParticleMaker
{
  public:
    // Keeps references to the definition, the instance and the targets, which must outlive the
    // maker; only the origin is copied.
    ParticleMaker(const json& definition, int entity, const GridPosition& origin, AbilityAnimation& instance,
                  const std::vector<GridPosition>& targets, float delayOffset)
        : definition(definition), entity(entity), origin(origin), instance(instance), targets(targets),
          delayOffset(delayOffset)
    {
    }

    void run(bool topLevel);

  private:
    void readKeys();
    void readTileEffect();
    // `from` and `target` are copies: either may point into `path`, which a reversed path replaces.
    void timeParticle(GridPosition from, GridPosition target, std::vector<GridPosition>& path);
    std::vector<GridPosition> orbitPath(std::vector<GridPosition> path);
    std::vector<GridPosition> explodeParticle(const GridPosition& centre, const GridPosition& last);
    std::vector<GridPosition> explosionRingWalk(const GridPosition& centre, int range) const;
    void leaveParticleCopies();
    void spreadParticle(const std::vector<GridPosition>& points);
    // A main step moves the total duration on; copies and spreads do not.
    void appendStep(AnimationParticle step, bool maximumRule);
    void appendCopy(AnimationParticle copy);
    // Each copy of the particle carries its whole path: `copies` of them may hold at most
    // kMaxCopiedPathPoints positions between them, or a large orbit's copies would fill the memory.
    void refuseCopiesPastBound(std::size_t copies) const;
    // Sees only the number under "flags". A flag that came from a presence key such as
    // "orbit_opposite" shows up in particle.has but not here, so the two tests are not
    // interchangeable.
    bool definitionHas(ParticleFlags flag) const { return (definitionFlags & flag) != 0; }

    const json& definition;
    int entity;
    GridPosition origin;
    AbilityAnimation& instance;
    const std::vector<GridPosition>& targets;
    // Added after each timing, because timeParticle sets the delay afresh from the definition.
    float delayOffset;
    // Reused for all steps of the call; appended steps are copies of it, so later changes do not
    // reach them.
    AnimationParticle particle;
    // The number under "flags", without the bits of the presence keys.
    ParticleFlags definitionFlags = 0;
};

// Builds the particle once, then, for a top-level element, builds it again for each repeat.
// `points` collects the tiles of whichever branch ran, for the spread that follows.
void ParticleMaker::run(bool topLevel)
{
    readKeys();
    // A chained animation gets one step here even with repeatEverySquare set.
    const bool perTarget = particle.has(ParticleFlag::repeatEverySquare) && !instance.chainParticles;
    const std::size_t count = perTarget ? targets.size() : 1;
    std::vector<GridPosition> points;
    if (findMember(definition, "explosion_range") != nullptr) {
        // The first target is the centre of the explosion and the last one is where a traversing
        // explosion heads. Without targets both are the origin.
        points = explodeParticle(targets.empty() ? origin : targets.front(),
                                 targets.empty() ? origin : targets.back());
    } else {
        // Falling back to the origin keeps the path from being empty, which the random pick below
        // needs for its upper bound of size - 1.
        std::vector<GridPosition> path = targets.empty() ? std::vector<GridPosition>{origin} : targets;
        if (definitionHas(ParticleFlag::randomFurthestTarget)) {
            const GridPosition pick =
                path[static_cast<std::size_t>(Kelvane::randomInt(0, static_cast<int>(path.size()) - 1))];
            // The line replaces the whole target list, so from here on the path is the way to the
            // picked tile, or back from it.
            path = particle.has(ParticleFlag::reversePath)
                       ? Kelvane::linePositions(pick, origin, kParticleLineLimit)
                       : Kelvane::linePositions(origin, pick, kParticleLineLimit);
        }
        path = orbitPath(std::move(path));
        // The timing may reverse the list; later targets are taken from the list as it then is.
        for (std::size_t i = 0; i < count && i < path.size(); ++i) {
            // The size test in the loop runs again on each pass because timeParticle may swap the
            // path for one of another length; without it this index could pass the end.
            const GridPosition target = path[i];
            timeParticle(origin, target, path);
            // With a delay of 10 and an offset of 20 each target gets 30; the offset does not pile
            // up, since the next timing starts from 10 again.
            particle.delay += delayOffset;
            if (!particle.has(ParticleFlag::ignoreTargetPosition))
                appendStep(particle, false);
        }
        // Runs once after the loop, so the copies follow the path and delay of the last timed
        // target.
        leaveParticleCopies();
        points = std::move(path);
    }
    spreadParticle(points);

    // Repeats are built with topLevel false and stop here, so a repeat never starts repeats of its
    // own.
    if (!topLevel || findMember(definition, "repeat") == nullptr)
        return;
    const unsigned repeats = readUnsigned(definition, "repeat");
    const float step = readFloat(definition, "repeat_delay", 0.0f);
    float extra = 0.0f;
    if (findMember(definition, "random_delay") != nullptr) {
        const std::vector<int32_t> range = readIntList(definition, "random_delay");
        if (range.size() < 2)
            throw DataReadError("random_delay: expected [min, max]");
        // The upper bound is raised to the lower one if the pair is the wrong way round: [30, 10]
        // draws from 30 to 30. The value is drawn once and shared by all repeats.
        extra = static_cast<float>(Kelvane::randomInt(range[0], std::max(range[0], range[1])));
    }
    // With a repeat_delay of 50 and an extra of 10, the first three repeats get offsets of 60, 110
    // and 160. Each call uses a fresh maker, so keys are read and colours shuffled again.
    for (unsigned k = 1; k <= repeats; ++k)
        createParticle(definition, entity, origin, instance, targets, static_cast<float>(k) * step + extra,
                       false);
}

// Must run before any timing or flag test. The two colour lists draw from the same engine, so
// swapping their reads would change both shuffles.
void ParticleMaker::readKeys()
{
    particle.tileId = readInt(definition, "tile_id", -1);
    particle.colors = readColorList(definition, "color");
    particle.backgrounds = readColorList(definition, "background");
    particle.pulseBackground = readPulseBackground(definition);
    particle.onImpact = readText(definition, "on_impact", "");
    definitionFlags = readUnsigned(definition, "flags");
    particle.flags = definitionFlags;
    // Only the particle's flags take these bits; definitionFlags keeps the plain number. The value
    // is not looked at, so "orbit_opposite": false still sets its flag.
    for (const auto& [key, flag] : particlePresenceFlags)
        if (findMember(definition, key) != nullptr)
            particle.flags |= flag;
    particle.spin = readFloat(definition, "spin", 0.0f);
    if (particle.has(ParticleFlag::moveEntity))
        particle.entity = entity;
    readTileEffect();
    particle.height = readInt(definition, "height", 0);
    particle.elevation = readInt(definition, "elevation", 0);
}

void ParticleMaker::readTileEffect()
{
    if (findMember(definition, "tile_effect") == nullptr)
        return;
    const json& effect = readObject(definition, "tile_effect");
    particle.tileEffect.height = readInt(effect, "height");
    particle.tileEffect.alpha = readInt(effect, "alpha");
    particle.tileEffect.transitionTime = readInt(effect, "transition_time");
    // Without a "life" key the effect lasts as long as "velocity" says. The remaining time starts
    // out equal to the full life.
    const int life = readInt(definition, findMember(definition, "life") != nullptr ? "life" : "velocity");
    particle.tileEffect.life = life;
    particle.tileEffect.remaining = life;
}

// Sets where the particle starts, when, and for how long, and stores the path it follows. The
// delay is reset on each call, so callers add their offset afterwards. Without a positive velocity
// the particle's stored path and velocity are left as they were.
void ParticleMaker::timeParticle(GridPosition from, GridPosition target, std::vector<GridPosition>& path)
{
    particle.position = target;
    // Replaces the caller's path with one from its last tile back to `from`, and moves the start
    // there. The caller sees the new path too.
    if (particle.has(ParticleFlag::reversePath) && !path.empty()) {
        const GridPosition last = path.back();
        std::vector<GridPosition> reversed{last};
        const std::vector<GridPosition> line = Kelvane::linePositions(last, from, kParticleLineLimit);
        reversed.insert(reversed.end(), line.begin(), line.end());
        path = std::move(reversed);
        particle.position = last;
    }
    particle.delay = readFloat(definition, "delay", 0.0f);
    const bool hasVelocity = findMember(definition, "velocity") != nullptr;
    const float velocity = hasVelocity ? readFloat(definition, "velocity") : 0.0f;
    if (particle.has(ParticleFlag::linearProgress) && hasVelocity) {
        // The larger of the two plane distances plus the floors between: from (2, 3, 0) to (5, 7,
        // 1) it is 4 + 1 = 5, so a velocity of 20 adds 100 to the delay. Velocity acts here as
        // time per tile.
        const int distance =
            std::max(std::abs(target.x - from.x), std::abs(target.y - from.y)) + std::abs(from.z - target.z);
        if (distance == 0 && particle.elevation > 0) {
            // A zero velocity would make the particle wait for ever.
            if (velocity > 0.0f)
                particle.delay += static_cast<float>(particle.elevation) / velocity;
        } else {
            particle.delay += velocity * static_cast<float>(distance);
        }
    }
    if (findMember(definition, "life") != nullptr)
        particle.life = readFloat(definition, "life");
    if (hasVelocity && velocity > 0.0f) {
        // A particle that stays on its tile but has elevation lives at least elevation / velocity:
        // 30 at a velocity of 2 gives 15.
        if (path.size() == 1 && particle.elevation > 0) {
            particle.velocity = velocity;
            particle.life = std::max(particle.life, static_cast<float>(particle.elevation) / velocity);
            particle.path = path;
        } else if (!path.empty()) {
            float steps = 0.0f;
            for (std::size_t i = 1; i < path.size(); ++i) {
                const GridPosition& a = path[i - 1];
                const GridPosition& b = path[i];
                // Lines are put together from a start tile and the result of linePositions, so
                // equal neighbours may occur; they are no movement and cost nothing.
                if (a == b)
                    continue;
                // A diagonal step counts as one and a half straight ones.
                steps += (a.x != b.x && a.y != b.y) ? 1.5f : 1.0f;
            }
            particle.velocity = velocity;
            // One tile's time is added to the steps. The path (0,0), (1,1), (2,1) takes 1.5 + 1 =
            // 2.5 steps, so at a velocity of 20 life is at least 3.5 * 20 = 70. A longer life
            // already set is kept.
            particle.life = std::max(particle.life, (steps + 1.0f) * velocity);
            particle.path = path;
        }
    }
    // Uses the path as it stands after any reversal. Only the signs matter: from (5, 5) to an end
    // at (2, 5) gives (-1, 0).
    if (particle.has(ParticleFlag::rotateTowardTarget) && !path.empty())
        particle.direction = glm::vec2(static_cast<float>(signOf(path.back().x - from.x)),
                                       static_cast<float>(signOf(path.back().y - from.y)));
}

// With orbitClockwise set, drops the given path for the eight tiles around the origin; otherwise
// returns it unchanged, even if orbitCounterclockwise is set.
std::vector<GridPosition> ParticleMaker::orbitPath(std::vector<GridPosition> path)
{
    if (!particle.has(ParticleFlag::orbitClockwise))
        return path;
    std::vector<GridPosition> ring;
    // Two laps make a ring of 16 points instead of 8.
    const int laps = definitionHas(ParticleFlag::fadeAtEnd) ? 2 : 1;
    for (int lap = 0; lap < laps; ++lap)
        for (const glm::ivec3& offset : TileDirections::eight3D)
            ring.push_back(origin + offset);
    if (particle.has(ParticleFlag::orbitCounterclockwise))
        std::reverse(ring.begin(), ring.end());
    particle.centre = glm::ivec2(origin.x, origin.y);
    return ring;
}

// Walks the ring of an explosion from its left end, keeping to the ring by preferring the step straight
// on, then turning one way, then back, then skipping one direction.
std::vector<GridPosition> ParticleMaker::explosionRingWalk(const GridPosition& centre, int range) const
{
    const std::vector<GridPosition> ring = Kelvane::circlePositions(centre, range - 1);
    const auto& d = TileDirections::eight3D;
    // The left end of the ring: for a centre at x = 10 and a range of 3 the radius is 2 and the
    // walk starts at x = 8.
    std::vector<GridPosition> walk{{centre.x - range + 1, centre.y, centre.z}};
    // Index of the current heading in the direction table; it stays within 0 to 7.
    int e = 0;
    for (std::size_t round = 1; round < ring.size(); ++round) {
        // A copy, because pushing to the walk below may move its storage and would leave a
        // reference dangling. The pointers that follow point into the ring, which does not change.
        const GridPosition cur = walk.back();
        // Headings 6 and 7 both wrap to direction 0, matching how the heading is updated when the
        // skip is taken.
        const GridPosition skipTarget = cur + (e >= 6 ? d[0] : d[static_cast<std::size_t>(e + 2)]);
        const GridPosition* straight = nullptr;
        const GridPosition* next = nullptr;
        const GridPosition* back = nullptr;
        const GridPosition* skip = nullptr;
        for (const GridPosition& point : ring) {
            // Straight on wins over the other choices, so the scan can stop at once. Heading 7
            // also takes direction 0 as straight on, without changing the heading.
            if (point == cur + d[static_cast<std::size_t>(e)] || (e == 7 && point == cur + d[0])) {
                straight = &point;
                break;
            }
            if (e < 7 && point == cur + d[static_cast<std::size_t>(e + 1)]) {
                if (next == nullptr)
                    next = &point;
                const glm::ivec3 turn = d[static_cast<std::size_t>(e + 1)];
                // The ring of range 5 has corners the walk would cut without this extra point.
                if (range == 5 && turn.x != 0 && turn.y != 0)
                    walk.push_back(skipTarget);
            }
            if (e > 0 && back == nullptr && point == cur + d[static_cast<std::size_t>(e - 1)])
                back = &point;
            if (skip == nullptr && point == skipTarget)
                skip = &point;
        }
        // If no candidate was found, nothing is added and the walk stays where it is.
        if (straight != nullptr) {
            walk.push_back(*straight);
        } else if (next != nullptr) {
            walk.push_back(*next);
            e = (e + 1) % 8;
        } else if (back != nullptr) {
            walk.push_back(*back);
            // Adding 7 modulo 8 turns one direction back without going negative: 3 becomes 10 % 8
            // = 2.
            e = (e + 7) % 8;
        } else if (skip != nullptr) {
            walk.push_back(*skip);
            e = e >= 6 ? 0 : e + 2;
        }
    }
    return walk;
}

// Returns the tiles of the disc or ring, whose radius is range - 1, for the spread in run. Each
// tile gets a timed line of its own, except in an orbit, where one particle follows all the tiles
// as its path.
std::vector<GridPosition> ParticleMaker::explodeParticle(const GridPosition& centre, const GridPosition& last)
{
    const int range = readInt(definition, "explosion_range");
    const std::vector<GridPosition> points = definitionHas(ParticleFlag::filledExplosion)
                                                 ? Kelvane::discPositions(centre, range - 1)
                                                 : explosionRingWalk(centre, range);
    if (definitionHas(ParticleFlag::orbitClockwise)) {
        // The timing below takes the first point, which an empty list does not have.
        if (points.empty())
            return points;
        std::vector<GridPosition> path = points;
        timeParticle(points.front(), centre, path);
        particle.delay += delayOffset;
        if (!particle.has(ParticleFlag::ignoreTargetPosition))
            appendStep(particle, false);
        leaveParticleCopies();
        return points;
    }
    const bool traverse = definitionHas(ParticleFlag::areaFilledTraverse) && last != centre;
    for (const GridPosition& point : points) {
        std::vector<GridPosition> line{traverse ? point : centre};
        // A traversing line runs parallel to the way from centre to last: with a centre of (5, 5),
        // a last of (9, 5) and a point at (6, 7) it ends at (10, 7). Otherwise the line runs from
        // the centre out to the point.
        const std::vector<GridPosition> rest =
            traverse ? Kelvane::linePositions(point, last + (point - centre), kParticleLineLimit)
                     : Kelvane::linePositions(centre, point, range);
        line.insert(line.end(), rest.begin(), rest.end());
        if (traverse)
            timeParticle(point, line.back(), line);
        else
            timeParticle(centre, point, line);
        particle.delay += delayOffset;
        if (!particle.has(ParticleFlag::ignoreTargetPosition)) {
            // Shuffled again for each point, so neighbouring sparks need not share the same order
            // of backgrounds.
            if (particle.backgrounds.size() > 1)
                shuffleColors(particle.backgrounds);
            AnimationParticle copy = particle;
            // Only the centre's particle sets off the on-impact animation, not every spark.
            if (point != centre)
                copy.onImpact.clear();
            // Traversing lines use the maximum rule, so even in a chained animation they extend
            // the total to the latest end instead of adding up their lives.
            appendStep(std::move(copy), traverse);
        }
        leaveParticleCopies();
    }
    return points;
}

// Relies on the path stored by timeParticle; without one there is nothing to leave copies on.
void ParticleMaker::leaveParticleCopies()
{
    if (!definitionHas(ParticleFlag::leaveCopyInPath) || particle.path.empty())
        return;
    if (!particle.has(ParticleFlag::ignoreTargetPosition)) {
        refuseCopiesPastBound(particle.path.size());
        for (std::size_t i = 0; i < particle.path.size(); ++i) {
            AnimationParticle copy = particle;
            copy.position = particle.path[i];
            copy.velocity = 0.0f;
            // Each copy appears one time unit after the particle is due on its tile: with a
            // velocity of 20 and a delay of 10, index 3 gives 60 + 10 + 1 = 71.
            copy.delay = static_cast<float>(i) * particle.velocity + particle.delay + 1.0f;
            if (copy.backgrounds.size() > 1)
                shuffleColors(copy.backgrounds);
            appendCopy(std::move(copy));
        }
    }
    spreadParticle(particle.path);
}

// Puts a still copy on a random neighbour of each point, or of the first point alone when
// repeatEverySquare is not set. An empty list adds nothing.
void ParticleMaker::spreadParticle(const std::vector<GridPosition>& points)
{
    if (!definitionHas(ParticleFlag::spreadRandomDirection))
        return;
    const std::size_t count = particle.has(ParticleFlag::repeatEverySquare)
                                  ? points.size()
                                  : std::min<std::size_t>(points.size(), 1);
    refuseCopiesPastBound(count);
    for (std::size_t i = 0; i < count; ++i) {
        AnimationParticle copy = particle;
        copy.velocity = 0.0f;
        copy.life = 100.0f;
        copy.delay = static_cast<float>(i) * particle.velocity + particle.delay;
        copy.position =
            points[i] + TileDirections::eight3D[static_cast<std::size_t>(Kelvane::randomInt(0, 7))];
        // Set on the copy only; the particle's own flags stay as they were for later steps.
        copy.flags |= ParticleFlag::fadeAtEnd;
        if (copy.backgrounds.size() > 1)
            shuffleColors(copy.backgrounds);
        appendCopy(std::move(copy));
    }
}

// Chained steps add their life and leave the delay out; otherwise the total is the latest end.
// From a total of 80, a step with delay 30 and life 60 gives 140 chained and 90 otherwise.
void ParticleMaker::appendStep(AnimationParticle step, bool maximumRule)
{
    if (instance.chainParticles && !maximumRule)
        instance.totalDuration += step.life;
    else
        instance.totalDuration = std::max(instance.totalDuration, step.delay + step.life);
    appendCopy(std::move(step));
}

void ParticleMaker::refuseCopiesPastBound(std::size_t copies) const
{
    // Dividing the bound avoids an overflow in copies * size, and the zero test guards the
    // division. A path of 1000 tiles with 1000 copies just passes; 1001 of each is refused.
    if (copies > 0 && particle.path.size() > kMaxCopiedPathPoints / copies)
        throw DataReadError(fmt::format("{} copies of a particle with a path of {} tiles hold more than {} tiles",
                                        copies, particle.path.size(), kMaxCopiedPathPoints));
}

void ParticleMaker::appendCopy(AnimationParticle copy)
{
    // Counts all steps of the instance, including those other particles put there before.
    if (instance.steps.size() >= kMaxAnimationSteps)
        throw DataReadError(fmt::format("more than {} particle steps", kMaxAnimationSteps));
    instance.steps.push_back(std::move(copy));
}

} // namespace

// Swaps each element with one at or before it. Three colours take two draws; an empty list or a
// single colour takes none and leaves the engine untouched.
void shuffleColors(std::vector<Kelvane::Color>& colors)
{
    for (std::size_t i = 1; i < colors.size(); ++i) {
        const auto j =
            static_cast<std::size_t>(Kelvane::randomInt(animationEngine(), 0, static_cast<int>(i)));
        if (i != j)
            std::swap(colors[i], colors[j]);
    }
}

void createParticle(const json& definition, int entity, const GridPosition& origin,
                    AbilityAnimation& instance, const std::vector<GridPosition>& targets, float delayOffset,
                    bool topLevel)
{
    // Checked before the maker is built, since its reads look up members of the definition.
    requireObject(definition);
    ParticleMaker(definition, entity, origin, instance, targets, delayOffset).run(topLevel);
}
