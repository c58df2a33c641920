#pragma once
// Carries out the deaths of a frame: a resurrector's chance first, then the player's death by the
// game's difficulty, or the entity leaving the world with its drops, remains, messages, kill counts,
// bounty and world consequences. Whatever brings health to 0 only puts the entity in the dying set.

#include <functional>
#include <string>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "components/OnDestruction.h"
#include "components/AbilityAnimation.h"
#include "data/manager/System.h"

struct Health;
struct Player;
struct Resurrector;

// What a destroyed entity with world consequences leaves to be applied once the dead are gone.
struct DestructionRecord
{
    std::string name;
    OnDestruction onDestruction;
    Kelvane::GridPosition position = Kelvane::noPosition;
    int killer = 0;
};

class OnDeath : public System
{
  public:
    explicit OnDeath(Manager& manager) : System(manager) {}

    // 0 always.
    int update(float elapsedMs) override;

    // Taking the player into a region lies with world generation, above this layer; the game installs
    // it, tests put a stand-in here.
    std::function<void(Manager&, int regionIndex)> enterRegion;

    void tryResurrect(int entity, Health& health);
    void resurrect(int entity, Health& health, const Resurrector& resurrector);
    void killPlayer(Player& player, Health& health);
    void surrenderBackpack(Health& health);
    void revivePlayer();
    void handleDeadEntity(int victim, Health& health, const Kelvane::GridPosition& position, bool summon);
    void dropItem(int item, const Kelvane::GridPosition& position);
    void placeRemains(const std::string& name, const Kelvane::GridPosition& position, bool summon);

    // World consequences (WorldConsequences.cpp).
    void applyOnDestruction(const DestructionRecord& record);
    void applyGlobalChanges(const OnDestruction& onDestruction);
    void applyWorldChanges(const std::set<std::string>& destroyNames,
                           const std::map<std::string, std::vector<std::string>>& changeMap, int durabilityLoss);
    void teleportPlayer(const Kelvane::GridPosition& position);

    AbilityAnimation pendingAnimation;
    Kelvane::GridPosition pendingTeleport = Kelvane::noPosition;
    // Set once this system has changed the world; from then on the trigger animation is not queued again.
    bool worldChanged = false;

  private:
    void announceDeath(int killer, const Kelvane::GridPosition& position, const std::string& victimName);
    void queueDeathDialogue(const std::string& definitionId);
    void playDeathAnimation(const Kelvane::GridPosition& position);
    void restoreAreaMusic();
    void countKill(const std::string& definitionId);
    void forgetTheDead(const std::vector<int>& dead);
    void finishPendingChanges();
    void teachDestroyer(const DestructionRecord& record);
};

// The on-kill gains (OnDeathGains.cpp).
void healOnKill(Manager& manager, const Health& victimHealth);
void staminaOnKillUnderEffect(Manager& manager, int victim);
void healthOnKillUnderEffect(Manager& manager, int victim);

// Difficulty 2: the world's save and backup folders are emptied, only for a name that stays inside
// them. False, logged, when refused.
bool emptyDeadWorldFolders(const std::string& savesRoot, const std::string& backupsRoot,
                           const std::string& worldName);
