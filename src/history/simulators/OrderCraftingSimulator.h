#pragma once
// The crafters of the world work off the orders placed at their workplaces. Each crafter has a quarter
// of every day's minutes for its task; a free crafter takes up its next order, and a task done becomes
// an item that its customer owns: worn in its slot (what was worn there is gone) or carried, or, for
// the player or a customer without equipment, kept in the crafter's pack. A crafter whose task is done
// takes up nothing more until that order is completed at the end of the run, so no order is credited
// twice. Done orders of others than the player leave the lists at the end of the run.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <spdlog/logger.h>

#include "core/WorldClock.h"
#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

struct CraftingOrder;
struct Crafter;
struct Equipment;

class OrderCraftingSimulator : public SimulatorInterface
{
  public:
    struct FinishedTask
    {
        unsigned crafter = 0;
        unsigned workplace = 0;
        int orderId = 0;
        std::string item;
    };

    explicit OrderCraftingSimulator(Manager& manager = Manager::instance(),
                                    const WorldClock& clock = WorldClock::instance())
        : manager(manager), clock(clock)
    {
    }
    void run(int days) override;

  private:
    // A crafter's part of the run's budget spent so far, whether its task is done (it then waits for
    // the task's completion before taking up anything else), and the order its task was last met under.
    struct CrafterRun
    {
        std::int64_t spent = 0;
        bool waiting = false;
        int openTask = 0;
    };
    using Account = std::unordered_map<unsigned, CrafterRun>;

    // Spends what is left of the crafter's budget on its task; true, with the task listed as finished,
    // when it is done.
    bool progressTask(Crafter& crafter, std::int64_t& spent, std::int64_t budget, const CraftingOrder& order,
                      unsigned workplace, std::vector<FinishedTask>& finished);
    void completeOrder(const FinishedTask& task, spdlog::logger& log);
    void deliver(int item, const CraftingOrder& order, int crafter);
    void carry(int item, Equipment& equipment);

    Manager& manager;
    const WorldClock& clock;
};
