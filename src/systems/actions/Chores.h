#pragma once
// Small deeds of the update pass: idling and working, cleaning up at a liquid, and filling or emptying
// a liquid container.

#include <string>

#include "data/manager/System.h"

struct Actor;
struct Container;
struct Effects;

// The named ability joins the effects until the clock plus its duration; an effect of the same name
// already there only has its end renewed.
void addTimedEffect(const std::string& abilityName, Effects& effects);

class Idling : public System
{
  public:
    explicit Idling(Manager& manager) : System(manager) {}
    int update(float elapsedMs) override;
};

class CleanUp : public System
{
  public:
    explicit CleanUp(Manager& manager) : System(manager) {}
    int update(float elapsedMs) override;

  private:
    void clean(int cleaner, int source);
};

class FillContainer : public System
{
  public:
    explicit FillContainer(Manager& manager) : System(manager) {}
    int update(float elapsedMs) override;

    void fill(int actor, Container& container, Actor& actorState, int containerEntity);
    void empty(Container& container, int containerEntity);
};
