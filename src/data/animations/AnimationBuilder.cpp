/*
 * Builds an AbilityAnimation from its JSON definition by filling in the head values, adding the
 * steps of its own particles and then merging in the steps of its sub-animation. makeAnimationAt
 * finds a definition by id and hands it to buildAnimationAt, which calls buildSubAnimations, which
 * comes back to makeAnimationAt for each repetition. A BuildBudget travels down this recursion:
 * the depth is counted per branch, while the remaining builds and the one-time report are shared
 * by the whole build. Both public build functions start a fresh budget, so calls do not affect
 * each other. The name functions at the end only read the definitions.
 */
#include "data/animations/AnimationBuilder.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "Kelvane/map/GridShapes.h"
#include "Kelvane/util/Random.h"
#include "data/animations/ParticleBuilder.h"
#include "data/json/JsonRead.h"

using Kelvane::GridPosition;
using nlohmann::json;

namespace {

// How far one build may still go: its nesting and the sub-animation builds left to it, so that neither a
// loop nor repeats of repeats can make it run away.
struct BuildLimits
{
    // Counts down over the whole tree and not per level. Ten repeats that each hold ten repeats
    // use 10 + 100 = 110 builds, a growth that the depth bound alone would not stop.
    std::size_t buildsLeft = kMaxSubAnimationBuilds;
    // One line per build is enough to find the definition.
    bool reported = false;

