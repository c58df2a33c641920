/*
 * Lets the player pick one of three difficulties by mouse or arrow keys and shows the matching
 * description in a scrolling panel. Input goes through choose, which stores the choice, writes it
 * to the global gameDifficulty and rewinds the text. The rectangles that input tests and draw
 * fills come from layout, so layout has to run before either is of use. The scroll range is
 * measured during draw, because it depends on the wrapped height of the current text.
 */
#include "ui/frontend/DifficultySelectionScreen.h"
#include "ui/frontend/PageLayout.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL_keycode.h>

#include "Kelvane/app/IMainGame.h"
#include "Kelvane/input/InputManager.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/GameDifficulty.h"
#include "data/texts/MessageDatabase.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/frontend/PreGameScreen.h"

namespace {

constexpr Kelvane::Color difficultyWhite(255, 255, 255, 255);
constexpr Kelvane::Color difficultyGrey(200, 200, 200, 255);
constexpr int difficultyCardSheet = 56;
constexpr int difficultyCardBorder = 141;
constexpr int difficultyPanelImage = 143;
constexpr int difficultyTitleMessage = 95;
constexpr int difficultyTextMessage = 341;
constexpr int difficultyClickSound = 33;

void playDifficultyClick()
{
    AssetRegistry::instance().playSoundAtVolume(
        difficultyClickSound, std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
}

} // namespace

DifficultySelectionScreen::DifficultySelectionScreen()
    : descriptionScroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true)
{
}

void DifficultySelectionScreen::rewindDescription()
{
    // The offset runs from range down to 0 when startsAtTop is set, and upwards from 0 otherwise.
    // With a range of 120 the offset becomes 120, and draw turns it into 120 - 120 = 0, the top of
    // the text.
    descriptionScroll.offset = descriptionScroll.startsAtTop ? descriptionScroll.range : 0.0f;
    if (descriptionScroll.range > 0.0f)
        descriptionScroll.updateHandle();
}

void DifficultySelectionScreen::onEntry()
{
    // The choice outlives a visit to the screen, so the global value is written again from it on
    // each entry.
    gameDifficulty = choice;
    rewindDescription();
}

void DifficultySelectionScreen::choose(int difficulty)
{
    // Out-of-range values are pulled in, so choose(5) selects 2; draw relies on 0 to 2 for its
    // message numbers.
    choice = std::clamp(difficulty, 0, 2);
    rewindDescription();
    gameDifficulty = choice;
}

void DifficultySelectionScreen::input()
{
    hovered = -1;
    if (!game)
        return;
    Kelvane::InputManager& input = game->input;
    const glm::vec2 pointer = interfacePointer(input);
    for (int card = 0; card < 3; ++card) {
        // The chosen card is skipped: it never counts as hovered, and clicking it again neither
        // rewinds the text nor plays the sound.
        if (card == choice || !cardRects[card].contains(pointer))
            continue;
        hovered = card;
        if (input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            choose(card);
            // Consumed here so that the scroll bar, which handles its input last, does not get the
            // same press.
            input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            playDifficultyClick();
        }
    }
    // The keys stop at the first and last card instead of wrapping round, and they change the
    // choice without a sound.
    if (choice > 0 && input.isKeyPressed(SDLK_LEFT))
        choose(choice - 1);
    else if (choice < 2 && input.isKeyPressed(SDLK_RIGHT))
        choose(choice + 1);
    descriptionScroll.handleInput(input, pointer, playDifficultyClick);
}

