#pragma once
// The icon grids of the skills tab's panels: where a cell lies and how far its panel scrolls.

#include "Kelvane/render/Rect.h"

// A cell of the tab's icon grids (passives, actions, abilities, amplifiers): the icon and the frame
// square one pixel of scale larger on every side.
struct PanelGridCell
{
    Kelvane::Rect icon;
    Kelvane::Rect square;
};
// Cell `index` of a grid of `columns` columns, rows going down from the panel's top by `pitch`.
PanelGridCell panelGridCell(const Kelvane::Rect& panel, float offset, float side, float pitch, int index, int columns,
                            float s);
// How many cells of `pitch` fit in the width; at least one.
int panelGridColumns(float usableWidth, float pitch);
// The scroll range of a grid of `cells` cells.
float panelGridRange(int cells, int columns, float pitch, float visibleHeight, float s);
