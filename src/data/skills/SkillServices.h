#pragma once
// What the skill registry needs of the game around it: the player, the difficulty, the level-up
// feedback and a few recomputations. An empty service stands for "nothing" (no player, difficulty 1,
// nothing announced or recomputed). The registry starts with gameSkillServices(); the game adds the
// player and the recomputations of the layers above at start-up.

#include <functional>
#include <string>
#include <vector>

#include "Kelvane/ecs/Manager.h"

struct Skill;

struct SkillServices
{
    // The player's entity; 0 when there is none.
    std::function<int()> playerEntity;
    // The game difficulty (0, 1 or 2); 0 doubles the experience a level needs.
    std::function<int()> difficulty;
    // The player's level-up: sound, notice and message log line.
    std::function<void(Kelvane::Manager&, int entity, const Skill& skill, int levelsGained)> announceLevelUp;
    // A recipe reward reached the player.
    std::function<void(Kelvane::Manager&, int entity)> markNewRecipe;
    std::function<void(Kelvane::Manager&, int entity)> updateBackpackSize;
    std::function<void(Kelvane::Manager&, int entity)> updateMaxHealth;
    std::function<void(Kelvane::Manager&, int entity)> updateMaxStamina;
    // The passive ids a race lists, in list order. Asked for every moving or looking creature, so the
    // list is lent, not copied: it must outlive the call.
    std::function<const std::vector<std::string>&(const std::string& raceId)> racePassives;
    // The character data's maximum skill potential.
    std::function<int()> maxSkillPotential;
    // The player's age beyond its race's first age threshold.
    std::function<int(Kelvane::Manager&, int entity)> ageBeyondThreshold;
};

// The services the data layer itself provides: the game difficulty, the level-up feedback (sound 43,
// a progress notice on the game Manager, message 362 in the message log), the races' passives, the
// maximum potential and the age rules. The rest are left empty.
SkillServices gameSkillServices();
