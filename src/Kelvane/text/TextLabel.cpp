#include "Kelvane/text/TextLabel.h"

#include <cmath>
#include <cstdint>
#include <fmt/format.h>

namespace Kelvane {

TextLabel::TextLabel(std::string text, Color color, int alignment)
    : alignment(alignment), text(std::move(text)), color(color)
{
}

Color TextLabel::pulseColor()
{
    if (pulseAmplitude == 0.0)
        return color;
    pulsePhase += pulseSpeed;
    const double value = std::sin(pulsePhase) * pulseAmplitude + alphaBase;
    if (!std::isfinite(value))
        return color;
    // Out-of-range values would make the conversion undefined; the game's pulses stay well inside.
    const double bounded = std::fmod(std::trunc(value), 4294967296.0);
    color.a = static_cast<std::uint8_t>(static_cast<std::int64_t>(bounded) & 0xFF);
    return color;
}

void TextLabel::set(const std::string& newText, Color newColor)
{
    if (&newText != &text)
        text = newText;
    color = newColor;
}

std::string& TextLabel::append(const std::string& more)
{
    text += more;
    return text;
}

void TextLabel::appendLine(const std::string& line)
{
    text += '\n';
    text += line;
}

std::string colorTag(Color color)
{
    return fmt::format("[color={},{},{},{}]", int(color.r), int(color.g), int(color.b), int(color.a));
}

std::string& TextLabel::appendColorLine(const std::string& line, Color spanColor)
{
    text += '\n';
    return appendColorText(line, spanColor);
}

std::string& TextLabel::appendColorText(const std::string& part, Color spanColor)
{
    text += colorTag(spanColor);
    text += part;
    text += "[/color]";
    return text;
}

std::string& TextLabel::appendLabelLine(TextLabel& other)
{
    other.pulseColor();
    return appendColorLine(other.text, other.color);
}

} // namespace Kelvane
