/*
 * Checks which way a facing turns towards a target tile: 1 is forward round a ring of eight
 * directions, -1 is back and 0 is no turn. A table covers the cases with a fixed answer; the
 * second test covers the tie, where the answer comes from seeded random numbers.
 */
#include <set>

#include <gtest/gtest.h>

#include "Kelvane/util/Random.h"
#include "core/TurnDirection.h"

namespace {

struct TurnCase
{
    const char* name;
    glm::ivec3 facing;
    Kelvane::GridPosition to;
    int turn;
};

TEST(TurnDirection, TurnsTheShorterWayRoundTheRing)
{
    const Kelvane::GridPosition from{5, 5, 0};
    // From (0, 1) as position 0 the ring runs (1, 1), (1, 0), (1, -1) and on, so (4, 6) lies at
    // position 7: seven forward or one back, hence -1. With no facing the count also starts at 0,
    // yet a target there gives 1, not 0.
    const std::vector<TurnCase> cases{
        {"one step forward", {0, 1, 0}, {6, 6, 0}, 1},
        {"three steps forward", {0, 1, 0}, {6, 4, 0}, 1},
        {"seven forward is one back", {0, 1, 0}, {4, 6, 0}, -1},
        {"facing it already", {0, 1, 0}, {5, 9, 0}, 0},
        {"same tile on another level", {0, 1, 0}, {5, 5, 3}, 0},
        {"back across the ring's start", {-1, 1, 0}, {5, 6, 0}, 1},
        {"forward across the ring's start", {0, 1, 0}, {4, 5, 0}, -1},
        {"no facing, first position", {0, 0, 0}, {5, 6, 0}, 1},
        {"no facing, position 3", {0, 0, 0}, {6, 4, 0}, 1},
        {"no facing, position 5", {0, 0, 0}, {4, 4, 0}, -1},
        {"no facing, position 7", {0, 0, 0}, {4, 6, 0}, -1},
        {"a facing off the ground is not in the ring", {0, 1, 1}, {6, 6, 0}, 1},
        {"but its x and y still face the target", {0, 1, 1}, {5, 6, 0}, 0},
    };
    for (const TurnCase& c : cases)
        EXPECT_EQ(facingTurnDirection(c.facing, from, c.to), c.turn) << c.name;
}

TEST(TurnDirection, ATargetStraightBehindTurnsEitherWayFromTheSeed)
{
    // (0, -1) lies four places from (0, 1), and four places from the position of no facing.
    const Kelvane::GridPosition behind{5, 4, 0};
    for (const glm::ivec3& facing : {glm::ivec3{0, 1, 0}, glm::ivec3{0, 0, 0}}) {
        Kelvane::seedRandom(404);
        std::vector<int> first;
        std::set<int> seen;
        for (int i = 0; i < 40; ++i) {
            first.push_back(facingTurnDirection(facing, {5, 5, 0}, behind));
            seen.insert(first.back());
        }
        EXPECT_EQ(seen, (std::set<int>{-1, 1}));
        Kelvane::seedRandom(404);
        // Reseeding must bring back the same 40 answers in the same order.
        for (int turn : first)
            EXPECT_EQ(facingTurnDirection(facing, {5, 5, 0}, behind), turn);
    }
}

} // namespace
