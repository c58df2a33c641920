/*
 * Places and draws the panels, name box, sex buttons, race grid and scroll bars of a character
 * creation page, and handles clicks on them. Vertical coordinates grow upward, so a rectangle's y
 * is its lower edge. layout has to run first, because the drawing methods position everything from
 * panels and portraitRect. drawNameAndSex must come before drawRandomNameButton, which attaches
 * itself to the name box bounds set there. Clicks on sex buttons and race frames are read while
 * drawing, whereas typing, scrolling and the randomise button go through input. A random name
 * starts diceTimer, which update then advances to pick the dice frame.
 */
#include "ui/frontend/CharacterBasicInfoScreen.h"
#include "ui/frontend/PageLayout.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/app/IMainGame.h"
#include "Kelvane/input/InputManager.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/SafeFormat.h"
#include "Kelvane/util/TextUtils.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/menu/MenuDrawing.h"
#include "ui/tooltips/InfoCards.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr Kelvane::Color basicInfoWhite(255, 255, 255, 255);
constexpr Kelvane::Color basicInfoTypedText(200, 200, 200, 255);
constexpr int basicInfoPanelImage = 143;
constexpr int basicInfoInputImage = 102;
constexpr int basicInfoButtonsSheet = 30;
constexpr int basicInfoButtons2Sheet = 31;
constexpr int basicInfoSexSheet = 38;
constexpr int basicInfoDiceSheet = 63;
constexpr int basicInfoHelpSheet = 65;
constexpr int basicInfoClickSound = 33;
constexpr int basicInfoNameMessage = 282;
constexpr int basicInfoSexMessage = 428;
constexpr int basicInfoRaceMessage = 32;
constexpr int basicInfoRandomiseMessage = 421;
constexpr int basicInfoHelpMessage = 620;
// Applied both in the constructor and in buildNameBox, since the latter replaces the whole box and
// its settings with it.
constexpr std::size_t basicInfoNameLength = 40;

void playBasicInfoClick()
{
    // The volume setting is limited to 0..128 before use, so a stored 150 plays as 128 and a
    // negative value as 0.
    AssetRegistry::instance().playSoundAtVolume(
        basicInfoClickSound, std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
}

} // namespace

CharacterBasicInfoScreen::CharacterBasicInfoScreen()
    : skillScroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true),
      appearanceScroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true)
{
    nameBox.singleLine = true;
    nameBox.maxLength = static_cast<int>(basicInfoNameLength);
}

// Null until setGame has supplied a game, so each caller tests the result before using it.
Kelvane::InputManager* CharacterBasicInfoScreen::inputManager() const
{
    return game ? &game->input : nullptr;
}

// Without an input manager the result is (-1, -1), which no rectangle at non-negative coordinates
// contains, so hover tests simply fail.
glm::vec2 CharacterBasicInfoScreen::pointer() const
{
    const Kelvane::InputManager* input = inputManager();
    return input ? interfacePointer(*input) : glm::vec2(-1.0f, -1.0f);
}

bool CharacterBasicInfoScreen::clicked() const
{
    const Kelvane::InputManager* input = inputManager();
    return input && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON, false);
}

// Takes the left button press out of the input so that widgets handled later do not react to the
// same click.
void CharacterBasicInfoScreen::consumeClick() const
{
    if (Kelvane::InputManager* input = inputManager())
        input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
}

void CharacterBasicInfoScreen::rewindScroll(Kelvane::Scroll& scroll) const
{
    // The offset counts down from the range for a list that starts at its top: with a range of 120
    // the start is offset 120, not 0. Other lists start at 0. The handle is recomputed only when
    // there is something to scroll.
    scroll.offset = scroll.startsAtTop ? scroll.range : 0.0f;
    if (scroll.range > 0.0f)
        scroll.updateHandle();
}

void CharacterBasicInfoScreen::onEntry()
{
    refreshRaceThumbnails();
    // The parts for the present race, subrace and sex have to be current before the random
    // appearance is rolled.
    selectCurrentParts();
    randomiseAppearance();
}

void CharacterBasicInfoScreen::onExit()
{
    nameBox.text.clear();
    sex = 1;
    // An empty id matches no race, so no frame in the grid is drawn as chosen until the player
    // picks one.
    raceId.clear();
    chosenGear.clear();
    chosenSkills.clear();
    rewindScroll(skillScroll);
    rewindScroll(appearanceScroll);
}

