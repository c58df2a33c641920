#pragma once
// The history's simulators in their groups and, within a group, in run order. A row whose simulator
// the game does not have yet has no maker and is skipped.

#include <array>
#include <memory>

#include "history/SimulatorInterface.h"

enum class HistoryGroup {
    // On the calling thread, before the tasks start.
    Reset,
    Economy,
    People,
    War,
    Upkeep,
};

struct SimulatorRow
{
    HistoryGroup group;
    const char* name;
    std::unique_ptr<SimulatorInterface> (*make)();
};

extern const std::array<SimulatorRow, 42> simulatorTable;
