/*
 * Runs a two-pane help window that lists tutorial subjects on the left and shows the chosen
 * subject's text on the right. Whether it is open is not a flag here but a state number on the
 * player's component, which input sets and drawUI tests. Drawing does more than paint: it settles
 * the scroll ranges from the current text sizes, and a click on a row is handled while that row is
 * drawn. Both scroll bars keep an offset that equals the range at the top of the content, so
 * opening, resizing and rewinding all work from that end.
 */
#include "ui/hud/TutorialScreen.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "components/Humanoid.h"
#include "components/Name.h"
#include "components/Player.h"
#include "core/Tutorial.h"
#include "core/drawing/HudTileDrawing.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/manager/RegisteredComponents.h"
#include "data/texts/MessageDatabase.h"
#include "systems/input/KeyBindings.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/frontend/PageLayout.h"

namespace {

// While the player's state holds this value the window is drawn and its scroll bars take input.
constexpr int tutorialOpenState = 18;
// In this state input returns before it looks at any key, so the window can be neither opened nor
// closed from here.
constexpr int tutorialQuietState = 10;
constexpr GameplayKey tutorialOpenKey = 15;
constexpr GameplayKey tutorialExitKey = 22;
constexpr int tutorialOpenSound = 12;
constexpr int tutorialCloseSound = 13;
constexpr int tutorialClickSound = 33;
constexpr int tutorialTitleMessage = 219;
// This subject gets no row in the list, even when it has a title and is active or read.
constexpr int tutorialHiddenSubject = 2;
constexpr int tutorialButtonsSheet = 31;
// Tint for rows of active subjects; rows of read ones are drawn white.
constexpr Kelvane::Color tutorialActiveRow(150, 250, 150, 255);

void playTutorialSound(int sound)
{
    // The setting is held within 0 to 128, so a stored 200 plays at 128 and a negative value at 0.
    AssetRegistry::instance().playSoundAtVolume(sound, std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128),
                                                0);
}

// Gives a bar a new range without losing its place. A negative range, from content shorter than
// its panel, becomes 0.
void settleTutorialRange(Kelvane::Scroll& scroll, float range)
{
    range = std::max(0.0f, range);
    if (range == scroll.range)
        return;
    // Must be tested before the range changes. With offset and range both 100, a new range of 140
    // moves the offset to 140 and the top stays in view; an offset of 60 would stay 60, and a new
    // range of 50 would cut it to 50.
    const bool atEnd = scroll.offset == scroll.range;
    scroll.range = range;
    if (atEnd)
        scroll.offset = range;
    scroll.offset = std::min(scroll.offset, range);
    if (range > 0.0f)
        scroll.updateHandle();
}

// How far the bar stands from its start, the top of its content.
float tutorialScrolled(const Kelvane::Scroll& scroll)
{
    // The offset runs backwards: with a range of 100, an offset of 100 gives 0 and an offset of 0
    // gives 100.
    return scroll.range - scroll.offset;
}

} // namespace

TutorialScreen::TutorialScreen(Manager& manager)
    : BaseScreen(manager), listScroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true),
      pageScroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true)
{
    const GlobalSettings& settings = GlobalSettings::instance();
    const glm::vec2 size = settings.resolutionSize();
    const float s = settings.getUiScale();
    // The window takes the middle two thirds of the screen, floored to whole units. At 1920 by
    // 1080 it starts at 320, 180 and measures 1280 by 720.
    window = Kelvane::Rect(std::floor(size.x / 6.0f), std::floor(size.y / 6.0f), std::floor(2.0f * size.x / 3.0f),
                           std::floor(2.0f * size.y / 3.0f));
    listPanel = Kelvane::Rect(std::floor(window.x() + 0.03f * window.width), std::floor(window.y() + 0.1f * window.height),
                              std::floor(0.3f * window.width), std::floor(0.85f * window.height));
    // The page takes what the list leaves, less a 3% margin on each side and the gap between them.
    // In that 1280 wide window at scale 1 the list is 384 wide and the page 811.
    pagePanel = Kelvane::Rect(std::floor(listPanel.x() + listPanel.width + 8.0f * s), listPanel.y(),
                              std::floor(window.width - listPanel.width - 0.06f * window.width - 8.0f * s),
                              listPanel.height);
    const AssetRegistry& assets = AssetRegistry::instance();
    for (auto [scroll, panel] : {std::pair{&listScroll, &listPanel}, std::pair{&pageScroll, &pagePanel}}) {
        placeScrollBar(*scroll, *panel);
        // The bars are restyled only when all three images are loaded; otherwise they keep the
        // look they were built with.
        if (assets.uiImages.contains(155) && assets.uiImages.contains(156) && assets.uiImages.contains(157))
            scroll->setStyle(assets.getUiImage(155), assets.getUiImage(156), assets.getUiImage(157), s,
                             std::floor(2.0f * s), std::floor(3.0f * s));
    }
}

