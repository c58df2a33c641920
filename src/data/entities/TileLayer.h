#pragma once
// One layer of a map tile: either a live entity or an entity-less floor, wall or cover drawn from its
// definition. The maps keep a stack of these per tile; the definition registry fills them.

#include <string>

struct TileLayer
{
    // 0: no live entity, the layer is drawn from its definition.
    int entityId = 0;
    std::string definitionId;
    // Only saved layers are written to the region files.
    bool saved = true;
    // Open to the level below.
    bool hole = false;
    bool seen = false;
    // Blocks movement.
    bool collidable = false;
    bool blocksLight = false;
    // Neither an item nor a creature with a mind of its own.
    bool isStatic = true;
    bool underConstruction = false;
    float progress = 1.0f;
    int height = 0;
    // -1: the glyph's own frame.
    int animationFrame = -1;
    bool animated = false;

    bool operator==(const TileLayer&) const = default;
};
