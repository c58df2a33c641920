#pragma once
// Using an item: it puts its ability on the user, teaches a recipe or raises a skill's potential, the
// first of these that takes; a used item is handed to the item systems to be used up.

#include <string>

#include "data/manager/System.h"

struct Actor;

class UseItem : public System
{
  public:
    explicit UseItem(Manager& manager) : System(manager) {}
    int update(float elapsedMs) override;

    void useItem(int user, Actor& actor);
    bool applyItemAbility(int user, int item, const std::string& abilityName);
    bool learnRecipe(int user, const std::string& recipeName);
    bool learnSkillPoint(int user, const std::string& skillId);
};
