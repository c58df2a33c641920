/*
 * Draws the parts of a status bar as textures and text at fixed depths: backing at 5.1, fill and
 * trail at 5.2, frame at 5.3 and figures at 5.4. The layering therefore comes from the depths, and
 * the functions keep no state between calls. The caller supplies the rectangles, the shares and
 * the slice scale.
 */
#include "ui/hud/HudBars.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/render/Renderer.h"
#include "data/assets/AssetRegistry.h"

namespace {

constexpr int kTrailBarImage = 63;
constexpr int kBarFrameImage = 67;
constexpr int kBarBlankImage = 1;
constexpr Kelvane::Color kBarBackingTint{27, 30, 34, 255};
constexpr Kelvane::Color kFatigueBarColour{176, 101, 43, 255};

void drawStatusBarImage(Kelvane::Renderer& renderer, int image, const Kelvane::Rect& where, float depth, Kelvane::Color tint,
                  float scale)
{
    renderer.drawTexture(where, AssetRegistry::instance().getUiImage(image), depth, tint,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), scale);
}

} // namespace

void drawTrailBar(Kelvane::Renderer& renderer, const Kelvane::Rect& bar, const TrailBar& shares, float sliceScale)
{
    if (bar.width * shares.value > 0.0f) {
        // The fill ends at the lower share whichever way the value moved. For a bar 200 wide,
        // shares of 0.4 and 0.6 in either order give a fill of 80 and a trail from 80 to 120.
        const float width = bar.width * std::min(shares.value, shares.trail);
        drawStatusBarImage(renderer, kTrailBarImage, Kelvane::Rect(bar.x(), bar.y(), width, bar.height), 5.2f, shares.fill,
                     sliceScale);
    }
    const float gap = bar.width * std::fabs(shares.trail - shares.value);
    if (gap > 0.0f)
        drawStatusBarImage(renderer, kTrailBarImage,
                     Kelvane::Rect(bar.x() + bar.width * std::min(shares.value, shares.trail), bar.y(), gap, bar.height),
                     5.2f, shares.trailColour, sliceScale);
}

void drawBarBacking(Kelvane::Renderer& renderer, const Kelvane::Rect& box, float sliceScale)
{
    drawStatusBarImage(renderer, kBarFrameImage, box, 5.3f, Kelvane::WHITE, sliceScale);
    drawStatusBarImage(renderer, kBarBlankImage, box, 5.1f, kBarBackingTint, sliceScale);
}

void drawBarFigures(Kelvane::Renderer& renderer, const Kelvane::Rect& box, const std::string& text,
                    Kelvane::Color colour)
{
    Kelvane::TextLabel label(text, colour, 1);
    const auto fontHeight = static_cast<float>(renderer.getFontHeight());
    // Half the font height is taken off to centre the line: a box at y 100 with height 20 and a
    // font height of 12 puts it at 104.
    renderer.drawText(label,
                      {std::round(box.x() + box.width / 2.0f), std::round(box.y() + box.height / 2.0f - fontHeight / 2.0f)},
                      5.4f, 0.0f, -100.0f, {-1.0f, -1.0f});
}

void drawFatigueBar(Kelvane::Renderer& renderer, const Kelvane::Rect& bar, float share, float sliceScale)
{
    // The share is clamped so the bar cannot leave its box. A share of 0.25 on a width of 200
    // gives a length of 50, starting 150 from the left.
    const float length = bar.width * std::clamp(share, 0.0f, 1.0f);
    drawStatusBarImage(renderer, kTrailBarImage,
                 Kelvane::Rect(std::floor(bar.x() + bar.width - length), bar.y(), length, bar.height), 5.2f,
                 kFatigueBarColour, sliceScale);
}