    // exchange returns the old flag, so the first message is logged and later ones are dropped.
    // Errors of single particles call logAnimationBuildError directly and are not held back by
    // this.
    void report(const std::string& message)
    {
        if (!std::exchange(reported, true))
            logAnimationBuildError(message);
    }
};

// Passed by value so that each branch has its own depth, while the pointer leads every branch to
// the same limits. The limits live on the stack of the public function that started the build, so
// a budget must not be kept after it returns.
struct BuildBudget
{
    int depth = 0;
    BuildLimits* limits = nullptr;
};

// Declared ahead because buildSubAnimations and makeAnimationAt call each other by way of
// buildAnimationAt.
AbilityAnimation makeAnimationAt(const AnimationDefinitions& definitions, const std::string& id,
                                 const GridPosition& origin, const std::vector<GridPosition>& targets,
                                 int entity, float delayOffset, const RoofTest& underRoof,
                                 BuildBudget budget);

// Chained steps run one after another, so their lives add up and delays are ignored; otherwise the
// step that ends last decides. For steps with delay 100 and life 300, and delay 50 and life 200,
// the result is 500 chained and max(400, 250) = 400 unchained.
float recomputedTotal(const AbilityAnimation& animation)
{
    float total = 0.0f;
    for (const AnimationParticle& step : animation.steps)
        total = animation.chainParticles ? total + step.life : std::max(total, step.delay + step.life);
    return total;
}

// The targets of one sub-animation build; nothing when this repetition builds nothing.
std::optional<std::vector<GridPosition>>
subAnimationTargets(const json& definition, const GridPosition& origin, const GridPosition& subOrigin,
                    const std::vector<GridPosition>& targets, bool avoidRoof, const RoofTest& underRoof)
{
    if (findMember(definition, "random_target") == nullptr)
        return std::vector<GridPosition>{subOrigin};
    const auto roofed = [&](const GridPosition& tile) { return avoidRoof && underRoof && underRoof(tile); };
    if (findMember(definition, "explosion_range") != nullptr) {
        const int range = readInt(definition, "explosion_range");
        // An empty list is not the same as nullopt: the caller still makes the sub-animation
        // build, only without targets, and that build counts against the budget.
        if (range <= 0)
            return std::vector<GridPosition>{};
        // The range counts the centre tile, so a range of 3 asks for a disc of radius 2 and a
        // range of 1 for radius 0. The cap bounds the size of the list made for each repetition.
        const std::vector<GridPosition> disc =
            Kelvane::discPositions(subOrigin, std::min(range, kMaxExplosionRange) - 1);
        const GridPosition pick =
            disc[static_cast<std::size_t>(Kelvane::randomInt(0, static_cast<int>(disc.size()) - 1))];
        // A roofed pick is not drawn again; the repetition is dropped, so fewer sub-animations
        // than "repeat" asks for can appear.
        if (roofed(pick))
            return std::nullopt;
        // The tile comes from the disc, but its level is taken from the origin of the animation.
        return std::vector<GridPosition>{{pick.x, pick.y, origin.z}};
    }
    // Nothing to pick from: this repetition builds nothing.
    if (targets.empty())
        return std::nullopt;
    const GridPosition pick =
        targets[static_cast<std::size_t>(Kelvane::randomInt(0, static_cast<int>(targets.size()) - 1))];
    if (roofed(pick))
        return std::nullopt;
    return std::vector<GridPosition>{pick};
}

void buildSubAnimations(AbilityAnimation& animation, const AnimationDefinitions& definitions,
                        const json& definition, const GridPosition& origin,
                        const std::vector<GridPosition>& targets, int entity, const RoofTest& underRoof,
                        BuildBudget budget)
{
    const std::string subId = readText(definition, "animation");
    const unsigned repeat = readUnsigned(definition, "repeat", 1);
    const bool originSelf = readBool(definition, "animation_origin_self", false);
    const bool avoidRoof = readBool(definition, "ignore_roof", false);
    // The condition groups as (originSelf || targets.empty()), so the emptiness test protects
    // back(). Without "animation_origin_self" the sub-animation starts at the last target.
    const GridPosition subOrigin = originSelf || targets.empty() ? origin : targets.back();
    const bool hasRandomDelay = findMember(definition, "random_delay") != nullptr;
    const std::vector<int32_t> delayRange =
        hasRandomDelay ? readIntList(definition, "random_delay") : std::vector<int32_t>{};
    // Tested before the loop because the first two entries are indexed there on every repetition
    // that builds.
    if (hasRandomDelay && delayRange.size() < 2)
        throw DataReadError("random_delay: expected [min, max]");
    // Kept from one repetition to the next when there is no "random_delay".
    float randomDelay = 0.0f;
    for (unsigned k = 0; k < std::min(repeat, kMaxAnimationRepeat); ++k) {
        const std::optional<std::vector<GridPosition>> subTargets =
            subAnimationTargets(definition, origin, subOrigin, targets, avoidRoof, underRoof);
        if (!subTargets)
            continue;
        // The max keeps the bounds in order: a range of [300, 100] becomes randomInt(300, 300) and
        // gives 300.
        if (hasRandomDelay)
            randomDelay =
                static_cast<float>(Kelvane::randomInt(delayRange[0], std::max(delayRange[0], delayRange[1])));
        // Comes after the target choice, so repetitions that were skipped use up no budget. Steps
        // merged before the limit was reached stay in the animation.
        if (budget.limits->buildsLeft == 0) {
            budget.limits->report(
                fmt::format("Animation {} builds more than {} sub-animations; the rest is left out.",
                            animation.id, kMaxSubAnimationBuilds));
            return;
        }
        --budget.limits->buildsLeft;
        // The child gets a depth one higher but the same limits pointer, so what it builds is also
        // taken from this level's remaining count.
        const AbilityAnimation sub =
            makeAnimationAt(definitions, subId, subOrigin, *subTargets, entity, randomDelay, underRoof,
                            BuildBudget{budget.depth + 1, budget.limits});
        // Only the steps are taken over; the sub-animation's own sound, shake and blocking are
        // dropped with `sub`.
        for (const AnimationParticle& step : sub.steps) {
            if (animation.steps.size() >= kMaxAnimationSteps) {
                budget.limits->report(
                    fmt::format("Animation {} has more than {} particle steps; the rest is left out.",
                                animation.id, kMaxAnimationSteps));
                return;
            }
            animation.steps.push_back(step);
            // Shuffles the copy just appended, so repetitions of one sub-animation need not show
            // their background colours in the same order.
            if (animation.steps.back().backgrounds.size() > 1)
                shuffleColors(animation.steps.back().backgrounds);
        }
    }
}

AbilityAnimation buildAnimationAt(const AnimationDefinitions& definitions, const json& definition,
                                  const GridPosition& origin, const std::vector<GridPosition>& targets,
                                  int entity, float delayOffset, const RoofTest& underRoof,
                                  BuildBudget budget)
{
    AbilityAnimation animation;
    requireObject(definition);
    // The id is optional here and serves the log messages below, so it is read before anything
    // that may report.
    if (findMember(definition, "id") != nullptr)
        animation.id = readId(definition, "id");
    const json& sound = readObject(definition, "sound");
    withContext("sound", [&] {
        animation.soundId = readText(sound, "id");
        // A volume outside 0..128 is pulled to the nearer bound, so 200 plays as 128.
        animation.volume = std::clamp(readInt(sound, "volume"), 0, 128);
    });
    animation.targets = targets;
    if (findMember(definition, "camera_shake") != nullptr) {
        const json& shake = readObject(definition, "camera_shake");
        withContext("camera_shake", [&] {
            animation.shakeDuration = readFloat(shake, "duration");
            animation.shakePower = readFloat(shake, "power");
            animation.shakeType = readInt(shake, "type", animation.shakeType);
            animation.shakeBounces = readInt(shake, "bounces", animation.shakeBounces);
        });
    }
    animation.blocking = readBool(definition, "blocking", true);
    animation.chainParticles = readBool(definition, "chain_particles", false);

    if (findMember(definition, "particles") != nullptr) {
        for (const json& particle : readArray(definition, "particles")) {
            // The catch sits inside the loop so that one bad particle does not cost the others.
            // Errors outside it, such as in the sound or the shake, leave the function and end the
            // build.
            try {
                createParticle(particle, entity, origin, animation, targets, delayOffset, true);
            } catch (const std::exception& error) {
                logAnimationBuildError(
                    fmt::format("Unable to create particle of animation {}: {}", animation.id, error.what()));
            }
        }
    }
    if (findMember(definition, "animation") == nullptr)
        return animation;
    // Depth starts at 0 for the outermost animation. At the limit this level keeps its own
    // particles, which were built above, and loses only its sub-animation.
    if (budget.depth >= kMaxAnimationDepth) {
        budget.limits->report(
            fmt::format("Animation {} nests sub-animations deeper than {}; the deeper ones are left out.",
                        animation.id, kMaxAnimationDepth));
        return animation;
    }
    buildSubAnimations(animation, definitions, definition, origin, targets, entity, underRoof, budget);
    // Must follow the merge, since the appended steps can outlast the animation's own. It also
    // runs when a limit cut the merge short, so the total fits the steps that are present.
    animation.totalDuration = recomputedTotal(animation);
    return animation;
}

AbilityAnimation makeAnimationAt(const AnimationDefinitions& definitions, const std::string& id,
                                 const GridPosition& origin, const std::vector<GridPosition>& targets,
                                 int entity, float delayOffset, const RoofTest& underRoof, BuildBudget budget)
{
    const auto found = definitions.find(id);
    if (found == definitions.end())
        return AbilityAnimation{};
    return buildAnimationAt(definitions, found->second, origin, targets, entity, delayOffset, underRoof,
                            budget);
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes. The text is treated byte by byte.
std::string lowerCased(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

AbilityAnimation makeAbilityAnimation(const AnimationDefinitions& definitions, const std::string& id,
                                      const GridPosition& origin, const std::vector<GridPosition>& targets,
                                      int entity, float delayOffset, const RoofTest& underRoof)
{
    BuildLimits limits;
    return makeAnimationAt(definitions, id, origin, targets, entity, delayOffset, underRoof,
                           BuildBudget{0, &limits});
}

// Takes the definition itself, which need not be in the map; `definitions` is used only to look up
// sub-animations by id.
AbilityAnimation buildAbilityAnimation(const AnimationDefinitions& definitions, const json& definition,
                                       const GridPosition& origin, const std::vector<GridPosition>& targets,
                                       int entity, float delayOffset, const RoofTest& underRoof)
{
    BuildLimits limits;
    return buildAnimationAt(definitions, definition, origin, targets, entity, delayOffset, underRoof,
                            BuildBudget{0, &limits});
}

std::map<std::string, std::string> collectAnimationNames(const AnimationDefinitions& definitions)
{
    std::map<std::string, std::string> names;
    // withContext is given the id along with the read, to tie a failure to its definition. One bad
    // name ends the whole collection.
    for (const auto& entry : definitions)
        names[entry.first] = withContext(entry.first, [&entry] { return readText(entry.second, "name"); });
    return names;
}

AnimationDefinitions searchAnimations(const AnimationDefinitions& definitions, const std::string& text)
{
    const std::string wanted = lowerCased(text);
    AnimationDefinitions found;
    for (const auto& [id, definition] : definitions) {
        const json* name = findMember(definition, "name");
        // A missing or non-text name is passed over here, whereas collectAnimationNames throws on
        // one that is not text. An empty search text matches every definition that has a text
        // name.
        if (name != nullptr && name->is_string() &&
            lowerCased(name->get<std::string>()).find(wanted) != std::string::npos)
            found.emplace(id, definition);
    }
    return found;
}
