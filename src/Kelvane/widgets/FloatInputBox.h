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

    // The value last set while the text still shows it; otherwise 0 for a text that is empty, "-",
    // holds anything but "-0123456789." or does not convert, else the leading number, not clamped.
    float getValue() const;
    // Clamps and rewrites a typed non-zero value; a value of 0 keeps the text as typed.
    void commit();
    void applyFilter() override { commit(); }
    // Shows the value with `precision` decimals, outside the limits too: a value from a file is kept
    // as it is until someone types over it.
    void setValue(float value);
    // The text is still the one setValue wrote.
    bool showsSetValue() const { return valueSet && text == setText; }

  protected:
    // Typing over the set text, even into the same text, makes it a typed number.
    void textEdited() override { valueSet = false; }

  private:
    float setNumber = 0.0f;
    std::string setText;
    bool valueSet = false;
};

} // namespace Kelvane
