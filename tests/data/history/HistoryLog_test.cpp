// Names from players and mods reach the history's log lines with their control characters escaped.

#include "data/history/HistoryLog.h"

#include <string>
#include <vector>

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
             {"two\nlines\r\tend", "two\\nlines\\r\\tend"},
             {std::string("nul\0bell\x07"
                          "del\x7f",
                          13),
              "nul\\x00bell\\x07del\\x7f"},
         })
        EXPECT_EQ(loggedName(c.name), c.logged) << c.logged;
}

} // namespace
