#include "components/SaveText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <utility>

#include "Kelvane/util/ByteWords.h"

#include <fmt/format.h>

namespace {

constexpr std::array<std::pair<char, std::string_view>, 10> escapes{{
    {'|', "7C"},
    {'*', "2A"},
    {',', "2C"},
    {'+', "2B"},
    {'&', "26"},
    {'^', "5E"},
    {';', "3B"},
    {'\n', "0A"},
    {'\r', "0D"},
    {'%', "25"},
}};

// The character an escape code after "%" at `at` stands for, or 0 when there is no code there.
char escapedCharacterAt(std::string_view text, std::size_t at)
{
    if (at + 3 > text.size() || text[at] != '%')
        return 0;
    for (const auto& [character, code] : escapes) {
        if (text.substr(at + 1, 2) == code)
            return character;
    }
    return 0;
}

// One bit per character that may need an escape; every such character lies below 128.
constexpr std::array<std::uint64_t, 2> escapableBits = [] {
    std::array<std::uint64_t, 2> bits{};
    for (const auto& [character, code] : escapes) {
        const auto c = static_cast<unsigned char>(character);
        bits[c / 64] |= std::uint64_t{1} << (c % 64);
    }
    return bits;
}();
static_assert(std::all_of(escapes.begin(), escapes.end(),
                          [](const auto& escape) { return static_cast<unsigned char>(escape.first) < 128; }));

bool mayNeedEscape(unsigned char c)
{
    constexpr std::uint64_t low = escapableBits[0];
    constexpr std::uint64_t high = escapableBits[1];
    return c < 64 ? ((low >> c) & 1) != 0 : c < 128 && ((high >> (c - 64)) & 1) != 0;
}

// Whether any of a word's eight bytes may need an escape: a byte equal to an escaped character turns
// zero under the exclusive or with it, and only a zero byte's borrow sets its top bit. Tested a byte at
// a time, the sanitised build traced three comparisons a byte of every text a save writes.
template <std::size_t... I> bool wordMayNeedEscape(std::uint64_t word, std::index_sequence<I...>)
{
    return (Kelvane::anyByteIs(word, static_cast<unsigned char>(escapes[I].first)) || ...);
}

std::string_view escapeCodeOf(char c)
{
    for (const auto& [character, code] : escapes) {
        if (character == c)
            return code;
    }
    return {};
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Blanks, an optional sign, then digits; whatever follows them is not looked at. The magnitude
// saturates, so a long run of digits cannot overflow.
struct ParsedInteger
{
    bool found = false;
    bool negative = false;
    // Past 2^64 - 1; the magnitude then stays at its largest.
    bool overflow = false;
    std::uint64_t magnitude = 0;
};

ParsedInteger parseInteger(std::string_view piece)
{
    ParsedInteger parsed;
    std::size_t i = 0;
    while (i < piece.size() && isBlank(piece[i]))
        ++i;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-'))
        parsed.negative = piece[i++] == '-';
    // Nineteen digits stay below 2^64: nearly every piece is read without the overflow checks.
    constexpr std::size_t safeDigits = 19;
    if (piece.size() - i <= safeDigits) {
        for (; i < piece.size() && isDigit(piece[i]); ++i) {
            parsed.found = true;
            parsed.magnitude = parsed.magnitude * 10 + static_cast<std::uint64_t>(piece[i] - '0');
        }
        return parsed;
    }
    for (; i < piece.size() && isDigit(piece[i]); ++i) {
        parsed.found = true;
        std::uint64_t next = 0;
        if (parsed.overflow || __builtin_mul_overflow(parsed.magnitude, std::uint64_t{10}, &next) ||
            __builtin_add_overflow(next, static_cast<std::uint64_t>(piece[i] - '0'), &next)) {
            parsed.overflow = true;
            parsed.magnitude = std::numeric_limits<std::uint64_t>::max();
        } else {
            parsed.magnitude = next;
        }
    }
    return parsed;
}

// The signed value, or false when it lies outside [minimum, maximum].
bool toSigned(const ParsedInteger& parsed, std::int64_t minimum, std::int64_t maximum, std::int64_t& value)
{
    const std::uint64_t largest = parsed.negative ? static_cast<std::uint64_t>(-(minimum + 1)) + 1
                                                  : static_cast<std::uint64_t>(maximum);
    if (parsed.magnitude > largest)
        return false;
    value = parsed.negative ? static_cast<std::int64_t>(0 - parsed.magnitude)
                            : static_cast<std::int64_t>(parsed.magnitude);
    return true;
}

// An optional "-" and digits, nothing else.
bool isWholeInteger(std::string_view piece)
{
    const std::size_t start = !piece.empty() && piece[0] == '-' ? 1 : 0;
    if (start == piece.size())
        return false;
    return std::all_of(piece.begin() + static_cast<std::ptrdiff_t>(start), piece.end(), isDigit);
}

std::size_t leadingDigitsCount(std::string_view piece)
{
    std::size_t count = 0;
    constexpr std::size_t limit = std::numeric_limits<std::size_t>::max() / 10 - 1;
    for (char c : piece) {
        if (!isDigit(c))
            break;
        count = count <= limit ? count * 10 + static_cast<std::size_t>(c - '0')
                               : std::numeric_limits<std::size_t>::max();
    }
    return count;
}

std::int32_t saturateToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// Eight bytes at a time: a reader asked for its pieces left counts them, and component texts run to
// hundreds of bytes.
std::size_t countSeparators(std::string_view text, char separator)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    const std::uint64_t pattern = ones * static_cast<unsigned char>(separator);
    std::size_t count = 0;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        const std::uint64_t x = word ^ pattern;
        // The high bit of each byte that is zero, and of no other byte.
        const std::uint64_t zero = ~(((x & low7) + low7) | x | low7);
        count += static_cast<std::size_t>(std::popcount(zero));
    }
    for (; at < text.size(); ++at)
        count += text[at] == separator ? 1 : 0;
    return count;
}

