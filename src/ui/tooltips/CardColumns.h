#pragma once
// The two columns of a card's details: captions and texts on the left, values on the right, drawn over
// the same lines. Every writer leaves both with as many lines as each other, so a value stands beside its
// caption; a left line that may wrap is copied unseen into the right column to wrap alike.

#include <algorithm>
#include <cstddef>
#include <string>

#include "Kelvane/text/TextLabel.h"
#include "ui/tooltips/CardTexts.h"

inline std::size_t lineBreaksOf(const Kelvane::TextLabel& label)
{
    return static_cast<std::size_t>(std::count(label.text.begin(), label.text.end(), '\n'));
}

struct CardColumns
{
    Kelvane::TextLabel& left;
    Kelvane::TextLabel& right;

    void blank()
    {
        left.appendLine("");
        right.appendLine("");
    }
    // A left line without a value beside it.
    void line(const std::string& text, Kelvane::Color colour)
    {
        left.appendColorLine(text, colour);
        right.appendLine("");
    }
    // A left line that may wrap.
    void wrappingLine(const std::string& text, Kelvane::Color colour)
    {
        left.appendColorLine(text, colour);
        right.appendColorLine(text, kInvisibleText);
    }
    // Pads the shorter column with blank lines.
    void level()
    {
        for (std::size_t i = lineBreaksOf(left); i < lineBreaksOf(right); ++i)
            left.appendLine("");
        for (std::size_t i = lineBreaksOf(right); i < lineBreaksOf(left); ++i)
            right.appendLine("");
    }
};
