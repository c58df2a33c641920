#pragma once
// The click of the HUD's buttons and slots, and the areas the HUD's panels take from the map. The click
// goes through a player that tests may replace, so a headless run can hear which sounds a click made.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Kelvane/render/Rect.h"

class Manager;

using InterfaceSoundPlayer = std::function<void(int type, int volume)>;

// By default plays through the asset registry.
InterfaceSoundPlayer& interfaceSoundPlayer();
// Sound type 33 at the effects volume, kept within 0..128.
void playInterfaceClick();

// The panel at `area` (interface coordinates) is drawn over the world this frame: the pointer there is
// the interface's, and the map beneath takes neither its hover nor its clicks.
void coverInterfaceArea(const Manager& manager, const Kelvane::Rect& area);

// A panel names a clickable element it drew this frame, so that a play script can click it by name.
void publishHudArea(const std::string& name, const Kelvane::Rect& area);
// Called once the frame's readers have looked: what the next frame does not draw again is gone, so a row
// of a list drawn a moment ago is never taken for the row drawn there now.
void endHudAreaFrame();
// The element published under the name since the last frame ended; none otherwise.
std::optional<Kelvane::Rect> publishedHudArea(const std::string& name);
// The elements published since the last frame ended whose names begin so, by name.
std::vector<std::pair<std::string, Kelvane::Rect>> publishedHudAreas(const std::string& prefix);
