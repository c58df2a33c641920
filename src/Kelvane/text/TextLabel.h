#pragma once
// The unit of displayed text: text with optional mark-up, its colour, alignment, wrap width and an
// alpha pulse advanced each time the label is drawn.

#include "Kelvane/render/Color.h"

#include <string>

namespace Kelvane {

class TextLabel
{
  public:
    int alignment = 0; // 0 left, 1 centred, 2 right
    double alphaBase = 255.0;
    double pulsePhase = 4.71;
    double pulseAmplitude = 0.0;
    double pulseSpeed = 0.1;
    std::string text;
    Color color{255, 255, 255, 255};
    int wrapWidth = 0;
    bool parseMarkup = true;

    TextLabel() = default;
    TextLabel(std::string text, Color color, int alignment);

    // One pulse step; the alpha wraps (not clamped) when the pulse overshoots 255.
    Color pulseColor();
    std::string getText() const { return text; }
    void set(const std::string& newText, Color newColor);
    std::string& append(const std::string& more);
    void appendLine(const std::string& line);
    std::string& appendColorLine(const std::string& line, Color spanColor);
    std::string& appendColorText(const std::string& part, Color spanColor);
    std::string& appendLabelLine(TextLabel& other);
};

// "[color=r,g,b,a]", the opening tag of a colour span.
std::string colorTag(Color color);

} // namespace Kelvane