void CharacterBasicInfoScreen::input()
{
    Kelvane::InputManager* input = inputManager();
    if (!input)
        return;
    const glm::vec2 point = pointer();
    // Handed over on each call because setGame only stores the game and does not update the box.
    nameBox.setInputManager(input);
    nameBox.handleInputNoCallback(point);
    randomiseButton.hovered = randomiseButton.bounds.contains(point);
    if (randomiseButton.hovered && !randomiseButton.disabled && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
        randomiseButton.onClick();
    skillScroll.handleInput(*input, point, [] {});
    appearanceScroll.handleInput(*input, point, [] {});
}

// A negative diceTimer means the dice is at rest. While it runs, frame 1 shows up to 100 ms, frame
// 2 up to 300 ms, then frame 0 returns. With steps of 50 ms, the timer values 50 and 100 give
// frame 1, 150 to 300 give frame 2, and 350 ends the roll.
void CharacterBasicInfoScreen::update(float milliseconds)
{
    if (diceTimer < 0.0f)
        return;
    diceFrame = 1;
    diceTimer += milliseconds;
    if (diceTimer > 100.0f)
        diceFrame = 2;
    // Tested last so that it overrides frame 2; a single step of 400 ms therefore goes straight
    // back to frame 0. The -1 makes later updates return early until another click sets the timer
    // to 0.
    if (diceTimer > 300.0f) {
        diceFrame = 0;
        diceTimer = -1.0f;
    }
}

void CharacterBasicInfoScreen::buildNameBox()
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    // Only the height of 10 scaled units lasts: drawNameAndSex sets the position and width on each
    // draw, and the random name button uses the height as its side.
    Kelvane::InputBox box(Kelvane::Rect(5.0f * s, 5.0f * s, 90.0f * s, 10.0f * s),
                          assets.getUiImage(basicInfoInputImage), basicInfoTypedText);
    box.setInputManager(inputManager());
    box.singleLine = true;
    box.maxLength = static_cast<int>(basicInfoNameLength);
    nameBox = box;
}

void CharacterBasicInfoScreen::buildRandomiseButton(const Kelvane::Rect& content)
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Rect rect(std::floor(16.0f * s + content.x()), std::floor(12.0f * s + content.y()), 80.0f * s,
                             15.0f * s);
    randomiseButton = Kelvane::Button(rect, rect, assets.getTileSheet(basicInfoButtons2Sheet), 0, 1, 2, 4,
                                      Kelvane::TileSheet(), -1);
    randomiseButton.label = Kelvane::TextLabel(MessageDatabase::instance().getMessage(basicInfoRandomiseMessage).text,
                                               assets.getColor(1), 1);
    // The callback holds the address of this screen, so the screen must stay at that address while
    // the button can be pressed.
    randomiseButton.onClick = [this] {
        randomiseAppearance();
        playBasicInfoClick();
    };
}

void CharacterBasicInfoScreen::layout(const Kelvane::Rect& content, Kelvane::Renderer& renderer)
{
    // Positions and widgets are rebuilt only when the content rectangle changes; otherwise the
    // results of the last run stay in use.
    if (sameLayoutRect(content, lastContent))
        return;
    lastContent = content;
    const float s = GlobalSettings::instance().getUiScale();
    const float x = content.x();
    const float y = content.y();
    const float w = content.width;
    const float h = content.height;
    // The strip kept free below the panels fits the taller of an icon row and a line of text, plus
    // padding. At scale 2 the icon row gives 2 * 16 + 12 = 44; a font 40 high gives 52 and wins.
    const float d = std::max(std::floor(std::ceil(s / 1.5f) * 16.0f + 6.0f * s),
                             std::floor(static_cast<float>(renderer.getFontHeight()) + 6.0f * s));
    // The strip is taken from the height and added to the lower edge, so the panels' top stays
    // near 95% of the content height. For h = 1000 and d = 44 the height is 876 and the lower edge
    // y + 74, which puts the top at y + 950.
    const float height = std::floor(0.92f * h - d);
    const float bottom = std::floor(0.03f * h + y + d);
    // Three panels with outer margins of 2% and gaps of 1%. For w = 1200 each is 400 - 24 = 376
    // wide, starting at 24, 412 and 800 from the left and ending at 1176.
    const float width = std::floor(w / 3.0f) - 0.02f * w;
    panels[0] = Kelvane::Rect(std::floor(0.02f * w + x), bottom, width, height);
    panels[1] = Kelvane::Rect(std::floor(0.01f * w + panels[0].x() + width), bottom, width, height);
    panels[2] = Kelvane::Rect(std::floor(0.01f * w + panels[1].x() + width), bottom, width, height);
    titleDrop = panelTitleDrop(renderer, s);
    const float side = std::floor(52.0f * s);
    // The upper edge of the portrait lies 15 scaled units below the panel's top, since 67 - 52 =
    // 15, and lower still by titleDrop when the title is tall.
    portraitRect =
        Kelvane::Rect(panels[0].x() + 7.0f * s, panels[0].y() + height - 67.0f * s - titleDrop, side, side);
    skillScroll.bounds = Kelvane::Rect(std::floor(panels[1].x() - 2.0f * s), std::floor(bottom + 5.0f * s),
                                       std::floor(5.0f * s), height - std::floor(16.0f * s));
    skillScroll.setPosition({skillScroll.bounds.x(), skillScroll.bounds.y()});
    // The wheel works anywhere over the middle panel, not just over the narrow bar at its left
    // edge.
    skillScroll.wheelArea = panels[1];
    buildNameBox();
    buildRandomiseButton(content);
}

