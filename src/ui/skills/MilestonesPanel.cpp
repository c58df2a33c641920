/*
 * Draws the chosen skill's milestones as one row per level, from level 1 down to the last group's
 * level. drawMilestones walks the groups with a cursor and hands each reward to drawReward, which
 * picks the cell's layout by the reward's kind, draws it and returns its lower edge. The lowest
 * edge sets the row's height and with it the start of the next row, so rows must be laid out in
 * order, even those scrolled out of view. What is left below the panel at the end becomes the
 * scroll range.
 */
#include <algorithm>
#include <cmath>
#include <exception>

#include <nlohmann/json.hpp>

#include "Kelvane/log/Logger.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/AbilityUser.h"
#include "components/Skills.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "ui/skills/MilestoneCells.h"
#include "ui/skills/SkillsFrame.h"
#include "ui/tooltips/AbilityTooltip.h"
#include "ui/tooltips/AmplifierCard.h"
#include "ui/tooltips/HintTooltip.h"
#include "ui/tooltips/PassiveTooltip.h"
#include "ui/tooltips/RecipeTooltip.h"

namespace {

constexpr int kMilestonesTitle = 390;
constexpr int kMilestoneTableImage = 147;
constexpr int kMilestoneStripeImage = 1;
constexpr int kStatPointSheet = 55;
constexpr int kStatPointTile = 5;
constexpr int kActionsSheet = 3;
constexpr int kCellFrameSheet = 31;
constexpr int kRecipeFrameSheet = 30;
constexpr int kLevelFont = 1;
constexpr int kMilestoneBasicColour = 1;
constexpr int kReachedColour = 3;
const Kelvane::Rect kMilestoneWholeTexture(0.0f, 0.0f, 1.0f, 1.0f);
// A reward that draws nothing leaves the row's lowest edge where it is.
constexpr float kNoCellBottom = 1.0e9f;

} // namespace

// The order of the tests matters for a reward that fills several fields: one naming both an
// ability and a recipe is shown as the ability alone.
MilestoneRewardKind milestoneRewardKind(const MilestoneReward& reward)
{
    // Action number 0 means no action. A production action and a numbered one share this kind, and
    // drawReward tells them apart again.
    if (!reward.productionAction.empty() || reward.action != 0)
        return MilestoneRewardKind::Action;
    if (!reward.ability.empty())
        return MilestoneRewardKind::Ability;
    if (!reward.amplifier.empty())
        return MilestoneRewardKind::Amplifier;
    if (!reward.recipe.empty())
        return MilestoneRewardKind::Recipe;
    if (!reward.passive.empty())
        return MilestoneRewardKind::Passive;
    return MilestoneRewardKind::None;
}

// With level 5 reached, level 4 gets the reached colour at alpha 30 and level 5 at 60, while level
// 6 gets white at 20 and level 7 white at 40.
Kelvane::Color milestoneStripeColour(int level, int reached)
{
    const bool odd = level % 2 != 0;
    if (reached < level)
        return Kelvane::Color(255, 255, 255, odd ? 40 : 20);
    const AssetRegistry& assets = AssetRegistry::instance();
    // The reached colour may be absent from the registry, and the basic colour then takes its
    // place.
    Kelvane::Color colour = assets.colors.contains(kReachedColour) ? assets.getColor(kReachedColour)
                                                                   : assets.getColor(kMilestoneBasicColour);
    // This changes a copy; the registry's colour keeps its own alpha for everyone else.
    colour.a = odd ? 60 : 30;
    return colour;
}

// Only the icon is clipped. The hint is drawn on the caller's word alone, so the caller must
// already have left out cells that are scrolled away.
void drawActionTypeIcon(Kelvane::Renderer& renderer, const MilestoneReward& reward, const Kelvane::Rect& clip,
                        const Kelvane::Rect& icon, const Kelvane::Rect& hoverArea, bool hovered)
{
    const float s = GlobalSettings::instance().getUiScale();
    renderer.drawTile(icon, AssetRegistry::instance().getTileSheet(kActionsSheet), actionTypeIcon(reward.action), 20.5f,
                      s, Kelvane::WHITE, clip);
    if (hovered) {
        const MessageDatabase& messages = MessageDatabase::instance();
        drawHintTooltip(renderer, hoverArea, messages.getActionType(reward.action, false),
                        messages.getActionType(reward.action, true), false);
    }
}

