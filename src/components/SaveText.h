#pragma once
// The one codec of component save texts. A text is a row of fields joined by one separator: "|" at
// the top, "*", ",", "+", "&" or "^" inside a field. FieldWriter appends fields; FieldReader hands out the
// pieces of a text in order, converting each, and throws SaveTextError naming the component and the
// field when a piece is missing or unreadable. A reader never looks past the pieces it holds.
//
// A component writes and reads its text one line per field:
//
//     std::string Moveable::serialize() const
//     {
//         return FieldWriter().addHundredths(speed).addInt(x).addInt(y).addInt(z).str();
//     }
//
//     void Moveable::deserialize(std::string_view text)
//     {
//         FieldReader in("Moveable", text);
//         speed = in.readFloat("speed") / 100.0f;
//         x = in.readInt("x");
//         ...
//     }
//
// - A record inside a field is written with its own writer, `out.addRecord(FieldWriter('*').addInt(a)...)`,
//   and read with `FieldReader entry = in.readRecord("entry", '*')`.
// - A list is its count followed by its elements: `readCount` checks the count against the pieces left
//   before the caller allocates anything.
// - Fields that later versions appended ("tail" fields) are read under `if (in.hasMore())`.
// - Free text goes through addText/readText, which escape the separators, ";" and line breaks.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The largest entity id a save may hold, and so the largest entity counter: above it the game would
// run out of ids to hand out. Over a billion are left beyond it.
inline constexpr int largestSavedEntityId = 1 << 30;

class SaveTextError : public std::runtime_error
{
  public:
    SaveTextError(std::string_view component, std::string_view field, std::string_view problem);
};

// Standard: a piece must begin with a number (after blanks and a sign); the digits are taken up to
// the first other character, and a value that does not fit is an error.
// Tolerant: a piece that is no number, or does not fit, reads 0; nothing fails.
// Whole: the piece is the number and nothing else ("-12", "0.500000"); no blanks, no "+", no tail.
enum class NumberRule { Standard, Tolerant, Whole };

// Lenient counts take the leading digits and read 0 when there are none; standard ones are
// non-negative numbers by the standard rule, or by the whole-number rule when the reader has it.
// Either way a count larger than the pieces left fails.
enum class CountRule { Standard, Lenient };

// Separators, ";", line breaks and a "%" that would read as an escape become "%" and two hex digits.
// Texts without any of these come out byte for byte as they went in.
std::string escapeText(std::string_view text);
// escapeText appended to `out`.
void appendEscapedText(std::string& out, std::string_view text);
std::string unescapeText(std::string_view text);
// unescapeText into `plain`, whose room it reuses; `text` must not lie in `plain`.
void unescapeTextInto(std::string_view text, std::string& plain);

// A float kept as a whole number of hundredths. The value read back from k hundredths is written as
// k again, so a text survives any number of saves; any other value is truncated toward zero.
std::int32_t toHundredths(float value);
float fromHundredths(std::int32_t hundredths);

class FieldWriter
{
  public:
    explicit FieldWriter(char separator = '|') : separator(separator) {}
    // Appends to `target`, after what it already holds, rather than to a text of its own: a file's
    // writer puts every component straight into the file's text.
    explicit FieldWriter(std::string& target, char separator = '|') : target(&target), separator(separator) {}

    FieldWriter& addInt(std::int64_t value);
    FieldWriter& addUInt(std::uint64_t value);
    FieldWriter& addCount(std::size_t count) { return addUInt(count); }
    FieldWriter& addHundredths(float value) { return addInt(toHundredths(value)); }
    // Whole numbers, saturated at the ends of the 32-bit range.
    FieldWriter& addTruncated(float value);
    FieldWriter& addCeiling(float value);
    // The shortest text that reads back as the same float.
    FieldWriter& addExact(float value);
    // Six decimals, whatever the process locale ("12.500000").
    FieldWriter& addFixed(double value);
    FieldWriter& addFlag(bool value) { return addRaw(value ? "1" : "0"); }
    FieldWriter& addText(std::string_view text);
    // Written as given: placeholders, fixed codes, and records built with a deeper separator.
    FieldWriter& addRaw(std::string_view text);
    FieldWriter& addRecord(const FieldWriter& record) { return addRaw(record.str()); }
    // A record written in place: the same text as addRecord, without a text of its own to copy. This
    // writer takes nothing else until the record is complete.
    FieldWriter record(char recordSeparator)
    {
        std::string& out = written();
        if (started)
            out += separator;
        started = true;
        return FieldWriter(out, recordSeparator);
    }

