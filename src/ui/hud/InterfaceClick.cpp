#include "ui/hud/InterfaceClick.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"

namespace {
constexpr int kInterfaceClickSound = 33;
constexpr auto kPublishedAreaLife = std::chrono::milliseconds(250);

using PublishedAreas = std::map<std::string, std::pair<Kelvane::Rect, std::chrono::steady_clock::time_point>>;

PublishedAreas& publishedAreas()
{
    static PublishedAreas areas;
    return areas;
}
} // namespace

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
    publishedAreas()[name] = {area, std::chrono::steady_clock::now()};
}

std::optional<Kelvane::Rect> publishedHudArea(const std::string& name)
{
    const auto found = publishedAreas().find(name);
    if (found == publishedAreas().end() ||
        std::chrono::steady_clock::now() - found->second.second > kPublishedAreaLife)
        return std::nullopt;
    return found->second.first;
}

std::vector<std::pair<std::string, Kelvane::Rect>> publishedHudAreas(const std::string& prefix)
{
    std::vector<std::pair<std::string, Kelvane::Rect>> found;
    const auto now = std::chrono::steady_clock::now();
    for (auto it = publishedAreas().lower_bound(prefix); it != publishedAreas().end() && it->first.starts_with(prefix);
         ++it)
        if (now - it->second.second <= kPublishedAreaLife)
            found.emplace_back(it->first, it->second.first);
    return found;
}