void SkillsScreen::drawMilestones(Kelvane::Renderer& renderer, const Frame& frame)
{
    // The frame comes before the early returns, so the panel keeps its place and title when no
    // skill is chosen or the skill has no milestones.
    drawPanelFrame(renderer, kMilestonesTitle, milestonesRect);
    if (selectedSkill.empty())
        return;
    const std::vector<const Milestone*>& groups = selectedMilestones();
    if (groups.empty())
        return;
    const float s = frame.s;
    const float c = frame.c;
    const Kelvane::Rect& panel = milestonesRect;
    const float top = panel.y() + panel.height;
    const float offset = std::floor(milestonesScroll.getOffset());
    const Kelvane::Rect visible(panel.x(), std::floor(panel.y() + 6.0f * s), std::floor(panel.width - 4.0f * s),
                                std::floor(panel.height - 18.0f * s));
    const float F = std::floor(32.0f * c);
    const float I = std::floor(panel.width - 8.0f * s);
    const float K = std::floor(panel.x() + 4.0f * s);
    // A column is reckoned at 32 rather than the 23 of the widest icon: a panel 250 wide, with s
    // and c at 1, gives 222 / 38 and so 5 columns. The minimum of 1 also guards the divisions by
    // columns further down.
    const int columns = std::max(1, static_cast<int>((I - 20.0f * s) / (6.0f * s + F)));
    const Skill& skill = SkillDatabase::instance().getSkill(selectedSkill);
    // Without skills the level reads as 0, so every row is drawn as not reached yet.
    const int reached = frame.skills != nullptr ? skillValue(frame.skills->levels, selectedSkill, "level") : 0;
    // Relies on the groups standing in ascending order of level. A stat point at a level above the
    // last group's gets no row and is not shown.
    const int highest = groups.back()->requiredLevel;
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Color basic = assets.getColor(kMilestoneBasicColour);
    const float levelBoxWidth = std::floor(26.0f * s);

    // Groups below level 1 match no row; they are passed over so that the rows after them still fill.
    std::size_t next = 0;
    while (next < groups.size() && groups[next]->requiredLevel < 1)
        ++next;
    // A larger offset moves the rows up. Each row hangs from rowTop, which the loop lowers by the
    // height of the row just drawn.
    float rowTop = std::floor(offset + top - 12.0f * s);
    for (int level = 1; level <= highest; ++level) {
        const float by = std::floor(std::floor(rowTop - F) + F);
        const float bx = std::floor(K + 28.0f * s);
        // A row starts out F high, so that a level without rewards still has room for its number:
        // with c at 1 and rowTop at 300, lowest begins at 268.
        float lowest = std::floor(rowTop - F);
        int cell = 0;
        // The cursor moves only on an exact match, so a group out of order would hold it back and
        // hide those after it. Several groups of one level share the row, and their cells are
        // numbered on without a break.
        for (; next < groups.size() && groups[next]->requiredLevel == level; ++next)
            for (const MilestoneReward& reward : groups[next]->rewards) {
                // With s and c at 1 and by at 300, an ability in the first line of cells ends at
                // 274 and leaves lowest at 268; one in the second line ends at 249 and stretches
                // the row.
                lowest = std::min(lowest, drawReward(renderer, frame, {bx, by}, columns, cell, reward, visible));
                // Counted even when the reward drew nothing, which leaves its cell blank.
                ++cell;
            }
        // The marker takes the cell after the level's last reward. A level listed twice among the
        // stat points still gets one marker.
        if (std::find(skill.statPoints.begin(), skill.statPoints.end(), level) != skill.statPoints.end()) {
            // The marker takes a whole reward cell, its square at the cell's right so that "+1" fits
            // before it without running into the cell on its left.
            const float P = std::floor(16.0f * c);
            const float wide = std::floor(23.0f * c);
            const float x = std::floor((6.0f * s + wide) * static_cast<float>(cell % columns) + 2.0f * s + bx + wide - P);
            // The marker can wrap like a reward: as cell 7 of 5 columns it sits in the second
            // line, at by - 34 with s and c at 1.
            const float y = std::floor(by - static_cast<float>(cell / columns + 1) * (P + s));
            renderer.drawTile(Kelvane::Rect(x, y, P, P), assets.getTileSheet(kStatPointSheet), kStatPointTile, 20.2f,
                              c, Kelvane::WHITE, visible);
            Kelvane::TextLabel plus("+1", basic, 2);
            const float line = static_cast<float>(renderer.getFontHeight());
            renderer.drawTextAt(plus, {x - s, std::floor(y + P / 2.0f - line / 2.0f)}, visible, 20.2f);
            // A marker that wrapped to a new line has to stretch the row as a reward would.
            lowest = std::min(lowest, y);
        }
        const Kelvane::Rect rowRect(K, lowest - s, I, by - (lowest - s));
        // The boxes reach past the stripe so that neighbouring borders overlap. With s at 1, by at
        // 300 and lowest at 268, the stripe spans 267 to 300 and the box 266 to 302; the next row
        // hangs from 267, so its box tops out at 269.
        const float boxHeight = std::floor(rowRect.height + 3.0f * s);
        const float boxY = std::floor(lowest - 2.0f * s);
        const Kelvane::Rect levelBox(K, boxY, levelBoxWidth, boxHeight);
        const Kelvane::Texture& table = assets.getUiImage(kMilestoneTableImage);
        renderer.drawTexture(levelBox, table, 20.2f, Kelvane::WHITE, kMilestoneWholeTexture, s, visible);
        // Begins 2s before the level box ends, so that the two borders lie on each other. Its
        // right end runs 2s past the visible area and is cut there.
        renderer.drawTexture(Kelvane::Rect(std::floor(K + levelBoxWidth - 2.0f * s), boxY,
                                           std::floor(I - levelBoxWidth + 4.0f * s), boxHeight),
                             table, 20.2f, Kelvane::WHITE, kMilestoneWholeTexture, s, visible);
        const int previousFont = renderer.currentFont;
        renderer.setCurrentFont(kLevelFont);
        const float line = static_cast<float>(renderer.getFontHeight());
        Kelvane::TextLabel number(std::to_string(level), basic, 1);
        renderer.drawTextAt(number,
                            {std::floor(K + levelBoxWidth / 2.0f), std::floor(boxY + boxHeight / 2.0f - line / 2.0f)},
                            skillsClipWithin(levelBox, visible), 20.3f);
        // The "+1" of a later row is measured with whatever font is current, so the level font
        // must not outlast this number.
        renderer.setCurrentFont(previousFont);
        renderer.drawTexture(rowRect, assets.getUiImage(kMilestoneStripeImage), 20.2f,
                             milestoneStripeColour(level, reached), kMilestoneWholeTexture, s, visible);
        // The next row starts where this stripe ends, leaving no gap between the stripes.
        rowTop = lowest - s;
    }
    // Taking the offset out of rowTop gives the end of the rows as if unscrolled, so the range
    // does not shift while scrolling. With s at 1, a panel at y 100 and rows ending at -41, it is
    // 109 + 41 = 150; when all the rows fit it is zero or less.
    settleScrollRange(milestonesScroll, std::floor(panel.y() + 9.0f * s - (rowTop - offset)));
}

