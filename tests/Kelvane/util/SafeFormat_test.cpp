#include <gtest/gtest.h>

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
    const char* malformed[] = {"Stray { brace", "{} and {}", "{:d}", "{2}", "closing } alone"};
    for (const char* text : malformed) {
        LogCapture log;
        EXPECT_EQ(Kelvane::safeFormat(text, "word"), text);
        EXPECT_EQ(Kelvane::safeFormat(text, "word"), text);
        const std::string written = log.text();
        EXPECT_NE(written.find(text), std::string::npos) << text;
        EXPECT_EQ(written.find('\n'), written.size() - 1) << "logged more than once: " << written;
    }
}

} // namespace
