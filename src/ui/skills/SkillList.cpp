/*
 * Draws the list of skills with their level, potential and progress, and the total potential on
 * the title's line. drawSkillList looks up each skill's numbers through skillValue and passes them
 * to drawSkillRow, which draws the row, records its rect in skillRows and handles a press on it. A
 * press sets selectedSkill, which decides what the milestones panel shows. Each method that
 * changes the font puts the previous one back, since text is measured with whichever font is
 * current.
 */
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "Kelvane/log/Logger.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Skills.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "ui/frontend/PageLayout.h"
#include "ui/skills/SkillsFrame.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int kSkillListTitle = 382;
constexpr int kSkillProgressWord = 391;
constexpr int kPotentialCapMessage = 263;
constexpr int kRowFont = 1;
constexpr int kPotentialFont = 2;
constexpr int kRowColour = 1;
constexpr int kRowBorderImage = 152;
constexpr int kRowHoverImage = 153;
constexpr int kRowSelectedImage = 154;
constexpr int kSkillLevelBoxImage = 148;
constexpr int kSkillLevelBoxHoverImage = 149;
constexpr int kSkillBarBorderImage = 164;
constexpr int kSkillBarFillImage = 165;
const Kelvane::Rect kSkillRowTexture(0.0f, 0.0f, 1.0f, 1.0f);

} // namespace

// A skill's share towards its next level: nothing when the table asks for nothing.
float skillProgressFraction(int experience, int required)
{
    return required > 0 ? static_cast<float>(experience) / static_cast<float>(required) : 0.0f;
}

// Having 50 of 200 ends in "50/200 (25.00%)". The share is not capped here, so 300 of 200 reads
// 150.00%; only the bar is limited to its full length.
std::string skillProgressLine(const std::string& progressWord, int experience, int required)
{
    return Kelvane::safeFormat("{} {}/{} ({:.2f}%)", progressWord, experience, required,
                               100.0f * skillProgressFraction(experience, required));
}

// Reads one number of one skill; `what` serves only for the report when the entry is missing.
int SkillsScreen::skillValue(const SkillTable& values, const std::string& id, const char* what)
{
    const auto found = values.find(id);
    if (found != values.end())
        return found->second;
    // Called on every frame, so each gap is reported once. The key joins the kind of value and the
    // skill, which keeps a missing level and a missing potential of one skill apart.
    if (reportedMissing.insert(std::string(what) + "|" + id).second)
        Kelvane::getLogger("errors.log")
            ->warn("SkillsScreen: the player has no {} in skill {}; it reads as 0", what, id);
    return 0;
}

void SkillsScreen::drawSkillList(Kelvane::Renderer& renderer, const Frame& frame)
{
    drawPanelFrame(renderer, kSkillListTitle, skillListRect);
    // Cleared before the early return, so that no rows of an earlier frame remain when there are
    // no skills.
    skillRows.clear();
    if (frame.skills == nullptr)
        return;
    drawPotential(renderer, frame, *frame.skills);
    int row = 0;
    // Disabled skills do not raise the row number, so they leave no gap in the list.
    for (const auto& [id, skill] : SkillDatabase::instance().skills()) {
        if (skill.disabled)
            continue;
        drawSkillRow(renderer, frame, row, skill, skillValue(frame.skills->levels, id, "level"),
                     skillValue(frame.skills->maxLevels, id, "potential"),
                     skillValue(frame.skills->experience, id, "experience"));
        ++row;
    }
    const float s = frame.s;
    const float g = static_cast<float>(renderer.getFontHeight());
    // With a font 12 high and s at 1, ten rows make 30 * 10 + 4 = 304; a panel 227 high shows 200
    // of it, which leaves a range of 104.
    const float content = std::floor(std::floor(g + 18.0f * s) * static_cast<float>(row) + 4.0f * s);
    settleScrollRange(skillListScroll, content - std::floor(skillListRect.height - 27.0f * s));
}

