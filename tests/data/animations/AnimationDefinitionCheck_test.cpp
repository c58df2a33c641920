/*
 * Runs checkAnimationDefinition on JSON documents built in place, and findAnimationLoops on a
 * small set of definitions that name one another. A refusal arrives as a DataReadError whose text
 * must begin with the key path of the fault, while acceptance means that nothing is thrown. Most
 * faulty documents come from soundedDefinition, which lays the broken keys over a well-formed base
 * so that the sound is not what gets reported. The tests share no state and can run in any order.
 */
#include "data/animations/AnimationDefinitionCheck.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "data/json/JsonRead.h"

using nlohmann::json;

namespace {

// The update replaces whole top-level keys and does not merge nested objects, so an extra with its
// own "sound" would drop the base id and volume.
json soundedDefinition(json extra)
{
    json definition = {{"id", "x"}, {"name", "X"}, {"sound", {{"id", "hit"}, {"volume", 60}}}};
    definition.update(extra);
    return definition;
}

struct RefusedDefinition
{
    // Labels the case in failure messages and takes no part in the check itself.
    const char* what;
    json definition;
    // The start of the error: the key path down to the fault.
    const char* key;
};

} // namespace

// The colon closing a key path is part of the match: "sound:" does not accept an error reported at
// "sound.volume:".
TEST(AnimationDefinitionCheck, RefusesAMissingKeyOrAWrongKindNamingTheKey)
{
    const json fine = {{"flags", 0}, {"life", 100.0}};
    // Indexes in the paths count from 0, so the list of fine and {"life": 5} fails at
    // particles[1]. "color" and "background" hold lists of colours: a bare 255, 0, 0, 255 already
    // fails at color[0], where a number stands in place of a list. The case without alpha sets a
    // life of 9 to keep clear of the separate rule that a tile effect needs a life or a velocity.
    const RefusedDefinition cases[] = {
        {"no sound", {{"id", "x"}, {"name", "X"}}, "sound:"},
        {"sound without volume", {{"id", "x"}, {"sound", {{"id", "hit"}}}}, "sound.volume:"},
        {"sound id a number", {{"id", "x"}, {"sound", {{"id", 4}, {"volume", 1}}}}, "sound.id:"},
        {"shake without power", soundedDefinition({{"camera_shake", {{"duration", 1.0}}}}),
         "camera_shake.power:"},
        {"particle without flags", soundedDefinition({{"particles", {fine, {{"life", 5}}}}}),
         "particles[1].flags:"},
        {"colour not a list",
         soundedDefinition({{"particles", {{{"flags", 0}, {"color", {255, 0, 0, 255}}}}}}),
         "particles[0].color[0]:"},
        {"colour of three", soundedDefinition({{"particles", {{{"flags", 0}, {"background", {{1, 2, 3}}}}}}}),
         "particles[0].background[0]:"},
        {"tile effect without alpha",
         soundedDefinition(
             {{"particles",
               {{{"flags", 0}, {"life", 9}, {"tile_effect", {{"height", 1}, {"transition_time", 2}}}}}}}),
         "particles[0].tile_effect.alpha:"},
        {"tile effect without life or velocity",
         soundedDefinition(
             {{"particles",
               {{{"flags", 0}, {"tile_effect", {{"height", 1}, {"alpha", 1}, {"transition_time", 2}}}}}}}),
         "particles[0].tile_effect: needs"},
        {"delay range of one", soundedDefinition({{"random_delay", {5}}}), "random_delay:"},
        {"delay range upside down",
         soundedDefinition({{"particles", {{{"flags", 0}, {"random_delay", {9, 2}}}}}}),
         "particles[0].random_delay:"},
        {"blocking as text", soundedDefinition({{"blocking", "yes"}}), "blocking:"},
        {"sub-animation as a number", soundedDefinition({{"animation", 7}}), "animation:"},
        {"a runaway repeat", soundedDefinition({{"animation", "y"}, {"repeat", 5000}}), "repeat:"},
        {"an explosion of nothing",
         soundedDefinition({{"particles", {{{"flags", 0}, {"explosion_range", 0}}}}}),
         "particles[0].explosion_range:"},
        {"an empty pulse list",
         soundedDefinition({{"particles", {{{"flags", 0}, {"pulse_background", json::array()}}}}}),
         "particles[0].pulse_background:"},
    };
    // Only DataReadError is caught, so an exception of another type ends the test and the
    // remaining cases do not run.
    for (const RefusedDefinition& refused : cases) {
        try {
            checkAnimationDefinition(refused.definition);
            ADD_FAILURE() << refused.what << " was accepted";
        } catch (const DataReadError& error) {
            EXPECT_THAT(error.what(), testing::StartsWith(refused.key)) << refused.what;
        }
    }
}

TEST(AnimationDefinitionCheck, AcceptsEveryFormTheEditorWrites)
{
    // Covers the looser forms next to the strict ones: whole and fractional numbers mixed in one
    // list, a colour of five numbers beside one of four, a null random_target, and a range that
    // starts at 0.
    const json definition =
        soundedDefinition({{"camera_shake", {{"duration", 0.3}, {"power", 4}, {"type", 1}, {"bounces", 3}}},
                           {"blocking", false},
                           {"chain_particles", true},
                           {"animation", "y"},
                           {"repeat", 2},
                           {"random_target", nullptr},
                           {"explosion_range", 3},
                           {"random_delay", {0, 40}},
                           {"particles",
                            {{{"flags", 2049},
                              {"tile_id", 4},
                              {"color", {{255, 0, 0, 128.0}}},
                              {"background", {{1, 2, 3, 4, 5}}},
                              {"pulse_background", {100, 250.5}},
                              {"elevation_drop", false},
                              {"life", 300.0},
                              {"velocity", 20},
                              {"tile_effect", {{"height", 2}, {"alpha", 40}, {"transition_time", 100}}},
                              {"explosion_range", 2},
                              {"repeat", 1},
                              {"repeat_delay", 50.0},
                              {"spin", 360.0},
                              {"on_impact", "z"}}}}});
    EXPECT_NO_THROW(checkAnimationDefinition(definition));
}

TEST(AnimationDefinitionCheck, FindsTheLoopsOfSubAnimationChainsButNotWhatLeadsIntoThem)
{
    // "lead" runs into the loop of "a" and "b" but is never reached again, so a walk that waited
    // only for its own start would not end there. "end" names an id that has no definition, which
    // closes the chain without a loop.
    const AnimationDefinitions definitions = {
        {"a", {{"animation", "b"}}},         {"b", {{"animation", "a"}}},
        {"lead", {{"animation", "a"}}},      {"self", {{"animation", "self"}}},
        {"end", {{"animation", "missing"}}}, {"plain", json::object()},
    };
    using Loop = std::pair<std::string, std::string>;
    // Each member of a loop is reported once, with the path written from its own side, so the pair
    // "a" and "b" gives two results.
    EXPECT_THAT(findAnimationLoops(definitions),
                testing::ElementsAre(Loop{"a", "a -> b -> a"}, Loop{"b", "b -> a -> b"},
                                     Loop{"self", "self -> self"}));
}
