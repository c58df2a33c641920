/*
 * Reads, clamps and writes the number shown in a text box. setValue remembers the exact number
 * beside its rounded text, and getValue and commit treat the box as untouched while that text
 * stands.
 */
#include "Kelvane/widgets/FloatInputBox.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace Kelvane {

namespace {

// Decimals beyond what a float holds only print noise.
std::string fixed(float value, int precision)
{
    return fmt::format("{:.{}f}", value, std::clamp(precision, 0, 9));
}

} // namespace

FloatInputBox::FloatInputBox()
{
    singleLine = true;
}

FloatInputBox::FloatInputBox(const Rect& rect, const Texture& frame, Color frameTint)
    : InputBox(rect, frame, frameTint)
{
    singleLine = true;
}

float FloatInputBox::getValue() const
{
    if (showsSetValue())
        return setNumber;
    // The position of a minus sign is not checked: "1-2" passes and converts to 1.
    if (text.empty() || text == "-" || text.find_first_not_of("-0123456789.") != std::string::npos)
        return 0.0f;
    float value = 0.0f;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc() || !std::isfinite(value))
        return 0.0f;
    return value;
}

void FloatInputBox::commit()
{
    if (text.empty() || showsSetValue())
        return;
    const float value = getValue();
    // std::clamp needs ordered limits, so crossed ones collapse to the minimum. With maximum 10
    // and two decimals, "12.5" becomes "10.00".
    if (value != 0.0f)
        text = fixed(std::clamp(value, minimum, std::max(minimum, maximum)), precision);
}

void FloatInputBox::setValue(float value)
{
    setNumber = std::isfinite(value) ? value : 0.0f;
    text = fixed(setNumber, precision);
    // After setValue(0.126f) the box shows "0.13", yet getValue still returns 0.126.
    setText = text;
    valueSet = true;
}

} // namespace Kelvane