// Enough of a piece to recognise it in an error line; saves can hold very long fields.
std::string shown(std::string_view piece)
{
    constexpr std::size_t longest = 40;
    if (piece.size() <= longest)
        return std::string(piece);
    return std::string(piece.substr(0, longest)) + "...";
}

} // namespace

SaveTextError::SaveTextError(std::string_view component, std::string_view field, std::string_view problem)
    : std::runtime_error(fmt::format("{} save text, field '{}': {}", component, field, problem))
{
}

void appendEscapedText(std::string& out, std::string_view text)
{
    // Nearly every text holds nothing to escape, and a save writes hundreds of thousands of them: the
    // text is looked at eight bytes at a time up to the first that may need an escape.
    std::size_t clean = 0;
    const auto cleanWord = [&] {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + clean, sizeof word);
        return !wordMayNeedEscape(word, std::make_index_sequence<escapes.size()>{});
    };
    while (clean + 8 <= text.size() && cleanWord())
        clean += 8;
    while (clean < text.size() && !mayNeedEscape(static_cast<unsigned char>(text[clean])))
        ++clean;
    out.append(text.data(), clean);
    for (std::size_t i = clean; i < text.size(); ++i) {
        const char c = text[i];
        // A lone "%" stays as it is; only one that would read as an escape is escaped itself.
        const bool escape = c == '%' ? escapedCharacterAt(text, i) != 0 : !escapeCodeOf(c).empty();
        if (escape) {
            out += '%';
            out += escapeCodeOf(c);
        } else {
            out += c;
        }
    }
}

std::string escapeText(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    appendEscapedText(escaped, text);
    return escaped;
}

std::string unescapeText(std::string_view text)
{
    std::string plain;
    unescapeTextInto(text, plain);
    return plain;
}

void unescapeTextInto(std::string_view text, std::string& plain)
{
    // Most texts hold no escape at all: a loaded world unescapes hundreds of thousands of them.
    if (text.find('%') == std::string_view::npos) {
        plain.assign(text);
        return;
    }
    plain.clear();
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const char c = escapedCharacterAt(text, i)) {
            plain += c;
            i += 2;
        } else {
            plain += text[i];
        }
    }
}

std::int32_t toHundredths(float value)
{
    if (std::isnan(value))
        return 0;
    // Clamped to what the ends of the range read back as, so that a clamped value is written the same
    // way on every later save.
    value = std::clamp(value, fromHundredths(std::numeric_limits<std::int32_t>::min()),
                       fromHundredths(std::numeric_limits<std::int32_t>::max()));
    const double scaled = static_cast<double>(value) * 100.0;
    const double nearest = std::round(scaled);
    // Reading k gives the float nearest k / 100, which may sit just below it; find that k again.
    // Past 2^24 hundredths several k share one float, hence the small search.
    for (double candidate : {nearest, nearest - 1, nearest + 1, nearest - 2, nearest + 2}) {
        if (std::fabs(candidate) < 2147483647.0 &&
            fromHundredths(static_cast<std::int32_t>(candidate)) == value)
            return static_cast<std::int32_t>(candidate);
    }
    return saturateToInt32(std::trunc(scaled));
}

