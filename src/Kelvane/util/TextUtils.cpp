/*
 * Splits, parses, formats and edits text byte by byte, keeping no state between calls. The
 * splitters are layered: splitStringViews finds the pieces, splitString copies them, and the int
 * and float readers convert the copies, with parseGridPosition on top of the ints. Functions that
 * take a std::string& edit the caller's text in place; the others return a new result.
 */
#include "Kelvane/util/TextUtils.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>

namespace Kelvane {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Leading white space, optional sign, digits, then anything; 0 when there is no number or it
// does not fit. Written by hand so no locale and no exception is involved.
std::int32_t toInt32OrZero(std::string_view piece)
{
    std::size_t i = 0;
    while (i < piece.size() && isSpace(piece[i]))
        ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-'))
        negative = piece[i++] == '-';
    if (i == piece.size() || !isDigit(piece[i]))
        return 0;
    // One above the largest int32, 2147483648, because that magnitude is valid behind a minus
    // sign.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; i < piece.size() && isDigit(piece[i]); ++i) {
        magnitude = magnitude * 10 + (piece[i] - '0');
        // Tested after each digit, so the 64-bit magnitude cannot overflow however long the run of
        // digits is.
        if (magnitude > limit)
            return 0;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // Stops 2147483648 without a minus sign, which the limit above lets through.
    if (value > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(value);
}

char toUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char toLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// " For " is listed twice on purpose: two occurrences of it are lowered.
constexpr std::array<std::string_view, 21> smallWords{
    " A ",   " An ",   " The ", " And ",  " But ",  " Or ", " For ", " Nor ",  " As ", " At ",  " By ",
    " For ", " From ", " In ",  " Into ", " Near ", " Of ", " On ",  " Onto ", " To ", " With "};

constexpr std::string_view specialCharacters = ":;\\/?+=!@#$%^&*()<>`~{[]}|'\",.";

} // namespace

std::vector<std::string_view> splitStringViews(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    // The rest after the last separator, or the whole text when there is none. For "a,," start
    // ends at 3, the text's size, where substr still gives an empty piece.
    pieces.push_back(text.substr(start));
    return pieces;
}

std::vector<std::string> splitString(std::string_view text, char separator)
{
    const std::vector<std::string_view> views = splitStringViews(text, separator);
    return {views.begin(), views.end()};
}

std::vector<std::int32_t> splitToInts(std::string_view text, char separator)
{
    std::vector<std::int32_t> values;
    for (const std::string& piece : splitString(text, separator))
        values.push_back(toInt32OrZero(piece));
    return values;
}

GridPosition parseGridPosition(std::string_view text)
{
    GridPosition position{0, 0, 0};
    const std::vector<std::int32_t> values = splitToInts(text, '*');
    // "4*7" gives 4, 7, 0 and "1*x*3*9" gives 1, 0, 3.
    for (std::size_t i = 0; i < values.size() && i < 3; ++i)
        position[static_cast<GridPosition::length_type>(i)] = values[i];
    return position;
}

std::vector<float> splitToFloats(std::string_view text)
{
    std::vector<float> values;
    // An empty text still yields one empty piece, so it makes std::stof throw instead of giving an
    // empty list.
    for (const std::string& piece : splitString(text, '|'))
        values.push_back(std::stof(piece));
    return values;
}

std::string joinStrings(const std::vector<std::string>& texts, std::string_view separator)
{
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            joined += separator;
        joined += texts[i];
    }
    return joined;
}

std::string formatCountList(const std::unordered_map<std::string, std::int32_t>& counts,
                            std::string_view firstSeparator, std::string_view secondSeparator)
{
    // Pointers into the map save copying the names; they stay valid because the map is not changed
    // here.
    std::vector<const std::pair<const std::string, std::int32_t>*> entries;
    entries.reserve(counts.size());
    for (const auto& entry : counts)
        entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });

    std::string text;
    // With ":" and "," the counts b=2 and a=1 build "a: 1, b: 2, ", and the final cut leaves "a:
    // 1, b: 2". That cut of two fits a second separator of one byte plus the space.
    for (const auto* entry : entries) {
        text += entry->first;
        text += firstSeparator;
        text += ' ';
        text += std::to_string(entry->second);
        text += secondSeparator;
        text += ' ';
    }
    // Every entry wrote at least three characters, so this never underflows.
    if (!entries.empty())
        text.resize(text.size() - 2);
    return text;
}

std::string toTitleCase(std::string text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == 0 || text[i - 1] == ' ')
            text[i] = toUpper(text[i]);
    }
    // The spaces around each entry keep the first and last word capitalised: "the king of the
    // hill" becomes "The King of the Hill". The search is case-sensitive, so the second " For "
    // skips the one already lowered and finds the next.
    for (std::string_view word : smallWords) {
        const std::size_t at = text.find(word);
        if (at != std::string::npos)
            text[at + 1] = toLower(text[at + 1]);
    }
    return text;
}

void trim(std::string& text)
{
    const auto first = std::find_if_not(text.begin(), text.end(), isSpace);
    text.erase(text.begin(), first);
    // Searched only after the first erase, which invalidates iterators. base() is one past the
    // last character kept; a text of nothing but white space is already empty here, so the second
    // erase removes nothing.
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace);
    text.erase(last.base(), text.end());
}

void removeCharacters(std::string& text, std::string_view characters)
{
    std::erase_if(text, [characters](char c) { return characters.find(c) != std::string_view::npos; });
}

void removeSpecialCharacters(std::string& text)
{
    removeCharacters(text, specialCharacters);
}

void toFileName(std::string& text)
{
    // Underscores are not in the removed set, but dots are: "My File: v1.2" becomes "My_File_v12",
    // so an extension has to be added afterwards.
    std::replace(text.begin(), text.end(), ' ', '_');
    removeSpecialCharacters(text);
}

bool holdsLetterOrDigit(std::string_view text)
{
    // A byte past ASCII belongs to a letter of another alphabet.
    return std::any_of(text.begin(), text.end(), [](char c) {
        // std::isalnum is undefined for negative values, which a signed char holds past ASCII.
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 || std::isalnum(byte) != 0;
    });
}

bool containsText(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

void replaceFirst(std::string& text, std::string_view placeholder, std::string_view value)
{
    // An empty placeholder matches at 0, which puts the value in front of the text.
    if (const std::size_t at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), value);
}

bool isDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

std::size_t utf8Length(unsigned char lead)
{
    // Each mask keeps the length bits of the lead byte: 0xC3 & 0xE0 is 0xC0, so two bytes.
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

std::vector<std::string> splitUtf8(std::string_view text)
{
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        // The length is at least 1, so the loop always advances, even over stray continuation
        // bytes.
        const std::size_t length = std::min(utf8Length(static_cast<unsigned char>(text[i])), text.size() - i);
        characters.emplace_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

std::string formatThousands(std::int64_t value)
{
    // Unsigned, so the lowest value has a magnitude too.
    std::uint64_t magnitude = value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    // Working from the right leaves the positions still to visit unshifted: 1234567 becomes
    // 1234,567 and then 1,234,567.
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, 1, ',');
    return value < 0 ? "-" + digits : digits;
}

} // namespace Kelvane