void SkillsScreen::drawSkillRow(Kelvane::Renderer& renderer, const Frame& frame, int row, const Skill& skill,
                                int level, int potential, int experience)
{
    const float s = frame.s;
    const float t = frame.t;
    const Kelvane::Rect& panel = skillListRect;
    const float top = panel.y() + panel.height;
    const float offset = std::floor(skillListScroll.getOffset());
    const AssetRegistry& assets = AssetRegistry::instance();
    const int previousFont = renderer.currentFont;
    renderer.setCurrentFont(kRowFont);
    const float g1 = static_cast<float>(renderer.getFontHeight());
    const Kelvane::Rect visible = panelContentClip(panel, s, 18.0f);
    const float G = std::floor(g1 + 16.0f * s);
    const float Rw = std::floor(panel.width - 14.0f * s);
    const float Rx = std::floor(panel.x() + 7.0f * s);
    // The row's lower edge. With s at 1 and G at 28 the rows step by 30, so unscrolled row 0 lies
    // at top - 38 and row 3 at top - 128.
    const float Ry = std::floor(offset + top - 38.0f * s - (2.0f * s + G) * static_cast<float>(row));
    const Kelvane::Rect rowRect(Rx, Ry, Rw, G);
    // Recorded whole and even when scrolled out of view, so a reader of skillRows has to test
    // against the panel too.
    skillRows.emplace_back(skill.id, rowRect);

    const int required = SkillDatabase::instance().experienceForLevel(level + 1);
    const float fraction = skillProgressFraction(experience, required);
    const bool hovered = rowRect.contains(frame.pointer) && visible.contains(frame.pointer);
    if (hovered) {
        const std::string progress =
            skillProgressLine(MessageDatabase::instance().getMessage(kSkillProgressWord).text, experience, required);
        // The two texts are escaped one by one, so that their characters are not taken for markup.
        drawTooltipBox(renderer, rowRect,
                       Kelvane::escapeMarkup(skill.description) + "\n\n" + Kelvane::escapeMarkup(progress));
        if (frame.leftPressed()) {
            selectedSkill = skill.id;
            // The range still belongs to the skill shown until now; drawMilestones works out the
            // new one when it next draws.
            milestonesScroll.offset = milestonesScroll.range;
            if (milestonesScroll.range > 0.0f)
                milestonesScroll.updateHandle();
            consume(static_cast<int>(Kelvane::LEFT_MOUSE_BUTTON));
            click();
        }
    }
    // Read after the press was handled, so a row chosen just now already gets its selected frame.
    const bool selected = selectedSkill == skill.id;

    const float iconSide = std::floor(30.0f * t);
    const float iconX = Rx + 4.0f * s;
    // A negative image means the skill has no icon. Its space is kept, so that names and bars
    // still line up from row to row.
    if (skill.image >= 0)
        renderer.drawTile(Kelvane::Rect(iconX, std::floor(Ry + G / 2.0f - 15.0f * t), iconSide, iconSide),
                          assets.getSkillTileSheet(skill.id), skill.image, 20.3f, t, Kelvane::WHITE, visible);
    const float iconRight = iconX + iconSide;
    const Kelvane::Rect levelBox(std::floor(Rx + Rw - G), Ry, G, G);

    // A long name stops at the level box rather than run under it.
    Kelvane::TextLabel name(Kelvane::escapeMarkup(skill.name), assets.getColor(kRowColour), 0);
    const float nameX = std::floor(iconRight + 4.0f * s);
    renderer.drawTextAt(name, {nameX, std::floor(Ry + G - 4.0f * s - g1)},
                        skillsClipWithin(Kelvane::Rect(nameX, Ry, levelBox.x() - nameX, G), visible), 20.3f);
    // The two numbers in the level box use the caller's font, so it must be back before their
    // height g is measured.
    renderer.setCurrentFont(previousFont);
    const float g = static_cast<float>(renderer.getFontHeight());

    // Selection outranks hovering for the row's frame, while the level box reacts to hovering
    // alone.
    const int frameImage = selected ? kRowSelectedImage : (hovered ? kRowHoverImage : kRowBorderImage);
    renderer.drawTexture(rowRect, assets.getUiImage(frameImage), 20.2f, Kelvane::WHITE, kSkillRowTexture, s, visible);
    renderer.drawTexture(levelBox, assets.getUiImage(hovered ? kSkillLevelBoxHoverImage : kSkillLevelBoxImage), 20.2f,
                         Kelvane::WHITE, kSkillRowTexture, s, visible);
    const Kelvane::Rect boxClip = skillsClipWithin(levelBox, visible);
    const float centre = std::floor(levelBox.x() + G / 2.0f);
    Kelvane::TextLabel levelText(std::to_string(level), assets.getColor(kRowColour), 1);
    // The level stands 5s above the middle of the box and the potential 5s below it, so both fit
    // in one square.
    renderer.drawTextAt(levelText, {centre, std::floor(Ry + G / 2.0f - g / 2.0f + 5.0f * s)}, boxClip, 20.3f);
    Kelvane::TextLabel potentialText(std::to_string(potential), assets.getColor(kRowColour), 1);
    renderer.drawTextAt(potentialText, {centre, std::floor(Ry + G / 2.0f - g / 2.0f - 5.0f * s)}, boxClip, 20.3f);

    // The 38s are the 4s before the icon, its 30 and the 4s after it, so with t equal to s the bar
    // ends at the level box: for s 1, Rw 200 and G 28 it runs from 38 to 172.
    const Kelvane::Rect bar(std::floor(iconRight + 4.0f * s), std::floor(Ry + 4.0f * s),
                            std::floor(Rw - 38.0f * s - G), std::floor(4.0f * s));
    renderer.drawTexture(bar, assets.getUiImage(kSkillBarBorderImage), 20.2f, Kelvane::WHITE, kSkillRowTexture, s,
                         visible);
    // The fill keeps s clear on each side for the border: a bar 134 wide at a quarter gives 33.
    // The clamp stops experience beyond the requirement from running out of the bar, and an empty
    // fill is not drawn at all.
    const float fill = std::floor((bar.width - 2.0f * s) * std::clamp(fraction, 0.0f, 1.0f));
    if (fill > 0.0f)
        renderer.drawTexture(Kelvane::Rect(std::floor(bar.x() + s), std::floor(bar.y() + s), fill,
                                           std::floor(bar.height - 2.0f * s)),
                             assets.getUiImage(kSkillBarFillImage), 20.3f, Kelvane::WHITE, kSkillRowTexture, s, visible);
}

