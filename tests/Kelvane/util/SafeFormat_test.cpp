/*
 * Checks that a text which is malformed, asks for too much or passes the frame's budget comes back
 * exactly as written, with one log line however often it is used. Two things outlive a call: which
 * texts were already logged, and how much was formatted since beginFormatFrame. The order of calls
 * therefore matters, and the log is captured around each group of them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Kelvane/log/LogCapture.h"
#include "Kelvane/util/SafeFormat.h"

namespace {

TEST(SafeFormat, FormatsWellFormedTexts)
{
    EXPECT_EQ(Kelvane::safeFormat("{} hits {} for {}.", "Wolf", std::string("you"), 7),
              "Wolf hits you for 7.");
    // Arguments the text does not use are left out, as fmt does.
    EXPECT_EQ(Kelvane::safeFormat("No placeholders", 1), "No placeholders");
}

TEST(SafeFormat, MalformedTextsComeBackUnformattedAndAreLoggedOnce)
{
    // In order: an unclosed brace, two fields for one argument, an integer type for a string, an
    // index past the arguments and a lone closing brace.
    const char* malformed[] = {"Stray { brace", "{} and {}", "{:d}", "{2}", "closing } alone"};
    for (const char* text : malformed) {
        LogCapture log;
        EXPECT_EQ(Kelvane::safeFormat(text, "word"), text);
        EXPECT_EQ(Kelvane::safeFormat(text, "word"), text);
        const std::string written = log.text();
        EXPECT_NE(written.find(text), std::string::npos) << text;
        // The first newline being the last character means exactly one line. An empty log would
        // pass too, as npos equals 0 - 1, but the check above rules that out.
        EXPECT_EQ(written.find('\n'), written.size() - 1) << "logged more than once: " << written;
    }
}

TEST(SafeFormat, TextsAskingForTooMuchComeBackUnformattedAndAreLoggedOnce)
{
    struct HostileText
    {
        std::string format;
        int number;
        std::string cause;
    };
    std::string manyFields;
    std::string emptyFields;
    for (int i = 0; i < 300; ++i)
        manyFields += "{0:>250}";
    for (int i = 0; i < 2000; ++i)
        emptyFields += "{}";
    // 257 is the first width refused, and a width taken from an argument is refused even when it
    // is only 5. The first text also lacks a second argument, yet the width is the cause logged.
    const HostileText hostile[] = {
        {"{} {:>999999999}", 1, "width or precision above 256"},
        {"{:>257}", 1, "width or precision above 256"},
        {"{:0999999999999999999999}", 1, "width or precision above 256"},
        {"{:.999999999f}", 1, "width or precision above 256"},
        {"{0:{0}}", 1000000000, "width or precision taken from an argument"},
        {"{0:.{0}}", 1000000000, "width or precision taken from an argument"},
        {"{0:>{0}}", 5, "width or precision taken from an argument"},
        {manyFields, 7, "more than 64 replacement fields"},
        {emptyFields, 7, "more than 64 replacement fields"},
    };
    for (const HostileText& text : hostile) {
        SCOPED_TRACE(text.format.substr(0, 40));
        LogCapture log;
        EXPECT_EQ(Kelvane::safeFormat(text.format, text.number), text.format);
        EXPECT_EQ(Kelvane::safeFormat(text.format, text.number), text.format);
        const std::string written = log.text();
        EXPECT_NE(written.find(text.cause), std::string::npos) << written.substr(0, 200);
        EXPECT_EQ(written.find('\n'), written.size() - 1) << "logged more than once";
    }
}

TEST(SafeFormat, WidthsWithinTheCapAndPrintfMarksFormatAsWritten)
{
    LogCapture log;
    EXPECT_EQ(Kelvane::safeFormat("{:>256}", 'x'), std::string(255, ' ') + "x");
    EXPECT_EQ(Kelvane::safeFormat("{:.2f}%n", 1.5), "1.50%n");
    // Doubled braces are literal, so the huge width inside them belongs to no field, and percent
    // marks have no meaning here.
    EXPECT_EQ(Kelvane::safeFormat("%n%s {{:>999999999}} {}", 3), "%n%s {:>999999999} 3");
    EXPECT_EQ(log.text(), "");
}

} // namespace

TEST(SafeFormat, TheTextsOfOneDrawnFrameHaveABudgetAndTheRestIsShownAsWritten)
{
    std::string wide;
    for (std::size_t i = 0; i < Kelvane::kMaxFormatFields; ++i)
        wide += "{0:>256}";
    // A wide text yields 256 characters per field: with 64 fields that is 16384, so 64 such texts
    // fill the 1048576 exactly.
    const std::size_t fits = Kelvane::kMaxFormattedBytesPerFrame / (256 * Kelvane::kMaxFormatFields);
    LogCapture log;
    Kelvane::beginFormatFrame();
    for (std::size_t i = 0; i < fits; ++i)
        EXPECT_EQ(Kelvane::safeFormat(wide, 1).size(), 256 * Kelvane::kMaxFormatFields) << i;
    EXPECT_EQ(Kelvane::safeFormat(wide, 1), wide) << "past the budget";
    EXPECT_EQ(Kelvane::safeFormat(wide, 1), wide);
    // Once the budget is passed, even a short text is shown raw until the frame ends.
    EXPECT_EQ(Kelvane::safeFormat("{} apples", 3), "{} apples") << "nothing more this frame";
    Kelvane::endFormatFrame();
    EXPECT_EQ(Kelvane::safeFormat(wide, 1).size(), 256 * Kelvane::kMaxFormatFields) << "no budget outside a frame";
    Kelvane::beginFormatFrame();
    EXPECT_EQ(Kelvane::safeFormat(wide, 1).size(), 256 * Kelvane::kMaxFormatFields) << "a new frame, a new budget";
    Kelvane::endFormatFrame();
    const std::string written = log.text();
    EXPECT_THAT(written, testing::HasSubstr("the texts of one frame passed 1048576 characters"));
    // Two lines for three refusals: the wide text, refused twice, and the short one.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2) << "each text logged once";
}
