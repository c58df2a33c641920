/*
 * Tests how animation definitions in JSON become an AbilityAnimation: a list of particle steps
 * with position, path, delay and life, plus sound, camera shake and total duration. Most tests put
 * a definition together with animationOf, build it through builtFrom, and compare positions or
 * delays in step order. buildAbilityAnimation takes a definition directly, while
 * makeAbilityAnimation looks it up by id. The later tests cover nested animations, the bounds on
 * depth, number of builds and tiles held, and which faults are logged and which are thrown.
 */
#include "data/animations/AnimationBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "data/json/JsonRead.h"

using Kelvane::GridPosition;
using nlohmann::json;

namespace {

// Starts from the keys a definition cannot do without and lays extra over them. A null for
// particles leaves the key out altogether, which is how an animation of sound alone is made.
json animationOf(json particles, json extra = json::object())
{
    json definition = {{"id", "a"}, {"name", "A"}, {"sound", {{"id", "hit"}, {"volume", 60}}}};
    if (!particles.is_null())
        definition["particles"] = std::move(particles);
    // update replaces whole top-level values and does not merge inside them: an id in extra takes
    // the place of "a", and a sound in extra would have to bring its own id and volume.
    definition.update(extra);
    return definition;
}

// Passes no roof check, so definitions that depend on roofs behave here as under the open sky.
// Without targets, particles stand on the origin.
AbilityAnimation builtFrom(const json& definition, const std::vector<GridPosition>& targets = {},
                           GridPosition origin = {0, 0, 0}, const AnimationDefinitions& definitions = {})
{
    return buildAbilityAnimation(definitions, definition, origin, targets, 0, 0.0f);
}

std::vector<GridPosition> positionsOf(const AbilityAnimation& animation)
{
    std::vector<GridPosition> positions;
    for (const AnimationParticle& step : animation.steps)
        positions.push_back(step.position);
    return positions;
}

std::vector<float> delaysOf(const AbilityAnimation& animation)
{
    std::vector<float> delays;
    for (const AnimationParticle& step : animation.steps)
        delays.push_back(step.delay);
    return delays;
}

} // namespace

TEST(AnimationBuilder, ReadsTheAnimationLevelKeys)
{
    const AbilityAnimation plain = builtFrom(animationOf(nullptr));
    EXPECT_EQ(plain.id, "a");
    EXPECT_EQ(plain.soundId, "hit");
    EXPECT_TRUE(plain.steps.empty());
    EXPECT_EQ(plain.totalDuration, 0.0f);
    // An animation blocks unless its definition says otherwise, so a missing key has to give true.
    EXPECT_TRUE(plain.blocking);

    struct VolumeCase
    {
        int given;
        int held;
    };
    // The volume is held between 0 and 128: 300 becomes 128, -5 becomes 0, and 77 lies inside and
    // stays.
    for (const VolumeCase& volume : {VolumeCase{300, 128}, VolumeCase{-5, 0}, VolumeCase{77, 77}}) {
        json definition = animationOf(nullptr);
        // Set after the definition is made because a sound given through extra would replace the
        // whole object and lose its id.
        definition["sound"]["volume"] = volume.given;
        EXPECT_EQ(builtFrom(definition).volume, volume.held) << volume.given;
    }

    const AbilityAnimation shaken = builtFrom(animationOf(
        nullptr, {{"camera_shake", {{"duration", 0.5}, {"power", 3}, {"bounces", 4}}}, {"blocking", false}}));
    EXPECT_EQ(shaken.shakeDuration, 0.5f);
    EXPECT_EQ(shaken.shakePower, 3.0f);
    EXPECT_EQ(shaken.shakeBounces, 4);
    // The definition names no shake type, so 1 is the default when camera_shake is present.
    EXPECT_EQ(shaken.shakeType, 1);
    EXPECT_FALSE(shaken.blocking);
}