void SkillsScreen::drawPotential(Kelvane::Renderer& renderer, const Frame& frame, const Skills& skills)
{
    const float s = frame.s;
    const auto [sum, cap] = SkillDatabase::instance().computePotential(*manager, skills);
    const int previousFont = renderer.currentFont;
    renderer.setCurrentFont(kPotentialFont);
    // On the title's line and in its colour: a title font taller than 10s moves the title down inside
    // the frame, and the dark ink the total was given does not read on the core's panels.
    Kelvane::TextLabel text(fmt::format("{}/{}", sum, cap),
                            MessageDatabase::instance().getMessage(kSkillListTitle).color, 2);
    const float line = static_cast<float>(renderer.getFontHeight());
    const glm::vec2 title = panelTitleAt(skillListRect, line, s);
    // Mirrors the title's left margin: a title 8 from the left edge puts the end of the total 8
    // from the right edge.
    const float right = std::floor(skillListRect.x() + skillListRect.width - (title.x - skillListRect.x()));
    const float y = title.y;
    // Measured while the potential font is still set; after the restore the width would not match
    // the text drawn.
    const float width = renderer.measureText(text).x;
    renderer.drawText(text, {right, y}, 20.3f, 0.0f, -100.0f);
    renderer.setCurrentFont(previousFont);
    // The text ends at `right`, so its hover area starts one text width before it; the rest of the
    // title line shows no tooltip.
    const Kelvane::Rect area(right - width, y, width, line);
    if (area.contains(frame.pointer))
        drawTooltipBox(renderer, area,
                       Kelvane::escapeMarkup(Kelvane::safeFormat(
                           MessageDatabase::instance().getMessage(kPotentialCapMessage).text, cap)));
}
