#pragma once
// Where the player is wanted.

#include <set>

namespace Kelvane {
class Manager;
}

// The settlements named by the player's bounty entries; empty without a player or a Bounty.
std::set<int> settlementsWithPlayerBounty(Kelvane::Manager& manager);
