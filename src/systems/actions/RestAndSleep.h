#pragma once
// Recovering stamina and fatigue: the player's rest and sleep keys, resting step by step and
// sleeping. While the player rests or sleeps these systems move the world clock themselves, paced by
// real time, and wait for the other actors to catch up; every other actor rests and sleeps on its own
// time, one minute per step.

#include "data/manager/System.h"

struct Actor;
struct Stamina;
class KeyBindings;

// The clock step of the player's long rest and sleep, by how near the nearest enemy of the player is:
// 1 minute within 20 tiles, 3 within 30, else 10.
float restClockStep(Manager& manager);

class InputRecoverStamina : public System
{
  public:
    explicit InputRecoverStamina(Manager& manager) : System(manager) {}
    void input() override;

    // The game's key map unless set (tests set their own).
    KeyBindings* bindings = nullptr;
};

class Rest : public System
{
  public:
    explicit Rest(Manager& manager) : System(manager) {}
    int update(float elapsedMs) override;

    void restStep(int rester, Stamina& stamina, Actor& actor);
    void checkCollapse(int rester, Stamina& stamina, Actor& actor);
    void announceRest(int rester, Actor& actor);

    // Real milliseconds gathered towards the player's next clock step.
    float gathered = 0.0f;

  private:
    // Whether the player's step may go ahead now; moves the clock when it does.
    bool pacePlayer(float elapsedMs, float minutes);
    void smoothShownStamina(Stamina& stamina, float elapsedMs);
};

class Sleeping : public System
{
  public:
    explicit Sleeping(Manager& manager) : System(manager) {}
    int update(float elapsedMs) override;

    bool sleepStep(int sleeper, float elapsedMs, Actor& actor, Stamina& stamina);
    bool reduceFatigue(int sleeper, Actor& actor, Stamina& stamina, float minutes);
    float restingFactor(int sleeper);
    void putPartyToSleep();

    float gathered = 0.0f;

  private:
    // A member without a bed of its own takes an unowned one it sleeps on.
    void claimRestingPlace(int sleeper, int place);
};

// Shared by Rest and Sleeping: the player's clock step waits for a whole step interval of real time
// and for the other actors to catch up, but never longer than five intervals.
bool playerClockStepDue(Manager& manager, float& gathered, float elapsedMs);
