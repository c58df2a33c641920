#pragma once
// How the data layer's registration builds systems it cannot name: each layer that holds game systems
// installs a factory per system at start-up, under the system's name in the registration order.
// Registration builds, in order, every entry whose factory is installed.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/manager/System.h"
#include "data/manager/SystemPhases.h"

class Manager;

using SystemFactory = std::function<std::unique_ptr<System>(Manager&)>;

class SystemFactoryTable
{
  public:
    // The table the game's registration uses; the game fills it before the first Manager::instance.
    static SystemFactoryTable& instance();

    // T is built with its Manager. Throws std::invalid_argument when the name is not in the order or
    // T does not act in exactly the phases the order gives for it.
    template <typename T> void install(std::string_view name)
    {
        install(name, phasesOf<T>(), [](Manager& manager) { return std::make_unique<T>(manager); });
    }

    // For systems built with more than their Manager: `make` takes the Manager and returns a
    // std::unique_ptr<T>.
    template <typename T, typename Make> void install(std::string_view name, Make make)
    {
        install(name, phasesOf<T>(), [make = std::move(make)](Manager& manager) -> std::unique_ptr<System> {
            std::unique_ptr<T> system = make(manager);
            return system;
        });
    }

    // Null when nothing is installed under the name.
    const SystemFactory* find(std::string_view name) const;
    std::size_t size() const { return factories.size(); }
    // The names of the registration order that have no factory, in that order.
    std::vector<std::string> missing() const;
    void clear() { factories.clear(); }

  private:
    void install(std::string_view name, SystemPhases phases, SystemFactory factory);

    std::map<std::string, SystemFactory, std::less<>> factories;
};
