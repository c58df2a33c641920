/*
 * Draws the row of a card that shows weight on the left and value on the right, each with its
 * icon, and tells how high that row is. Either text may be absent and is then skipped together
 * with its icon. Both halves hang from the same icon line, so they stand level.
 */
#include "ui/tooltips/WeightValueRow.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/TextLabel.h"
#include "data/assets/AssetRegistry.h"
#include "ui/tooltips/CardTexts.h"

namespace {

constexpr int kRowWeightIconImage = 21;
constexpr int kRowCoinSheet = 25;
constexpr int kRowCoinCell = 2;
constexpr int kRowTextColour = 6;

} // namespace

void drawWeightValueTexts(Kelvane::Renderer& renderer, const std::optional<std::string>& weight,
                          const std::optional<std::string>& value, glm::vec2 leftPoint, glm::vec2 rightPoint,
                          float depth)
{
    if (!weight && !value)
        return;
    const float u = GlobalSettings::instance().getUiScale();
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    const float d = depth + 0.1f;
    const float icon = std::floor(10.0f * u);
    const AssetRegistry& assets = AssetRegistry::instance();
    // The icons hang below the given point: at scale 2 with y 100 the icon is 20 high and its
    // bottom lies at 100 - 6 - 20 = 74.
    const float iconBottom = std::floor(leftPoint.y - 3.0f * u - icon);
    Kelvane::TextLabel label("", Kelvane::WHITE, 0);
    if (weight) {
        label.set(*weight, cardColour(kRowTextColour));
        renderer.drawTexture(Kelvane::Rect(leftPoint.x, iconBottom, icon, icon), assets.getUiImage(kRowWeightIconImage),
                             d, Kelvane::WHITE);
        // Centres the line on the icon: with a line height of 16 the text above starts at 10 + 74
        // - 8 = 76.
        renderer.drawText(label,
                          {std::floor(2.0f * u + leftPoint.x + icon), std::floor(icon / 2.0f + iconBottom - lineHeight / 2.0f)},
                          d, 0.0f, -100.0f, {-1.0f, -1.0f});
    }
    if (value) {
        label.set(*value, cardColour(kRowTextColour));
        // The label is shared with the weight, so its alignment changes only after the weight is
        // drawn. The value now ends at the right point.
        label.alignment = 2;
        renderer.drawText(label, {std::floor(rightPoint.x), std::floor(5.0f * u + iconBottom - lineHeight / 2.0f)}, d,
                          0.0f, -100.0f, {-1.0f, -1.0f});
        // The coin stands left of the text, so its place depends on the measured width: right
        // point 300, width 40 and scale 2 put it at 300 - 40 - 4 - 20 = 236.
        const float width = renderer.measureText(label).x;
        renderer.drawTile(Kelvane::Rect(std::floor(rightPoint.x - width - 2.0f * u - icon), iconBottom, icon, icon),
                          assets.getTileSheet(kRowCoinSheet), kRowCoinCell, d, 1.0f, Kelvane::WHITE);
    }
}

float weightValueRowHeight(float scale, float lineHeight)
{
    // The 13 is the icon's 10 plus the gap of 3 above it. Larger fonts take over: at scale 2 a
    // line height of 16 gives 26, one of 24 gives 30.
    return std::max(lineHeight + std::floor(3.0f * scale), std::floor(13.0f * scale));
}
