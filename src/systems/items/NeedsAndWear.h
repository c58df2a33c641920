#pragma once
// Needs and wear: eating and drinking raise the needs (paying off whole stages), resting may cost
// food or health, the player's carried food and water, and the wear of tools, weapons and armour with
// the choice of a replacement for what breaks. Nothing runs by itself; the action systems call these.

#include <string>

class Manager;
struct Equipment;

// Need stages never go below 0.
void feedEntity(Manager& manager, int entity, int nutrition);
// Amount -1 fills up. Returns the water taken, never more than there is room for.
float quenchThirst(Manager& manager, int entity, int amount);
// 5 to 100.
int foodValueFromItemValue(Manager& manager, int item);
void consumeFoodForRest(Manager& manager, int entity, float staminaRegained, float restFraction);

// The liquids the water supply counts and a river fills.
bool isDrinkableWater(int liquidType);
// Of the backpack only; 0 to 999.
int playerFoodSupply(Manager& manager);
int playerWaterSupply(Manager& manager);

// Tool type -1 is none.
void wearToolOfType(Manager& manager, int crafter, Equipment& equipment, int toolType);
void reduceSlotDurability(Manager& manager, int wearer, Equipment& equipment, int slot, int amount);
void reduceCarriedItemDurability(Manager& manager, int carrier, int item, int amount);
// Location 6 and above wear nothing.
void wearArmorAtHitLocation(Manager& manager, int defender, Equipment& equipment, int location);
// A same-named item first; else the later of the first tool match and the first weapon match; else the
// first item of the same type. True when one was queued for the slot.
bool queueReplacementItem(Manager& manager, int wearer, int broken, int slot, Equipment& equipment,
                          const std::string& brokenName);
void announceBrokenItem(Manager& manager, int item);