// Returns -1 when there is no player entity or it lacks a Player component. Callers rely on that:
// input stops on a negative state, and drawUI finds it different from the open state.
int TutorialScreen::playerState() const
{
    const int player = playerEntityId;
    if (player == 0 || !manager->entities.contains(player) || !manager->has<Player>(player))
        return -1;
    return manager->getComponent<Player>(player).state;
}

void TutorialScreen::setPlayerState(int state)
{
    const int player = playerEntityId;
    if (player != 0 && manager->entities.contains(player) && manager->has<Player>(player))
        manager->getComponent<Player>(player).state = state;
}

void TutorialScreen::rewindScrolls()
{
    for (Kelvane::Scroll* scroll : {&listScroll, &pageScroll}) {
        // Puts the bar back at the top of its content, since offset equal to range means nothing
        // is scrolled.
        scroll->offset = scroll->range;
        if (scroll->range > 0.0f)
            scroll->updateHandle();
    }
}

void TutorialScreen::input()
{
    Kelvane::InputManager* input = manager->inputManager;
    const int state = playerState();
    if (input == nullptr || state < 0 || state == tutorialQuietState)
        return;
    KeyBindings& keys = KeyBindings::instance();
    // Both keys are first asked with the extra flag. The calls without it follow only where the
    // window has acted on a key, so an exit press with the window closed gets no second call.
    const bool open = keys.isPressed(tutorialOpenKey, *input, true);
    const bool exit = keys.isPressed(tutorialExitKey, *input, true);
    if ((open || exit) && state == tutorialOpenState) {
        // The state must change before backToPlay, which reads it again to decide whether the map
        // takes over. The state held before opening is not kept, so closing by key always writes
        // 0.
        setPlayerState(0);
        keys.isPressed(tutorialOpenKey, *input);
        keys.isPressed(tutorialExitKey, *input);
        playTutorialSound(tutorialCloseSound);
        rewindScrolls();
        backToPlay();
        return;
    }
    if (open) {
        setPlayerState(tutorialOpenState);
        playTutorialSound(tutorialOpenSound);
        keys.isPressed(tutorialOpenKey, *input);
    }
    // The state is read afresh because the lines above may just have opened the window, and the
    // bars then respond in the same pass.
    if (playerState() == tutorialOpenState) {
        const glm::vec2 pointer = interfacePointer(*input);
        listScroll.handleInput(*input, pointer, [] { playTutorialSound(tutorialClickSound); });
        pageScroll.handleInput(*input, pointer, [] { playTutorialSound(tutorialClickSound); });
    }
}

void TutorialScreen::close()
{
    playTutorialSound(tutorialCloseSound);
    rewindScrolls();
    backToPlay();
}

void TutorialScreen::backToPlay()
{
    // Named with its base class on purpose: a plain close() would call the override above, which
    // calls this method again without end. It runs before the state is tested below.
    BaseScreen::close();
    // Opened over the world map off every region, the window gives the player back to the map.
    if (RegionMap::instance().regionIndex < 0 && playerState() == PlayerState::Normal)
        setPlayerState(PlayerState::WorldMapView);
}

