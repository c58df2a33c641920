#pragma once
// The numbers that govern a creature in play: attributes, magic power, damage over time, sight, speed,
// health and stamina limits, regeneration, sneaking and hearing. None is stored; each call computes it
// from the entity's components, race, effects, passives and worn items, so it always reflects the
// current state. Main thread only: components are read without the manager's lock.

#include <functional>

class Manager;
struct Sight;

// What the statistics need of the game core. Until it installs them there is no player and the
// world clock stands at minute 0.
struct DerivedStatisticsServices
{
    // 0 when there is none.
    std::function<int()> playerEntity;
    // The world clock's current minute, against which effect end times are measured.
    std::function<float()> currentTime;
};

void setDerivedStatisticsServices(DerivedStatisticsServices services);

// Attributes: at least 1.
int getStrength(Manager& manager, int entity);
int getEndurance(Manager& manager, int entity);
int getDexterity(Manager& manager, int entity);
int getIntelligence(Manager& manager, int entity);
int getWillpower(Manager& manager, int entity);

int getMagicPower(Manager& manager, int entity);
int getBleedTotal(Manager& manager, int entity);
int getPoisonTotal(Manager& manager, int entity);
int getBurnTotal(Manager& manager, int entity);
int getFrostbiteTotal(Manager& manager, int entity);

// The attribute that decides how much the entity can carry.
int getCarryAttribute(Manager& manager, int entity);

// In tiles, 1 to 30. Effects count while their end time is not before `time`.
int getSightRange(Manager& manager, int entity, const Sight& sight, float time);

// At least 0.1. Party members move at the player's speed while the player has a passive for it.
float getMovementSpeed(Manager& manager, int entity);

// Recompute the player's limits; any other entity is left alone.
void updateMaxHealth(Manager& manager, int entity);
void updateMaxStamina(Manager& manager, int entity);

// Time between two health regeneration ticks, at least 1.
float getHealthRegenInterval(Manager& manager, int entity);
// Health regained per tick.
float getHealthRegeneration(Manager& manager, int entity);

int getSneaking(Manager& manager, int entity);
int getHearing(Manager& manager, int entity);
float getStaminaRegeneration(Manager& manager, int entity);
