// The form panel of the world generation screen: a new world's choices and name, or the chosen world's
// years to simulate and play; the five buttons and what they do.

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <SDL2/SDL_clipboard.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "Kelvane/util/TextUtils.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "core/save/WorldSummary.h"
#include "data/assets/AssetRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "data/manager/Manager.h"
#include "data/texts/MessageDatabase.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/frontend/WorldGenerationScreen.h"
#include "ui/menu/MenuDrawing.h"
#include "ui/tooltips/TooltipBox.h"
#include "worldgen/WorldEntry.h"
#include "worldgen/WorldSaving.h"
#include "worldgen/WorldSeed.h"

namespace {

constexpr int formFrameImage = 102;
constexpr int formListImage = 1;
constexpr int formScrollTrack = 110;
constexpr int formScrollHandle = 82;
constexpr int formScrollHover = 83;
constexpr int formPanelImage = 143;
constexpr int formButtonSheet = 31;
constexpr int formCopySheet = 30;
constexpr int formCopyGlyphSheet = 11;
constexpr int formTextColor = 1;
constexpr int formClickSound = 33;
constexpr int yearsMessage = 416;
constexpr int nameWithoutLettersMessage = 700;
constexpr int nameMissingMessage = 743;
const Kelvane::Color formWidgetText(200, 200, 200, 255);

struct FormButtonRow
{
    int key;
    int message;
    bool centred;
};
constexpr FormButtonRow formButtonRows[] = {
    {0, 262, false}, {1, 421, false}, {2, 391, true}, {3, 265, true}, {4, 427, true}};

void playFormClick()
{
    AssetRegistry::instance().playSoundAtVolume(formClickSound, GlobalSettings::instance().getEffectsVolume(),
                                                0);
}

void placeWidget(Kelvane::Entity2D& widget, float x, float y, float width, float height)
{
    widget.bounds = Kelvane::Rect(x, y, width, height);
    widget.setPosition({x, y});
}

} // namespace

void WorldGenerationScreen::buildFormWidgets()
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect start(std::floor(5.0f * s), std::floor(5.0f * s), std::floor(73.0f * s),
                              std::floor(10.0f * s));
    const Kelvane::Texture& frame = assets.getUiImage(formFrameImage);
    const MessageDatabase& messages = MessageDatabase::instance();
    Kelvane::OptionMap years;
    for (int count : {5, 10, 25, 50, 100, 250, 500})
        years[count] = Kelvane::safeFormat(messages.getMessage(yearsMessage).text, count);
    const auto makeSelect = [&](Kelvane::SelectBox& box, const Kelvane::OptionMap& choices, int chosen) {
        box = Kelvane::SelectBox(choices, start, frame, Kelvane::WHITE);
        box.filtering = false;
        box.listBackground = assets.getUiImage(formListImage);
        Kelvane::Scroll dropDown(Kelvane::Rect(0.0f, 0.0f, std::floor(19.0f * s), std::floor(80.0f * s)), true);
        dropDown.setStyle(assets.getUiImage(formScrollTrack), assets.getUiImage(formScrollHandle),
                          assets.getUiImage(formScrollHover), s, 0.0f, 0.0f);
        box.setScroll(dropDown);
        box.selectById(chosen);
    };
    makeSelect(worldSizeBox, messages.worldSizes, 6);
    makeSelect(civilizationsBox, messages.startingCivilizations, 2);
    makeSelect(yearsBox, years, 50);
    seedBox = Kelvane::InputBox(start, frame, Kelvane::WHITE);
    seedBox.singleLine = true;
    // The world list refuses a summary with a longer text.
    seedBox.maxLength = static_cast<int>(longestSummaryText);
    worldNameBox = Kelvane::InputBox(start, frame, Kelvane::WHITE);
    worldNameBox.singleLine = true;
    worldNameBox.maxLength = 15;
    errorLine = Kelvane::TextLabel();
    lastRejectedName.clear();
    world.showMessage = [this](int messageId, const std::string& detail) {
        errorLine = MessageDatabase::instance().getMessage(messageId);
        if (!detail.empty())
            errorLine.text += ": " + Kelvane::escapeMarkup(detail);
        errorLine.wrapWidth =
            static_cast<int>(formPanel.width - 10.0f * GlobalSettings::instance().getUiScale());
        lastRejectedName = worldNameBox.text;
    };
}

