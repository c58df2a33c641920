#include "data/texts/MessageLog.h"

#include <iterator>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "data/texts/ColorText.h"

namespace {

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

float MessageLog::draw(Kelvane::Renderer& renderer, glm::vec2 position, const Kelvane::Rect& area,
                       int scrollOffset, float depth, Kelvane::Color defaultColor) const
{
    if (lines.empty())
        return 0.0f;
    Kelvane::TextLabel block(blockText(), defaultColor, 0);
    block.wrapWidth = static_cast<int>(area.width);
    const float height = renderer.measureText(block).y;
    const glm::vec2 at{position.x, position.y + height - static_cast<float>(renderer.getFontHeight()) -
                                       static_cast<float>(scrollOffset)};
    renderer.drawTextAt(block, at, area, depth, {-1.0f, -1.0f});
    return height;
}
