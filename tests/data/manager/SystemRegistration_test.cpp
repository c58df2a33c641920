/*
 * Drives a Manager with fake systems that write what happens to them into a shared journal. Each
 * test installs factories in a SystemFactoryTable, lets registerSystems build them in the fixed
 * system order, then runs phases or rebuilds and compares the journal with the expected lines. The
 * later tests cover changes asked for while a phase is running: a rebuild is put off until the
 * pass is over, a reset is refused. Their callbacks capture local variables by reference, so these
 * have to live until the postponed work has run.
 */
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeSystems.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Renderer.h"
#include "data/manager/Manager.h"
#include "data/manager/SystemFactoryTable.h"
#include "data/manager/SystemOrder.h"

using namespace ManagerTest;

namespace {

class SystemRegistration : public testing::Test
{
  protected:
    SystemRegistration() { manager.registerComponents(); }

    // The cast is unchecked and holds because the tests that call this install nothing but fakes
    // derived from RecordingSystem.
    std::vector<std::string> builtNames() const
    {
        std::vector<std::string> names;
        for (const auto& system : manager.systems)
            names.push_back(static_cast<const RecordingSystem&>(*system).name);
        return names;
    }

    // Declared before the manager and so destroyed after it: the fakes still write their
    // "destroyed" lines here when the manager lets go of them.
    Journal journal;
    SystemFactoryTable table;
    Manager manager;
};

} // namespace

TEST_F(SystemRegistration, BuildsTheInstalledSystemsInRegistrationOrder)
{
    // Installed out of order on purpose.
    installFake<OverlaySystem>(table, "CheatConsole", &journal);
    installFake<UpdatingSystem>(table, "Preserver", &journal);
    installFake<IdleSystem>(table, "InputRangedAttack", &journal);
    installFake<WorldDrawingSystem>(table, "SoundQueue", &journal);
    installFake<UpdatingSystem>(table, "AIFieldOfView", &journal);

    manager.registerSystems(table);

    EXPECT_EQ(builtNames(), (std::vector<std::string>{"AIFieldOfView", "InputRangedAttack", "SoundQueue",
                                                      "Preserver", "CheatConsole"}));
    // Each system must point back to the manager that built it, since the update callbacks further
    // down reach the manager through that pointer.
    for (const auto& system : manager.systems)
        EXPECT_EQ(static_cast<const System&>(*system).manager, &manager);
}

TEST_F(SystemRegistration, NamesTheSystemsItWouldLeaveOut)
{
    installFake<IdleSystem>(table, "InputRangedAttack", &journal);
    installFake<OverlaySystem>(table, "CheatConsole", &journal);

    const std::vector<std::string> missing = table.missing();
    // The two installed systems plus the missing ones must add up to the whole order, so none is
    // dropped or listed twice unnoticed.
    EXPECT_EQ(missing.size() + 2, systemOrder().size());
    EXPECT_EQ(std::find(missing.begin(), missing.end(), "InputRangedAttack"), missing.end());
    EXPECT_EQ(std::find(missing.begin(), missing.end(), "CheatConsole"), missing.end());
    EXPECT_NE(std::find(missing.begin(), missing.end(), "SoundQueue"), missing.end());
    // In registration order.
    EXPECT_EQ(missing.front(), std::string(systemOrder().front().name));
}

TEST_F(SystemRegistration, RefusesNamesOutsideTheOrderAndSystemsInTheWrongPhases)
{
    // The name is checked at installation, long before anything is built.
    EXPECT_THROW(installFake<UpdatingSystem>(table, "NoSuchSystem", &journal), std::invalid_argument);
    // SoundQueue also draws the world; CheatConsole never updates.
    EXPECT_THROW(installFake<UpdatingSystem>(table, "SoundQueue", &journal), std::invalid_argument);
    EXPECT_THROW(installFake<UpdatingSystem>(table, "CheatConsole", &journal), std::invalid_argument);
    // A refused installation must not leave an entry behind, or registerSystems would later build
    // it.
    EXPECT_EQ(table.size(), 0u);
}

TEST_F(SystemRegistration, AFailingConstructorKeepsTheSystemsBuiltBeforeIt)
{
    installFake<UpdatingSystem>(table, "AIFieldOfView", &journal);
    installFake<UpdatingSystem>(table, "Preserver", &journal);
    // Installing succeeds because an overlay has the right phases for CheatConsole; the factory
    // throws only when it is called. The return type is spelled out because a body that only
    // throws would be deduced as void.
    table.install<OverlaySystem>("CheatConsole", [](Manager&) -> std::unique_ptr<OverlaySystem> {
        throw std::out_of_range("no interface image 102");
    });

    EXPECT_THROW(manager.registerSystems(table), std::out_of_range);
    // CheatConsole is last in the order, so the other two are already in the list when the
    // exception passes through, and they stay there.
    EXPECT_EQ(builtNames(), (std::vector<std::string>{"AIFieldOfView", "Preserver"}));
}

TEST_F(SystemRegistration, RegisteringOnAFilledListIsRefused)
{
    installFake<UpdatingSystem>(table, "Preserver", &journal);
    manager.registerSystems(table);

    // A second registration would double every system, so the list has to be empty first. The
    // refusal leaves the one existing system in place.
    EXPECT_THROW(manager.registerSystems(table), std::logic_error);
    EXPECT_EQ(manager.systems.size(), 1u);
}

