#pragma once
// A single-line box that holds a decimal number, written with `precision` decimals when committed.

#include "Kelvane/widgets/InputBox.h"

#include <limits>

namespace Kelvane {

class FloatInputBox : public InputBox
{
  public:
    float maximum = std::numeric_limits<float>::max();
    float minimum = -std::numeric_limits<float>::max();
    int precision = 2;

    FloatInputBox();
    FloatInputBox(const Rect& rect, const Texture& frame, Color frameTint);

    // 0 for a text that is empty, "-", holds anything but "-0123456789." or does not convert; otherwise
    // the leading number, not clamped.
    float getValue() const;
    // Clamps and rewrites a non-zero value; a value of 0 keeps the text as typed.
    void commit();
    void applyFilter() override { commit(); }
    void setValue(float value);
};

} // namespace Kelvane