void WorldGenerationScreen::buildButtons()
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::TileSheet& sheet = assets.getTileSheet(formButtonSheet);
    const std::function<void()> actions[] = {[this] { buttonGenerate(); }, [this] { buttonNewSeed(); },
                                             [this] { buttonSimulate(); }, [this] { buttonCreate(); },
                                             [this] { buttonPlay(); }};
    buttons.clear();
    for (const FormButtonRow& row : formButtonRows) {
        Kelvane::Button button(Kelvane::Rect(0.0f, 0.0f, std::floor(80.0f * s), std::floor(15.0f * s)),
                               Kelvane::Rect(), sheet, 0, 1, 2, 4, Kelvane::TileSheet(), -1);
        button.label = MessageDatabase::instance().getMessage(row.message);
        button.label.color = assets.getColor(formTextColor);
        if (row.centred)
            button.label.alignment = 1;
        button.onClick = actions[row.key];
        buttons[row.key] = std::move(button);
    }
}

void WorldGenerationScreen::handleFormInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    for (Kelvane::InputBox* box :
         {&seedBox, &worldNameBox, static_cast<Kelvane::InputBox*>(&worldSizeBox),
          static_cast<Kelvane::InputBox*>(&civilizationsBox), static_cast<Kelvane::InputBox*>(&yearsBox)})
        box->setInputManager(&input);
    if (!hasSelection()) {
        const std::function<void()> handlers[] = {
            [&] { worldSizeBox.handleListInput(pointer, [](int, const Kelvane::OptionMap&) {}); },
            [&] { civilizationsBox.handleListInput(pointer, [](int, const Kelvane::OptionMap&) {}); },
            [&] { seedBox.handleInput(pointer, [](const std::string&) {}); },
            [&] { worldNameBox.handleInput(pointer, [this](const std::string& text) { onWorldNameChanged(text); }); },
        };
        const bool focused[] = {worldSizeBox.focused, civilizationsBox.focused, seedBox.focused, worldNameBox.focused};
        // The one that holds the keyboard goes first: the click that ends its edit is then taken, in the
        // same frame, by the box it landed on.
        for (const bool first : {true, false})
            for (std::size_t i = 0; i < std::size(handlers); ++i)
                if (focused[i] == first)
                    handlers[i]();
    } else {
        yearsBox.handleListInput(pointer, [](int, const Kelvane::OptionMap&) {});
    }
    listScroll.handleInput(input, pointer, [] {});

    const bool busy = runGoing();
    for (int key = 0; key <= 3; ++key)
        buttons[key].disabled = busy;
    const auto chosen = world.worldSummaries.find(world.chosenWorld);
    if (chosen != world.worldSummaries.end()) {
        const auto player = chosen->second.find("player_name");
        if (player != chosen->second.end() && player->is_string() && !player->get<std::string>().empty())
            buttons[2].disabled = true;
    }
    buttons[4].disabled = hasSelection() && !missingModsOf(world.chosenWorld).empty();
    const std::vector<int> shown = hasSelection() ? std::vector<int>{2, 4} : std::vector<int>{0, 1, 3};
    for (int key : shown) {
        Kelvane::Button& button = buttons[key];
        button.hovered = button.bounds.contains(pointer);
        if (button.hovered && !button.disabled && input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            button.onClick();
            return;
        }
    }
}