void CharacterBasicInfoScreen::drawPanelHeader(Kelvane::Renderer& renderer, int message, const Kelvane::Rect& panel,
                                               const std::string& text)
{
    const float s = GlobalSettings::instance().getUiScale();
    // The label is a copy of the message, so a non-empty text replaces the words but keeps the
    // label's other settings and leaves the database alone.
    Kelvane::TextLabel title = MessageDatabase::instance().getMessage(message);
    if (!text.empty())
        title.text = text;
    const int previous = renderer.currentFont;
    // The font has to be switched before the title is placed, because its height decides the
    // position. The renderer's font is shared, so the previous one is put back afterwards.
    renderer.setCurrentFont(2);
    renderer.drawText(title, panelTitleAt(panel, static_cast<float>(renderer.getFontHeight()), s), 20.3f);
    renderer.setCurrentFont(previous);
}

void CharacterBasicInfoScreen::drawPanels(Kelvane::Renderer& renderer)
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    for (const Kelvane::Rect& panel : panels)
        renderer.drawTexture(panel, assets.getUiImage(basicInfoPanelImage), 20.2f, basicInfoWhite);
    // Rounded up to a whole multiple of 12 pixels: 12 at scale 2, 24 at scale 3. The icon sits in
    // the upper right corner of the middle panel.
    const float side = 12.0f * std::ceil(s / 2.0f);
    const Kelvane::Rect help(panels[1].x() + panels[1].width - 13.0f * s,
                             panels[1].y() + panels[1].height - 10.0f * s - side, side, side);
    const bool hovered = help.contains(pointer());
    renderer.drawTile(help, assets.getTileSheet(basicInfoHelpSheet), hovered ? 1 : 0, 20.3f, s, basicInfoWhite);
    if (hovered)
        drawTooltipBox(renderer, help, MessageDatabase::instance().getMessage(basicInfoHelpMessage).text);
}

void CharacterBasicInfoScreen::drawNameAndSex(Kelvane::Renderer& renderer)
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const MessageDatabase& messages = MessageDatabase::instance();
    const float font = static_cast<float>(renderer.getFontHeight());
    Kelvane::TextLabel label(Kelvane::safeFormat("{}:", messages.getMessage(basicInfoNameMessage).text),
                             assets.getColor(1), 0);
    const float labelX = std::floor(portraitRect.x() + portraitRect.width + 4.0f * s);
    const float labelY = std::floor(portraitRect.y() + portraitRect.height - font - 5.0f * s);
    renderer.drawText(label, {labelX, labelY}, 20.3f);
    const float boxX = std::floor(portraitRect.x() + portraitRect.width + 6.0f * s + renderer.measureText(label).x);
    const float boxHeight = nameBox.bounds.height;
    nameBox.setPosition({boxX, labelY});
    // The width is what remains up to the panel's right edge after room for the random name
    // button. At scale 2 with a box 20 high, 34 is reserved: a gap of 4, the button's 20 and a
    // margin of 10. A long label could use up the space, so the width stops at 0.
    nameBox.bounds = Kelvane::Rect(boxX, labelY, std::max(0.0f, std::floor(panels[0].x() + panels[0].width - boxX -
                                                                            7.0f * s - boxHeight)),
                                   boxHeight);
    nameBox.draw(renderer, 20.2f, s, basicInfoTypedText, Kelvane::Rect());

    // A whole number of pixels per art unit, 2 at scale 2. The button is 21 units wide and its
    // icon 15, so an inset of 3 on each side centres it.
    const float unit = std::ceil(s / 1.5f);
    const float side = 21.0f * unit;
    const float rowY = labelY - std::floor(5.0f * s + side);
    Kelvane::TextLabel sexLabel(Kelvane::safeFormat("{}:", messages.getMessage(basicInfoSexMessage).text),
                                assets.getColor(1), 0);
    renderer.drawText(sexLabel, {labelX, rowY}, 20.3f);
    const glm::vec2 point = pointer();
    for (int choice : {1, 2}) {
        const Kelvane::Rect button(boxX + static_cast<float>(choice - 1) * (side + 5.0f * s), rowY, side, side);
        const bool hovered = button.contains(point);
        // The chosen test comes first, so the chosen button keeps tile 2 even under the pointer.
        const int tile = choice == sex ? 2 : (hovered ? 1 : 0);
        renderer.drawTile(button, assets.getTileSheet(basicInfoButtonsSheet), tile, 20.2f, s, basicInfoWhite);
        const Kelvane::Rect icon(button.x() + 3.0f * unit, button.y() + 3.0f * unit, 15.0f * unit, 15.0f * unit);
        renderer.drawTile(icon, assets.getTileSheet(basicInfoSexSheet), choice - 1, 20.3f, s, basicInfoWhite);
        if (!hovered)
            continue;
        // A choice with no entry in the gender table gets an empty tooltip text.
        const auto gender = messages.genders.find(choice);
        drawTooltipBox(renderer, button, Kelvane::toTitleCase(gender == messages.genders.end() ? "" : gender->second));
        if (clicked() && choice != sex)
            chooseSex(choice);
    }
}

