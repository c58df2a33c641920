#pragma once
// The sound systems' view of the running game: the player and the lists on its Player component, the
// world clock, the region map and the actors' queues. The tutorial and the layered glyph drawing do not
// exist in this build yet; those answers stay those of a game without them until they arrive.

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
    void drawGlyphLayers(Kelvane::Renderer&, const Glyph&, const Kelvane::Rect&, float,
                         Kelvane::Color) override
    {
    }
    Kelvane::Color entityMarkerColour(int) const override { return {255, 255, 255, 255}; }
};
