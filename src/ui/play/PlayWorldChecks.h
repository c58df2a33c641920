#pragma once
// The checks of a play script that read the world rather than the screen: the player's gold and what
// its pack holds, what stands finished in the region, the building areas marked out there and what the
// stash of the region's settlement holds.

#include <optional>
#include <string>

#include "ui/play/PlayScript.h"

class Manager;

// "gold", "carries", "built", "area" and "stash".
bool isPlayWorldCheck(const std::string& kind);

// What the world shows against what the check step asks, or nothing when they agree.
std::optional<std::string> playWorldCheckFailure(Manager& manager, int player, const PlayStep& step);