// Reads the name box bounds left by drawNameAndSex, so the button follows the right end of the box
// and shares its height.
void CharacterBasicInfoScreen::drawRandomNameButton(Kelvane::Renderer& renderer)
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const float side = nameBox.bounds.height;
    const Kelvane::Rect button(nameBox.bounds.x() + nameBox.bounds.width + 2.0f * s, nameBox.bounds.y(), side, side);
    int tile = 12;
    if (button.contains(pointer())) {
        tile = 11;
        if (clicked()) {
            tile = 10;
            // Restarts the dice animation, even in the middle of a roll; update changes the frame
            // from here on.
            diceTimer = 0.0f;
            consumeClick();
            // Overwrites whatever was typed. The race id can still be empty at this point, as no
            // race needs to be chosen first.
            nameBox.text = EntityDatabase::instance().nameLists().randomName(raceId, sex);
        }
    }
    renderer.drawTile(button, assets.getTileSheet(basicInfoButtonsSheet), tile, 20.3f, s, basicInfoWhite);
    const Kelvane::Rect dice(button.x() + s, button.y() + s, side - 2.0f * s, side - 2.0f * s);
    renderer.drawTile(dice, assets.getTileSheet(basicInfoDiceSheet), diceFrame, 20.4f, s, basicInfoWhite);
}

