/*
 * Checks how a label builds its text from coloured spans and how its alpha pulses. A pulse first
 * moves the phase, then writes the new alpha into the label's colour; appending another label
 * pulses that one before its colour is written out.
 */
#include "Kelvane/text/TextLabel.h"

#include <gtest/gtest.h>

#include <cmath>

using Kelvane::Color;
using Kelvane::TextLabel;

TEST(TextLabel, BuildersWriteColourSpans)
{
    TextLabel label;
    EXPECT_EQ(label.appendColorLine("Hit", Color(255, 0, 0, 255)), "\n[color=255,0,0,255]Hit[/color]");
    TextLabel inline_;
    inline_.appendColorText("Hit", Color(0, 128, 255, 7));
    EXPECT_EQ(inline_.text, "[color=0,128,255,7]Hit[/color]");
    TextLabel lines("a", Color(1, 2, 3, 4), 1);
    lines.appendLine("b");
    lines.append("c");
    EXPECT_EQ(lines.getText(), "a\nbc");
    EXPECT_EQ(lines.alignment, 1);
}

TEST(TextLabel, PulseWrapsAlphaAndOnlyRunsWithAmplitude)
{
    TextLabel still;
    still.color.a = 42;
    EXPECT_EQ(still.pulseColor().a, 42);
    EXPECT_DOUBLE_EQ(still.pulsePhase, 4.71);

    TextLabel caret;
    caret.pulseAmplitude = 127.0;
    // The phase advances before the sine is taken, so this start lands on 0.5 and the swing is 127
    // * 0.5 = 63.5.
    caret.pulsePhase = std::asin(0.5) - caret.pulseSpeed;
    EXPECT_EQ(caret.pulseColor().a, 62); // 318 keeps its low 8 bits

    TextLabel huge;
    huge.pulseAmplitude = 1e300;
    huge.pulseColor(); // must not be undefined behaviour
}

TEST(TextLabel, SetAndLabelLine)
{
    TextLabel label("keep", Color(), 0);
    // The new text is the label's own, so set must cope with a source that aliases its target.
    label.set(label.text, Color(9, 9, 9, 9));
    EXPECT_EQ(label.text, "keep");
    EXPECT_EQ(label.color, Color(9, 9, 9, 9));

    TextLabel other("x", Color(1, 2, 3, 255), 0);
    other.pulseAmplitude = 10.0;
    other.alphaBase = 100.0;
    label.appendLabelLine(other);
    // One step of 0.1 from the starting 4.71.
    EXPECT_NEAR(other.pulsePhase, 4.81, 1e-12);
    EXPECT_EQ(label.text, "keep\n[color=1,2,3," + std::to_string(other.color.a) + "]x[/color]");
    EXPECT_NE(other.color.a, 255);
}
