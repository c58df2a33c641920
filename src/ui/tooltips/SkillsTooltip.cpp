/*
 * Lays out one card in interface-scaled pixels and draws it in a single pass, keeping nothing
 * between calls. It leaves early with an empty rectangle when there is nothing to show, then
 * measures the name, works out how many columns fit the card's width, and gets the rows and the
 * height from the number of learnt skills. The wanted rectangle goes through fitCardToWindow, and
 * everything drawn afterwards is placed from the rectangle that comes back, so background, rule,
 * title and grid move together. The y axis points up: a card's top is its y plus its height.
 */
#include "ui/tooltips/SkillsTooltip.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/TextLabel.h"
#include "components/Name.h"
#include "components/Skills.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "ui/tooltips/CardTexts.h"
#include "ui/tooltips/CardWindow.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int kSkillsCardImage = 15;
constexpr int kSkillsRuleImage = 17;
constexpr int kLevelBoxImage = 162;
const Kelvane::Rect kSkillsWholeTexture(0.0f, 0.0f, 1.0f, 1.0f);

// The learnt skills (level 1 or more) in the order of their ids.
std::vector<std::pair<std::string, int>> learntSkills(Manager& manager, int entity)
{
    std::vector<std::pair<std::string, int>> learnt;
    // Without the component the list stays empty, which gives zero rows and a card with only the
    // name and the rule.
    if (!manager.has<Skills>(entity))
        return learnt;
    for (const auto& [id, level] : manager.getComponent<Skills>(entity).levels)
        if (level >= 1)
            learnt.emplace_back(id, level);
    return learnt;
}

} // namespace

Kelvane::Rect drawSkillsTooltip(Kelvane::Renderer& renderer, Manager& manager, int entity, const Kelvane::Rect& element)
{
    if (entity == 0 || !manager.has<Name>(entity))
        return Kelvane::Rect();
    const HoverCard hoverCard(renderer, element);
    if (!hoverCard.shown())
        return Kelvane::Rect();
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Texture& background = assets.getUiImage(kSkillsCardImage);
    const Kelvane::Texture& rule = assets.getUiImage(kSkillsRuleImage);
    const Kelvane::Texture& levelBox = assets.getUiImage(kLevelBoxImage);
    const float s = GlobalSettings::instance().getUiScale();
    // At s = 3, q is 2, an icon is 60 pixels wide and the pitch is 72.
    const float q = s / 1.5f;
    const float icon = std::floor(30.0f * q);
    const float pV = std::floor(4.0f * s);
    const float pH = std::floor(7.0f * s);
    const float pitch = 4.0f * s + icon;
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    const glm::vec2 window = GlobalSettings::instance().resolutionSize();

    Kelvane::TextLabel title(cardText(manager.getComponent<Name>(entity).getFullName()), Kelvane::WHITE, 0);
    const float titleHeight = renderer.measureText(title).y;
    // Below scale 3 the 450 pixels of content width stop shrinking; only the padding does.
    const float width = 2.0f * pH + std::max(s, 3.0f) * 150.0f;
    // The card's upper left corner goes 2s right of and 2s above this corner, so the card hangs
    // down from it.
    const glm::vec2 anchor = element.corners[1];
    float x = std::floor(anchor.x + 2.0f * s);
    const float y0 = std::floor(anchor.y + 2.0f * s);
    if (x + width > window.x)
        x = std::floor(window.x - 2.0f * s - width);
    else if (x < 0.0f)
        x = 0.0f;

    // Only the columns whose icons and level boxes (2s past an icon's right edge) stay 4s inside the card,
    // and every row, a partial one too.
    const int columns = std::max(1, static_cast<int>(std::floor((width - 10.0f * s - icon) / pitch)) + 1);
    const std::vector<std::pair<std::string, int>> learnt = learntSkills(manager, entity);
    // Rounds up: at s = 3 the card is 492 wide and holds 6 columns, so 12 skills take 2 rows and
    // 13 take 3. The columns are at least 1, so this cannot divide by zero.
    const int rows = (static_cast<int>(learnt.size()) + columns - 1) / columns;
    const float titleBlock = 2.0f * pV + titleHeight;
    // The grid starts 2s inside the title block, so the rule's height, the four pV and the second
    // title height remain as room under the last row.
    const float height = std::floor(static_cast<float>(rule.height) * s + 4.0f * pV + titleBlock + titleHeight +
                                    static_cast<float>(rows) * pitch);
    const Kelvane::Rect card = fitCardToWindow(Kelvane::Rect(x, y0 - height, width, height)).card;
    x = card.x();
    const float top = card.y() + card.height;

    renderer.drawTexture(card, background, 199.0f, Kelvane::WHITE, kSkillsWholeTexture, s);
    renderer.drawTexture(Kelvane::Rect(x + pH, top - pV - static_cast<float>(rule.height) - (lineHeight + 2.0f * s),
                                       width - 2.0f * pH, s),
                         rule, 199.1f, Kelvane::WHITE, kSkillsWholeTexture, s);
    const Kelvane::Rect inner(x + pH, card.y(), width - 2.0f * pH, card.height);
    drawCardText(renderer, title, {x + pH, top - pV - lineHeight}, 199.4f, inner);

    // The grid hangs from the card's top, wherever the window rules put the card.
    const float gridTop = std::floor(top - titleBlock + 2.0f * s);
    Kelvane::TextLabel level("", Kelvane::WHITE, 1);
    for (std::size_t n = 0; n < learnt.size(); ++n) {
        const int row = static_cast<int>(n) / columns;
        const int column = static_cast<int>(n) % columns;
        // A rectangle's y is its lower edge, hence row + 1. With 6 columns, skill 8 lands in row
        // 1, column 2.
        const Kelvane::Rect cell(static_cast<float>(column) * pitch + 4.0f * s + x,
                                 std::floor(gridTop - static_cast<float>(row + 1) * pitch), icon, icon);
        // A skill with a negative image draws nothing, but its index still counts, so its place in
        // the grid stays empty.
        const Skill& skill = SkillDatabase::instance().getSkill(learnt[n].first);
        // A card cut to the window's height leaves out the rows it cannot hold.
        if (skill.image < 0 || cell.y() - s < card.y())
            continue;
        renderer.drawTile(cell, assets.getSkillTileSheet(learnt[n].first), skill.image, 200.0f, q, Kelvane::WHITE);
        // The box starts 8s left of the icon's right edge and is 10s wide, so it juts out by 2s,
        // and it reaches s below the icon. The column count and the row test above rely on these
        // amounts.
        const Kelvane::Rect box(std::floor(cell.x() + icon - 8.0f * s), std::floor(cell.y() - s), std::floor(10.0f * s),
                                std::floor(lineHeight + s));
        renderer.drawTexture(box, levelBox, 200.1f, Kelvane::WHITE, kSkillsWholeTexture, s);
        level.text = std::to_string(learnt[n].second);
        renderer.drawText(level, {std::floor(box.x() + box.width / 2.0f), std::floor(box.y())}, 200.2f, 0.0f, -100.0f,
                          {-1.0f, -1.0f});
    }
    return card;
}