    // The text appended to, all of it when it is another's.
    const std::string& str() const { return target ? *target : text; }

  private:
    FieldWriter& addNumber(std::uint64_t magnitude, bool negative);
    std::string& written() { return target ? *target : text; }

    std::string text;
    std::string* target = nullptr;
    char separator;
    bool started = false;
};

// The save text of a component that writes its fields into a writer (`void writeFields(FieldWriter&) const`).
template <typename Component> std::string fieldTextOf(const Component& component)
{
    std::string text;
    FieldWriter out(text);
    component.writeFields(out);
    return text;
}

class FieldReader
{
  public:
    // `text` and `component` (a name such as "Health") must outlive the reader and every record taken
    // from it: a loaded world makes a reader for every component it reads, and copies of neither.
    FieldReader(std::string_view component, std::string_view text, char separator = '|',
                NumberRule numbers = NumberRule::Standard);
    // The pieces are views into the text, so a temporary string would leave them dangling.
    template <typename Text>
    requires std::same_as<Text, std::string> FieldReader(std::string_view component, Text&& text,
                                                         char separator = '|',
                                                         NumberRule numbers = NumberRule::Standard)
    = delete;
    template <typename Name>
    requires std::same_as<Name, std::string> FieldReader(Name&& component, std::string_view text,
                                                         char separator = '|',
                                                         NumberRule numbers = NumberRule::Standard)
    = delete;

    bool hasMore() const { return !exhausted; }
    bool nextIsEmpty() const { return hasMore() && nextPiece().empty(); }
    std::size_t remaining() const
    {
        if (counted == kUncounted)
            counted = exhausted ? 0 : countPieces(rest, separator);
        return counted;
    }

    // The plain digits the writer puts (an optional "-", up to nine digits) are read inline: a loaded
    // world reads millions of them. Anything else goes through the rules of the reader.
    std::int32_t readInt(std::string_view field)
    {
        std::uint32_t magnitude = 0;
        if (takePlainDigits(magnitude, 0))
            return static_cast<std::int32_t>(magnitude);
        if (takePlainDigits(magnitude, 1))
            return -static_cast<std::int32_t>(magnitude);
        return readIntPiece(field, take(field));
    }
    // Fails for a number outside [minimum, maximum].
    std::int32_t readIntBetween(std::string_view field, std::int32_t minimum, std::int32_t maximum);
    // Like the standard text-to-unsigned conversion, "-n" reads as 2^32 - n.
    std::uint32_t readUInt(std::string_view field)
    {
        std::uint32_t value = 0;
        if (takePlainDigits(value, 0))
            return value;
        return readUIntPiece(field, take(field));
    }
    // `count` of them into `values`, as readUInt reads each: for the long lists of ids a loaded world reads.
    void readUInts(std::string_view field, std::uint32_t* values, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            if (!takePlainDigits(values[i], 0)) [[unlikely]]
                values[i] = readUIntPiece(field, take(field));
    }
    std::int64_t readInt64(std::string_view field);
    std::uint64_t readUInt64(std::string_view field);
    float readFloat(std::string_view field);
    double readDouble(std::string_view field);
    float readHundredths(std::string_view field) { return fromHundredths(readInt(field)); }
    // True only for the number 1.
    bool readFlag(std::string_view field) { return readInt(field) == 1; }
    std::string readText(std::string_view field) { return unescapeText(take(field)); }
    // The same into a string of the caller's, whose room it reuses.
    void readTextInto(std::string_view field, std::string& text)
    {
        if (!hasMore()) [[unlikely]]
            failMissing(field);
        // The piece's end and whether it holds an escape, in one scan: most texts hold none.
        const char* const begin = rest.data();
        const char* const end = begin + rest.size();
        const char* at = begin;
        bool escaped = false;
        for (; at != end && *at != separator; ++at)
            escaped |= *at == '%';
        const std::string_view piece(begin, static_cast<std::size_t>(at - begin));
        passPiece(at, end);
        if (escaped)
            unescapeTextInto(piece, text);
        else
            text.assign(piece);
    }
    std::string_view readRaw(std::string_view field) { return take(field); }
    void skip(std::string_view field) { take(field); }
    // Fails when pieces are left: for records whose every piece is known.
    void requireEnd(std::string_view field) const;