// Works in two passes over the kind: the first places the icon, the second draws it with its frame
// and tooltip. In between, the frame square and the hover test are worked out once for all kinds.
// A new kind needs a case in both, or it is treated as a passive.
float SkillsScreen::drawReward(Kelvane::Renderer& renderer, const Frame& frame, glm::vec2 origin, int columns,
                               int cell, const MilestoneReward& reward, const Kelvane::Rect& clip)
{
    const MilestoneRewardKind kind = milestoneRewardKind(reward);
    if (kind == MilestoneRewardKind::None)
        return kNoCellBottom;
    const float s = frame.s;
    const float c = frame.c;
    const float col = static_cast<float>(cell % columns);
    const float row = static_cast<float>(cell / columns + 1);
    const float wide = std::floor(23.0f * c);
    const float small = std::floor(20.0f * c);
    const AssetRegistry& assets = AssetRegistry::instance();
    Kelvane::Rect icon;
    switch (kind) {
    case MilestoneRewardKind::Action:
        // Steps across like the 23 wide icons; the shift by 1.5c centres the 20 wide one in that
        // width.
        icon = Kelvane::Rect(std::floor((6.0f * s + wide) * col + 2.0f * s + origin.x + 1.5f * c),
                             std::floor(origin.y - (4.0f * s + small - 1.5f * c) * row), small, small);
        break;
    case MilestoneRewardKind::Ability:
    case MilestoneRewardKind::Amplifier:
        icon = Kelvane::Rect(std::floor((6.0f * s + wide) * col + 2.0f * s + origin.x),
                             std::floor(origin.y - row * (2.0f * s + wide)), wide, wide);
        break;
    // Recipe icons take their size from s rather than c and stand closer: with both at 1 they step
    // 22 across and 18.5 down.
    case MilestoneRewardKind::Recipe: {
        const float side = std::floor(16.0f * s);
        icon = Kelvane::Rect(std::floor((6.0f * s + side) * col + 2.0f * s + origin.x + 1.5f * c),
                             std::floor(origin.y - (side + s + 1.5f * c) * row), side, side);
        break;
    }
    // Passives alone come here, as None has returned already.
    default:
        icon = Kelvane::Rect(std::floor((wide + 6.0f * s + 1.5f * c) * col + 3.0f * s + origin.x),
                             std::floor(origin.y - (4.0f * s + small - 1.5f * c) * row), small, small);
        break;
    }
    const Kelvane::Rect square(std::floor(icon.x() - s), std::floor(icon.y() - s), std::floor(2.0f * s + icon.width),
                               std::floor(2.0f * s + icon.width));
    // Cells scrolled out of the panel answer nothing, whatever their kind.
    const bool hovered = square.contains(frame.pointer) && clip.contains(frame.pointer) &&
                         milestonesRect.contains(frame.pointer);
    const Kelvane::TileSheet& frames = assets.getTileSheet(kCellFrameSheet);
    switch (kind) {
    case MilestoneRewardKind::Action:
        // A named production action wins over the action number and brings its own image, name and
        // text with its key binding.
        if (!reward.productionAction.empty()) {
            const ProductionAction& action = CharacterDatabase::instance().getProductionAction(reward.productionAction);
            renderer.drawTile(icon, assets.getTileSheet(kActionsSheet), action.image, 20.5f, s, Kelvane::WHITE, clip);
            if (hovered)
                drawHintTooltip(renderer, square, action.name, describeWithKeyBinding(action), false);
        } else {
            drawActionTypeIcon(renderer, reward, clip, icon, square, hovered);
        }
        renderer.drawTile(square, frames, hovered ? 1 : 0, 20.4f, s, Kelvane::WHITE, clip);
        break;
    case MilestoneRewardKind::Ability: {
        // The tooltip gets the address of this local copy, which is valid only until the case
        // ends.
        const Ability ability = AbilityDatabase::instance().getAbility(reward.ability);
        renderer.drawTile(icon, assets.getAbilityTileSheet(ability.id), ability.image, 20.5f, s, Kelvane::WHITE, clip);
        renderer.drawTile(square, frames, hovered ? 11 : 10, 20.4f, s, Kelvane::WHITE, clip);
        if (hovered)
            drawAbilityTooltip(*manager, playerEntityId, renderer, &ability, square);
        break;
    }
    case MilestoneRewardKind::Amplifier: {
        const AbilityAmplifier& amplifier = SkillDatabase::instance().getAmplifier(reward.amplifier);
        renderer.drawTile(icon, assets.getAmplifierTileSheet(amplifier.id), amplifier.image, 20.5f, s,
                          Kelvane::WHITE, clip);
        // Amplifiers are drawn without a frame tile, yet their square still serves for hovering
        // and as the edge returned.
        if (hovered)
            drawAmplifierTooltip(renderer, square, reward.amplifier);
        break;
    }
    case MilestoneRewardKind::Recipe: {
        drawRecipeGlyph(renderer, reward.recipe, icon, clip);
        renderer.drawTile(square, assets.getTileSheet(kRecipeFrameSheet), hovered ? 11 : 10, 20.4f, s,
                          Kelvane::WHITE, clip);
        if (hovered) {
            const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(reward.recipe);
            float minutes = 0.0f;
            // The order of these tests matters: on a const json, operator[] with a missing key is
            // undefined, so each level is checked before it is entered. A recipe without a numeric
            // time is shown with 0 minutes.
            if (definition.is_object() && definition.contains("craftable") && definition["craftable"].is_object() &&
                definition["craftable"].contains("time") && definition["craftable"]["time"].is_number())
                minutes = definition["craftable"]["time"].get<float>();
            if (definition.is_object())
                drawSkillRecipeTooltip(renderer, square, definition, {}, minutes);
        }
        break;
    }
    default: {
        const Passive& passive = SkillDatabase::instance().getPassive(reward.passive);
        renderer.drawTile(icon, assets.getPassiveTileSheet(passive.id), passive.image, 20.5f, s, Kelvane::WHITE, clip);
        renderer.drawTile(square, frames, hovered ? 1 : 0, 20.4f, s, Kelvane::WHITE, clip);
        if (hovered)
            drawPassiveTooltip(renderer, passive, square);
        break;
    }
    }
    // The frame's lower edge and not the icon's, so that the row grows enough to hold the frame as
    // well.
    return square.y();
}

