#pragma once
// The frame every item, definition and recipe card shares: background, a rule under a picture slot with
// the title beside it, and the two columns of details below the rule. The card passes the window rules
// last; the details give up their last lines when the window cannot hold the whole card, and the title
// is cut at the card's inner edge.

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"

namespace Kelvane {
class Renderer;
class TextLabel;
} // namespace Kelvane

// The sizes of one kind of card, at interface scale `scale`.
struct ItemCardShape
{
    // Where the card's own rules put it (flipped or lifted); the window rules follow.
    Kelvane::Rect card;
    float scale = 1.0f;
    // Width of the details (the rule spans it less both margins).
    float contentWidth = 0.0f;
    float frameSize = 0.0f;
    float frameScale = 1.0f;
    float pictureSize = 0.0f;
    // Of the picture inside the frame, on both axes.
    float pictureInset = 0.0f;
    // Between the frame and the title.
    float titleGap = 10.0f;
    // The rule's room in the layout (its image's height times the scale) and its drawn thickness.
    float ruleRoom = 0.0f;
    float ruleThickness = 1.0f;
    // Below the details: the weight and value row.
    float rowHeight = 0.0f;
};

struct PlacedItemCard
{
    Kelvane::Rect card;
    Kelvane::Rect picture;
    // Where the weight and value row starts and ends: level with the last detail line drawn.
    glm::vec2 rowLeft{0.0f, 0.0f};
    glm::vec2 rowRight{0.0f, 0.0f};
};

// Draws background, rule, frame and the three texts; the caller draws the picture and the row. The
// title is centred on the frame.
PlacedItemCard drawItemCardFrame(Kelvane::Renderer& renderer, const ItemCardShape& shape, Kelvane::TextLabel& body,
                                 Kelvane::TextLabel& column, Kelvane::TextLabel& title);
