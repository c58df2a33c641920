#pragma once
// The checks of a play script that read the world rather than the screen: the player's gold and what
// its pack holds, what stands finished in the region, the building areas marked out there and what the
// stash of the region's settlement holds; and tile offsets turned to point into the level.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "ui/play/PlayScript.h"

class Manager;

// "gold", "carries", "built", "area" and "stash".
bool isPlayWorldCheck(const std::string& kind);

// What the world shows against what the check step asks, or nothing when they agree.
std::optional<std::string> playWorldCheckFailure(Manager& manager, int player, const PlayStep& step);

// A free tile `distance` from `from` for a step to place something on: the one that far to the right
// first, so a step that follows can name it, then row by row; never one that walls the player in while
// another is free, nor one out of sight while one in sight is. Free is passable, and `bare` (a tile to
// build on) also holds nothing but its ground.
std::optional<Kelvane::GridPosition> playFreeTile(Manager& manager, const Kelvane::GridPosition& from,
                                                  int distance, bool bare);

// The tile a place step lays a thing on: a bare one in sight that near (or a step further), so that a
// click there reaches the thing laid and not a field or pile under it; else as `playFreeTile` finds one.
std::optional<Kelvane::GridPosition> playPlacingTile(Manager& manager, const Kelvane::GridPosition& from,
                                                     int distance);

// The living creatures `reach` tiles or nearer the player on its level, in the region the map holds, whom
// a walk there can reach: with `talkers` those who hold a conversation, else those a mind moves; in id
// order. The world keeps the people of other regions where they stand there, on tiles whose numbers
// may be the player's own here.
std::vector<int> playCreaturesNear(Manager& manager, int player, int reach, bool talkers);

// Whether the entity stands in the region the map holds, where the player can meet it.
bool playInRegionHere(Manager& manager, int entity);

// The connector (stairs, a ladder) on the player's level of the region here whose far end lies on
// `level`, the nearest of those a walk reaches; 0 for none.
int playStairsTo(Manager& manager, int player, int level);

// Why the hero's backpack would not take the stacks (definition, count) as a give makes them: no entry
// free for one that joins no stack held, or a load past what the hero can carry, under which it walks no
// step; empty when it takes them all.
std::string playPackRefuses(Manager& manager, int hero, const std::vector<std::pair<std::string, int>>& stacks);

// The hero carries more than it can: it walks no step until it lightens its load.
bool playOverloaded(Manager& manager, int hero);

// The backpack entry whose contents weigh the most, the first of equal ones; -1 when nothing there
// weighs anything.
int playHeaviestPackEntry(Manager& manager, int hero);

// Whether the wanderer lightens the hero's load before anything else: overloaded, with a pack entry a drop
// lightens, and not straight after the last lightening (worn things alone can overload, a drop can be
// refused), else it would deal nothing but drops for the rest of its run.
bool playUnloadsNext(Manager& manager, int hero, bool unloadedLast);

// The level of the region here, other than the player's, where the first (by id) of the living who hold
// a conversation and whom `partner` takes stands, of those whose level stairs on the player's lead to.
std::optional<int> playLevelWithPartner(Manager& manager, int player, const std::function<bool(int)>& partner);

// Made by the entity factory and stood on the map at `at`, seen as the tile it stands on is (the player's
// sight takes a new layer in only when it looks again). Throws std::runtime_error when it cannot be made.
int playMakeOnMap(Manager& manager, const std::string& definition, const Kelvane::GridPosition& at);

// One stack of `count` (single items when the definition does not stack) into the hero's backpack.
// Throws std::runtime_error when there is no hero, the item cannot be made or the pack has no room.
void playGive(int hero, const std::string& definition, int count);

// An offset from the player taken "inward": mirrored on each axis where the player stands in the far
// half of a level of that many columns and rows, so that from whichever edge the player came in it
// points into the level.
Kelvane::GridPosition playInwardOffset(const Kelvane::GridPosition& at, const Kelvane::GridPosition& offset,
                                       std::pair<int, int> level);
