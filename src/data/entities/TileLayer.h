#pragma once
// One layer of a map tile: either a live entity or an entity-less floor, wall or cover drawn from its
// definition. The maps keep a stack of these per tile, by value: a layer never points at its entity's
// components and is refreshed by replacing it. The definition registry builds them.

#include <string>

#include "Kelvane/render/Color.h"
#include "data/entities/TileName.h"

// A timed raise and brightening of the whole tile, read from its bottom layer; times in milliseconds.
struct TilePulse
{
    int heightBump = 0;
    int brightness = 0;
    int rampTime = 0;
    int remaining = 0;
    // 0: no pulse.
    int duration = 0;

    bool operator==(const TilePulse&) const = default;
};

struct TileLayer
{
    // The fields the per-frame walks over a whole level read come first and the name last, so that
    // those walks touch as few cache lines as possible.

    // 0: no live entity, the layer is drawn from its definition.
    int entityId = 0;
    // Drawing fade, 0 (invisible) to 1000 (full).
    int fade = 0;
    // Only saved layers are written to the region files; the player and persons are not.
    bool saved = true;
    // Inside the player's view now.
    bool visible = false;
    // Seen once and drawn out of view since.
    bool remembered = false;
    bool blocksMovement = false;
    bool blocksLight = false;
    // Neither an item nor a creature with a mind of its own: seeing it makes it remembered.
    bool rememberable = true;
    // A construction under way.
    bool inProgress = false;
    // Copied from the terrain definition; false for a live entity.
    bool terrainFlag = false;
    // Not drawn, and a harmful entity does not bar entry, while it is shown elsewhere.
    bool hidden = false;
    // Open to the level below.
    bool hole = false;
    // The entity is being carried by a move animation; not saved.
    bool moving = false;
    bool animated = false;
    float progress = 1.0f;
    // Raised drawing height.
    int elevation = 0;
    // -1: the glyph's running frame.
    int frameIndex = -1;
    TilePulse pulse;
    // -1: no transition overlay.
    int transitionGlyph = -1;
    Kelvane::Color transitionColor;
    // The definition id of the entity or terrain.
    TileName name;

    bool operator==(const TileLayer&) const = default;
};
