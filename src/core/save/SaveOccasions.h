#pragma once
// The save occasions of travel and of leaving the game, each one transaction over its files, so a
// failure leaves the world folder as the previous occasion left it. Each waits for the running world
// tasks first (WorldTaskGate), so no history task changes a registry while it is written. Main thread.

class Manager;

enum class SaveOccasion {
    // The world files, the current region and the player.
    EnteredRegion,
    // The same and the actors: the game screen is left.
    WholeWorld,
    // The current region alone; its transient entities go once the file is in place.
    LeftRegion,
    // The world files, the current region and the actors, without the player: a dead character's
    // save is gone and stays gone.
    AfterDeath,
    // As after a death, when the death screen is left: the region's entities go once it is in place.
    LeavingAfterDeath,
};

// False, logged by the writers, when a file could not be written: nothing of the occasion is kept.
// With world writes suppressed nothing is written and the answer is true.
bool saveOccasion(Manager& manager, SaveOccasion occasion);
