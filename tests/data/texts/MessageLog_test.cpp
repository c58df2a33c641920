/*
 * Pins down how a message log stores its lines and turns them into one marked-up text. Lines go in
 * through add, which trims the list and may mirror the line, and blockText wraps the newest ones
 * in colour tags joined by newlines.
 */
#include <gtest/gtest.h>

#include "data/texts/ColorText.h"
#include "data/texts/MessageLog.h"

using Kelvane::Color;
using Kelvane::TextLabel;

namespace {

MessageLog logOf(int count)
{
    MessageLog log;
    for (int i = 1; i <= count; ++i)
        log.add(TextLabel(std::to_string(i), Color(1, 2, 3, 4), 0));
    return log;
}

TEST(ColorText, WritesTheBytesOfThePackedColourInDecimal)
{
    EXPECT_EQ(colorText("abc", Color(255, 0, 10, 128).packed()), "[color=255,0,10,128]abc[/color]");
    EXPECT_EQ(colorText("", 0), "[color=0,0,0,0][/color]");
}

TEST(MessageLog, KeepsTheNewest500BeforeAnAppend)
{
    // Trimming comes before the append, so the list may hold 501 lines. The 501st finds 500 and
    // drops nothing; the 502nd finds 501, drops "1" and brings the size back to 501.
    MessageLog log = logOf(500);
    log.add(TextLabel("501", Color(), 0));
    ASSERT_EQ(log.lines.size(), 501u);
    EXPECT_EQ(log.lines.front().text, "1");

    log.add(TextLabel("502", Color(), 0));
    ASSERT_EQ(log.lines.size(), 501u);
    EXPECT_EQ(log.lines.front().text, "2");
    EXPECT_EQ(log.lines.back().text, "502");
}

TEST(MessageLog, MirrorCopiesAddedLinesToTheSecondList)
{
    MessageLog log;
    log.add(TextLabel("before", Color(), 0));
    log.mirror = true;
    log.add(TextLabel("after", Color(), 0));
    ASSERT_EQ(log.secondLines.size(), 1u);
    EXPECT_EQ(log.secondLines[0].text, "after");
}

TEST(MessageLog, BlockTextColoursEachOfTheNewest50Lines)
{
    MessageLog log;
    log.add(TextLabel("a", Color(1, 2, 3, 4), 0));
    log.add(TextLabel("b", Color(5, 6, 7, 8), 0));
    log.add(TextLabel("c", Color(9, 10, 11, 12), 0));
    EXPECT_EQ(log.blockText(),
              "[color=1,2,3,4]a[/color]\n[color=5,6,7,8]b[/color]\n[color=9,10,11,12]c[/color]");

    const std::string eighty = logOf(80).blockText();
    // rfind with position 0 tests for a prefix. Of 80 lines the oldest 30 are left out, so the
    // text starts at 31.
    EXPECT_EQ(eighty.rfind("[color=1,2,3,4]31[/color]", 0), 0u);
    EXPECT_EQ(eighty.find("[color=1,2,3,4]30["), std::string::npos);
    EXPECT_NE(eighty.find("\n[color=1,2,3,4]80[/color]"), std::string::npos);
    EXPECT_EQ(MessageLog().blockText(), "");
}

TEST(MessageLog, TheTwoLogsAreDistinctAndKnowTheirWidth)
{
    EXPECT_NE(&MessageLog::instance(), &MessageLog::secondaryInstance());
    EXPECT_GT(MessageLog::instance().width, 0);
    EXPECT_EQ(MessageLog().width, -1);
}

} // namespace
