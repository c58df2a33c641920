#include "Kelvane/widgets/IntegerInputBox.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

namespace Kelvane {

IntegerInputBox::IntegerInputBox()
{
    singleLine = true;
    maxLength = 9;
}

IntegerInputBox::IntegerInputBox(const Rect& rect, const Texture& frame, Color frameTint)
    : InputBox(rect, frame, frameTint)
{
    singleLine = true;
    maxLength = 9;
}

int IntegerInputBox::getValue() const
{
    if (showsSetValue())
        return setNumber;
    if (text.empty() || text == "-" || text.find_first_not_of("-0123456789") != std::string::npos)
        return 0;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc())
        return 0;
    return std::clamp(value, minimum, std::max(minimum, maximum));
}

void IntegerInputBox::commit()
{
    if (showsSetValue())
        return;
    // An empty box or a lone minus is 0, which the range then clamps like any number typed.
    if (text.empty() || text == "-")
        text.assign(1, '0');
    text = fmt::format("{}", getValue());
}

} // namespace Kelvane

namespace Kelvane {

void IntegerInputBox::setValue(int value)
{
    setNumber = value;
    text = fmt::format("{}", value);
    setText = text;
    valueSet = true;
}

} // namespace Kelvane
