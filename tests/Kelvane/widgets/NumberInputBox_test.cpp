#include "Kelvane/widgets/FloatInputBox.h"
#include "Kelvane/widgets/IntegerInputBox.h"

#include <gtest/gtest.h>

#include <string>

TEST(IntegerInputBox, ValueAndCommittedText)
{
    struct Case
    {
        std::string text;
        int minimum, maximum;
        int value;
        std::string committed;
    };
    const Case cases[] = {
        {"42", -100, 100, 42, "42"}, {"-", -100, 100, 0, "0"},           {"", -100, 100, 0, "0"},
        {"12a", -100, 100, 0, "0"},  {"99999999999", -100, 100, 0, "0"}, // too large to convert
        {"0", 1, 100, 1, "1"},       {"500", 1, 100, 100, "100"},        {"-7", 1, 100, 1, "1"},
        {"1-2", -100, 100, 1, "1"}, // the leading integer
        {"--3", -100, 100, 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Kelvane::IntegerInputBox box;
        EXPECT_TRUE(box.singleLine);
        EXPECT_EQ(box.maxLength, 9);
        box.minimum = c.minimum;
        box.maximum = c.maximum;
        box.text = c.text;
        EXPECT_EQ(box.getValue(), c.value);
        box.applyFilter();
        EXPECT_EQ(box.text, c.committed);
    }
}

TEST(FloatInputBox, ValueAndCommittedText)
{
    struct Case
    {
        std::string text;
        int precision;
        float value;
        std::string committed;
    };
    const Case cases[] = {
        {"3.14159", 2, 3.14159f, "3.14"},
        {"0.0", 2, 0.0f, "0.0"}, // zero keeps the text as typed
        {"", 2, 0.0f, ""},
        {"-", 2, 0.0f, "-"},
        {"1e5", 2, 0.0f, "1e5"},
        {".", 2, 0.0f, "."},
        {"250", 1, 250.0f, "100.0"}, // clamped when committed
        {"-2.5", 3, -2.5f, "-1.000"},
        {"1.5.2", 2, 1.5f, "1.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Kelvane::FloatInputBox box;
        EXPECT_TRUE(box.singleLine);
        EXPECT_EQ(box.maxLength, -1);
        box.minimum = -1.0f;
        box.maximum = 100.0f;
        box.precision = c.precision;
        box.text = c.text;
        EXPECT_FLOAT_EQ(box.getValue(), c.value);
        box.applyFilter();
        EXPECT_EQ(box.text, c.committed);
    }
}
