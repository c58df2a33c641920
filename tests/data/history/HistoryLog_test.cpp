// Names from players and mods reach the history's log lines with their control characters escaped.

#include "data/history/HistoryLog.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

TEST(HistoryLog, LoggedNamesEscapeOnlyWhatCouldBreakALine)
{
    struct Case
    {
        std::string name;
        std::string logged;
    };
    for (const Case& c : std::vector<Case>{
             {"Oakford", "Oakford"},
             {"", ""},
             {"M\xc3\xa6rin \xe5\x8c\x97", "M\xc3\xa6rin \xe5\x8c\x97"},
             {"a\\b", "a\\\\b"},
             // Longer than a word: what is escaped inside a word and after the last, and the bytes beside it.
             {"Lord of the [Far] ~Isles\x80\xff", "Lord of the [Far] ~Isles\x80\xff"},
             {"Lord of the\x1f Isles", "Lord of the\\x1f Isles"},
             {"Lord of the Isles\\", "Lord of the Isles\\\\"},
             {"Lord\x7f of the Isles", "Lord\\x7f of the Isles"},
             {"Lord of \\the Isles", "Lord of \\\\the Isles"},
             {"two\nlines\r\tend", "two\\nlines\\r\\tend"},
             {std::string("nul\0bell\x07"
                          "del\x7f",
                          13),
              "nul\\x00bell\\x07del\\x7f"},
         }) {
        EXPECT_EQ(loggedName(c.name), c.logged) << c.logged;
        std::string line = "Family [3] ";
        appendLoggedName(line, c.name);
        EXPECT_EQ(line, "Family [3] " + c.logged) << "appended after what the line holds";
        std::string named = "Family ";
        appendNamed(named, 3, c.name);
        EXPECT_EQ(named, line) << "named by id and name";
        std::string byText = "Family ";
        appendNamed(byText, std::string_view("3"), c.name);
        EXPECT_EQ(byText, line) << "named by a text id and name";
    }
}

// Lines put together by hand read as the format strings they replaced wrote them.
TEST(HistoryLog, HandBuiltNumbersReadAsTheirFormats)
{
    for (const std::int64_t whole : {std::int64_t{0}, std::int64_t{-7}, std::int64_t{1234567},
                                     std::numeric_limits<std::int64_t>::min()}) {
        std::string line = "x";
        appendWhole(line, whole);
        EXPECT_EQ(line, fmt::format("x{}", whole));
    }
    // Halves of a hundredth and of a tenth, as halved chances land on, round as the format rounds them.
    for (const double amount :
         {0.0, -0.0, 0.125, 0.375, 0.005, 2.675, 0.25, 0.05, 0.15, 1e-7, 1e-5, 0.999, 99.995, 12.0, -3.25,
          1e15, 1e16, 123456789.125, std::numeric_limits<double>::infinity()}) {
        std::string tenths = "x";
        appendTenths(tenths, amount);
        EXPECT_EQ(tenths, fmt::format("x{:.1f}", amount)) << amount;
        std::string hundredths = "x";
        appendHundredths(hundredths, amount);
        EXPECT_EQ(hundredths, fmt::format("x{:.2f}", amount)) << amount;
        std::string plain = "x";
        appendAmount(plain, amount);
        EXPECT_EQ(plain, fmt::format("x{}", amount)) << amount;
    }
}

} // namespace
