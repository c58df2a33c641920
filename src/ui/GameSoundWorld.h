#pragma once
// The sound systems' view of the running game: the player and the lists on its Player component, the
// world clock, the region map and the actors' queues. The tutorial does not exist in this build yet;
// its answer stays that of a game without it until it arrives.

#include "systems/sound/SoundWorld.h"

class GameSoundWorld final : public SoundWorld
{
  public:
    static GameSoundWorld& instance();

    int playerEntity() const override;
    std::optional<PlayerSenses> playerSenses() override;
    SoundClockTime worldTime() const override;
    // The biome of the region whose map is loaded; 0 on the world map.
    int biomeOfLevel(int level) const override;
    std::optional<QueuedAction> lastQueuedAction(int actor) const override;
    void activateTutorialSubject(int) override {}
    void drawGlyphLayers(Kelvane::Renderer& renderer, const Glyph& glyph, const Kelvane::Rect& tile, float depth,
                         Kelvane::Color color) override;
    Kelvane::Color entityMarkerColour(int entity) const override;
};
