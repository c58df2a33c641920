// The theft rule of picking up.

#include "components/Name.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "systems/combat/BaseAttack.h"
#include "systems/crimes/Crimes.h"
#include "systems/items/ItemHelper.h"
#include "systems/items/Pickup.h"
#include "systems/movement/MovementRules.h"

namespace {
constexpr int kStealingCrime = 7;
constexpr int kWantedMessage = 553;
} // namespace

// The actor only serves to find witnesses; attack and bounty are charged to the player.
void Pickup::checkTheft(int actor, const Ownership& owned, const std::string& itemName)
{
    // Family goods count as stolen only in that family's own settlement. Without a family the
    // place is not checked.
    if (owned.family != 0 && FactionRegistry::instance().getFamilySettlementId(owned.family) != currentSettlementId())
        return;
    // The player answers for what a party member takes.
    const int player = MovementRules::player();
    for (int witness : findWitnesses(*manager, actor))
        BaseAttack::registerAttack(*manager, player, witness);
    // The message depends on addBounty's result, so a theft can pass without one.
    if (addBounty(*manager, kStealingCrime, player, owned.owner, owned.family, true))
        ItemHelper::postMessage(kWantedMessage, itemName);
}
