#pragma once
// Pages lay themselves out again only when the rectangle they are given has changed.

#include "Kelvane/render/Rect.h"

inline bool sameLayoutRect(const Kelvane::Rect& a, const Kelvane::Rect& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width == b.width && a.height == b.height;
}
