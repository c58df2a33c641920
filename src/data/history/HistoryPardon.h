#pragma once
// How the world history pardons a person when a bounty on someone fades away: the crime rules live with
// the systems, above the history's layer, so the game installs them at start-up (installHistoryPardon)
// and tests put stand-ins in. Installed before any history task runs and never changed while one does.

#include <functional>

class Manager;

// Called under the manager's exclusive lock; takes no world lock of its own.
using HistoryPardon = std::function<void(Manager& manager, int person)>;

// The stand-in pardons nobody.
void setHistoryPardon(HistoryPardon pardon);
const HistoryPardon& historyPardon();
