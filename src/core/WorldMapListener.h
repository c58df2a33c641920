#pragma once
// Receives clicks on "worldMap" links ("[link=worldMap@x,y]...[/link]"), which ask to show a world tile
// on the world map. Link targets can come from mod texts, so a target is used only when it is two
// numbers naming a tile of the loaded world; it then opens the game menu on the world map, focused on
// that tile.

#include <functional>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "Kelvane/widgets/LinkEventRegistry.h"

class Manager;

class WorldMapListener : public Kelvane::LinkEventListener
{
  public:
    // The side of the square world in regions; 0 while no world is loaded. The loaded world's when not
    // given.
    using WorldSide = std::function<int()>;

    explicit WorldMapListener(Manager& manager, WorldSide worldSide = {});

    // A valid target becomes the requested focus and plays the click sound; anything else is logged.
    void onLink(const std::string& target) override;

    void setWorldSide(WorldSide side) { worldSide = std::move(side); }

    Manager& manager;
    // The tile the last valid link asked for; the world map takes it.
    std::optional<glm::ivec2> requestedFocus;

  private:
    WorldSide worldSide;
};
