/*
 * Keeps one factory per system name and admits a name only if the registration order holds it with
 * the same phases. Both checks in install run before the map is touched, so a refused system
 * leaves the table as it was.
 */
#include "data/manager/SystemFactoryTable.h"

#include <stdexcept>

#include <fmt/format.h>

#include "data/manager/SystemOrder.h"

SystemFactoryTable& SystemFactoryTable::instance()
{
    static SystemFactoryTable table;
    return table;
}

// The pointer leads into a map node, so installing other names does not move it; clear() ends its
// life.
const SystemFactory* SystemFactoryTable::find(std::string_view name) const
{
    const auto found = factories.find(name);
    return found == factories.end() ? nullptr : &found->second;
}

std::vector<std::string> SystemFactoryTable::missing() const
{
    std::vector<std::string> names;
    for (const SystemOrderEntry& entry : systemOrder())
        if (find(entry.name) == nullptr)
            names.emplace_back(entry.name);
    return names;
}

void SystemFactoryTable::install(std::string_view name, SystemPhases phases, SystemFactory factory)
{
    const int index = systemOrderIndex(name);
    if (index < 0)
        throw std::invalid_argument(fmt::format("System {} has no place in the registration order", name));
    const SystemPhases expected = systemOrder()[static_cast<std::size_t>(index)].phases;
    if (phases != expected)
        throw std::invalid_argument(fmt::format("System {} acts in phases {:#x} instead of {:#x}", name,
                                                static_cast<unsigned>(phases),
                                                static_cast<unsigned>(expected)));
    // A second install under the same name replaces the earlier factory.
    factories.insert_or_assign(std::string(name), std::move(factory));
}