TEST(AnimationBuilder, ReadsColoursToTheirLowByteAndPresenceKeysAsFlags)
{
    // Colours are lists of four-number lists, hence the extra braces. The 256 keeps just its low
    // byte and becomes 0. orbit_opposite is false and still sets its flag, because being present
    // is what counts for such keys. Of pulse_background the second number is the one kept.
    const AbilityAnimation animation = builtFrom(animationOf({{{"flags", 0},
                                                               {"life", 10},
                                                               {"color", {{255, 0, 0, 128}}},
                                                               {"background", {{256, 1, 2, 3}}},
                                                               {"elevation_drop", true},
                                                               {"orbit_opposite", false},
                                                               {"pulse_background", {5, 750.0}}}}));
    ASSERT_EQ(animation.steps.size(), 1u);
    const AnimationParticle& particle = animation.steps[0];
    EXPECT_EQ(particle.colors, std::vector<Kelvane::Color>{Kelvane::Color(255, 0, 0, 128)});
    EXPECT_EQ(particle.backgrounds, std::vector<Kelvane::Color>{Kelvane::Color(0, 1, 2, 3)});
    EXPECT_EQ(particle.flags, ParticleFlag::elevationDrop | ParticleFlag::orbitCounterclockwise);
    EXPECT_EQ(particle.pulseBackground, 750.0f);
    EXPECT_EQ(particle.position, GridPosition(0, 0, 0)) << "no targets: the particle stands on the origin";
}

TEST(AnimationBuilder, OneParticlePerTargetUnlessChained)
{
    const std::vector<GridPosition> targets{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    const json particle = {{"flags", ParticleFlag::repeatEverySquare}, {"velocity", 10}};
    // Written with json::array because braces around a single json value can be taken as a copy of
    // that value instead of a list of one. Each of the three targets gets its own step, and each
    // step carries the full list of targets as its path.
    const AbilityAnimation each = builtFrom(animationOf(json::array({particle})), targets);
    EXPECT_EQ(positionsOf(each), targets);
    for (const AnimationParticle& step : each.steps)
        EXPECT_EQ(step.path, targets);

    // Chaining makes a single particle serve all three targets, although the flags ask for one on
    // every square.
    const AbilityAnimation chained = builtFrom(animationOf(json::array({particle}), {{"chain_particles", true}}), targets);
    EXPECT_EQ(chained.steps.size(), 1u);
}

TEST(AnimationBuilder, TimesParticlesAlongTheirPaths)
{
    // Straight steps weigh 1, diagonal ones 1.5; the last tile counts one more step.
    const AbilityAnimation walked = builtFrom(animationOf({{{"flags", 0}, {"velocity", 40.0}, {"life", 0}}}),
                                              {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}});
    ASSERT_EQ(walked.steps.size(), 1u);
    // The diagonal step counts 1.5, the straight one 1 and the last tile 1 more, so 3.5 steps of
    // 40 give 140. The life of 0 in the definition is replaced by this time.
    EXPECT_EQ(walked.steps[0].life, 140.0f);
    EXPECT_EQ(walked.totalDuration, 140.0f);

    // Three tiles away and a level down: four steps of 20 before it starts.
    const AbilityAnimation linear =
        builtFrom(animationOf({{{"flags", ParticleFlag::linearProgress}, {"velocity", 20}, {"life", 5}}}),
                  {{3, 1, -1}});
    ASSERT_EQ(linear.steps.size(), 1u);
    // The longer of the two flat distances counts, so 3 across and 1 sideways make three steps.
    // The level adds a fourth, and 4 times 20 is 80.
    EXPECT_EQ(linear.steps[0].delay, 80.0f);

    const AbilityAnimation repeated = builtFrom(
        animationOf({{{"flags", 0}, {"life", 50}, {"delay", 10}, {"repeat", 2}, {"repeat_delay", 100.0}}}));
    // repeat counts the further particles after the first, so 2 gives three steps, each 100 after
    // the one before. The last starts at 210 and lives 50, which makes the total 260.
    EXPECT_THAT(delaysOf(repeated), testing::ElementsAre(10.0f, 110.0f, 210.0f));
    EXPECT_EQ(repeated.totalDuration, 260.0f);
}

