/*
 * Handles a clicked world map link: the target text is split, checked as two integers, then
 * checked against the world's side before anything changes. A target that passes sets
 * requestedFocus, switches the player, if there is one, to the map view and plays a sound. Every
 * other target falls through to the error log.
 */
#include "core/WorldMapListener.h"

#include <fmt/format.h>

#include "Kelvane/log/Logger.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/TextUtils.h"
#include "components/Player.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/assets/AssetRegistry.h"

namespace {

constexpr int clickSound = 33;

// splitToInts reads a piece that is not a number as 0, so the pieces are checked as text first.
bool isInteger(const std::string& piece)
{
    const std::size_t start = !piece.empty() && (piece[0] == '-' || piece[0] == '+') ? 1 : 0;
    // At least one digit must follow the optional sign, so "-" alone fails while "-12" passes.
    // Nine digits at most keep the value within 32 bits.
    return piece.size() > start && piece.size() - start <= 9 &&
           piece.find_first_not_of("0123456789", start) == std::string::npos;
}

} // namespace

WorldMapListener::WorldMapListener(Manager& manager, WorldSide worldSide)
    : manager(manager), worldSide(std::move(worldSide))
{
    // An empty function falls back to the loaded region map, asked at each click and not once
    // here.
    if (!this->worldSide)
        this->worldSide = [] { return RegionMap::instance().worldRegions.size; };
}

void WorldMapListener::onLink(const std::string& target)
{
    const std::vector<std::string> pieces = Kelvane::splitString(target, ',');
    // setWorldSide can store an empty function, hence the second check. A side of 0 rejects every
    // tile, because no coordinate is both at least 0 and below 0.
    const int side = worldSide ? worldSide() : 0;
    if (pieces.size() == 2 && isInteger(pieces[0]) && isInteger(pieces[1])) {
        const std::vector<std::int32_t> tile = Kelvane::splitToInts(target, ',');
        if (tile[0] >= 0 && tile[1] >= 0 && tile[0] < side && tile[1] < side) {
            requestedFocus = glm::ivec2(tile[0], tile[1]);
            // The game menu opens on the world map at its next input pass and the map takes the focus.
            if (playerEntityId != 0 && manager.has<Player>(playerEntityId)) {
                Player& player = manager.getComponent<Player>(playerEntityId);
                player.state = PlayerState::WorldMapView;
                player.worldMapMode = 0;
                player.minimapViewX = tile[0];
                player.minimapViewY = tile[1];
            }
            AssetRegistry::instance().playSoundAtVolume(clickSound,
                                                        GlobalSettings::instance().getEffectsVolume(), 0);
            return;
        }
    }
    Kelvane::getLogger("errors.log")
        ->error("Unable to show \"{}\" on the world map: not a tile of a world {} regions wide", target,
                side);
}