void DifficultySelectionScreen::layout(const Kelvane::Rect& content)
{
    // Nothing is recomputed while the content rectangle stays the same.
    if (sameLayoutRect(content, lastContent))
        return;
    lastContent = content;
    const float s = GlobalSettings::instance().getUiScale();
    // Cards grow in whole multiples of their base size: a scale of 3 gives u = 1, a scale of 4
    // gives u = 2.
    const float u = std::ceil(s / 3.0f);
    const float width = 260.0f * u;
    const float height = 383.0f * u;
    // Three cards of 260u and two gaps of 10s. With s = 3 this is 60 + 780 = 840, and the cards
    // start 0, 290 and 580 from the first.
    const float total = std::floor(20.0f * s + 780.0f * u);
    const float first = std::floor((content.width - total) * 0.5f) + content.x();
    const float top = content.y() + content.height;
    const float y = std::floor(top - 20.0f * s - height);
    for (int card = 0; card < 3; ++card)
        cardRects[card] = Kelvane::Rect(first + static_cast<float>(card) * (width + 10.0f * s), y, width, height);
    const float bottom = content.y();
    // The panel reaches 10s past the cards on both sides. Its bottom is 30s above the content's,
    // and taking 50s off the height leaves its top 20s below the cards.
    descriptionRect = Kelvane::Rect(std::floor(first - 10.0f * s), std::floor(bottom + 30.0f * s),
                                    std::floor(cardRects[2].x() + width - first + 20.0f * s),
                                    std::floor(y - bottom - 50.0f * s));
    // The clip for the text leaves 5s free at the panel's bottom and 12s at its top.
    textRect = Kelvane::Rect(descriptionRect.x(), std::floor(descriptionRect.y() + 5.0f * s), descriptionRect.width,
                             std::floor(descriptionRect.height - 17.0f * s));
    placeScrollBar(descriptionScroll, descriptionRect);
}

void DifficultySelectionScreen::draw(Kelvane::Renderer& renderer)
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const MessageDatabase& messages = MessageDatabase::instance();
    for (int card = 0; card < 3; ++card) {
        // Tiles 0 to 2 are the lit cards and 3 to 5 the unlit ones. With choice 1 and card 2
        // hovered the tiles are 3, 1 and 2, the last tinted grey.
        const bool lit = card == choice || card == hovered;
        renderer.drawTile(cardRects[card], assets.getTileSheet(difficultyCardSheet), lit ? card : card + 3, 20.3f, s,
                          card == hovered ? difficultyGrey : difficultyWhite);
        renderer.drawTexture(cardRects[card], assets.getUiImage(difficultyCardBorder), 20.4f, difficultyWhite);
    }
    renderer.drawTexture(descriptionRect, assets.getUiImage(difficultyPanelImage), 20.2f, difficultyWhite);
    const float panelTop = descriptionRect.y() + descriptionRect.height;
    Kelvane::TextLabel title = messages.getMessage(difficultyTitleMessage + choice);
    const int previous = renderer.currentFont;
    renderer.setCurrentFont(2);
    renderer.drawText(title, panelTitleAt(descriptionRect, static_cast<float>(renderer.getFontHeight()), s), 20.2f);
    // Restored before the description, whose line height is read from the current font.
    renderer.setCurrentFont(previous);
    Kelvane::TextLabel text(messages.getMessage(difficultyTextMessage + choice).text, assets.getColor(1), 0);
    text.wrapWidth = static_cast<int>(descriptionRect.width - 18.0f * s);
    // The distance scrolled from the top, whichever way the bar counts; adding it to y moves the
    // text up.
    const float scrolled = descriptionScroll.startsAtTop ? descriptionScroll.range - descriptionScroll.offset
                                                         : descriptionScroll.offset;
    const float font = static_cast<float>(renderer.getFontHeight());
    renderer.drawTextAt(text, {descriptionRect.x() + 8.0f * s, panelTop - 14.0f * s - font + scrolled}, textRect,
                        20.2f);
    // Measured after wrapWidth is set, since wrapping decides the height. With s = 3, a panel 300
    // high and text 400 high, the range is 400 - (300 - 81) = 181.
    const float range = std::max(0.0f, renderer.measureText(text).y - (descriptionRect.height - 27.0f * s));
    PreGameScreen::fitColumnRange(descriptionScroll, range);
    descriptionScroll.setStyle(assets.getUiImage(155), assets.getUiImage(156), assets.getUiImage(157), s,
                               std::floor(2.0f * s), std::floor(3.0f * s));
    descriptionScroll.draw(renderer, 20.3f, s, difficultyWhite, Kelvane::Rect());
}
