/*
 * Unpacks the colour from its lowest byte up: 0xFF0000C8 puts 200,0,0,255 ahead of the text.
 */
#include "data/texts/ColorText.h"

#include <fmt/format.h>

std::string colorText(const std::string& text, std::uint32_t packedColor)
{
    return fmt::format("[color={},{},{},{}]{}[/color]", packedColor & 0xFF, (packedColor >> 8) & 0xFF,
                       (packedColor >> 16) & 0xFF, packedColor >> 24, text);
}
