#pragma once
// Byte-level text helpers: splitting the stored text forms, joining, casing, trimming, file names
// and UTF-8 characters. Character classes are ASCII only, whatever the process locale.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Kelvane/util/GridPosition.h"

namespace Kelvane {

// n separators give n + 1 pieces; empty pieces are kept ("" gives one empty piece).
std::vector<std::string> splitString(std::string_view text, char separator);
// The same pieces as views into `text`, for readers that only look at them.
std::vector<std::string_view> splitStringViews(std::string_view text, char separator);

// A piece that does not start with a number, or does not fit in 32 bits, gives 0. Never throws.
std::vector<std::int32_t> splitToInts(std::string_view text, char separator);

// "x*y*z"; missing or unreadable pieces give 0 in their own coordinate, extra pieces are ignored.
GridPosition parseGridPosition(std::string_view text);

// Pieces between "|" as floats; throws std::invalid_argument or std::out_of_range as std::stof does.
std::vector<float> splitToFloats(std::string_view text);

std::string joinStrings(const std::vector<std::string>& texts, std::string_view separator);

// "name<first> count<second> " per entry with the last two characters dropped. Entries come in
// ascending name order so the text does not depend on the hash map's layout.
std::string formatCountList(const std::unordered_map<std::string, std::int32_t>& counts,
                            std::string_view firstSeparator, std::string_view secondSeparator);

// Capitalises every word, then lowers the first occurrence of each small joining word.
std::string toTitleCase(std::string text);

void trim(std::string& text);
void removeCharacters(std::string& text, std::string_view characters);
void removeSpecialCharacters(std::string& text);
void toFileName(std::string& text);
// A letter or digit of any alphabet in it: what makes a typed name more than blanks and marks.
bool holdsLetterOrDigit(std::string_view text);

bool containsText(std::string_view text, std::string_view part);
// A message's placeholder is filled once: a value that itself holds the placeholder is left as written.
void replaceFirst(std::string& text, std::string_view placeholder, std::string_view value);
bool isDigits(std::string_view text);
// Groups of three digits split by commas: 1234567 -> "1,234,567", -1234 -> "-1,234".
std::string formatThousands(std::int64_t value);

// The bytes of the UTF-8 character a lead byte starts; 1 for a byte that starts no longer one.
std::size_t utf8Length(unsigned char lead);
// One element per UTF-8 character by its lead byte; a sequence cut short by the end keeps what remains.
std::vector<std::string> splitUtf8(std::string_view text);

} // namespace Kelvane
