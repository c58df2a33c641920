/*
 * Draws panel titles in one shared font and on one shared line, and item icons for lists with the
 * full slot look and a tooltip. Both title functions only prepare a label, from a message or from
 * plain text, and leave font, placement and clipping to the same helper. The icon reads rarity and
 * ownership from the item entity and hands them to the shared slot drawing.
 */
#include "ui/items/PanelTitles.h"

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/TextLabel.h"
#include "components/Item.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "systems/items/ItemHelper.h"
#include "ui/frontend/PageLayout.h"
#include "ui/items/ItemSlots.h"
#include "ui/tooltips/EntityTooltip.h"

namespace {

constexpr int kTitleFont = 2;
constexpr int kTitleHeaderColour = 19;
constexpr int kTitleBasicColour = 1;

// Draws the label in the title font at the panel's title line.
void drawTitleLabel(Kelvane::Renderer& renderer, Kelvane::TextLabel& label, const Kelvane::Rect& panel,
                    float depth)
{
    const float s = GlobalSettings::instance().getUiScale();
    const int previousFont = renderer.currentFont;
    // Set before the label is placed, because the title line depends on this font's height. The
    // former font is restored afterwards, as the renderer's current font is shared with other
    // drawing.
    renderer.setCurrentFont(kTitleFont);
    // A long name is cut at the panel's edge rather than run over its neighbour.
    renderer.drawText(label, panelTitleAt(panel, static_cast<float>(renderer.getFontHeight()), s), depth,
                      0.0f, -100.0f, {-1.0f, -1.0f}, panel);
    renderer.setCurrentFont(previousFont);
}

} // namespace

void drawPanelTitle(Kelvane::Renderer& renderer, int messageId, const Kelvane::Rect& panel)
{
    Kelvane::TextLabel label = MessageDatabase::instance().getMessage(messageId);
    drawTitleLabel(renderer, label, panel, 20.3f);
}

void drawPanelTitleText(Kelvane::Renderer& renderer, const std::string& text, const Kelvane::Rect& panel)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    // Colour 19 is optional: without it the title takes colour 1, which is looked up with no
    // further check.
    const Kelvane::Color colour = assets.colors.contains(kTitleHeaderColour)
                                      ? assets.getColor(kTitleHeaderColour)
                                      : assets.getColor(kTitleBasicColour);
    Kelvane::TextLabel label(text, colour, 0);
    drawTitleLabel(renderer, label, panel, 23.3f);
}

void drawListItemIcon(Manager& manager, Kelvane::Renderer& renderer, float depth, glm::vec2 pointer,
                      const Kelvane::Rect& clip, int item, const Kelvane::Rect& slot)
{
    const int rarity = item != 0 && manager.has<Item>(item) ? manager.getComponent<Item>(item).rarity : 0;
    const bool hovered = slot.contains(pointer);
    const bool stolen = item != 0 && ItemHelper::isOwnedByOther(manager, playerEntityId, item);
    // Hovering both brightens the border and asks for the light frame, which a stolen item does
    // not take. The item's base depth of +0.1 puts its lowest layer at +0.7, well above the border
    // at +0.1.
    drawItemSlot(renderer, slot, clip, depth, hovered, hovered, rarity, stolen);
    drawItemInSlot(manager, static_cast<std::uint32_t>(item), renderer, slot, clip, depth + 0.1f, false, 0,
                   false);
    if (hovered)
        drawEntityTooltip(manager, item, slot, renderer, std::string(), false, false);
}
