/*
 * Exercises the text layer that component saves are built on: FieldWriter joins fields with a
 * separator, and FieldReader takes them off again in the same order. A record is one field whose
 * inner fields use another separator, so nesting works as long as the separators differ. Free text
 * is escaped on the way out and unescaped on the way in, which keeps separators out of field
 * contents. The reader moves forward one piece per read, and its number rule decides whether a bad
 * piece throws SaveTextError or reads as zero. Float helpers convert to hundredths in a way that
 * stays stable over repeated saves.
 */
#include "components/SaveText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Drains a reader into strings of its own. The loop relies on hasMore() being true for an empty
// text, which still holds one empty piece.
std::vector<std::string> piecesOf(std::string_view text, char separator = '|')
{
    FieldReader in("Test", text, separator);
    std::vector<std::string> pieces;
    while (in.hasMore())
        pieces.emplace_back(in.readRaw("piece"));
    return pieces;
}

// A text with n separators has n + 1 pieces: "5|" gives "5" and an empty piece, and "" gives one
// empty piece, not none. With '*' as separator, a '|' is ordinary content.
TEST(SaveText, SplittingKeepsEmptyPieces)
{
    EXPECT_EQ(piecesOf("5|"), (std::vector<std::string>{"5", ""}));
    EXPECT_EQ(piecesOf(""), (std::vector<std::string>{""}));
    EXPECT_EQ(piecesOf("a|b|"), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(piecesOf("|"), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(piecesOf("1*2|3", '*'), (std::vector<std::string>{"1", "2|3"}));
}

// The pieces are counted eight bytes at a time: separators in every position of a word and at the
// ends, beside bytes that differ from the separator only in their high bit or are all ones.
TEST(SaveText, PieceCountsMatchTheSeparatorsAnywhereInTheText)
{
    // The length 6 is passed because the bytes end in a zero byte, at which construction from a
    // plain literal would stop. \xFC is '|' (0x7C) with the high bit set.
    const std::string fillers{"a\xFC\x80\xFF\x7F\x00", 6};
    for (char separator : {'|', '*', '^'}) {
        // Lengths 0 to 19 cover the empty text, less than one word, exactly one and two words, and
        // two words with a tail of three bytes.
        for (std::size_t length = 0; length <= 19; ++length) {
            // As 7 % 3 is 1, the separator lands on each third byte and mask shifts the start:
            // mask 0 puts it at 0, 3, 6 and mask 1 at 2, 5, 8.
            for (std::size_t mask = 0; mask < 7; ++mask) {
                std::string text;
                for (std::size_t i = 0; i < length; ++i)
                    text += (i * 7 + mask) % 3 == 0 ? separator : fillers[(i + mask) % fillers.size()];
                const auto separators = static_cast<std::size_t>(std::count(text.begin(), text.end(), separator));
                FieldReader in("Test", text, separator);
                EXPECT_EQ(in.remaining(), separators + 1) << length << ' ' << mask << ' ' << separator;
            }
        }
    }
}

TEST(SaveText, WriterJoinsFieldsAndRecords)
{
    EXPECT_EQ(FieldWriter().str(), "");
    EXPECT_EQ(FieldWriter().addRaw("").str(), "");
    // An empty first field still counts as a field, so the next one gets a separator. The writer
    // can't decide this by looking at whether its text is empty.
    EXPECT_EQ(FieldWriter().addRaw("").addInt(5).str(), "|5");
    EXPECT_EQ(FieldWriter().addInt(5).addRaw("").str(), "5|");
    EXPECT_EQ(FieldWriter().addInt(-3).addUInt(4294967295u).addFlag(true).addFlag(false).str(),
              "-3|4294967295|1|0");
    EXPECT_EQ(FieldWriter().addInt(std::numeric_limits<std::int64_t>::min()).str(), "-9223372036854775808");
    EXPECT_EQ(FieldWriter().addUInt(std::numeric_limits<std::uint64_t>::max()).addInt(0).addUInt(0).str(),
              "18446744073709551615|0|0");
    // Short fields go in with their separator at once, longer ones apart.
    for (std::size_t length : {30u, 31u, 32u, 100u}) {
        const std::string raw(length, 'x');
        EXPECT_EQ(FieldWriter().addRaw(raw).addInt(7).addRaw(raw).str(), raw + "|7|" + raw) << length;
    }
    // The record goes in as a single field: '*' between its own numbers, '|' around it.
    EXPECT_EQ(FieldWriter().addInt(1).addRecord(FieldWriter('*').addInt(2).addInt(3)).addCount(0).str(),
              "1|2*3|0");
    // Truncation cuts toward zero, so -3.7 becomes -3. The ceiling of -0.5 is written as a plain
    // 0, without a minus sign.
    EXPECT_EQ(
        FieldWriter().addTruncated(1234.75f).addTruncated(-3.7f).addCeiling(7.2f).addCeiling(-0.5f).str(),
        "1234|-3|8|0");
    // 3e9 lies past the 32-bit maximum of 2147483647. Converting such a float straight to an
    // integer is undefined in C++, so the value has to be clamped first.
    EXPECT_EQ(FieldWriter().addTruncated(3e9f).addCeiling(-3e9f).str(), "2147483647|-2147483648");
}

// A file's writer puts the fields after what its text already holds; records written in place come
// out as records built apart and added.
template <typename Fill> void addRecordOf(FieldWriter& out, bool inPlace, char separator, Fill fill)
{
    if (inPlace) {
        // This writer puts its fields straight into the text of out. The fill runs to its end
        // before out gets another field, which keeps the record's fields together.
        FieldWriter in = out.record(separator);
        fill(in);
    } else {
        FieldWriter apart(separator);
        fill(apart);
        // Here the record is finished in its own text and then added as one field.
        out.addRecord(apart);
    }
}

TEST(SaveText, WritersIntoAnotherTextWriteTheSameFields)
{
    using Fill = void (*)(FieldWriter&, bool inPlace);
    // The outer lambdas capture nothing, so they convert to the plain function pointer Fill. The
    // nested ones that capture inPlace can't, which is why addRecordOf takes its fill as a
    // template parameter.
    const std::vector<Fill> fills{
        [](FieldWriter& out, bool) { out.addInt(4).addText("a|b").addRaw(""); },
        [](FieldWriter& out, bool inPlace) {
            out.addInt(1);
            addRecordOf(out, inPlace, '*', [](FieldWriter& in) { in.addInt(2).addInt(3); });
            out.addCount(0);
        },
        [](FieldWriter& out, bool inPlace) {
            // Empty records stand at the very start and at the end of a nested record, where both
            // ways of building must agree on the separators around a field with no content.
            addRecordOf(out, inPlace, '*', [](FieldWriter&) {});
            addRecordOf(out, inPlace, '*', [inPlace](FieldWriter& in) {
                in.addText("x");
                addRecordOf(in, inPlace, '+', [](FieldWriter& deeper) { deeper.addInt(-1).addInt(2); });
                addRecordOf(in, inPlace, '+', [](FieldWriter&) {});
            });
        },
    };
    for (std::size_t i = 0; i < fills.size(); ++i) {
        // The fills have no names, so a failure reports the index.
        SCOPED_TRACE(i);
        FieldWriter apart;
        fills[i](apart, false);
        // The text is not empty, yet the first field must follow "head;" with no '|' between them:
        // the separator depends on the fields this writer has added, not on what the text held.
        std::string file = "head;";
        FieldWriter into(file);
        fills[i](into, true);
        EXPECT_EQ(file, "head;" + apart.str());
        // For a writer into another text, str() gives that whole text, the part before its own
        // fields included.
        EXPECT_EQ(into.str(), file);
    }
}

TEST(SaveText, ExactFloatsReadBackUnchanged)
{
    // The values include 0.1, which has no exact binary form, the largest finite float and 1e-40,
    // which is below the normal range. The comparison is exact, so too few written digits would
    // show.
    for (float value : {0.0f, 0.1f, -1234.75f, 3.4028235e38f, 1e-40f, 100.0f}) {
        const std::string text = FieldWriter().addExact(value).str();
        FieldReader in("Test", text);
        EXPECT_EQ(in.readFloat("value"), value) << text;
    }
}

TEST(SaveText, HundredthsTruncateTowardZero)
{
    // A float and the whole number of hundredths expected for it.
    struct Case
    {
        float value;
        std::int32_t written;
    };
    // 12.349 gives 1234, where rounding would give 1235. The clamped value ends in 00 because
    // floats near 21474836.47 lie 2 apart: the limit reads back as 21474836, which is 2147483600
    // hundredths. NaN has no integer value and is written as 0.
    const std::vector<Case> cases{
        {0.999f, 99},
        {-1.234f, -123},
        {12.349f, 1234},
        {-0.5f, -50},
        {2.5f, 250},
        {0.0f, 0},
        // Clamped to the ends of the range as they read back, so the text is the same on the next save.
        {1e12f, 2147483600},
        {-1e12f, -2147483600},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toHundredths(c.value), c.written) << c.value;
    // EXPECT_FLOAT_EQ allows a few units in the last place, as 0.99 has no exact float.
    EXPECT_FLOAT_EQ(fromHundredths(99), 0.99f);
}

// The float read from k hundredths can lie just below k / 100 (0.53 is 0.529999971); truncating it
// would lose a hundredth on every save, and negative values would creep toward zero.
TEST(SaveText, HundredthsSurviveRepeatedSaves)
{
    // 8388607 hundredths are 83886.07, where floats lie 1/128 apart. That is still finer than a
    // hundredth, so neighbouring values keep floats of their own.
    for (std::int32_t k : {53, -237, 29, -59, 123456, -8388607, 8388607}) {
        // Each pass starts from the result of the one before, so a loss that repeats would add up.
        std::int32_t written = k;
        for (int save = 0; save < 5; ++save)
            written = toHundredths(fromHundredths(written));
        EXPECT_EQ(written, k);
    }
    // Beyond float precision the text may change once, then holds.
    for (std::int32_t k : {-26213346, 2000000001, -2147483647, 2147483647}) {
        // Near 262133.46 floats lie 1/64 apart, wider than a hundredth, so some values of k share
        // a float. The first pass may move to a neighbour, but the second must return the same
        // number.
        const std::int32_t once = toHundredths(fromHundredths(k));
        EXPECT_EQ(toHundredths(fromHundredths(once)), once) << k;
    }
}

TEST(SaveText, StandardIntegersFollowTheTextToIntConversion)
{
    struct Case
    {
        std::string piece;
        std::int32_t value;
    };
    // Leading blanks and one sign are accepted, and reading stops at the first character that is
    // no digit, so "12abc" is 12. Nine digits fit in 32 bits whatever they are, ten may not, so
    // both sides of that step are tried with either sign.
    const std::vector<Case> cases{
        {"12", 12},
        {" 12", 12},
        {"+5", 5},
        {"-7", -7},
        {"12abc", 12},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"0005", 5},
        {"-0", 0},
        {"-999999999", -999999999},
        {"-1000000000", -1000000000},
        {"999999999", 999999999},
        {"1000000000", 1000000000},
        {"-12x", -12},
    };
    for (const Case& c : cases) {
        FieldReader in("Test", c.piece);
        EXPECT_EQ(in.readInt("number"), c.value) << c.piece;
    }
    for (std::string bad :
         {"", "abc", "-", "--1", "-x", " ", "x12", "2147483648", "-2147483649", "99999999999999999999999"}) {
        // These pieces either have no digit where the number should start or lie outside the
        // range, the closest by one: 2147483648 and -2147483649.
        FieldReader in("Test", bad);
        EXPECT_THROW(in.readInt("number"), SaveTextError) << '"' << bad << '"';
    }
}

TEST(SaveText, BoundedIntegersAndRecordsThatMustEnd)
{
    FieldReader in("Test", "5|256|-1|x", '|');
    EXPECT_EQ(in.readIntBetween("low", 0, 255), 5);
    // A read that throws has still taken its piece. After 256 and -1 are refused only "x" is left,
    // so the single skip below reaches the end.
    EXPECT_THROW(in.readIntBetween("high", 0, 255), SaveTextError);
    EXPECT_THROW(in.readIntBetween("negative", 0, 255), SaveTextError);
    // A failed requireEnd takes nothing, so "x" is still there to skip.
    EXPECT_THROW(in.requireEnd("end"), SaveTextError);
    in.skip("x");
    EXPECT_NO_THROW(in.requireEnd("end"));
}

TEST(SaveText, TolerantIntegersReadZeroForBadPieces)
{
    // A word, a number one past the range and an empty piece each read as 0 and use up one place,
    // so the values after them stay aligned.
    FieldReader in("Test", "3|x|5|2147483648||-4", '|', NumberRule::Tolerant);
    std::vector<std::int32_t> values;
    while (in.hasMore())
        values.push_back(in.readInt("number"));
    EXPECT_EQ(values, (std::vector<std::int32_t>{3, 0, 5, 0, 0, -4}));
}

TEST(SaveText, WholeNumbersRefuseAnythingAroundTheDigits)
{
    // The closing "x" and "y" are there for the count: 2 is accepted because exactly two pieces
    // follow it.
    FieldReader good("Test", "-12|0|2147483647|0.500000|-3.25|2|x|y", '|', NumberRule::Whole);
    EXPECT_EQ(good.readInt("a"), -12);
    EXPECT_EQ(good.readInt("b"), 0);
    EXPECT_EQ(good.readInt("c"), 2147483647);
    EXPECT_EQ(good.readDouble("d"), 0.5);
    EXPECT_EQ(good.readDouble("e"), -3.25);
    EXPECT_EQ(good.readCount("f", CountRule::Standard), 2u);

    // Under the standard rule "12x", " 12" and "+5" would pass. Here the number must fill the
    // piece from its first character to its last.
    for (std::string bad : {"12x", " 12", "+5", "12 ", "", "-", "1e3x", "--1"}) {
        FieldReader integer("Test", bad, '|', NumberRule::Whole);
        EXPECT_THROW(integer.readInt("number"), SaveTextError) << '"' << bad << '"';
        // A second reader is needed, as the first has already used its only piece.
        FieldReader count("Test", bad, '|', NumberRule::Whole);
        EXPECT_THROW(count.readCount("count", CountRule::Standard), SaveTextError) << '"' << bad << '"';
    }
    for (std::string bad : {"0.5x", " 0.5", "+0.5", "0.5 ", "", "."}) {
        FieldReader real("Test", bad, '|', NumberRule::Whole);
        EXPECT_THROW(real.readDouble("number"), SaveTextError) << '"' << bad << '"';
    }
}

TEST(SaveText, UnsignedAndWideIntegers)
{
    // The unsigned read of "-1" wraps to 2^32 - 1, so it equals the first value. The last two
    // pieces are the ends of the signed 64-bit range.
    FieldReader in("Test", "4294967295|-1|0|9223372036854775807|-9223372036854775808");
    EXPECT_EQ(in.readUInt("a"), 4294967295u);
    EXPECT_EQ(in.readUInt("b"), 4294967295u);
    EXPECT_EQ(in.readUInt("c"), 0u);
    EXPECT_EQ(in.readInt64("d"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(in.readInt64("e"), std::numeric_limits<std::int64_t>::min());

    // Plain digits and the general rules meet: nine digits and ten, blanks, signs, a tail not looked at.
    const std::vector<std::pair<std::string, std::uint32_t>> unsignedCases{
        {"999999999", 999999999u},
        {"1000000000", 1000000000u},
        {"007", 7u},
        {" 7", 7u},
        {"12x", 12u},
        {"-3", 4294967293u},
        {"+5", 5u},
        {"4000000000", 4000000000u},
    };
    // "-3" wraps to 2^32 - 3 = 4294967293, while "12x" stops at the x.
    for (const auto& [text, value] : unsignedCases) {
        FieldReader one("Test", text);
        EXPECT_EQ(one.readUInt("number"), value) << text;
    }
    // Wrapping applies to a minus sign only: 4294967296, one past the maximum, is refused and does
    // not become 0.
    for (std::string bad : {"4294967296", "x", ""}) {
        FieldReader unsignedIn("Test", bad);
        EXPECT_THROW(unsignedIn.readUInt("number"), SaveTextError) << bad;
    }
    // The first two lie one past either end of the 64-bit range.
    for (std::string bad : {"9223372036854775808", "-9223372036854775809", "gold"}) {
        FieldReader wideIn("Test", bad);
        EXPECT_THROW(wideIn.readInt64("number"), SaveTextError) << bad;
    }
}

TEST(SaveText, WideUnsignedNumbersUseEveryBit)
{
    // 1844674407370955161 is the 64-bit maximum divided by ten, rounded down: the largest number
    // that can take one more digit without a sure overflow, and so the edge for a check made digit
    // by digit.
    FieldReader in("Test", "18446744073709551615|-1|1844674407370955161");
    EXPECT_EQ(in.readUInt64("a"), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(in.readUInt64("b"), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(in.readUInt64("c"), 1844674407370955161u);
    for (std::string bad : {"18446744073709551616", "99999999999999999999999", "x"}) {
        FieldReader wideIn("Test", bad);
        EXPECT_THROW(wideIn.readUInt64("number"), SaveTextError) << bad;
    }
}

TEST(SaveText, SixDecimalDoublesReadBack)
{
    // A double and its text with exactly six decimals.
    struct FixedCase
    {
        double value;
        const char* text;
    };
    for (const FixedCase& c : std::vector<FixedCase>{{2.5, "2.500000"},
                                                     {0.0, "0.000000"},
                                                     {-12.125, "-12.125000"},
                                                     {1.0 / 3.0, "0.333333"},
                                                     {123456789.0, "123456789.000000"}}) {
        const std::string written = FieldWriter().addFixed(c.value).str();
        EXPECT_EQ(written, c.text);
        FieldReader in("Test", written);
        // The texts are compared, not the doubles: 1/3 comes back as 0.333333, a different number,
        // but writing it again must give the same six decimals.
        EXPECT_EQ(FieldWriter().addFixed(in.readDouble("amount")).str(), written);
    }
    FieldReader bad("Test", "lots");
    EXPECT_THROW(bad.readDouble("amount"), SaveTextError);
}

TEST(SaveText, FloatsFollowTheTextToFloatConversion)
{
    struct Case
    {
        std::string piece;
        float value;
    };
    // A missing digit before the point and an exponent are both allowed: "-.5e2" is -0.5 times
    // 100.
    const std::vector<Case> cases{{"1.5", 1.5f}, {" 2", 2.0f}, {"+3", 3.0f}, {"-.5e2", -50.0f}, {"7x", 7.0f}};
    for (const Case& c : cases) {
        FieldReader in("Test", c.piece);
        EXPECT_EQ(in.readFloat("number"), c.value) << c.piece;
    }
    // 1e50 exceeds the float maximum of about 3.4e38 and is refused, not turned into infinity.
    for (std::string bad : {"", "abc", "+-1", "1e50", "-1e50", "."}) {
        FieldReader in("Test", bad);
        EXPECT_THROW(in.readFloat("number"), SaveTextError) << '"' << bad << '"';
    }
}

// Whole numbers take a shorter way to a float: it must round as the text conversion does, past the
// floats' whole numbers too, and keep the sign of "-0".
TEST(SaveText, WholeNumberFloatsMatchTheTextConversion)
{
    // From 2^24 = 16777216 on, floats skip whole numbers. 16777217 lies halfway between two floats
    // and goes to the even one, 16777216, while 16777219 goes up to 16777220. 4294967297 is 2^32 +
    // 1, which would come out as 1 if it were held in 32 bits.
    for (std::string piece : {"0", "-0", "7", "-7", "0042", "16777216", "16777217", "16777219", "-16777217",
                              "123456789", "999999999", "-999999999", "1000000000", "4294967297"}) {
        float expectedFloat = 0;
        double expectedDouble = 0;
        // std::from_chars rounds to the nearest value and ignores the locale, which makes it the
        // yardstick for both widths.
        std::from_chars(piece.data(), piece.data() + piece.size(), expectedFloat);
        std::from_chars(piece.data(), piece.data() + piece.size(), expectedDouble);
        // The piece stands twice so that one reader takes it as a float with a separator after it,
        // then as a double at the end of the text.
        const std::string twice = piece + "|" + piece;
        FieldReader in("Test", twice);
        const float read = in.readFloat("float");
        EXPECT_EQ(read, expectedFloat) << piece;
        // -0.0f == 0.0f holds, so the comparison above can't notice a lost sign.
        EXPECT_EQ(std::signbit(read), std::signbit(expectedFloat)) << piece;
        EXPECT_EQ(in.readDouble("double"), expectedDouble) << piece;
        EXPECT_FALSE(in.hasMore()) << piece;
    }
}

TEST(SaveText, FlagsAreTrueOnlyForOne)
{
    // The flag is read as a number and compared with 1, so "01" is true while 2 and -1 are false.
    FieldReader in("Test", "1|0|2|-1|01");
    EXPECT_TRUE(in.readFlag("a"));
    EXPECT_FALSE(in.readFlag("b"));
    EXPECT_FALSE(in.readFlag("c"));
    EXPECT_FALSE(in.readFlag("d"));
    EXPECT_TRUE(in.readFlag("e"));
    // The tolerant rule turns "yes" into 0, hence false, where the standard rule would refuse the
    // piece.
    FieldReader tolerant("Test", "yes", '|', NumberRule::Tolerant);
    EXPECT_FALSE(tolerant.readFlag("flag"));
}

TEST(SaveText, CountsAreBoundedByThePiecesLeft)
{
    {
        // The lenient rule takes the leading digits of "3x", and the three pieces behind it are
        // just enough.
        FieldReader in("Test", "3x|a|b|c");
        EXPECT_EQ(in.readCount("count", CountRule::Lenient), 3u);
    }
    // Without a digit at the very start the lenient count is 0. This covers " 1" too, although
    // readInt skips such a blank.
    for (std::string text : {"x|a", "-2|a", "|a", " 1|a"}) {
        FieldReader in("Test", text);
        EXPECT_EQ(in.readCount("count", CountRule::Lenient), 0u) << text;
    }
    {
        // Two entries of two pieces each need four pieces, exactly what is left.
        FieldReader in("Test", "2|k|v|k|v");
        EXPECT_EQ(in.readCount("count", CountRule::Standard, 2), 2u);
    }
    // A text whose count must be refused, the rule to read it by and the number of pieces one
    // entry takes.
    struct Bad
    {
        std::string text;
        CountRule rule;
        std::size_t piecesEach;
    };
    // "4|a|b|c" asks for four pieces and has three; "2|k|v|k" needs 2 * 2 and has three. Lenient
    // forgives a missing number but not one that is too large, so a damaged count can't make the
    // caller expect more entries than the text holds.
    const std::vector<Bad> bad{
        {"4|a|b|c", CountRule::Lenient, 1},    {"2|k|v|k", CountRule::Standard, 2},
        {"-1|a", CountRule::Standard, 1},      {"x|a", CountRule::Standard, 1},
        {"4294967295", CountRule::Lenient, 1}, {"99999999999999999999999999", CountRule::Lenient, 1},
        {"", CountRule::Standard, 1},
    };
    for (const Bad& b : bad) {
        FieldReader in("Test", b.text);
        EXPECT_THROW(in.readCount("count", b.rule, b.piecesEach), SaveTextError) << b.text;
    }
    FieldReader fixed("Test", "25");
    // 25 is one above the limit of 24 that the caller sets.
    EXPECT_THROW(fixed.readCountUpTo("slots", CountRule::Standard, 24), SaveTextError);
}

TEST(SaveText, ErrorsNameTheComponentAndField)
{
    FieldReader in("Health", "8");
    // Uses up the only piece, so the next read finds the text at its end.
    in.readInt("current");
    try {
        in.readFloat("maximum");
        // Reached only if the read did not throw; FAIL() then marks the test as failed and
        // returns.
        FAIL() << "no error";
    } catch (const SaveTextError& error) {
        EXPECT_STREQ(error.what(), "Health save text, field 'maximum': missing (the text ends before it)");
    }

    FieldReader outer("Bounty", "1|2*x");
    // The count must be taken first, as the reader hands out pieces strictly in order; "2*x" then
    // becomes the record.
    outer.readCount("entryCount", CountRule::Lenient);
    // The record's reader keeps the component name and puts "entry." before its own field names,
    // so the message below gives the full path.
    FieldReader entry = outer.readRecord("entry", '*');
    entry.readInt("crimeType");
    try {
        entry.readUInt("victim");
        FAIL() << "no error";
    } catch (const SaveTextError& error) {
        EXPECT_STREQ(error.what(), "Bounty save text, field 'entry.victim': not a number: 'x'");
    }
}

TEST(SaveText, ErrorsShortenLongPieces)
{
    const std::string longPiece(5000, 'z');
    FieldReader in("Test", longPiece);
    try {
        in.readInt("number");
        FAIL() << "no error";
    } catch (const SaveTextError& error) {
        // The piece alone has 5000 characters, so the message can hold no more than a short part
        // of it.
        EXPECT_LT(std::string(error.what()).size(), 120u);
    }
}

TEST(SaveText, TextsWithoutSpecialCharactersAreWrittenAsTheyAre)
{
    // A '%' stays as it is when what follows can't be taken for an escape: "%2" is too short, and
    // "%7c" has a lower-case digit.
    for (std::string text : {"", "Bob", "Old Bob the Tall", "100%", "50% off", "C:\\path\\name", "%7c lower",
                             "%", "%%", "%2", "Ærø Ünïcødé ✓", "-1", "a\tb"}) {
        EXPECT_EQ(escapeText(text), text);
        EXPECT_EQ(unescapeText(text), text);
    }
}

TEST(SaveText, FreeTextRoundTripsWithoutSeparators)
{
    // Several texts already contain what looks like an escape. Their '%' must be escaped too, or
    // the literal "%7C" would come back as '|'.
    const std::vector<std::string> texts{"Bob|the*Great", "a,b+c&d;e", "line\nbreak\r\n", "%7C", "%|",
                                         "%%7C",          "%2%7C",     "|*,+&;\n\r%",     "%25", "50%|%2A",
                                         "end%",          "%0A%0D",    "a^b%5E"};
    for (const std::string& text : texts) {
        const std::string escaped = escapeText(text);
        // None of the separators or line breaks may survive, as a single one would split the field
        // when the line is read.
        EXPECT_EQ(escaped.find_first_of("|*,+&^;\n\r"), std::string::npos) << escaped;
        EXPECT_EQ(unescapeText(escaped), text) << escaped;
    }
    EXPECT_EQ(escapeText("Bob|the Great"), "Bob%7Cthe Great");
    // Each escaped character at each place of a longer text, among its first eight bytes, the next eight
    // and the rest, beside bytes past 127 (a lone "%" stays as it is).
    const std::vector<std::pair<char, std::string>> escaped{
        {'|', "%7C"}, {'*', "%2A"}, {',', "%2C"},  {'+', "%2B"},  {'&', "%26"},
        {'^', "%5E"}, {';', "%3B"}, {'\n', "%0A"}, {'\r', "%0D"}, {'%', "%"}};
    // Sixteen bytes past 127 and three letters give the same length of 19 as the other filler. A
    // 'z' can follow \xAB directly because it is no hex digit and so ends the escape.
    const std::string highBytes = "\xC3\xA9\xFC\xAC\xFB\x8A\xA5\xDE\xFF\x80\xAA\xA6\xBB\x8D\xAC\xABzzz";
    for (const std::string& filler : {std::string(19, 'a'), highBytes})
        for (const auto& [character, code] : escaped)
            for (std::size_t at = 0; at < filler.size(); ++at) {
                std::string text = filler;
                text[at] = character;
                // Only the replaced character may change; the text before and after it must come
                // through byte for byte.
                EXPECT_EQ(escapeText(text), text.substr(0, at) + code + text.substr(at + 1))
                    << at << character;
            }
    // \xFC differs from '|' in its high bit alone, so a search that drops this bit would wrongly
    // escape all nineteen.
    EXPECT_EQ(escapeText(std::string(19, '\xFC')), std::string(19, '\xFC'));

    // The '|' inside the first text is escaped, so the line splits into two pieces, not three.
    const std::string line = FieldWriter().addText("a|b").addText("c*d").str();
    FieldReader in("Test", line);
    EXPECT_EQ(in.readText("first"), "a|b");
    EXPECT_EQ(in.readText("second"), "c*d");
    EXPECT_FALSE(in.hasMore());

    // Read into a string that held a longer text before, with and without escapes, and an empty piece.
    const std::string fields = FieldWriter().addText("Bob|the*Great").addText("").addText("50% off").str();
    FieldReader into("Test", fields);
    // The old content is longer than any text read into it, so leftover characters would show. The
    // empty piece must clear the string as well.
    std::string text = "a text longer than the first one read into it";
    for (const std::string& expected : {std::string("Bob|the*Great"), std::string(), std::string("50% off")}) {
        into.readTextInto("text", text);
        EXPECT_EQ(text, expected);
    }
    EXPECT_FALSE(into.hasMore());
    EXPECT_THROW(into.readTextInto("text", text), SaveTextError);
}

// The pieces left are counted when first asked, after any number of pieces were taken, and kept right
// as more are taken by any reader.
TEST(SaveText, PiecesLeftAreRightWheneverAsked)
{
    // Six pieces, the third of them empty.
    const std::string text = "1|22||abc|-4|x";
    // The first call to remaining() comes after 0 to 6 skips, so each possible starting point for
    // the count is tried.
    for (std::size_t taken = 0; taken <= 6; ++taken) {
        FieldReader in("Test", text);
        for (std::size_t i = 0; i < taken; ++i)
            in.skip("piece");
        EXPECT_EQ(in.remaining(), 6 - taken) << taken;
        for (std::size_t left = 6 - taken; left > 0; --left) {
            EXPECT_TRUE(in.hasMore());
            // From here the count has been asked for once and must drop by one with each piece
            // taken.
            EXPECT_EQ(in.remaining(), left);
            in.readRaw("piece");
        }
        EXPECT_FALSE(in.hasMore());
        EXPECT_EQ(in.remaining(), 0u);
    }
    // Numbers read in one scan count as pieces taken like any other.
    FieldReader numbers("Test", "5|-6|1|8");
    EXPECT_EQ(numbers.remaining(), 4u);
    EXPECT_EQ(numbers.readUInt("a"), 5u);
    EXPECT_EQ(numbers.readInt("b"), -6);
    EXPECT_EQ(numbers.remaining(), 2u);
    // The count of 1 is allowed because one piece, "8", still follows.
    EXPECT_EQ(numbers.readCount("count", CountRule::Standard), 1u);
    EXPECT_EQ(numbers.readUInt("c"), 8u);
    EXPECT_FALSE(numbers.hasMore());
    EXPECT_THROW(numbers.readUInt("d"), SaveTextError);
}

// A list of ids reads as its ids one by one would: plain digits, and pieces only the general rules read.
TEST(SaveText, ListsOfIdsReadAsEachIdAlone)
{
    // Mixes short plain numbers with pieces that need the general rules: a sign that wraps, a tail
    // after the digits, a leading blank and a ten-digit number.
    const std::string text = "5|007|4000000000|-3|12x| 9|0|123456789";
    std::vector<std::uint32_t> alone;
    FieldReader one("Test", text);
    while (one.hasMore())
        alone.push_back(one.readUInt("id"));
    // The slots start as 1, a value that does not occur in the expected list, so a slot left
    // unwritten would show.
    std::vector<std::uint32_t> listed(alone.size(), 1);
    FieldReader list("Test", text);
    // The caller provides the storage, and the reader fills exactly the number of slots it is
    // given.
    list.readUInts("ids", listed.data(), listed.size());
    EXPECT_EQ(listed, alone);
    EXPECT_EQ(listed, (std::vector<std::uint32_t>{5, 7, 4000000000u, 4294967293u, 12, 9, 0, 123456789}));
    EXPECT_FALSE(list.hasMore());

    // One text is a piece short, one has a word in the middle and one a number of 2^32; three ids
    // are asked of each.
    for (std::string bad : {"1|2", "1|x|3", "1|4294967296|3"}) {
        FieldReader in("Test", bad);
        std::uint32_t ids[3] = {};
        EXPECT_THROW(in.readUInts("ids", ids, 3), SaveTextError) << bad;
    }
}

} // namespace
