#pragma once
// The parsed record of a layer definition (one whose components lack "position_2d"), so that map code
// can fill a layer and drawing code can show it without reading JSON.

#include "components/Background.h"
#include "components/Glyph.h"
#include "components/Name.h"
#include "data/entities/TileLayer.h"

// Colour, noise and movement penalty all 0: the background of definitions that draw none.
inline Background zeroBackground()
{
    Background background;
    background.color = Kelvane::Color{};
    return background;
}

struct EntityDefinition
{
    TileLayer layerTemplate;
    Name name;
    Background background = zeroBackground();
    Glyph glyph;

    bool operator==(const EntityDefinition&) const = default;
};
