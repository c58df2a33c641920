#pragma once
// A single-line box of at most 9 characters that holds a whole number within [minimum, maximum].

#include "Kelvane/widgets/InputBox.h"

#include <limits>

namespace Kelvane {

class IntegerInputBox : public InputBox
{
  public:
    int maximum = std::numeric_limits<int>::max();
    int minimum = std::numeric_limits<int>::min();

    IntegerInputBox();
    IntegerInputBox(const Rect& rect, const Texture& frame, Color frameTint);

    // 0 for a text that is empty, "-", holds anything but "-0123456789" or does not fit; otherwise the
    // leading integer, clamped.
    int getValue() const;
    // Rewrites the text as the value.
    void commit();
    void applyFilter() override { commit(); }
};

} // namespace Kelvane