void TutorialScreen::drawUI(Kelvane::Renderer& renderer)
{
    if (playerState() != tutorialOpenState)
        return;
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    Kelvane::TextLabel title = MessageDatabase::instance().getMessage(tutorialTitleMessage);
    // The title uses its own font, and the previous one has to be back before drawContent, which
    // takes its row and line heights from the current font.
    const int previous = renderer.currentFont;
    renderer.setCurrentFont(2);
    renderer.drawText(title, panelTitleAt(listPanel, static_cast<float>(renderer.getFontHeight()), s), 20.3f);
    renderer.setCurrentFont(previous);
    // Set before drawContent, because the list's range, its clip and the row positions all
    // subtract or add this space for the title.
    titleDrop = panelTitleDrop(renderer, s);
    // Depth, not call order, keeps the title visible: the window is at 20.0, panels at 20.1, rows
    // at 20.2, text and bars at 20.3 and the close button at 20.6.
    renderer.drawTexture(window, assets.getUiImage(142), 20.0f, Kelvane::WHITE);
    coverInterfaceArea(*manager, window);
    renderer.drawTexture(listPanel, assets.getUiImage(143), 20.1f, Kelvane::WHITE);
    renderer.drawTexture(pagePanel, assets.getUiImage(143), 20.1f, Kelvane::WHITE);
    drawContent(renderer);
    listScroll.draw(renderer, 20.3f, s, Kelvane::WHITE, Kelvane::Rect());
    pageScroll.draw(renderer, 20.3f, s, Kelvane::WHITE, Kelvane::Rect());
    drawCloseButton(renderer, {window.x() + window.width - 4.0f * s, window.y() + window.height - 4.0f * s}, 20.6f);
}

void TutorialScreen::drawContent(Kelvane::Renderer& renderer)
{
    const float s = GlobalSettings::instance().getUiScale();
    const Tutorial& tutorial = Tutorial::instance();
    const float line = static_cast<float>(renderer.getFontHeight());
    const float rowHeight = line + 14.0f * s;
    // This is a copy, so a row that marks its subject read during the loops below does not alter
    // the map being walked, and the subject is not listed a second time in this frame.
    const std::map<int, bool> read = tutorial.readFlags();
    // At scale 1 with a line of 20, each row takes 36. Twenty entries in a panel 400 high with a
    // title drop of 30 give 720 - 400 - 4 + 30 = 346 to scroll.
    settleTutorialRange(listScroll, std::ceil(static_cast<float>(read.size()) * (rowHeight + 2.0f * s) -
                                              listPanel.height - 4.0f * s + titleDrop));
    if (currentSubject == 0)
        currentSubject = 1;
    // Without an input manager the pointer is put off the screen, so no row counts as hovered.
    const glm::vec2 pointer = manager->inputManager ? interfacePointer(*manager->inputManager) : glm::vec2(-1.0f, -1.0f);
    const auto& titles = tutorial.subjectTitles();
    const auto listed = [&titles](int subject) {
        const auto title = titles.find(subject);
        return subject != tutorialHiddenSubject && title != titles.end() && !title->second.empty();
    };
    int row = 0;
    // Active subjects come first and read ones follow in order of their number. The row count
    // rises only for subjects that are drawn, so skipped ones leave no gap.
    for (int subject : tutorial.activeSubjects())
        if (listed(subject))
            drawSubjectRow(renderer, pointer, subject, row++, tutorialActiveRow);
    for (const auto& [subject, isRead] : read)
        if (isRead && listed(subject))
            drawSubjectRow(renderer, pointer, subject, row++, Kelvane::WHITE);
    if (currentSubject == 0)
        return;
    // Looked up after the rows, so a subject clicked in this frame already shows its page.
    const auto& descriptions = tutorial.subjectDescriptions();
    const auto description = descriptions.find(currentSubject);
    Kelvane::TextLabel page(fillPlaceholders(description == descriptions.end() ? std::string() : description->second),
                            AssetRegistry::instance().getColor(1), 0);
    page.wrapWidth = static_cast<int>(pagePanel.width - 20.0f * s);
    // Vertical positions grow upwards: the first line sits just under the panel's top edge, and
    // scrolling raises the text.
    const float top = pagePanel.y() + pagePanel.height - 15.0f * s - line + tutorialScrolled(pageScroll);
    renderer.drawTextAt(page, {pagePanel.x() + 10.0f * s, top}, pagePanel, 20.3f);
    // The height can be measured only once the wrap width is set. A text 600 high in a panel of
    // 400 at scale 1 gives a range of 220, used from the next frame; one of 300 gives 0.
    settleTutorialRange(pageScroll, renderer.measureText(page).y - (pagePanel.height - 20.0f * s));
}

