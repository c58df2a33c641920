#include "editors/animator/AnimatorWidgets.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "data/assets/AssetRegistry.h"
#include "editors/inputs/RowLayout.h"

namespace {

constexpr int animatorClickSound = 33;
constexpr int animatorBlankImage = 1;
const Kelvane::Color animatorButtonColour{60, 60, 70, 255};
const Kelvane::Color animatorButtonHover{90, 90, 110, 255};

} // namespace

void playAnimatorClick()
{
    AssetRegistry::instance().playSoundAtVolume(animatorClickSound,
                                                std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
}

bool animatorButton(Kelvane::Renderer& renderer, const Kelvane::Rect& rect, const std::string& caption,
                    Kelvane::InputManager& input, glm::vec2 pointer, float depth)
{
    const bool hovered = rect.contains(pointer);
    renderer.drawTexture(rect, AssetRegistry::instance().getUiImage(animatorBlankImage), depth,
                         hovered ? animatorButtonHover : animatorButtonColour);
    Kelvane::TextLabel label(caption, editorTextColor, 1);
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    renderer.drawText(label, glm::floor(glm::vec2(rect.x() + rect.width / 2.0f, rect.y() + (rect.height - lineHeight) / 2.0f)),
                      depth + 0.1f, 0.0f, 0.0f, {-1.0f, -1.0f}, rect);
    if (!hovered || !input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
        return false;
    input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
    playAnimatorClick();
    return true;
}

void animatorLabel(Kelvane::Renderer& renderer, const std::string& text, glm::vec2 at, float depth)
{
    Kelvane::TextLabel label(text, editorTextColor, 0);
    label.parseMarkup = false;
    renderer.drawText(label, glm::floor(at), depth);
}
