#pragma once
// The first part of a tile card's details: the layer's description and, for anything that is not an
// item, a line for each world property its entity carries (food, liquid, light, rest, swimming,
// production, tools, respawn time, floor, open state, container, owner, lifetime, construction).

#include <string>

#include "Kelvane/text/TextLabel.h"

class Manager;
struct Race;
struct TileLayer;

// `description` is plain text: it is escaped for the label's mark-up. `race` is the viewer's, whose
// id the production actions are matched against.
Kelvane::TextLabel buildTileText(Manager& manager, const TileLayer& layer, const std::string& description,
                                 int wrapWidth, const Race& race);
