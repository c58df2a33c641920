#pragma once
// What a rolled prefix, suffix or artifact entry does to an item's components, one key group after
// the other. Values of the wrong kind throw DataReadError.

#include <nlohmann/json.hpp>

#include "Kelvane/ecs/Manager.h"

struct Weapon;

void applyArtifactEntry(Kelvane::Manager& manager, int item, const nlohmann::json& entry);
// The keys of an entry that change the numbers a crafted item's rebuild resets (statistics, weight,
// resistances, weapon, speed, sight); a rebuild applies them again. Durability, tools and ability
// outlast the rebuild and stay out.
nlohmann::json rebuiltKeysOf(const nlohmann::json& entry);

void applyArtifactStatistics(Kelvane::Manager& manager, int item, const nlohmann::json& statistics);
void applyArtifactDurability(Kelvane::Manager& manager, int item, const nlohmann::json& factor);
void applyArtifactWeight(Kelvane::Manager& manager, int item, const nlohmann::json& factor);
void applyArtifactResistances(Kelvane::Manager& manager, int item, const nlohmann::json& resistances);
void applyChangePhysical(Kelvane::Manager& manager, int item, const nlohmann::json& damageType);
void applyArtifactDamage(Kelvane::Manager& manager, int item, const nlohmann::json& damage);
void addArtifactDamage(Weapon& weapon, int damageType, int minimum, int maximum);
void applyArtifactAttackSpeed(Kelvane::Manager& manager, int item, const nlohmann::json& speed);
void applyArtifactMovementSpeed(Kelvane::Manager& manager, int item, const nlohmann::json& speed);
void applyArtifactSight(Kelvane::Manager& manager, int item, const nlohmann::json& sight);
void applyArtifactTools(Kelvane::Manager& manager, int item, const nlohmann::json& tools);
void applyArtifactAbility(Kelvane::Manager& manager, int item, const nlohmann::json& ability);
