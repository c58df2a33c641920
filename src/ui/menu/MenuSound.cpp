/*
 * Plays a menu sound through the asset registry, or hands its number to a replacement function
 * when one is set.
 */
#include "ui/menu/MenuSound.h"

#include <algorithm>

#include "Kelvane/settings/GlobalSettings.h"
#include "data/assets/AssetRegistry.h"

namespace {

std::function<void(int)>& menuSoundHook()
{
    static std::function<void(int)> hook;
    return hook;
}

} // namespace

void playMenuSound(int type)
{
    if (const auto& hook = menuSoundHook()) {
        hook(type);
        return;
    }
    // The volume setting is held to 0 to 128 before it is passed on.
    const int volume = std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128);
    AssetRegistry::instance().playSoundAtVolume(type, volume, 0);
}

void setMenuSoundHook(std::function<void(int)> hook)
{
    menuSoundHook() = std::move(hook);
}