TEST_F(SystemRegistration, PhasesCallEachSlotInListOrder)
{
    installFake<OverlaySystem>(table, "CheatConsole", &journal);
    installFake<WorldDrawingSystem>(table, "SoundQueue", &journal);
    installFake<UpdatingSystem>(table, "AIFieldOfView", &journal);
    manager.registerSystems(table);
    // Building has already written "built" lines; they are dropped so that only the phase calls
    // are compared.
    journal.lines.clear();
    Kelvane::Renderer renderer;
    Kelvane::Camera2D camera;

    manager.updateSystems(16.0f);
    manager.inputSystems();
    manager.drawWorldSystems(renderer, camera);
    manager.drawUISystems(renderer);

    // SoundQueue was installed before AIFieldOfView but updates after it, as places 61 and 1
    // demand. CheatConsole has no update line, and it alone answers to input.
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"AIFieldOfView update", "SoundQueue update", "CheatConsole input",
                                        "SoundQueue drawWorld", "CheatConsole drawUI"}));
}

TEST_F(SystemRegistration, ARebuildBuildsFreshSystems)
{
    installFake<UpdatingSystem>(table, "Preserver", &journal);
    manager.registerSystems(table);
    const int entity = manager.createEntity();
    const auto* before = manager.systems.front().get();
    journal.lines.clear();

    int calls = 0;
    // The callback runs once on the rebuilt manager and is the place to set up the new world. The
    // counter of 1 set here survives the rebuild, so the next entity gets id 2.
    manager.rebuild(table, [&](Manager& rebuilt) {
        ++calls;
        rebuilt.entityCounter = 1;
    });

    // The old system is gone before its successor is constructed, so the two never exist side by
    // side.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Preserver destroyed", "Preserver built"}));
    EXPECT_NE(manager.systems.front().get(), before);
    EXPECT_EQ(manager.storages.size(), 75u);
    EXPECT_FALSE(manager.entities.contains(entity));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(manager.createEntity(), 2);
}

// A system that starts a new game from its own slot must not be destroyed under its own feet, and the
// systems after it still run this pass on the world they knew.
TEST_F(SystemRegistration, ARebuildAskedForDuringAPassWaitsUntilThePassEnds)
{
    installFake<UpdatingSystem>(table, "AIFieldOfView", &journal);
    installFake<UpdatingSystem>(table, "Preserver", &journal);
    manager.registerSystems(table);
    const int entity = manager.createEntity();
    int calls = 0;
    // This reference is good only until the pass ends, because the postponed rebuild then destroys
    // the system.
    auto& first = static_cast<UpdatingSystem&>(*manager.systems.front());
    first.onUpdate = [&](UpdatingSystem& self) {
        // Only queues the request, because the system whose callback is running would otherwise be
        // destroyed during its own call.
        self.manager->rebuild(table, [&](Manager&) { ++calls; });
        // Still alive and still on the old world.
        self.note(self.manager->entities.contains(entity) ? "sees old world" : "sees new world");
    };
    journal.lines.clear();

    manager.updateSystems(16.0f);

    // Preserver still updates between the request and the first "destroyed" line. The new systems
    // are built but not updated in this pass.
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"AIFieldOfView update", "AIFieldOfView sees old world",
                                        "Preserver update", "AIFieldOfView destroyed", "Preserver destroyed",
                                        "AIFieldOfView built", "Preserver built"}));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(manager.entities.contains(entity));
    EXPECT_FALSE(manager.isRunningPhase());
}

// Unlike a rebuild, a reset is not postponed: it throws, the exception leaves updateSystems, and
// the system list stays as it was.
TEST_F(SystemRegistration, AResetDuringAPassIsRefused)
{
    installFake<UpdatingSystem>(table, "AIFieldOfView", &journal);
    manager.registerSystems(table);
    auto& system = static_cast<UpdatingSystem&>(*manager.systems.front());
    system.onUpdate = [](UpdatingSystem& self) { self.manager->reset(); };

    EXPECT_THROW(manager.updateSystems(16.0f), std::logic_error);
    // The running mark has to be cleared on the way out of an exception too, or later rebuilds
    // would wait for a pass that has already ended.
    EXPECT_FALSE(manager.isRunningPhase());
    EXPECT_EQ(manager.systems.size(), 1u);
}

TEST_F(SystemRegistration, ARebuildLeftByAFailedPassRunsBeforeTheNextOne)
{
    installFake<UpdatingSystem>(table, "AIFieldOfView", &journal);
    manager.registerSystems(table);
    std::vector<int> order;
    auto& system = static_cast<UpdatingSystem&>(*manager.systems.front());
    system.onUpdate = [&](UpdatingSystem& self) {
        self.manager->rebuild(table, [&](Manager&) { order.push_back(1); });
        throw std::runtime_error("slot failed");
    };

    EXPECT_THROW(manager.updateSystems(16.0f), std::runtime_error);
    // The failed pass does not carry out the rebuild, but the request stays queued.
    EXPECT_TRUE(order.empty());

    // Outside a pass a rebuild runs at once, yet the one left over goes first, which gives 1 and
    // then 2.
    manager.rebuild(table, [&](Manager&) { order.push_back(2); });
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}
