#include "systems/animation/AbilityAnimationProcessor.h"

#include "Kelvane/input/InputManager.h"
#include "components/Player.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/SystemFactoryTable.h"

namespace {

// The player's state while the world map's link view is shown.
constexpr int kWorldMapView = 31;

} // namespace

AbilityAnimationProcessor::AbilityAnimationProcessor(Manager& manager, RegionMap& map,
                                                     AnimationPlayer::SoundPlayer playSound)
    : System(manager), player(map, std::move(playSound))
{
}

int AbilityAnimationProcessor::update(float elapsedMs)
{
    const int playerEntity = EntityDatabase::instance().services().playerEntity();
    Kelvane::InputManager* input = manager->inputManager;
    if (playerEntity != 0 && manager->has<Player>(playerEntity) &&
        manager->getComponent<Player>(playerEntity).state == kWorldMapView) {
        // The world map takes its own input; nothing waits for the paused animation there.
        if (input != nullptr)
            input->pressesHeld = false;
        return 0;
    }
    if (input != nullptr && player.blockingTime >= 0.0f)
        input->keyboardCaptured = true;
    player.update(*manager, elapsedMs);
    player.startFromQueue(elapsedMs, manager->animationQueue, false);
    player.startFromQueue(elapsedMs, manager->immediateAnimationQueue, true);
    // A text field that took the keyboard keeps it.
    if (input != nullptr && player.blockingTime <= 0.0f && !input->textEntryActive)
        input->keyboardCaptured = false;
    // What the player presses or clicks while the animation plays is taken after it, not lost.
    if (input != nullptr)
        input->pressesHeld = player.blockingTime > 0.0f;
    return 1;
}

void AbilityAnimationProcessor::drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera)
{
    player.draw(renderer, camera, *manager);
    player.applyCameraShake(camera);
}

void installAnimationSystems(SystemFactoryTable& table)
{
    table.install<AbilityAnimationProcessor>("AbilityAnimationProcessor", [](Manager& manager) {
        return std::make_unique<AbilityAnimationProcessor>(manager, RegionMap::instance());
    });
}