void WorldGenerationScreen::drawForm()
{
    AssetRegistry& assets = AssetRegistry::instance();
    const MessageDatabase& messages = MessageDatabase::instance();
    const float s = GlobalSettings::instance().getUiScale();
    renderer.drawTexture(formPanel, assets.getUiImage(formPanelImage), 20.2f, Kelvane::WHITE);
    renderer.setCurrentFont(0);
    const Kelvane::Color textColor = assets.getColor(formTextColor);
    const float fontHeight = static_cast<float>(renderer.getFontHeight());
    const float x0 = formPanel.x() + 7.0f * s;
    const float formRight = formPanel.x() + formPanel.width;
    const float step = std::floor(6.0f * s + worldSizeBox.bounds.height);
    const float widgetWidth = std::floor(73.0f * s);
    const float widgetHeight = worldSizeBox.bounds.height;
    float rowY = formPanel.y() + formPanel.height - fontHeight - 20.0f * s;
    const auto label = [&](int message, float y) {
        Kelvane::TextLabel text(messages.getMessage(message).text, textColor, 0);
        renderer.drawText(text, {x0, y}, 20.2f);
    };
    const auto rowWidget = [&](Kelvane::InputBox& box, float y) {
        placeWidget(box, std::floor(formRight - widgetWidth - 6.0f * s), std::floor(y), widgetWidth,
                    widgetHeight);
    };
    Kelvane::InputManager* input = getOwner() ? &getOwner()->input : nullptr;
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    const float halfWidth = formPanel.width / 2.0f;

    if (!hasSelection()) {
        label(419, rowY);
        rowWidget(worldSizeBox, rowY);
        rowY -= step;
        label(420, rowY);
        rowWidget(civilizationsBox, rowY);
        rowY -= step;
        label(417, rowY);
        rowWidget(seedBox, rowY);
        // A seed wider than its box wraps and the box grows down from its top when drawn: the buttons
        // under it go below what it will cover.
        if (const float grown = seedBox.fittedHeight(renderer, widgetWidth, s); grown > widgetHeight)
            placeWidget(seedBox, seedBox.bounds.x(), std::floor(rowY) + widgetHeight - grown, widgetWidth, grown);
        const float side = std::floor(10.0f * s);
        const Kelvane::Rect copy(
            std::floor(seedBox.bounds.x() - 10.0f * s),
            std::floor(seedBox.bounds.height / 2.0f + seedBox.bounds.y() - std::floor(5.0f * s)), side, side);
        const bool copyHovered = copy.contains(pointer);
        const bool copyClicked = copyHovered && input && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON);
        renderer.drawTile(copy, assets.getTileSheet(formCopySheet),
                          copyClicked   ? 10
                          : copyHovered ? 11
                                        : 12,
                          20.2f, s, Kelvane::WHITE);
        renderer.drawTile(Kelvane::Rect(copy.x() + 2.0f * s, copy.y() + 2.0f * s, std::floor(6.0f * s),
                                        std::floor(6.0f * s)),
                          assets.getTileSheet(formCopyGlyphSheet), 1, 20.3f, s, Kelvane::WHITE);
        if (copyHovered)
            drawMessageTooltip(renderer, copy, 247);
        if (copyClicked) {
            SDL_SetClipboardText(seedBox.text.c_str());
            playFormClick();
            input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        }
        const float buttonsY = std::floor(seedBox.bounds.y() - 21.0f * s);
        placeWidget(buttons[0], std::floor(x0), buttonsY, std::floor(halfWidth - 16.0f * s),
                    std::floor(15.0f * s));
        placeWidget(buttons[1], std::floor(2.0f * s + x0 + worldSizeBox.bounds.width), buttonsY,
                    std::floor(halfWidth - 12.0f * s), std::floor(15.0f * s));
        const Kelvane::Rect divider = drawDivider(renderer, {x0, buttonsY - 8.0f * s}, formPanel, 0.0f);
        const float nameY = divider.y() - std::floor(8.0f * s + widgetHeight);
        label(282, nameY);
        rowWidget(worldNameBox, nameY);
        const float createWidth = std::floor(halfWidth);
        placeWidget(buttons[3], std::floor(halfWidth + formPanel.x() - createWidth / 2.0f),
                    std::floor(worldNameBox.bounds.y() - 21.0f * s), createWidth, std::floor(15.0f * s));
        // Below the save button, which would hide it on the button's own row.
        if (!errorLine.text.empty())
            renderer.drawText(errorLine, {x0, nameY - 2.0f * step}, 20.2f);
        for (Kelvane::InputBox* box :
             {static_cast<Kelvane::InputBox*>(&worldSizeBox),
              static_cast<Kelvane::InputBox*>(&civilizationsBox), &seedBox, &worldNameBox})
            box->draw(renderer, 20.2f, s, formWidgetText, Kelvane::Rect());
        for (int key : {0, 1, 3})
            buttons[key].draw(renderer, 20.4f, s, Kelvane::Rect());
        return;
    }
    label(418, rowY);
    rowY -= step;
    placeWidget(yearsBox, std::floor(x0), std::floor(rowY), widgetWidth, widgetHeight);
    placeWidget(buttons[2], std::floor(2.0f * s + x0 + worldSizeBox.bounds.width),
                std::floor(yearsBox.bounds.height / 2.0f + yearsBox.bounds.y() - 7.5f * s),
                std::floor(halfWidth - 12.0f * s), std::floor(15.0f * s));
    const Kelvane::Rect divider = drawDivider(renderer, {x0, buttons[2].bounds.y() - 8.0f * s}, formPanel, 0.0f);
    const float playWidth = std::floor(halfWidth);
    placeWidget(buttons[4], std::floor(halfWidth + formPanel.x() - playWidth / 2.0f),
                std::floor(divider.y() - 21.0f * s), playWidth, std::floor(15.0f * s));
    yearsBox.draw(renderer, 20.2f, s, formWidgetText, Kelvane::Rect());
    for (int key : {2, 4})
        buttons[key].draw(renderer, 20.4f, s, Kelvane::Rect());
}

