/*
 * Pins the text helpers case by case, largely through tables of input and expected output. Two
 * policies stand side by side: parsing integers and positions turns a bad piece into 0, while
 * parsing floats throws. Helpers such as trim, toFileName and replaceFirst change their argument
 * in place, so the loops that call them copy each case first.
 */
#include "Kelvane/util/TextUtils.h"

#include <cstdint>
#include <stdexcept>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace Kelvane {
namespace {

TEST(TextUtils, SplitStringKeepsEveryPiece)
{
    struct Case
    {
        std::string text;
        char separator;
        std::vector<std::string> pieces;
    };
    // A text with k separators gives k + 1 pieces, so the empty text gives one empty piece, not
    // none.
    const std::vector<Case> cases{
        {"a,,b", ',', {"a", "", "b"}},
        {",a,", ',', {"", "a", ""}},
        {"", ',', {""}},
        {",", ',', {"", ""}},
        {"abc", ',', {"abc"}},
        {"1*2*3", '*', {"1", "2", "3"}},
        {"a|b,c|", '|', {"a", "b,c", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitString(c.text, c.separator), c.pieces) << '"' << c.text << '"';
}

TEST(TextUtils, SplitToIntsGivesZeroForBadPieces)
{
    struct Case
    {
        std::string text;
        std::vector<std::int32_t> values;
    };
    // A piece is read as far as it is a number: 12abc gives 12, 1e5 gives 1 and 0x10 gives 0. A
    // value outside int32 becomes 0 and is not clamped, as one step past either limit shows.
    const std::vector<Case> cases{
        {"1,x,,-4,12abc", {1, 0, 0, -4, 12}},       {"99999999999", {0}},
        {"2147483647,2147483648", {2147483647, 0}}, {"-2147483648,-2147483649", {-2147483648, 0}},
        {"  \t7, +8,-,+,- 3", {7, 8, 0, 0, 0}},     {"00012,-0,1e5,0x10", {12, 0, 1, 0}},
        {"123456789012345678901234567890", {0}},    {"", {0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitToInts(c.text, ','), c.values) << '"' << c.text << '"';
}

TEST(TextUtils, ParseGridPositionFillsCoordinatesInOrder)
{
    struct Case
    {
        std::string text;
        GridPosition position;
    };
    const std::vector<Case> cases{
        {"3*-2*1*9", {3, -2, 1}},
        {"5", {5, 0, 0}},
        {"", {0, 0, 0}},
        {"4*x*6", {4, 0, 6}},
        {"-10000000*-10000000*-10000000", noPosition},
        {"1*2*99999999999", {1, 2, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseGridPosition(c.text), c.position) << '"' << c.text << '"';
        EXPECT_EQ(stringToPosition(c.text), c.position) << '"' << c.text << '"';
    }
}

TEST(TextUtils, SplitToFloatsConvertsEachPiece)
{
    EXPECT_THAT(splitToFloats("1.5|2|3e2"), ElementsAre(1.5f, 2.0f, 300.0f));
    EXPECT_THAT(splitToFloats(" -0.25xyz|7"), ElementsAre(-0.25f, 7.0f));
    EXPECT_THAT(splitToFloats("4"), ElementsAre(4.0f));
}

// An empty text is one empty piece, so it throws as well. 1e50 is a number but exceeds the largest
// float, about 3.4e38, hence the other exception type.
TEST(TextUtils, SplitToFloatsThrowsOnBadPieces)
{
    for (const std::string text : {"1.5||2", "", "abc", "1|x"})
        EXPECT_THROW(splitToFloats(text), std::invalid_argument) << '"' << text << '"';
    EXPECT_THROW(splitToFloats("1|1e50"), std::out_of_range);
}

TEST(TextUtils, JoinStringsPutsSeparatorBetweenOnly)
{
    struct Case
    {
        std::vector<std::string> texts;
        std::string separator;
        std::string joined;
    };
    // Two empty texts still get a separator between them, while a list of one or none gets no
    // separator.
    const std::vector<Case> cases{
        {{"a", "b", "c"}, ", ", "a, b, c"},
        {{}, ", ", ""},
        {{"one"}, ", ", "one"},
        {{"", ""}, ",", ","},
        {{""}, ", ", ""},
        {{"a", "b"}, "", "ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joinStrings(c.texts, c.separator), c.joined) << '"' << c.joined << '"';
}

TEST(TextUtils, FormatCountListUsesBothSeparatorsInNameOrder)
{
    const std::unordered_map<std::string, std::int32_t> wolf{{"Wolf", 3}};
    // An entry is the name, the first separator, a space and the count. At the very end one
    // character of the second separator is left off, so "," vanishes while ", " leaves its comma.
    EXPECT_EQ(formatCountList(wolf, ": ", ","), "Wolf:  3");
    EXPECT_EQ(formatCountList(wolf, ":", ", "), "Wolf: 3,");
    EXPECT_EQ(formatCountList({}, ":", ", "), "");

    const std::unordered_map<std::string, std::int32_t> several{
        {"Wolf", 3}, {"Bear", -1}, {"Deer", 12}, {"Ant", 0}, {"bat", 5}};
    // The map has no order of its own, so entries are sorted by name in byte order, which puts
    // capitals before bat.
    EXPECT_EQ(formatCountList(several, ":", ", "), "Ant: 0,  Bear: -1,  Deer: 12,  Wolf: 3,  bat: 5,");
    EXPECT_EQ(formatCountList(several, ": ", ","), "Ant:  0, Bear:  -1, Deer:  12, Wolf:  3, bat:  5");
}

TEST(TextUtils, ToTitleCaseCapitalisesWordsButSmallOnes)
{
    struct Case
    {
        std::string text;
        std::string titled;
    };
    // The first word is capitalised even when small. After it, a small word stays in lower case a
    // limited number of times: "and" and "a" are raised at their second use, "for" at its third. A
    // space starts a new word but a tab does not, and letters beyond the first keep their case.
    const std::vector<Case> cases{
        {"the lord of the rings", "The Lord of the Rings"},
        {"a tale of two cities and a dog and a cat", "A Tale of Two Cities and a Dog And A Cat"},
        {"war and peace and", "War and Peace And"},
        {"mcDonald HELLO", "McDonald HELLO"},
        {"", ""},
        {" lead  double", " Lead  Double"},
        {"tab\tnot a space", "Tab\tnot a Space"},
        {"bread for you for me for all", "Bread for You for Me For All"},
        {"walk into the woods near a river with a friend", "Walk into the Woods near a River with A Friend"},
        {"\xC3\xA9t\xC3\xA9 up", "\xC3\xA9t\xC3\xA9 Up"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toTitleCase(c.text), c.titled) << '"' << c.text << '"';
}

TEST(TextUtils, TrimRemovesWhiteSpaceAtBothEnds)
{
    struct Case
    {
        std::string text;
        std::string trimmed;
    };
    // Byte A0 is a no-break space in Latin-1, yet it is not trimmed.
    const std::vector<Case> cases{
        {" \t\n", ""}, {"", ""}, {"\r\n\v\f a b \t", "a b"}, {"x", "x"}, {"\xA0x\xA0", "\xA0x\xA0"},
    };
    for (Case c : cases) {
        trim(c.text);
        EXPECT_EQ(c.text, c.trimmed);
    }
}

TEST(TextUtils, RemoveSpecialCharactersRemovesExactlyItsList)
{
    const std::string special = ":;\\/?+=!@#$%^&*()<>`~{[]}|'\",.";
    ASSERT_EQ(special.size(), 30u);
    for (char c : special) {
        // The second copy sits at the end, so removal has to go on past the first hit and reach
        // the last byte.
        std::string text = std::string("a") + c + "b" + c;
        removeSpecialCharacters(text);
        EXPECT_EQ(text, "ab") << "byte " << int(static_cast<unsigned char>(c));
    }

    std::string kept;
    // The other 225 byte values from 1 up, space, dash and underscore among them, must survive.
    for (int byte = 1; byte < 256; ++byte) {
        if (special.find(static_cast<char>(byte)) == std::string::npos)
            kept += static_cast<char>(byte);
    }
    std::string text = kept;
    removeSpecialCharacters(text);
    EXPECT_EQ(text, kept);
}

TEST(TextUtils, RemoveCharactersKeepsOrderOfTheRest)
{
    std::string text = "a-b_c-d";
    // The second argument is a set of single characters, not a sequence to match.
    removeCharacters(text, "-_");
    EXPECT_EQ(text, "abcd");

    std::string untouched = "abc";
    removeCharacters(untouched, "");
    EXPECT_EQ(untouched, "abc");
}

TEST(TextUtils, ToFileNameReplacesSpacesAndDropsSpecials)
{
    struct Case
    {
        std::string text;
        std::string fileName;
    };
    // Spaces turn into underscores and special characters go, so the first text loses its
    // brackets, comma and dot. Dashes and the bytes of UTF-8 letters stay.
    const std::vector<Case> cases{
        {"Iron Sword (old), v.2", "Iron_Sword_old_v2"},
        {"  ", "__"},
        {"caf\xC3\xA9 au-lait", "caf\xC3\xA9_au-lait"},
        {"../../etc/passwd", "etcpasswd"},
    };
    for (Case c : cases) {
        toFileName(c.text);
        EXPECT_EQ(c.text, c.fileName);
    }
}

TEST(TextUtils, ContainsTextAndIsDigits)
{
    EXPECT_TRUE(containsText("hello world", "o w"));
    // An empty search text is found in any text, even an empty one.
    EXPECT_TRUE(containsText("hello", ""));
    EXPECT_TRUE(containsText("", ""));
    EXPECT_FALSE(containsText("hello", "Hello"));
    EXPECT_FALSE(containsText("", "a"));

    EXPECT_TRUE(isDigits("0123456789"));
    // An empty text does not count as digits, though it holds no other character either.
    EXPECT_FALSE(isDigits(""));
    EXPECT_FALSE(isDigits("-1"));
    EXPECT_FALSE(isDigits("12 "));
    EXPECT_FALSE(isDigits("1.5"));
}

TEST(TextUtils, ReplaceFirstFillsOnePlaceholderOnce)
{
    struct Case {
        std::string text;
        std::string value;
        std::string expected;
    };
    // A value holding the placeholder itself must not be filled again.
    const Case cases[] = {
        {"Hail, ::name!", "Ana", "Hail, Ana!"},
        {"::name and ::name", "Bo", "Bo and ::name"},
        {"no placeholder", "Bo", "no placeholder"},
        {"::name", "::name::name", "::name::name"},
    };
    for (Case c : cases) {
        replaceFirst(c.text, "::name", c.value);
        EXPECT_EQ(c.text, c.expected);
    }
}

TEST(TextUtils, SplitUtf8CutsByLeadByte)
{
    // The lead byte gives the length: "a" takes one byte, C3 two, E2 three and F0 four. A stray 80
    // and the bytes F8 and FF start no sequence, so each stands alone.
    EXPECT_THAT(splitUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
                ElementsAre("a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"));
    EXPECT_THAT(splitUtf8("a\x80z"), ElementsAre("a", "\x80", "z"));
    EXPECT_THAT(splitUtf8("\xF8\xFF"), ElementsAre("\xF8", "\xFF"));
    EXPECT_TRUE(splitUtf8("").empty());
}

TEST(TextUtils, SplitUtf8KeepsTruncatedTailWithinText)
{
    EXPECT_THAT(splitUtf8("a\xC3"), ElementsAre("a", "\xC3"));
    EXPECT_THAT(splitUtf8("ab\xE2\x82"), ElementsAre("a", "b", "\xE2\x82"));

    // Views into a longer buffer: reading past a view's end would pick up the bytes after it.
    const std::string buffer = "x\xF0\x9F\x98\x80";
    // Lengths 2 to 4 leave one to three of the four bytes after x, which come back as a single
    // short piece.
    for (std::size_t length = 2; length <= 4; ++length) {
        const std::string_view text(buffer.data(), length);
        EXPECT_THAT(splitUtf8(text), ElementsAre("x", std::string(text.substr(1))));
    }
}

TEST(TextUtils, FormatThousandsGroupsByThree)
{
    // The sign is not counted as a digit, so -100 gets no comma after it. INT64_MIN has no
    // positive counterpart in int64, so its digits cannot come from plain negation.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},           {999, "999"},           {1000, "1,000"},
        {1234567, "1,234,567"}, {-1234, "-1,234"}, {-100, "-100"},
        {INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(formatThousands(value), text) << value;
}

} // namespace
} // namespace Kelvane
