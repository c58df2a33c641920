#pragma once
// Wraps a text in the colour mark-up the font renderer reads. The text goes in as it is: callers
// escape free text (names typed by the player or taken from mods) with Kelvane::escapeMarkup first.

#include <cstdint>
#include <string>

// The colour is packed with red in the lowest byte and alpha in the highest (Kelvane::Color::packed).
std::string colorText(const std::string& text, std::uint32_t packedColor);
