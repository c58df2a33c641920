#pragma once
// Every member of a settlement's families, family by family in the settlement's order; families the
// registry no longer holds are passed over.

#include "data/history/FactionRegistry.h"

template <typename Visit>
void forEachSettlementMember(const FactionRegistry& factions, const Faction& settlement, Visit&& visit)
{
    for (const int familyId : settlement.childIds) {
        const auto family = factions.families.find(familyId);
        if (family == factions.families.end())
            continue;
        for (const unsigned member : family->second.members)
            visit(member);
    }
}