TEST(AnimationBuilder, OrbitsExplosionsCopiesAndSpreads)
{
    const GridPosition origin{5, 5, 0};
    const json orbit = {{"flags", ParticleFlag::orbitClockwise}, {"velocity", 10}};
    const AbilityAnimation once = builtFrom(animationOf(json::array({orbit})), {{9, 9, 0}}, origin);
    ASSERT_EQ(once.steps.size(), 1u);
    // The path is the ring of eight tiles around the origin, beginning at (5, 6). The target at
    // (9, 9) plays no part in it.
    EXPECT_EQ(once.steps[0].path.size(), 8u);
    EXPECT_EQ(once.steps[0].path.front(), GridPosition(5, 6, 0));
    EXPECT_EQ(once.steps[0].centre, glm::ivec2(5, 5));
    json twice = orbit;
    twice["flags"] = ParticleFlag::orbitClockwise | ParticleFlag::fadeAtEnd;
    // With fadeAtEnd added, the same ring is walked twice, so the path has 16 tiles.
    EXPECT_EQ(builtFrom(animationOf(json::array({twice})), {{9, 9, 0}}, origin).steps[0].path.size(), 16u);

    const AbilityAnimation centreOnly = builtFrom(
        animationOf({{{"flags", ParticleFlag::filledExplosion}, {"explosion_range", 1}, {"life", 5}}}), {},
        origin);
    // Range 1 of a filled explosion covers the origin alone and none of its neighbours.
    EXPECT_EQ(positionsOf(centreOnly), std::vector<GridPosition>{origin});

    // One spread copy beside the first point, lasting 100 ms; the path copies spread once more.
    const std::vector<GridPosition> line{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    const ParticleFlags spreadFlags = ParticleFlag::spreadRandomDirection;
    const ParticleFlags hiddenFlags =
        ParticleFlag::ignoreTargetPosition | ParticleFlag::leaveCopyInPath | spreadFlags;
    struct SpreadCase
    {
        ParticleFlags flags;
        std::size_t steps;
        std::size_t spreads;
    };
    // The first case keeps the particle itself and adds one spread copy. In the second the
    // particle is not among the steps, and both steps are spread copies.
    for (const SpreadCase& spread : {SpreadCase{spreadFlags, 2, 1}, SpreadCase{hiddenFlags, 2, 2}}) {
        const AbilityAnimation built =
            builtFrom(animationOf({{{"flags", spread.flags}, {"velocity", 10}}}), line);
        ASSERT_EQ(built.steps.size(), spread.steps) << spread.flags;
        // Spread copies are at the end of the list, so the loop starts at step 1 in the first case
        // and at step 0 in the second.
        for (std::size_t i = built.steps.size() - spread.spreads; i < built.steps.size(); ++i) {
            const AnimationParticle& copy = built.steps[i];
            EXPECT_EQ(copy.life, 100.0f);
            EXPECT_TRUE(copy.has(ParticleFlag::fadeAtEnd));
            const GridPosition apart = copy.position - line.front();
            // The direction is random, so only the distance can be checked: when the larger of the
            // two offsets is 1, the copy lies on one of the eight neighbouring tiles.
            EXPECT_EQ(std::max(std::abs(apart.x), std::abs(apart.y)), 1);
        }
    }

    const AbilityAnimation copies = builtFrom(
        animationOf({{{"flags", ParticleFlag::leaveCopyInPath}, {"velocity", 10}}}), {{1, 0, 0}, {2, 0, 0}});
    EXPECT_THAT(positionsOf(copies),
                testing::ElementsAre(GridPosition(1, 0, 0), GridPosition(1, 0, 0), GridPosition(2, 0, 0)));
    // The particle starts at 0. Its copies appear as it passes, the first at 1 and the next one
    // velocity of 10 later, at 11.
    EXPECT_THAT(delaysOf(copies), testing::ElementsAre(0.0f, 1.0f, 11.0f));
    EXPECT_EQ(copies.totalDuration, copies.steps[0].life) << "copies leave the total alone";
}

TEST(AnimationBuilder, ASubAnimationIsBuiltInAndTheTotalRecomputed)
{
    const AnimationDefinitions definitions = {
        {"spark", animationOf({{{"flags", 0}, {"life", 30}, {"delay", 100}}}, {{"id", "spark"}})}};
    const AbilityAnimation twice =
        builtFrom(animationOf({{{"flags", 0}, {"life", 50}}}, {{"animation", "spark"}, {"repeat", 2}}),
                  {{4, 4, 0}}, {0, 0, 0}, definitions);
    // One step is the animation's own and two come from building spark twice. For a sub-animation
    // repeat is the number of builds, unlike the repeat of a particle, so the 0 further down
    // builds nothing.
    EXPECT_THAT(positionsOf(twice),
                testing::ElementsAre(GridPosition(4, 4, 0), GridPosition(4, 4, 0), GridPosition(4, 4, 0)));
    // The animation's own particle ends at 50, but spark's waits 100 and lives 30, which sets the
    // total to 130. The second build adds no delay; if the two ran one after the other, the total
    // would be longer.
    EXPECT_EQ(twice.totalDuration, 130.0f);

    EXPECT_EQ(builtFrom(animationOf(nullptr, {{"animation", "spark"}, {"repeat", 0}}), {}, {}, definitions)
                  .steps.size(),
              0u);
    // There is no target to draw from, so the random choice has to fall back to the origin instead
    // of picking from an empty list.
    const AbilityAnimation nowhere = builtFrom(
        animationOf(nullptr, {{"animation", "spark"}, {"random_target", true}, {"explosion_range", 0}}), {},
        {}, definitions);
    ASSERT_EQ(nowhere.steps.size(), 1u);
    EXPECT_EQ(nowhere.steps[0].position, GridPosition(0, 0, 0))
        << "no targets: the spark stands on its origin";

    // Under a roof a random target builds nothing when the definition asks so.
    const json roofed =
        animationOf(nullptr, {{"animation", "spark"}, {"random_target", true}, {"ignore_roof", true}});
    const AbilityAnimation underRoof = buildAbilityAnimation(definitions, roofed, {0, 0, 0}, {{1, 1, 0}}, 0,
                                                             0.0f, [](const GridPosition&) { return true; });
    EXPECT_TRUE(underRoof.steps.empty());
    // The same definition without a roof check builds its spark, which shows that the roof and not
    // the random target stopped it above.
    EXPECT_EQ(builtFrom(roofed, {{1, 1, 0}}, {}, definitions).steps.size(), 1u);
}

TEST(AnimationBuilder, ALoopOfSubAnimationsEndsAtTheDepthBound)
{
    const AnimationDefinitions definitions = {
        {"self", animationOf({{{"flags", 0}, {"life", 1}}}, {{"id", "self"}, {"animation", "self"}})}};
    // Must exist before the build, since it can only hold lines logged while it is alive.
    LogCapture log;
    const AbilityAnimation animation = makeAbilityAnimation(definitions, "self", {0, 0, 0}, {}, 0, 0.0f);
    // Each level adds one particle: one from the outermost animation and one for each nested level
    // allowed. Reaching the bound drops the deeper levels but keeps what was built.
    EXPECT_EQ(animation.steps.size(), static_cast<std::size_t>(kMaxAnimationDepth + 1));
    EXPECT_THAT(log.text(), testing::HasSubstr("Animation self nests sub-animations deeper than"));

    // Three repeats a level would be 3^16 builds: the build count bounds them, and one line tells it.
    const AnimationDefinitions branching = {
        {"fan",
         animationOf({{{"flags", 0}, {"life", 1}}}, {{"id", "fan"}, {"animation", "fan"}, {"repeat", 3}})}};
    LogCapture fanLog;
    const AbilityAnimation fan = makeAbilityAnimation(branching, "fan", {0, 0, 0}, {}, 0, 0.0f);
    // Each build adds one particle, and the outermost animation adds the one on top. The depth
    // bound alone would not be enough here, because the work triples with each level.
    EXPECT_EQ(fan.steps.size(), kMaxSubAnimationBuilds + 1);
    const std::string text = fanLog.text();
    // Counts line ends, so a message repeated for each branch that is cut off would fail.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

TEST(AnimationBuilder, ABadParticleIsLoggedAndTheNextOneBuilt)
{
    LogCapture log;
    const AbilityAnimation animation = builtFrom(animationOf({{{"flags", 0}, {"life", 10}},
                                                              {{"flags", 0}, {"life", "long"}},
                                                              {{"life", 3}},
                                                              {{"flags", 0}, {"life", 20}}}));
    // The second particle has text as its life and the third has no flags. Both are left out and
    // their neighbours still built, so the total of 20 comes from the last one. Each message names
    // the key at fault.
    EXPECT_EQ(animation.steps.size(), 2u);
    EXPECT_EQ(animation.totalDuration, 20.0f);
    EXPECT_THAT(log.text(), testing::HasSubstr("Unable to create particle of animation a: life:"));
    EXPECT_THAT(log.text(), testing::HasSubstr("Unable to create particle of animation a: flags:"));

    // An animation-level fault reaches the caller.
    EXPECT_THROW(builtFrom(json{{"id", "b"}}), DataReadError);
    // An unknown id is no fault to throw for: makeAbilityAnimation returns an empty animation. The
    // definition above, which has an id but no sound, throws instead.
    EXPECT_EQ(makeAbilityAnimation({}, "unknown", {0, 0, 0}, {{1, 1, 1}}, 0, 0.0f), AbilityAnimation{});
}

TEST(AnimationBuilder, NamesAndSearchForTheEditors)
{
    const AnimationDefinitions definitions = {
        {"1", {{"name", "Fire Bolt"}}}, {"2", {{"name", "Frost"}}}, {"3", {{"name", "Bonfire"}}}};
    EXPECT_EQ(collectAnimationNames(definitions),
              (std::map<std::string, std::string>{{"1", "Fire Bolt"}, {"2", "Frost"}, {"3", "Bonfire"}}));
    std::vector<std::string> found;
    for (const auto& [id, definition] : searchAnimations(definitions, "FIRE"))
        found.push_back(id);
    // The search ignores letter case and matches inside a word, so Bonfire is found along with
    // Fire Bolt. The results come in order of id.
    EXPECT_THAT(found, testing::ElementsAre("1", "3"));
    EXPECT_THROW(collectAnimationNames({{"4", {{"name", 4}}}}), DataReadError);
}

TEST(AnimationBuilder, AReversedTraversePathOfAnExplosionKeepsItsTarget)
{
    // Found by fuzzing: the timing read the target from the path it had just replaced.
    const json definition = json::parse(
        R"({"id":"s","sound":{"id":"a","volume":300},"ange":3,"particles":[{"flags":2222214318,)"
        R"("explosion_range":4,"velocity":20,"lifgrepeat":2,"random_devay":[0,9]}]})");
    const std::vector<GridPosition> targets{{3, 2, 0}, {-1, 4, 0}, {6, 6, 1}};
    const AbilityAnimation built = buildAbilityAnimation({{"s", definition}}, definition, {0, 0, 0}, targets, 7,
                                                         5.0f, [](const GridPosition& tile) { return tile.x > 2; });
    // What is built depends on odd input, roofs and a random choice, so the test asks only that
    // the build gets through and leaves some steps.
    EXPECT_FALSE(built.steps.empty());
}

TEST(AnimationBuilder, CopiesAlongAWideOrbitAreRefusedBeforeTheyFillTheMemory)
{
    // Found by fuzzing: each copy left along an orbit of a disc of range 61 carried the orbit's
    // 11,000 tiles, 11,000 times.
    const json definition = json::parse(
        R"({"id":"s","sound":{"id":"a","volume":300},"repeat":3,"range":3,"particles":[{"flags":14719,)"
        R"("explosion_range":62.1111111,"velocity":20,"life":5,"repeat":4}]})");
    LogCapture log;
    const AbilityAnimation built = builtFrom(definition, {{3, 2, 0}, {-1, 4, 0}, {6, 6, 1}});
    // Each step owns its path, so the tiles are added up over all steps. 11,000 copies with 11,000
    // tiles each would come to 121 million, against a bound of one million.
    std::size_t held = 0;
    for (const AnimationParticle& step : built.steps)
        held += step.path.size();
    EXPECT_LE(held, 1000000u);
    // The refusal has to be told in the log, since the animation that comes back is merely shorter
    // than its definition asks for.
    EXPECT_THAT(log.text(), testing::HasSubstr("hold more than 1000000 tiles"));
}
