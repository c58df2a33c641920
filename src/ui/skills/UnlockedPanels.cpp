/*
 * Draws three scrolling grids of tiles: the passives and actions granted by unlocked milestones,
 * and the player's abilities. Each panel numbers its cells in drawing order, lets panelGridCell
 * turn the number and the scroll offset into rectangles, and clips the tiles to the panel's
 * content. The final cell count then sets the scroll range, so it can only be settled after the
 * walk. The abilities panel also takes clicks, which choose an ability for the rest of the tab and
 * start a drag kept in AbilityUser.
 */
#include <cmath>

#include "Kelvane/render/Renderer.h"
#include "components/AbilityUser.h"
#include "core/drawing/HudTileDrawing.h"
#include "components/Humanoid.h"
#include "components/Skills.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "ui/hud/AmplifierSlotMarks.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/skills/MilestoneCells.h"
#include "ui/skills/SkillsFrame.h"
#include "ui/tooltips/AbilityTooltip.h"
#include "ui/tooltips/HintTooltip.h"
#include "ui/tooltips/PassiveTooltip.h"

namespace {

constexpr int kPassivesTitle = 398;
constexpr int kAbilitiesTitle = 399;
constexpr int kActionsTitle = 401;
constexpr int kUnlockedFrameSheet = 31;
constexpr int kUnlockedActionsSheet = 3;
constexpr int kSelectedAbilityTile = 6;
constexpr int kHoveredAbilityTile = 4;

} // namespace

// Cells fill rows from the left and rows run downwards from the panel's top; a larger offset lifts
// them all. With a panel at (500, 600) of 230 by 160, scale 1.5, side 20, pitch 29 and 7 columns,
// index 9 is column 2 of row 1: the icon lies at (568, 687) and its square at (566, 685) with side
// 23.
PanelGridCell panelGridCell(const Kelvane::Rect& panel, float offset, float side, float pitch, int index, int columns,
                            float s)
{
    const float top = panel.y() + panel.height;
    // One is added to the row because y names the icon's lower edge, which lies a full pitch below
    // the row's top.
    const Kelvane::Rect icon(std::floor(static_cast<float>(index % columns) * pitch + 2.0f * s +
                                        std::floor(5.0f * s + panel.x())),
                             std::floor(std::floor(offset) + std::floor(top - 10.0f * s) -
                                        static_cast<float>(index / columns + 1) * pitch),
                             side, side);
    return {icon, Kelvane::Rect(std::floor(icon.x() - s), std::floor(icon.y() - s), std::floor(2.0f * s + side),
                                std::floor(2.0f * s + side))};
}

// At least one column even in a panel narrower than a cell, since the callers divide by the
// result. A width of 224 with pitch 29 gives 7.
int panelGridColumns(float usableWidth, float pitch)
{
    return std::max(1, static_cast<int>(usableWidth / pitch));
}

// How far the content reaches beyond the visible height. 30 cells in 7 columns make 5 rows: 5 * 29
// + 6 = 151 at scale 1.5, less 130 visible, leaves 21. Few cells give a negative number, which is
// passed on to settleScrollRange as it is.
float panelGridRange(int cells, int columns, float pitch, float visibleHeight, float s)
{
    return std::floor(static_cast<float>(cells / columns + 1) * pitch + 4.0f * s) - visibleHeight;
}

void SkillsScreen::drawPassives(Kelvane::Renderer& renderer, const Frame& frame)
{
    drawPanelFrame(renderer, kPassivesTitle, passivesRect);
    const float s = frame.s;
    // The side follows the whole-number scale while the gap follows the exact one: at scale 2, c
    // is 2, the side 40 and the pitch 52.
    const float side = std::floor(20.0f * frame.c);
    const float pitch = std::floor(side + 6.0f * s);
    const int columns = panelGridColumns(passivesRect.width - 4.0f * s, pitch);
    const Kelvane::Rect visible = panelContentClip(passivesRect, s, 18.0f);
    const float offset = passivesScroll.getOffset();
    const AssetRegistry& assets = AssetRegistry::instance();
    const SkillDatabase& database = SkillDatabase::instance();
    // One counter runs through both sources, so the race's passives continue the row the
    // milestones ended in. A passive granted by both takes two cells.
    int cell = 0;
    const auto drawCell = [&](const std::string& name) {
        const PanelGridCell at = panelGridCell(passivesRect, offset, side, 6.0f * s + side, cell++, columns, s);
        const Passive& passive = database.getPassive(name);
        // The clip hides a cell that is scrolled out, but its square still exists; the second test
        // keeps it from answering the pointer there.
        const bool hovered = at.square.contains(frame.pointer) && visible.contains(frame.pointer);
        renderer.drawTile(at.icon, assets.getPassiveTileSheet(passive.id), passive.image, 20.5f, s, Kelvane::WHITE,
                          visible);
        renderer.drawTile(at.square, assets.getTileSheet(kUnlockedFrameSheet), hovered ? 1 : 0, 20.4f, s,
                          Kelvane::WHITE, visible);
        if (hovered)
            drawPassiveTooltip(renderer, passive, at.square);
    };
    // A player without skills still gets the race's passives, and one without a Humanoid part
    // still gets those of the milestones.
    if (frame.skills != nullptr)
        for (const std::string& id : frame.skills->unlockedMilestones)
            for (const MilestoneReward& reward : database.getMilestone(id).rewards)
                if (!reward.passive.empty())
                    drawCell(reward.passive);
    if (frame.humanoid != nullptr)
        for (const std::string& name : CharacterDatabase::instance().getRaceById(frame.humanoid->race).passives)
            drawCell(name);
    // The count is complete only now, so the offset used above was read before this settling.
    settleScrollRange(passivesScroll,
                      panelGridRange(cell, columns, pitch, std::floor(passivesRect.height - 20.0f * s), s));
}

