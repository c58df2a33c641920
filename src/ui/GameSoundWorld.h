#pragma once
// The sound systems' view of the running game. No world, clock or player exists in this build yet, so it
// answers as a game with no player does: the sound queue has nothing to play and combat music never
// starts. Each answer becomes real when the part of the game behind it arrives.

#include "systems/sound/SoundWorld.h"

class GameSoundWorld final : public SoundWorld
{
  public:
    static GameSoundWorld& instance();

    int playerEntity() const override { return 0; }
    std::optional<PlayerSenses> playerSenses() override { return std::nullopt; }
    WorldTime worldTime() const override { return {}; }
    int biomeOfLevel(int) const override { return 0; }
    std::optional<QueuedAction> lastQueuedAction(int) const override { return std::nullopt; }
    void activateTutorialSubject(int) override {}
    void drawGlyphLayers(Kelvane::Renderer&, const Glyph&, const Kelvane::Rect&, float,
                         Kelvane::Color) override
    {
    }
    Kelvane::Color entityMarkerColour(int) const override { return {255, 255, 255, 255}; }
};
