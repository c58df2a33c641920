#pragma once
// The in-game log of coloured lines. The main log receives the game's messages; the secondary one is
// shown on the other tab of the message-log panel. Main thread only.

#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "Kelvane/render/Color.h"
#include "Kelvane/render/Rect.h"
#include "Kelvane/text/TextLabel.h"

namespace Kelvane {
class Renderer;
}

class MessageLog
{
  public:
    static constexpr std::size_t maxLines = 500;
    static constexpr std::size_t drawnLines = 50;

    static MessageLog& instance();
    static MessageLog& secondaryInstance();

    // Before appending, a log holding more than maxLines keeps only its newest maxLines, so it never
    // holds more than maxLines + 1.
    void add(const Kelvane::TextLabel& line);

    // The newest drawnLines lines as one marked-up text, each in its own colour, one per row.
    std::string blockText() const;

    // Lays blockText out wrapped to the area's width, with its last row at the bottom, and returns its
    // height in pixels; 0 for an empty log. Only the lines with a row inside the area are drawn (all of
    // them when the area is too small to clip): what a player cannot see is neither queued nor told to
    // the text observer.
    float draw(Kelvane::Renderer& renderer, glm::vec2 position, const Kelvane::Rect& area, int scrollOffset,
               float depth, Kelvane::Color defaultColor) const;

    std::vector<Kelvane::TextLabel> lines;
    // Every line added, the dropped ones too: a reader who noted it knows how many of the kept lines are
    // newer, also when they repeat the lines before them word for word.
    std::size_t added = 0;
    std::vector<Kelvane::TextLabel> secondLines;
    // When set, every added line also goes to secondLines.
    bool mirror = false;
    bool secondFlag = true;
    // The panel width in pixels: interface scale × 475, set when the log is first reached.
    int width = -1;

  private:
    // Rows each line wraps to, by its text, for the wrap width and font they were measured with: the
    // whole log is measured every frame for the scroll range, and a line keeps its text once added.
    mutable std::unordered_map<std::string, int> rowCounts;
    mutable int rowCountsWidth = -1;
    mutable const void* rowCountsFont = nullptr;
    mutable int rowCountsLineHeight = 0;
    int rowsOf(Kelvane::Renderer& renderer, const Kelvane::TextLabel& line, int wrapWidth,
               Kelvane::Color defaultColor) const;
};
