#pragma once
// Carrying out queued eating and drinking; each action is finished within one update, without time
// passing.

#include "data/manager/System.h"

struct Action;

class Eat : public System
{
  public:
    explicit Eat(Manager& manager) : System(manager) {}
    int update(float elapsedMs) override;

  private:
    void eat(int eater);
    void eatFood(int eater, int item);
};

class Drink : public System
{
  public:
    explicit Drink(Manager& manager) : System(manager) {}
    int update(float elapsedMs) override;

  private:
    void drink(int drinker);
    // The liquid the action means; 0 when there is none.
    int findLiquid(const Action& action);
    void drinkFrom(int drinker, int liquid, const Action& action);
    void harmByBlood(int drinker, float taken, int liquidType);
};

// Sound 32 for blood from the map, else 31.
void playDrinkSound(int actionType, int liquidType);
