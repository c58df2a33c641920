/*
 * Shows a warning box in the middle of the window while the player is in the ConfirmOnEnter state,
 * filled with the header and description of the entity the player interacts with. It reads that
 * state and the target's texts and changes neither.
 */
#include "ui/hud/ConfirmOnEnter.h"

#include <cmath>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/OnEnter.h"
#include "components/Player.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "ui/hud/InterfaceClick.h"

namespace {

constexpr int kWarningBoxImage = 34;

} // namespace

void ConfirmOnEnter::drawUI(Kelvane::Renderer& renderer)
{
    const int player = playerEntityId;
    if (player == 0 || !manager->has<Player>(player))
        return;
    const Player& state = manager->getComponent<Player>(player);
    if (state.state != PlayerState::ConfirmOnEnter)
        return;
    const Kelvane::Texture& box = AssetRegistry::instance().getUiImage(kWarningBoxImage);
    const glm::vec2 window = GlobalSettings::instance().resolutionSize();
    // The box keeps the image's own size; the UI scale plays no part here.
    const auto w = static_cast<float>(box.width);
    const auto h = static_cast<float>(box.height);
    const float x = std::round(window.x / 2.0f - w / 2.0f);
    const float y = std::round(window.y / 2.0f - h / 2.0f);
    renderer.drawTexture(Kelvane::Rect(x, y, w, h), box, 200.1f, Kelvane::WHITE);
    coverInterfaceArea(*manager, Kelvane::Rect(x, y, w, h));
    // Tested after the box is drawn: a target without the component still gives an empty box that
    // covers its area.
    if (!manager->has<OnEnter>(state.interactionTarget))
        return;
    const OnEnter& warning = manager->getComponent<OnEnter>(state.interactionTarget);
    Kelvane::TextLabel header(warning.warningHeader, Kelvane::WHITE, 1);
    renderer.drawText(header, {std::round(x + w / 2.0f), y + h - 48.0f}, 200.2f, 0.0f, -100.0f, {-1.0f, -1.0f});
    Kelvane::TextLabel description(warning.warningDescription, Kelvane::WHITE, 1);
    // Leaves 30 on each side of the centred text: a box 400 wide wraps at 340.
    description.wrapWidth = static_cast<int>(w) - 60;
    renderer.drawText(description, {std::floor(x + w / 2.0f), y + h - 120.0f}, 200.2f, 0.0f, -100.0f,
                      {-1.0f, -1.0f});
}
