#pragma once
// The people of the world grow in the skills their entity definition lists: each day brings a chance of
// a point of experience in each of them (0.3, or less for long-lived races), and new levels bring the
// definition's milestones within reach.

#include "core/WorldClock.h"
#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

struct Skills;

// The daily chance of a person of the race: 0.3, or for a race with an "elder" age that age's share of
// it, never below 0.1.
double trainingChance(const std::string& raceId);

class TrainingSimulator : public SimulatorInterface
{
  public:
    explicit TrainingSimulator(Manager& manager = Manager::instance()) : manager(manager) {}
    void run(int days) override;

  private:
    // `held` is the entity's Skills.
    void grantMilestones(int entity, const Skills& held, const std::string& definition,
                         const std::vector<std::string>& milestones);

    Manager& manager;
};