float fromHundredths(std::int32_t hundredths)
{
    return static_cast<float>(hundredths) / 100.0f;
}

// Large saves write millions of numbers: each goes in with its separator as one append, its digits
// written on the stack.
FieldWriter& FieldWriter::addNumber(std::uint64_t magnitude, bool negative)
{
    std::array<char, 24> buffer;
    char* const end = buffer.data() + buffer.size();
    char* at = end;
    do {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        *--at = '-';
    if (started)
        *--at = separator;
    started = true;
    written().append(at, static_cast<std::size_t>(end - at));
    return *this;
}

FieldWriter& FieldWriter::addInt(std::int64_t value)
{
    // Unsigned, so the lowest value has a magnitude too.
    const bool negative = value < 0;
    return addNumber(negative ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value),
                     negative);
}

FieldWriter& FieldWriter::addUInt(std::uint64_t value)
{
    return addNumber(value, false);
}

FieldWriter& FieldWriter::addFixed(double value)
{
    std::array<char, 400> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return addRaw("0.000000");
    return addRaw(std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())));
}

FieldWriter& FieldWriter::addTruncated(float value)
{
    return addInt(saturateToInt32(std::trunc(static_cast<double>(value))));
}

FieldWriter& FieldWriter::addCeiling(float value)
{
    return addInt(saturateToInt32(std::ceil(static_cast<double>(value))));
}

FieldWriter& FieldWriter::addExact(float value)
{
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return addRaw(std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())));
}

FieldWriter& FieldWriter::addText(std::string_view field)
{
    std::string& out = written();
    if (started)
        out += separator;
    appendEscapedText(out, field);
    started = true;
    return *this;
}

FieldWriter& FieldWriter::addRaw(std::string_view field)
{
    // Most fields are short codes: they go in with their separator as one append.
    std::string& out = written();
    std::array<char, 32> buffer;
    if (started && field.size() < buffer.size()) {
        buffer[0] = separator;
        if (!field.empty())
            std::memcpy(buffer.data() + 1, field.data(), field.size());
        out.append(buffer.data(), field.size() + 1);
        return *this;
    }
    if (started)
        out += separator;
    out += field;
    started = true;
    return *this;
}

FieldReader::FieldReader(std::string_view component, std::string_view text, char separator,
                         NumberRule numbers)
    : component(component), rest(text), separator(separator), numbers(numbers)
{
}

FieldReader::FieldReader(std::string_view component, std::string path, std::string_view text, char separator,
                         NumberRule numbers)
    : component(component), path(std::move(path)), rest(text), separator(separator), numbers(numbers)
{
}

std::size_t FieldReader::countPieces(std::string_view text, char separator)
{
    return countSeparators(text, separator) + 1;
}

void FieldReader::failMissing(std::string_view field) const
{
    fail(field, "missing (the text ends before it)");
}

void FieldReader::requireWhole(std::string_view field, std::string_view piece) const
{
    if (numbers == NumberRule::Whole && !isWholeInteger(piece))
        failPiece(field, "not a whole number:", piece);
}

void FieldReader::fail(std::string_view field, std::string_view problem) const
{
    throw SaveTextError(component, path + std::string(field), problem);
}

void FieldReader::failPiece(std::string_view field, std::string_view problem, std::string_view piece) const
{
    fail(field, fmt::format("{} '{}'", problem, shown(piece)));
}

std::int32_t FieldReader::readIntPiece(std::string_view field, std::string_view piece)
{
    requireWhole(field, piece);
    const ParsedInteger parsed = parseInteger(piece);
    std::int64_t value = 0;
    const bool fits = parsed.found && toSigned(parsed, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max(), value);
    if (!fits && numbers == NumberRule::Tolerant)
        return 0;
    if (!parsed.found)
        failPiece(field, "not a number:", piece);
    if (!fits)
        failPiece(field, "number out of range:", piece);
    return static_cast<std::int32_t>(value);
}

std::int32_t FieldReader::readIntBetween(std::string_view field, std::int32_t minimum, std::int32_t maximum)
{
    const std::int32_t value = readInt(field);
    if (value < minimum || value > maximum)
        fail(field, fmt::format("{} is outside {}..{}", value, minimum, maximum));
    return value;
}