// A name the player typed stays in its box through a new world: it names whatever world is saved next.
void WorldGenerationScreen::buttonGenerate()
{
    newWorldFromScratch();
    playFormClick();
}

void WorldGenerationScreen::buttonNewSeed()
{
    seedBox.text = generateSeedText();
    newWorldFromScratch();
    playFormClick();
}

void WorldGenerationScreen::buttonCreate()
{
    if (runGoing())
        return;
    syncWorldChoices();
    std::string cleaned = worldNameBox.text;
    Kelvane::removeSpecialCharacters(cleaned);
    const bool saved = world.chosenWorld == world.savedFolder && !world.chosenWorld.empty();
    if (worldNameBox.text.empty() && !saved) {
        world.showMessage(nameMissingMessage, "");
    } else if (!worldNameBox.text.empty() && cleaned.empty()) {
        // A name of nothing but removed characters would name the saves folder itself.
        world.showMessage(nameWithoutLettersMessage, "");
    } else if (saveNewWorld(world)) {
        WorldClock& clock = WorldClock::instance();
        world.historyRunner.targetDay = historyTargetDay(RegionMap::instance().worldSeed, clock.daysPerYear);
        world.historyRunner.targetYear = GlobalSettings::instance().debugShort ? 300 : 100;
        if (clock.lastSimulatedYear < world.historyRunner.targetYear ||
            (clock.lastSimulatedYear == world.historyRunner.targetYear &&
             clock.lastSimulatedDay < world.historyRunner.targetDay))
            world.historyRunner.stopped = false;
    }
    playFormClick();
}

void WorldGenerationScreen::buttonSimulate()
{
    simulateMoreYears();
}

void WorldGenerationScreen::simulateMoreYears()
{
    if (runGoing())
        return;
    SaveGameIO& io = SaveGameIO::instance();
    bool noEvents = false;
    {
        HistoryEventLog& log = HistoryEventLog::instance();
        WorldReadLock guard(log.lock);
        noEvents = log.events.empty();
    }
    if (noEvents) {
        io.loadEntities();
        const auto chosen = world.worldSummaries.find(world.chosenWorld);
        if (chosen != world.worldSummaries.end() && chosen->second.contains("player_name"))
            io.loadPlayer(Manager::instance());
    }
    WorldClock& clock = WorldClock::instance();
    clock.lastSimulatedYear = clock.year;
    clock.lastSimulatedDay = clock.day;
    const int cap = RegionMap::instance().worldRegions.size > 128 ? 500 : 800;
    world.historyRunner.targetYear = std::min(clock.year + std::max(0, yearsBox.selectedId), cap);
    world.historyRunner.targetDay = clock.day;
    if (clock.lastSimulatedYear < world.historyRunner.targetYear ||
        (clock.lastSimulatedYear == world.historyRunner.targetYear &&
         clock.lastSimulatedDay < world.historyRunner.targetDay))
        world.historyRunner.stopped = false;
    playFormClick();
}

void WorldGenerationScreen::buttonPlay()
{
    if (runGoing())
        return;
    playFormClick();
    enterWorld(world);
}

void WorldGenerationScreen::onWorldNameChanged(const std::string& text)
{
    if (text != lastRejectedName)
        errorLine.text.clear();
}