void CharacterBasicInfoScreen::drawRaceGrid(Kelvane::Renderer& renderer)
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const float gridLeft = std::floor(5.0f * s + panels[0].x());
    const float gridWidth = std::floor(panels[0].width - 10.0f * s);
    const Kelvane::Rect divider =
        drawDivider(renderer, {gridLeft, std::floor(portraitRect.y() - 8.0f * s)}, panels[0], 0.0f);
    const float gridTop = divider.y() - 4.0f * s;
    Kelvane::TextLabel label(MessageDatabase::instance().getMessage(basicInfoRaceMessage).text, assets.getColor(1), 0);
    renderer.drawText(label, {gridLeft + 3.0f * s, gridTop - 4.0f * s - static_cast<float>(renderer.getFontHeight()) / 2.0f},
                      20.3f);
    // A whole pixel factor for the thumbnails, never below 1: scales 1 to 3 give 1, scale 4 gives
    // 2.
    const float b = std::max(1.0f, std::floor(s / 2.0f));
    const float a = std::floor(52.0f * b);
    // At least one column is kept even in a very narrow panel, because the page and column
    // arithmetic below divides by this number. At scale 2 with a grid 356 wide, (356 - 24) / 60
    // gives 5 columns; the 56 pixels left over are split evenly on both sides.
    const int columns = std::max(1, static_cast<int>((gridWidth - 12.0f * s) / (8.0f * b + a)));
    const float spare = gridWidth - static_cast<float>(columns) * (8.0f * b + a);
    const std::vector<Race> races = CharacterDatabase::instance().playableRaces();
    const int perPage = 2 * columns;
    float lowest = gridTop;
    const glm::vec2 point = pointer();
    for (std::size_t i = 0; i < races.size(); ++i) {
        const int index = static_cast<int>(i);
        // Two rows make a page. With 5 columns, race index 12 belongs to page 1, where it is
        // number 2 and so takes row 0, column 2.
        if (index / perPage != racePage)
            continue;
        const int onPage = index - perPage * racePage;
        const int column = onPage % columns;
        const int row = onPage / columns;
        const float frameSide = std::floor(4.0f * b + a);
        // Rows run downward from gridTop. Frames in a row are 4 * b apart, while the rows touch,
        // because the vertical step equals the frame side.
        const Kelvane::Rect frame(gridLeft + spare / 2.0f + static_cast<float>(column) * (8.0f * b + a),
                                  std::floor(gridTop - static_cast<float>(row + 1) * (4.0f * b + a) - 10.0f * s),
                                  frameSide, frameSide);
        // Follows the lower edge of the lowest frame drawn; it stays at gridTop when the page
        // shows none, giving raceGridRect a height of 0.
        lowest = std::min(lowest, frame.y());
        const Race& race = races[i];
        const bool hovered = frame.contains(point);
        const int previous = renderer.currentFont;
        renderer.setCurrentFont(4);
        drawRaceTooltip(renderer, race.id, frame, point);
        renderer.setCurrentFont(previous);
        // A race without a thumbnail still gets its frame and can be chosen.
        if (const auto thumbnail = raceThumbnails.find(race.id); thumbnail != raceThumbnails.end())
            drawGlyphLayers(renderer, thumbnail->second,
                            Kelvane::Rect(frame.x() + 2.0f * b, frame.y() + 2.0f * b, a, a), 20.5f, basicInfoWhite);
        const int tile = race.id == raceId ? 19 : (hovered ? 18 : 17);
        renderer.drawTile(frame, assets.getTileSheet(basicInfoButtonsSheet), tile, 20.2f, s, basicInfoWhite);
        // Clicking the race already chosen does nothing, not even a sound. The races vector is
        // local, so the id passed on stays valid while the choice changes.
        if (hovered && clicked() && race.id != raceId) {
            playBasicInfoClick();
            chooseRace(race.id);
        }
    }
    // Index of the last page, counted from 0: with 10 per page, 20 races give 19 / 10 = 1 and 21
    // races give 2.
    const int lastPage = races.empty() ? 0 : (static_cast<int>(races.size()) - 1) / perPage;
    if (static_cast<int>(races.size()) > perPage) {
        const float arrowSide = 8.0f * b;
        const float centre = (gridTop + lowest) / 2.0f;
        const float arrowX = gridLeft + gridWidth - 41.0f * b;
        // The upper arrow goes to the next page and the lower one back; they meet at the middle
        // height of the grid.
        for (int direction : {1, -1}) {
            const Kelvane::Rect arrow(arrowX, direction > 0 ? centre : centre - arrowSide, arrowSide, arrowSide);
            const bool active = direction > 0 ? racePage < lastPage : racePage > 0;
            const int base = direction > 0 ? 53 : 50;
            // Each arrow has three images in a row: base when usable, base + 1 under the pointer,
            // base + 2 when pressed or when there is no page that way. On the last page the upper
            // arrow is therefore image 55.
            int image = active ? base : base + 2;
            if (active && arrow.contains(point)) {
                image = base + 1;
                if (clicked()) {
                    image = base + 2;
                    playBasicInfoClick();
                    // The frames above were already drawn for the old page, so the new one appears
                    // at the next draw. Going forward from page 0 does make the lower arrow usable
                    // within this same loop.
                    racePage += direction;
                }
            }
            renderer.drawTexture(arrow, assets.getUiImage(image), 20.5f, basicInfoWhite);
        }
    }
    raceGridRect = Kelvane::Rect(gridLeft, lowest, gridWidth, gridTop - lowest);
}

void CharacterBasicInfoScreen::drawScrollBars(Kelvane::Renderer& renderer)
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    for (Kelvane::Scroll* scroll : {&skillScroll, &appearanceScroll}) {
        // Set again at each draw, so the bars take up a changed interface scale without waiting
        // for a new layout.
        scroll->setStyle(assets.getUiImage(155), assets.getUiImage(156), assets.getUiImage(157), s,
                         std::floor(2.0f * s), std::floor(3.0f * s));
        scroll->draw(renderer, 20.3f, s, basicInfoWhite, Kelvane::Rect());
    }
}