// A broken definition still yields a drawing: each part that cannot be read is replaced or left
// out, and the glyph tile is drawn in any case.
void SkillsScreen::drawRecipeGlyph(Kelvane::Renderer& renderer, const std::string& recipe, const Kelvane::Rect& icon,
                                   const Kelvane::Rect& clip)
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(recipe);
    // The definition's own id selects the tile sheet and marks the reports; the requested name
    // stands in when there is none.
    const std::string id =
        definition.is_object() && definition.contains("id") && definition["id"].is_string()
            ? definition["id"].get<std::string>()
            : recipe;
    int tile = 0;
    Kelvane::Color colour = Kelvane::WHITE;
    // Each at() throws on a missing key or a wrong type, a definition that is no object included,
    // so one handler covers every way the glyph can be malformed.
    try {
        const nlohmann::json& first = definition.at("glyph").at("frames").at(0);
        const nlohmann::json& rgb = first.at("color");
        tile = first.at("index").get<int>();
        colour = Kelvane::Color(rgb.at(0).get<int>(), rgb.at(1).get<int>(),
                                rgb.at(2).get<int>(), 255);
    } catch (const std::exception& error) {
        // Both are reset, because the index may have been read before the colour failed and would
        // otherwise be drawn half applied.
        tile = 0;
        colour = Kelvane::WHITE;
        // This runs on each frame the recipe is drawn, so a recipe is reported once. The
        // background below shares the set: if both parts are broken, only the glyph's error is
        // logged.
        if (reportedGlyphs.insert(id).second)
            Kelvane::getLogger("errors.log")->warn("Unable to draw glyph of recipe {}. Cause: {}", id, error.what());
    }
    // A missing background is normal and goes unreported; only one that is present but unreadable
    // is. The colour is read before the draw call is made, so a bad one draws nothing.
    if (definition.is_object() && definition.contains("background")) {
        try {
            const nlohmann::json& rgb = definition.at("background").at("color");
            renderer.drawTexture(icon, assets.getUiImage(kMilestoneStripeImage), 20.5f,
                                 Kelvane::Color(rgb.at(0).get<int>(), rgb.at(1).get<int>(),
                                                rgb.at(2).get<int>(), 255),
                                 kMilestoneWholeTexture, s, clip);
        } catch (const std::exception& error) {
            if (reportedGlyphs.insert(id).second)
                Kelvane::getLogger("errors.log")
                    ->warn("Unable to draw glyph of recipe {}. Cause: {}", id, error.what());
        }
    }
    renderer.drawTile(icon, assets.getGlyphTileSheet(id), tile, 20.6f, s, colour, clip);
}
