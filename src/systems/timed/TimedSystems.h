#pragma once
// Timed systems that tidy up after the clock has moved: temporary things running out, old sightings
// forgotten, the location music coming back, and liquid lying on entities.

#include "data/manager/System.h"

class SystemFactoryTable;

class ProgressTemporary : public System
{
  public:
    explicit ProgressTemporary(Manager& manager) : System(manager) {}

    // 0 when the clock has not moved since the last run, else how many temporary entities left.
    int update(float elapsedMs) override;

  private:
    void expireLightSources(float now);
    void updateLocationMusic(float now);
    void forgetOldSightings(float now);
};

class LiquidCovered : public System
{
  public:
    explicit LiquidCovered(Manager& manager) : System(manager) {}

    // 0 when skipped, else 1.
    int update(float elapsedMs) override;
    void foldClock(float minutes) override { lastRun -= minutes; }

    // World-clock minute of the last run.
    float lastRun = 0.0f;
};

void installTimedSystems(SystemFactoryTable& table);
