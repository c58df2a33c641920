/*
 * Keeps notices in two parallel vectors, texts and remaining, that must stay the same length and
 * order. add gives a notice the current lifetime, update counts it down and drops the expired, and
 * draw derives each slide and position afresh, so the column closes up by itself when an older
 * notice goes.
 */
#include "Kelvane/widgets/ToastList.h"

#include "Kelvane/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace Kelvane {

ToastList& ToastList::instance()
{
    static ToastList list;
    return list;
}

void ToastList::add(const std::string& text)
{
    texts.push_back(text);
    remaining.push_back(lifetime);
}

void ToastList::update(float elapsedMilliseconds)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        remaining[i] -= elapsedMilliseconds;
        if (remaining[i] < 0.0f)
            continue;
        // Survivors move down over the removed entries in one pass; the test keeps a string from
        // being moved onto itself.
        if (kept != i) {
            texts[kept] = std::move(texts[i]);
            remaining[kept] = remaining[i];
        }
        ++kept;
    }
    texts.resize(kept);
    remaining.resize(kept);
}

void ToastList::clear()
{
    texts.clear();
    remaining.clear();
}

void ToastList::draw(Renderer& renderer, float depth, float scale)
{
    if (texts.empty() || renderer.fonts.count(renderer.currentFont) == 0)
        return;
    const float width = 200.0f * scale;
    const float margin = 5.0f * scale;
    const float gap = 10.0f * scale;
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    const Color white(255, 255, 255, 255);
    float offset = 0.0f;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // A lifetime changed after a notice was added must not push it past either end of its slide.
        const float f = lifetime > 0.0f ? std::clamp(remaining[i] / lifetime, 0.0f, 1.0f) : 0.5f;
        // The slide is an offset to the right. With a lifetime of 3000 and scale 1, a notice with
        // 2925 left has f = 0.975 and stands half of 205 out; between 2850 and 150 it rests at 0.
        float slide = 0.0f;
        if (f < 0.05f)
            slide = (0.05f - f) / 0.05f * (margin + width);
        else if (f > 0.95f)
            slide = (f - 0.95f) / 0.05f * (margin + width);

        TextLabel label(texts[i], white, 0);
        label.wrapWidth = static_cast<int>(width - gap);
        // Measured after wrapWidth is set, so the box grows with the wrapped lines.
        const float height = 6.0f * scale + renderer.measureText(label).y;
        offset += gap + height;
        const Rect box(std::floor(anchor.x - width - margin) + slide, anchor.y - offset, width, height);
        renderer.drawTexture(box, background, depth, white, Rect(0.0f, 0.0f, 1.0f, 1.0f), scale);
        renderer.drawText(label, {box.x() + margin, box.y() + height - 3.0f * scale - lineHeight},
                          depth + 0.1f, 0.0f, -100.0f, {-1.0f, -1.0f});
    }
}

} // namespace Kelvane