    // The count of a list whose elements take `piecesEach` pieces each, checked against the pieces
    // left after it.
    std::size_t readCount(std::string_view field, CountRule rule, std::size_t piecesEach = 1);
    // A count with a bound of the caller's own (a fixed table size, say).
    std::size_t readCountUpTo(std::string_view field, CountRule rule, std::size_t maximum);

    // The next piece cut at a deeper separator; its errors name "field.subfield".
    FieldReader readRecord(std::string_view field, char separator, NumberRule numbers = NumberRule::Standard);

  private:
    FieldReader(std::string_view component, std::string path, std::string_view text, char separator,
                NumberRule numbers);

    // Inline, with a plain scan: most pieces are a few digits, and a text has hundreds of them.
    std::string_view take(std::string_view field)
    {
        if (!hasMore()) [[unlikely]]
            failMissing(field);
        const char* const begin = rest.data();
        const char* const end = begin + rest.size();
        const char* at = begin;
        while (at != end && *at != separator)
            ++at;
        const std::string_view piece(begin, static_cast<std::size_t>(at - begin));
        passPiece(at, end);
        return piece;
    }
    // Past a piece that ends at `at` (its separator or the text's end).
    void passPiece(const char* at, const char* end)
    {
        if (counted != kUncounted)
            --counted;
        if (at == end) {
            exhausted = true;
            rest = std::string_view();
        } else {
            rest = std::string_view(at + 1, static_cast<std::size_t>(end - at - 1));
        }
    }
    // A piece of `sign` "-" then one to nine decimal digits and nothing else is read and passed in one
    // scan: no overflow is possible, and every rule reads it alike. Any other piece is left for the rules.
    bool takePlainDigits(std::uint32_t& value, std::size_t sign)
    {
        if (exhausted || rest.size() <= sign || (sign != 0 && rest.front() != '-'))
            return false;
        const char* const begin = rest.data() + sign;
        const char* const end = rest.data() + rest.size();
        const char* const stop = end - begin > 9 ? begin + 9 : end;
        std::uint32_t read = 0;
        const char* at = begin;
        for (; at != stop; ++at) {
            const auto digit = static_cast<std::uint32_t>(static_cast<unsigned char>(*at) - '0');
            if (digit > 9)
                break;
            read = read * 10 + digit;
        }
        if (at == begin || (at != end && *at != separator))
            return false;
        passPiece(at, end);
        value = read;
        return true;
    }
    std::int32_t readIntPiece(std::string_view field, std::string_view piece);
    std::uint32_t readUIntPiece(std::string_view field, std::string_view piece);
    [[noreturn]] void failMissing(std::string_view field) const;
    std::string_view nextPiece() const { return rest.substr(0, rest.find(separator)); }
    static std::size_t countPieces(std::string_view text, char separator);
    template <typename Number> Number readFloating(std::string_view field);
    void requireWhole(std::string_view field, std::string_view piece) const;
    [[noreturn]] void fail(std::string_view field, std::string_view problem) const;
    [[noreturn]] void failPiece(std::string_view field, std::string_view problem,
                                std::string_view piece) const;

    std::string_view component;
    std::string path;
    // Pieces are cut from the text as they are taken: a list of them cost more than reading them.
    std::string_view rest;
    // Counted only when asked: most readers take their pieces and never ask how many are left.
    static constexpr std::size_t kUncounted = static_cast<std::size_t>(-1);
    mutable std::size_t counted = kUncounted;
    bool exhausted = false;
    char separator;
    NumberRule numbers;
};
