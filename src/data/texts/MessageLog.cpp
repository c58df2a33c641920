/*
 * Keeps two independent logs of coloured lines and draws the newest lines of one as a single block
 * of wrapped text. Drawing measures how many rows each recent line takes, works out where those
 * rows fall, and hands the renderer just the stretch of lines that shows. Row counts are cached
 * between frames and start again when the width or font changes. Vertical positions grow upwards,
 * so later lines have smaller ones.
 */
#include "data/texts/MessageLog.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "data/texts/ColorText.h"

namespace {

// Runs once for each log, on first access, so a later change of interface scale does not reach the
// width by itself; a scale of 2 gives 950 pixels.
MessageLog makeLog()
{
    MessageLog log;
    log.width = static_cast<int>(GlobalSettings::instance().getUiScale() * 475.0f);
    return log;
}

} // namespace

MessageLog& MessageLog::instance()
{
    static MessageLog log = makeLog();
    return log;
}

MessageLog& MessageLog::secondaryInstance()
{
    static MessageLog log = makeLog();
    return log;
}

void MessageLog::add(const Kelvane::TextLabel& line)
{
    if (lines.size() > maxLines)
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(maxLines));
    lines.push_back(line);
    ++added;
    if (mirror)
        secondLines.push_back(line);
}

std::string MessageLog::blockText() const
{
    const std::size_t first = lines.size() > drawnLines ? lines.size() - drawnLines : 0;
    std::string text;
    for (std::size_t i = first; i < lines.size(); ++i) {
        if (i != first)
            text += '\n';
        text += colorText(lines[i].text, lines[i].color.packed());
    }
    return text;
}

int MessageLog::rowsOf(Kelvane::Renderer& renderer, const Kelvane::TextLabel& line, int wrapWidth,
                       Kelvane::Color defaultColor) const
{
    const Kelvane::SpriteFont& font = renderer.getCurrentFont();
    // The text alone is the cache key, so the width and font behind the counts have to match or
    // all of them are thrown away. The limit of 2000 entries sheds the texts of lines long
    // dropped.
    if (rowCountsWidth != wrapWidth || rowCountsFont != &font || rowCountsLineHeight != font.lineHeight() ||
        rowCounts.size() > 4 * maxLines) {
        rowCounts.clear();
        rowCountsWidth = wrapWidth;
        rowCountsFont = &font;
        rowCountsLineHeight = font.lineHeight();
    }
    const auto known = rowCounts.find(line.text);
    if (known != rowCounts.end())
        return known->second;
    Kelvane::TextLabel alone(colorText(line.text, line.color.packed()), defaultColor, 0);
    alone.wrapWidth = wrapWidth;
    const int lineHeight = font.lineHeight();
    // A measured height of 60 with a line height of 20 is 3 rows; a font without height counts as
    // one row, which avoids a division by zero.
    const int rows = lineHeight > 0 ? static_cast<int>(renderer.measureText(alone).y) / lineHeight : 1;
    rowCounts.emplace(line.text, rows);
    return rows;
}

float MessageLog::draw(Kelvane::Renderer& renderer, glm::vec2 position, const Kelvane::Rect& area,
                       int scrollOffset, float depth, Kelvane::Color defaultColor) const
{
    if (lines.empty())
        return 0.0f;
    const std::size_t first = lines.size() > drawnLines ? lines.size() - drawnLines : 0;
    const int wrapWidth = static_cast<int>(area.width);
    const auto lineHeight = static_cast<float>(renderer.getFontHeight());
    // Each line wraps on its own, as the rows of the whole block do, so the rows add up to its height.
    std::vector<int> rows;
    rows.reserve(lines.size() - first);
    int totalRows = 0;
    for (std::size_t i = first; i < lines.size(); ++i) {
        const int measured = rowsOf(renderer, lines[i], wrapWidth, defaultColor);
        // A lone line with nothing to show makes an empty block, which measures nothing; among others
        // it still takes its row.
        if (measured == 0 && lines.size() - first == 1)
            return 0.0f;
        rows.push_back(std::max(1, measured));
        totalRows += rows.back();
    }
    // Three rows of 20 at position.y 100 give a height of 60 and a top row at 140, so the last row
    // sits at 100; a scroll offset of 20 moves them all down by 20.
    const float height = lineHeight * static_cast<float>(totalRows);
    // The top row of the whole block; row k lies k line heights below it.
    const float top = position.y + height - lineHeight - static_cast<float>(scrollOffset);

    // A row shows when a glyph of it, one line high, keeps some height inside the area.
    const bool clipping = area.width >= 1.0f && area.height >= 1.0f;
    const auto rowShows = [&](int row) {
        const float y = top - lineHeight * static_cast<float>(row);
        return !clipping || (y + lineHeight > area.y() && y < area.y() + area.height);
    };
    // The size of rows marks that nothing was found yet. Rows only descend, so the lines that show
    // follow one another and a single range holds them.
    std::size_t shownFrom = rows.size();
    std::size_t shownTo = 0;
    int firstRowOfShown = 0;
    int row = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        bool shows = false;
        for (int r = 0; r < rows[i] && !shows; ++r)
            shows = rowShows(row + r);
        if (shows) {
            if (shownFrom == rows.size()) {
                shownFrom = i;
                firstRowOfShown = row;
            }
            shownTo = i + 1;
        }
        row += rows[i];
    }
    // Scrolled out of view, the block still reports its full height, so the scroll range does not
    // collapse.
    if (shownFrom == rows.size())
        return height;

    std::string text;
    for (std::size_t i = shownFrom; i < shownTo; ++i) {
        if (i != shownFrom)
            text += '\n';
        const Kelvane::TextLabel& line = lines[first + i];
        text += colorText(line.text, line.color.packed());
    }
    Kelvane::TextLabel block(std::move(text), defaultColor, 0);
    block.wrapWidth = wrapWidth;
    // A line is drawn whole even if just its last row shows, so the block starts at that line's
    // first row: after lines of 2 and 1 rows, three line heights below top.
    const glm::vec2 at{position.x, top - lineHeight * static_cast<float>(firstRowOfShown)};
    renderer.drawTextAt(block, at, area, depth, {-1.0f, -1.0f});
    return height;
}
