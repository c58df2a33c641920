/*
 * Answers the sound systems' questions from plain public members and records the hints and layered
 * draws they ask for. Tests fill the members before an update or a draw and read them afterwards.
 * A lookup that finds nothing gives -1 for a biome and an empty optional for an action.
 */
#pragma once
// A game world for the sound systems: the player's lists, a clock, a region map and the tutorial, all
// held here so tests can set and read them.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "components/Glyph.h"
#include "data/manager/Manager.h"
#include "systems/sound/SoundWorld.h"

namespace SoundTest {

class FakeSoundWorld : public SoundWorld
{
  public:
    int playerEntity() const override { return player; }
    std::optional<PlayerSenses> playerSenses() override
    {
        if (!hasPlayer)
            return std::nullopt;
        // The systems empty these lists and write the times, and tests look for that in the
        // members, so the result has to refer to them rather than hold copies.
        return PlayerSenses{queuedSounds, sensedEntities, heardPositions, sensedTime, combatMusicCheckTime};
    }
    SoundClockTime worldTime() const override { return time; }
    int biomeOfLevel(int level) const override
    {
        const auto found = levelBiomes.find(level);
        return found == levelBiomes.end() ? -1 : found->second;
    }
    std::optional<QueuedAction> lastQueuedAction(int actor) const override
    {
        const auto found = lastActions.find(actor);
        if (found == lastActions.end())
            return std::nullopt;
        return found->second;
    }
    void activateTutorialSubject(int subject) override { tutorialSubjects.push_back(subject); }
    void drawGlyphLayers(Kelvane::Renderer&, const Glyph& glyph, const Kelvane::Rect& tile, float depth,
                         Kelvane::Color color) override
    {
        // Keeps the number of layers in place of the glyph, so the record does not depend on the
        // glyph afterwards.
        layeredDraws.push_back({glyph.layers.size(), tile, depth, color});
    }
    // The id goes into the red part, so a test can tell which entity's colour was asked for.
    Kelvane::Color entityMarkerColour(int entity) const override { return {entity, 1, 2, 255}; }

    struct LayeredDraw
    {
        std::size_t layerCount;
        Kelvane::Rect tile;
        float depth;
        Kelvane::Color color;
    };

    int player = 2;
    bool hasPlayer = true;
    std::deque<int> queuedSounds;
    std::vector<int> sensedEntities;
    std::vector<Kelvane::GridPosition> heardPositions;
    float sensedTime = 0.0f;
    float combatMusicCheckTime = 0.0f;
    SoundClockTime time;
    std::map<int, int> levelBiomes;
    std::map<int, QueuedAction> lastActions;
    std::vector<int> tutorialSubjects;
    std::vector<LayeredDraw> layeredDraws;
};

} // namespace SoundTest