void FieldReader::requireEnd(std::string_view field) const
{
    if (hasMore())
        failPiece(field, fmt::format("{} more piece(s) than it holds, from", remaining()), nextPiece());
}

std::uint32_t FieldReader::readUIntPiece(std::string_view field, std::string_view piece)
{
    const ParsedInteger parsed = parseInteger(piece);
    if (!parsed.found)
        failPiece(field, "not a number:", piece);
    if (parsed.magnitude > std::numeric_limits<std::uint32_t>::max())
        failPiece(field, "number out of range:", piece);
    const auto magnitude = static_cast<std::uint32_t>(parsed.magnitude);
    return parsed.negative ? 0u - magnitude : magnitude;
}

std::int64_t FieldReader::readInt64(std::string_view field)
{
    const std::string_view piece = take(field);
    requireWhole(field, piece);
    const ParsedInteger parsed = parseInteger(piece);
    if (!parsed.found)
        failPiece(field, "not a number:", piece);
    std::int64_t value = 0;
    if (!toSigned(parsed, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                  value))
        failPiece(field, "number out of range:", piece);
    return value;
}

std::uint64_t FieldReader::readUInt64(std::string_view field)
{
    const std::string_view piece = take(field);
    const ParsedInteger parsed = parseInteger(piece);
    if (!parsed.found)
        failPiece(field, "not a number:", piece);
    if (parsed.overflow)
        failPiece(field, "number out of range:", piece);
    return parsed.negative ? 0 - parsed.magnitude : parsed.magnitude;
}

template <typename Number> Number FieldReader::readFloating(std::string_view field)
{
    // Whole numbers of up to nine digits, as most saved floats are, convert exactly as the text
    // conversion rounds them, without it.
    std::uint32_t magnitude = 0;
    if (takePlainDigits(magnitude, 0))
        return static_cast<Number>(magnitude);
    if (takePlainDigits(magnitude, 1))
        return -static_cast<Number>(magnitude);
    const std::string_view piece = take(field);
    std::size_t i = 0;
    while (i < piece.size() && isBlank(piece[i]))
        ++i;
    // from_chars takes no "+", and the standard conversion takes no second sign after it.
    if (i < piece.size() && piece[i] == '+' && (i + 1 == piece.size() || piece[i + 1] != '-'))
        ++i;
    if (numbers == NumberRule::Whole && i != 0)
        failPiece(field, "not a whole number:", piece);
    Number value = 0;
    const auto result = std::from_chars(piece.data() + i, piece.data() + piece.size(), value);
    if (result.ec == std::errc::invalid_argument)
        failPiece(field, "not a number:", piece);
    if (result.ec == std::errc::result_out_of_range)
        failPiece(field, "number out of range:", piece);
    if (numbers == NumberRule::Whole && result.ptr != piece.data() + piece.size())
        failPiece(field, "not a whole number:", piece);
    return value;
}

float FieldReader::readFloat(std::string_view field)
{
    return readFloating<float>(field);
}

double FieldReader::readDouble(std::string_view field)
{
    return readFloating<double>(field);
}

std::size_t FieldReader::readCount(std::string_view field, CountRule rule, std::size_t piecesEach)
{
    // The count's own piece is not among those its elements can use.
    const std::size_t left = remaining() == 0 ? 0 : remaining() - 1;
    return readCountUpTo(field, rule, left / piecesEach);
}

std::size_t FieldReader::readCountUpTo(std::string_view field, CountRule rule, std::size_t maximum)
{
    const std::string_view piece = take(field);
    std::size_t count = 0;
    if (rule == CountRule::Lenient) {
        count = leadingDigitsCount(piece);
    } else {
        requireWhole(field, piece);
        const ParsedInteger parsed = parseInteger(piece);
        if (!parsed.found)
            failPiece(field, "not a number:", piece);
        if (parsed.negative && parsed.magnitude != 0)
            failPiece(field, "negative count:", piece);
        count = static_cast<std::size_t>(parsed.magnitude);
    }
    if (count > maximum)
        fail(field, fmt::format("count {} is more than the {} that fit", count, maximum));
    return count;
}

FieldReader FieldReader::readRecord(std::string_view field, char separator, NumberRule numbers)
{
    const std::string_view piece = take(field);
    return FieldReader(component, path + std::string(field) + ".", piece, separator, numbers);
}
