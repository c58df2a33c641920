/*
 * Plays the interface click and remembers which named areas were drawn in the current frame.
 * Published areas go into one shared map, stamped with a shared frame counter. Ending a frame just
 * raises the counter, which makes the older entries stale at once without erasing them, and the
 * lookups pass over stale entries.
 */
#include "ui/hud/InterfaceClick.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"

namespace {
constexpr int kInterfaceClickSound = 33;

struct PublishedArea
{
    Kelvane::Rect area;
    std::uint64_t frame = 0;
};
using PublishedAreas = std::map<std::string, PublishedArea>;

PublishedAreas& publishedAreas()
{
    static PublishedAreas areas;
    return areas;
}

std::uint64_t& areaFrame()
{
    static std::uint64_t frame = 0;
    return frame;
}

bool fresh(const PublishedArea& published)
{
    return published.frame == areaFrame();
}
} // namespace

// Returns a reference to the one stored player, so assigning to the result replaces it for later
// clicks.
InterfaceSoundPlayer& interfaceSoundPlayer()
{
    static InterfaceSoundPlayer player = [](int type, int volume) {
        AssetRegistry::instance().playSoundAtVolume(type, volume, 0);
    };
    return player;
}

void playInterfaceClick()
{
    interfaceSoundPlayer()(kInterfaceClickSound, std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128));
}

void coverInterfaceArea(const Manager& manager, const Kelvane::Rect& area)
{
    if (manager.inputManager != nullptr)
        manager.inputManager->coverArea(area);
}

void publishHudArea(const std::string& name, const Kelvane::Rect& area)
{
    // Publishing a name again overwrites its entry, so the last area given in a frame counts.
    publishedAreas()[name] = {area, areaFrame()};
}

void endHudAreaFrame()
{
    ++areaFrame();
}

std::optional<Kelvane::Rect> publishedHudArea(const std::string& name)
{
    const auto found = publishedAreas().find(name);
    if (found == publishedAreas().end() || !fresh(found->second))
        return std::nullopt;
    return found->second.area;
}

std::vector<std::pair<std::string, Kelvane::Rect>> publishedHudAreas(const std::string& prefix)
{
    std::vector<std::pair<std::string, Kelvane::Rect>> found;
    // The map is sorted, so names with a common prefix lie together and the walk can stop at the
    // first that differs.
    for (auto it = publishedAreas().lower_bound(prefix); it != publishedAreas().end() && it->first.starts_with(prefix);
         ++it)
        if (fresh(it->second))
            found.emplace_back(it->first, it->second.area);
    return found;
}
