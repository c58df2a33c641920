#pragma once
// The world's crime rules: which deeds are crimes where the player is, who notices a deed, the bounty a
// crime puts on the criminal, and clearing a settlement's bounties. Only the player is ever recorded as
// a criminal. Main thread only; the world records are read under their read locks.

#include <set>
#include <string>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "data/character/CharacterTypes.h"
#include "data/social/Bounties.h"

class Manager;
struct BountyEntry;

// The settlement owning the region the region map holds; 0 outside settlements.
int currentSettlementId();

// True when an entry was added. A crime type without a name in the message texts still records once
// and posts the crime's key instead.
bool addBounty(Manager& manager, int crimeType, int criminal, int victim, int family, bool silent);
void commitForbiddenAction(Manager& manager, int actor, const std::string& productionAction,
                           const Kelvane::GridPosition& position);
bool isCrimeAt(Manager& manager, const std::string& productionAction, int actor,
               const Kelvane::GridPosition& position);
bool isAttackCrime(Manager& manager, int target);
// The actors within five tiles whose hearing beats the actor's sneaking; never the actor itself.
std::vector<int> findWitnesses(Manager& manager, int actor);
// settlementsWithPlayerBounty lies with the bounty records (data/social/Bounties.h), where entering a
// region reaches it too.
// Removes the settlement's entries (but those of amount -1) and pardons its people; the player's Bounty
// goes when nothing is left.
void clearSettlementBounty(Manager& manager, std::vector<BountyEntry>& entries, int settlement);
void pardonEntity(Manager& manager, int entity);
// Lets the world history pardon through pardonEntity; before any history task runs.
void installHistoryPardon();
void corruptEntity(Manager& manager, int master, int entity);
unsigned passiveCompanionBonus(Manager& manager, int entity);
