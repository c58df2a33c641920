/*
 * Gathers the settlements of the player's bounty entries into a set, so repeated entries collapse
 * into one; player id 0 or an unknown entity gives an empty result.
 */
#include "data/social/Bounties.h"

#include "components/Bounty.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"

std::set<int> settlementsWithPlayerBounty(Kelvane::Manager& manager)
{
    std::set<int> settlements;
    const int player = playerEntityId;
    if (player == 0 || !manager.entities.contains(player) || !manager.has<Bounty>(player))
        return settlements;
    for (const BountyEntry& entry : manager.getComponent<Bounty>(player).entries)
        settlements.insert(entry.settlement);
    return settlements;
}
