/*
 * Connects the engine's music fader to the game. Each update only drives that fader, which learns
 * about the world through the nested FaderWorld; this in turn reads the sound world and the
 * component registry. The time of the last combat check is kept with the player's senses, not in
 * this system.
 */
#include "systems/sound/MusicFader.h"

#include <cstdint>

#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Position2D.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "systems/sound/SoundWorld.h"

namespace {

constexpr int meleeAttack = 9;
constexpr int shooting = 10;
constexpr int useAbility = 19;

bool attacks(const QueuedAction& action, int target)
{
    const bool attacking = action.type == meleeAttack || action.type == shooting || action.type == useAbility;
    return attacking && action.target == target;
}

} // namespace

// The fader receives a reference to faderWorld, so faderWorld must stay declared before it in the
// class: members are built in declaration order.
MusicFader::MusicFader(Manager& manager, SoundWorld& world, AssetRegistry& assets)
    : System(manager), world(world), fader(assets.musicPlayer(), faderWorld)
{
}

int MusicFader::update(float)
{
    return fader.update();
}

bool MusicFader::isPlayerFought() const
{
    const int player = world.playerEntity();
    for (int entity : manager->view<Actor, ArtificialIntelligence>()) {
        const auto& mind = manager->getComponent<ArtificialIntelligence>(entity);
        if (mind.getEnemies().contains(static_cast<std::uint32_t>(player)))
            return true;
        // An attack can be queued by a creature that does not list the player as an enemy, so the
        // last action is checked as well.
        const std::optional<QueuedAction> last = world.lastQueuedAction(entity);
        if (last && attacks(*last, player))
            return true;
    }
    return false;
}

double MusicFader::FaderWorld::runningMinutes()
{
    return fader.world.worldTime().minutes;
}

double MusicFader::FaderWorld::lastCombatMusicCheck()
{
    const std::optional<PlayerSenses> senses = fader.world.playerSenses();
    return senses ? senses->combatMusicCheckTime : 0.0;
}

void MusicFader::FaderWorld::setLastCombatMusicCheck(double minutes)
{
    // The optional is a copy, but its fields are references, so the assignment reaches the
    // player's own data. Without senses the time is dropped, and reading it gives 0.
    if (std::optional<PlayerSenses> senses = fader.world.playerSenses())
        senses->combatMusicCheckTime = static_cast<float>(minutes);
}

bool MusicFader::FaderWorld::playerHasPosition()
{
    return fader.world.playerSenses() &&
           fader.manager->hasComponent(fader.world.playerEntity(), Kelvane::componentTypeId<Position2D>);
}

std::int32_t MusicFader::FaderWorld::playerBiome()
{
    // Needs a player with a position, which playerHasPosition reports.
    const Position2D& position = fader.manager->getComponent<Position2D>(fader.world.playerEntity());
    return fader.world.biomeOfLevel(position.z);
}
