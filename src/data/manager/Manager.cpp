#include "data/manager/Manager.h"

#include <stdexcept>

#include <fmt/format.h>

#include "data/manager/InterfaceOwner.h"
#include "data/manager/RegisteredComponents.h"
#include "data/manager/SystemFactoryTable.h"
#include "data/manager/SystemOrder.h"

namespace {

template <typename... T> void registerEach(Manager& manager, ComponentTypeList<T...>)
{
    (manager.registerComponentType<T>(), ...);
}

// Keeps the phase count right when a slot throws; the pass then ends without the pending rebuilds.
class PassScope
{
  public:
    explicit PassScope(int& depth) : depth(depth) { ++depth; }
    ~PassScope() { --depth; }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

  private:
    int& depth;
};

} // namespace

Manager& Manager::instance()
{
    static Manager manager;
    if (!manager.registered) {
        // Set first, so that a system built during registration that asks for the instance gets it
        // without a second registration.
        manager.registered = true;
        manager.registerComponents();
        manager.registerSystems();
    }
    return manager;
}

Manager::~Manager() = default;

void Manager::registerComponents()
{
    for (const auto& storage : storages) {
        if (storage)
            throw std::logic_error("Component types are registered already; reset the registry first");
    }
    registerEach(*this, RegisteredComponents{});
}

void Manager::registerSystems()
{
    registerSystems(SystemFactoryTable::instance());
}

void Manager::registerSystems(const SystemFactoryTable& factories)
{
    if (!systems.empty())
        throw std::logic_error(
            fmt::format("The registry holds {} systems already; reset it first", systems.size()));
    for (const SystemOrderEntry& entry : systemOrder()) {
        if (const SystemFactory* factory = factories.find(entry.name))
            addSystem((*factory)(*this));
    }
}

void Manager::rebuild(AfterRebuild then)
{
    rebuild(SystemFactoryTable::instance(), std::move(then));
}

void Manager::rebuild(const SystemFactoryTable& factories, AfterRebuild then)
{
    if (passDepth > 0) {
        pendingRebuilds.push_back({&factories, std::move(then)});
        return;
    }
    // One left over from a pass that ended in an exception comes first.
    runPendingRebuilds();
    rebuildNow(factories, then);
}

void Manager::reset()
{
    if (passDepth > 0)
        throw std::logic_error("The registry cannot be reset while its systems run; use rebuild");
    Kelvane::Manager::reset();
}

void Manager::planAgainFromHere(int entity)
{
    if (has<Actor>(entity))
        getComponent<Actor>(entity).actionQueue.clear();
    if (has<Moveable>(entity))
        getComponent<Moveable>(entity).setGrid(Kelvane::noPosition);
}

void Manager::updateSystems(float elapsedMs)
{
    runPhase([elapsedMs](Kelvane::System& system) { system.update(elapsedMs); });
}

void Manager::inputSystems()
{
    runPhase([](Kelvane::System& system) { system.input(); });
}

void Manager::drawWorldSystems(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera)
{
    runPhase([&](Kelvane::System& system) { system.drawWorld(renderer, camera); });
}

void Manager::drawUISystems(Kelvane::Renderer& renderer)
{
    runPhase([&](Kelvane::System& system) {
        if (interfaceOwner == nullptr || interfaceOwner == &system)
            system.drawUI(renderer);
    });
}

template <typename Slot> void Manager::runPhase(Slot slot)
{
    {
        PassScope scope(passDepth);
        // By index: the list must not be walked through iterators that a slot could invalidate.
        for (std::size_t i = 0; i < systems.size(); ++i)
            slot(*systems[i]);
    }
    if (passDepth == 0)
        runPendingRebuilds();
}

void Manager::rebuildNow(const SystemFactoryTable& factories, const AfterRebuild& then)
{
    reset();
    registerComponents();
    registerSystems(factories);
    if (then)
        then(*this);
}

void Manager::runPendingRebuilds()
{
    while (!pendingRebuilds.empty()) {
        PendingRebuild next = std::move(pendingRebuilds.front());
        pendingRebuilds.erase(pendingRebuilds.begin());
        rebuildNow(*next.factories, next.then);
    }
}
