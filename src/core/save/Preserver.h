#pragma once
// The autosave: once the clock has gone more than 100 minutes past the last one, in normal play and
// with the pool idle, every file group of the world is written as one save occasion, on the pool and
// on the main thread, which takes the groups no worker has begun.

#include "data/manager/System.h"

class SaveGameIO;

class Preserver : public System
{
  public:
    static constexpr float minutesBetweenSaves = 100.0f;

    explicit Preserver(Manager& manager) : System(manager) {}

    // 1 when it saved (or tried to), 0 when it had no reason to or has to wait.
    int update(float elapsedMs) override;

  private:
    // False when any group failed; the occasion is then dropped whole.
    bool saveAllGroups(SaveGameIO& io);
};
