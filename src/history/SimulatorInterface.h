#pragma once
// One step of the world history: advances its share of the world by whole days.

class SimulatorInterface
{
  public:
    virtual ~SimulatorInterface() = default;
    // At least one day.
    virtual void run(int days) = 0;
};