void TutorialScreen::drawSubjectRow(Kelvane::Renderer& renderer, glm::vec2 pointer, int subject, int row,
                                    Kelvane::Color colour)
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    const float line = static_cast<float>(renderer.getFontHeight());
    const float height = line + 14.0f * s;
    const Kelvane::Rect clip(listPanel.x(), listPanel.y() + 6.0f * s, listPanel.width,
                             listPanel.height - 18.0f * s - titleDrop);
    // Rows stack downwards from the top by subtraction. With a panel at 100, 400 high, scale 1, a
    // drop of 30 and a line of 20, row 0 sits at 434 and row 1 at 398; scrolling by 36 brings row
    // 1 to 434.
    const Kelvane::Rect rect(listPanel.x() + 7.0f * s,
                             listPanel.y() + listPanel.height - 36.0f * s - titleDrop -
                                 static_cast<float>(row) * (height + 2.0f * s) +
                                 tutorialScrolled(listScroll),
                             listPanel.width - 14.0f * s, height);
    // The clip is tested too, so the part of a row scrolled out of view cannot be hovered or
    // clicked.
    const bool hovered = rect.contains(pointer) && clip.contains(pointer);
    // The chosen row keeps tile 0 even under the pointer.
    const int tile = subject == currentSubject ? 0 : (hovered ? 1 : 2);
    renderer.drawTile(rect, assets.getTileSheet(tutorialButtonsSheet), tile, 20.2f, s, colour, clip);
    const auto title = Tutorial::instance().subjectTitles().find(subject);
    Kelvane::TextLabel text(title == Tutorial::instance().subjectTitles().end() ? std::string() : title->second,
                            assets.getColor(1), 0);
    renderer.drawTextAt(text, {rect.x() + 5.0f * s, rect.y() + (height - line) / 2.0f}, clip, 20.3f);
    Kelvane::InputManager* input = manager->inputManager;
    // Leaving out the current subject means a press on the open row neither marks it read again
    // nor repeats the sound.
    if (hovered && subject != currentSubject && input && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
        currentSubject = subject;
        Tutorial::instance().markRead(subject);
        playTutorialSound(tutorialClickSound);
    }
}

// Works on its own copy of the text and replaces the first occurrence of each placeholder. Without
// a player or the matching component, the placeholder is replaced by nothing instead of staying
// visible.
std::string TutorialScreen::fillPlaceholders(std::string text) const
{
    const int player = playerEntityId;
    std::string name;
    std::string race;
    if (player != 0 && manager->entities.contains(player)) {
        if (manager->has<Name>(player))
            name = manager->getComponent<Name>(player).name;
        if (manager->has<Humanoid>(player))
            race = CharacterDatabase::instance().getRaceById(manager->getComponent<Humanoid>(player).race).name;
    }
    // A typed name is shown as typed, never read as mark-up.
    if (const auto at = text.find("::name"); at != std::string::npos)
        text.replace(at, 6, Kelvane::escapeMarkup(name));
    if (const auto at = text.find("::race"); at != std::string::npos)
        text.replace(at, 6, Kelvane::escapeMarkup(race));
    return text;
}
