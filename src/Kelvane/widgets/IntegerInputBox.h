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

    // The value last set while the text still shows it; otherwise 0 for a text that is empty, "-",
    // holds anything but "-0123456789" or does not fit, else the leading integer, clamped.
    int getValue() const;
    // Rewrites a typed text as its value.
    void commit();
    void applyFilter() override { commit(); }
    // Shows the value, outside the limits too: a value from a file is kept as it is until someone
    // types over it.
    void setValue(int value);
    // The text is still the one setValue wrote.
    bool showsSetValue() const { return valueSet && text == setText; }

  protected:
    // Typing over the set text, even into the same text, makes it a typed number.
    void textEdited() override { valueSet = false; }

  private:
    int setNumber = 0;
    std::string setText;
    bool valueSet = false;
};

} // namespace Kelvane