void SkillsScreen::drawActions(Kelvane::Renderer& renderer, const Frame& frame)
{
    drawPanelFrame(renderer, kActionsTitle, actionsRect);
    const float s = frame.s;
    const float side = std::floor(20.0f * frame.c);
    const float pitch = std::floor(side + 6.0f * s);
    const int columns = panelGridColumns(actionsRect.width - 10.0f * s, pitch);
    const Kelvane::Rect visible = panelContentClip(actionsRect, s, 18.0f);
    const float offset = actionsScroll.getOffset();
    const AssetRegistry& assets = AssetRegistry::instance();
    int cell = 0;
    if (frame.skills != nullptr)
        for (const std::string& id : frame.skills->unlockedMilestones)
            for (const MilestoneReward& reward : SkillDatabase::instance().getMilestone(id).rewards) {
                // Rewards without an action are skipped before the counter moves, so they leave no
                // gap in the grid.
                if (reward.productionAction.empty() && reward.action == 0)
                    continue;
                const PanelGridCell at = panelGridCell(actionsRect, offset, side, pitch, cell++, columns, s);
                const bool hovered = at.square.contains(frame.pointer) && visible.contains(frame.pointer);
                // The named production action is tested first: a reward that also has an action
                // number is shown by its name alone.
                if (!reward.productionAction.empty()) {
                    const ProductionAction& action =
                        CharacterDatabase::instance().getProductionAction(reward.productionAction);
                    renderer.drawTile(at.icon, assets.getTileSheet(kUnlockedActionsSheet), action.image, 20.5f, s,
                                      Kelvane::WHITE, visible);
                    if (hovered)
                        drawHintTooltip(renderer, at.square, action.name, describeWithKeyBinding(action), false);
                } else {
                    drawActionTypeIcon(renderer, reward, visible, at.icon, at.square, hovered);
                }
                renderer.drawTile(at.square, assets.getTileSheet(kUnlockedFrameSheet), hovered ? 1 : 0, 20.4f, s,
                                  Kelvane::WHITE, visible);
            }
    settleScrollRange(actionsScroll,
                      panelGridRange(cell, columns, pitch, std::floor(actionsRect.height - 27.0f * s), s));
}

void SkillsScreen::drawAbilities(Kelvane::Renderer& renderer, const Frame& frame)
{
    drawPanelFrame(renderer, kAbilitiesTitle, abilitiesRect);
    const float s = frame.s;
    const float side = std::floor(23.0f * frame.c);
    const float pitch = std::floor(side + 6.0f * s);
    const int columns = panelGridColumns(abilitiesRect.width - 10.0f * s, pitch);
    const Kelvane::Rect visible = panelContentClip(abilitiesRect, s, 18.0f);
    const float offset = abilitiesScroll.getOffset();
    const AssetRegistry& assets = AssetRegistry::instance();
    // Stays 0 without an AbilityUser, so the frame is still drawn and the scroll range is that of
    // an empty grid.
    int count = 0;
    if (frame.user != nullptr) {
        AbilityUser& user = *frame.user;
        count = static_cast<int>(user.abilities.size());
        for (int k = 0; k < count; ++k) {
            const Ability& ability = user.abilities[static_cast<std::size_t>(k)];
            // -1 stands for no choice yet; the first ability drawn takes it, so the selection has
            // a value as soon as there is an ability. An empty list leaves it at -1.
            if (selectedAbility == -1)
                selectedAbility = k;
            const PanelGridCell at = panelGridCell(abilitiesRect, offset, side, pitch, k, columns, s);
            renderer.drawTile(at.icon, assets.getAbilityTileSheet(ability.id), ability.image, 20.5f, s,
                              Kelvane::WHITE, visible);
            drawAmplifierSlotMarks(renderer, ability, at.icon, visible);
            const bool hovered = at.square.contains(frame.pointer) && visible.contains(frame.pointer);
            // Published only while the square's centre is inside the clip, so a cell scrolled
            // mostly out of view is not offered as a target.
            if (visible.contains(at.square.center()))
                publishHudArea("skills_ability_" + ability.id, at.square);
            if (hovered) {
                drawAbilityTooltip(*manager, playerEntityId, renderer, &ability, at.square);
                if (frame.leftPressed()) {
                    // A drag the bar already holds keeps both itself and the chosen ability.
                    if (!user.dragHeld) {
                        // The drag names the ability by its index in user.abilities, the same
                        // index the selection uses. A press whose button is already up again sets
                        // dragHeld to false, so the ability is chosen without being held.
                        user.draggedAbility = k;
                        user.dragHeld = frame.leftHeld();
                        user.dragTime = 0.0f;
                        selectedAbility = k;
                    }
                    click();
                }
            }
            // Worked out after the click is handled, so a newly chosen ability gets its mark in
            // the same drawing. The selection wins over hovering.
            const int tile = k == selectedAbility ? kSelectedAbilityTile : (hovered ? kHoveredAbilityTile : 0);
            renderer.drawTile(at.square, assets.getTileSheet(kUnlockedFrameSheet), tile, 20.4f, s, Kelvane::WHITE,
                              visible);
        }
    }
    settleScrollRange(abilitiesScroll,
                      panelGridRange(count, columns, pitch, std::floor(abilitiesRect.height - 27.0f * s), s));
}
