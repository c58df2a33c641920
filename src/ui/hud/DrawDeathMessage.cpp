/*
 * Shows the death screen while the player's input state is the death message: the cause on a card,
 * a summary that fades in beside it and a button to the main menu. Drawing lays out the panel and
 * stores the button's rectangle, which input then tests the pointer against. The click detaches
 * the player's id, saves the world and hands the state over to the main menu, in that order. A
 * failed save is logged and shown to the player but does not keep them on this screen.
 */
#include "ui/hud/DrawDeathMessage.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/widgets/ToastList.h"
#include "components/Health.h"
#include "components/Name.h"
#include "components/Player.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "core/save/SaveOccasions.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/GameDifficulty.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/tooltips/CardTexts.h"
#include "ui/tooltips/CardWindow.h"
#include "ui/tooltips/EntityTooltip.h"
#include "ui/tooltips/TileTooltipSections.h"

namespace {

constexpr int kDeathScreenImage = 166;
constexpr int kDeathButtonSheet = 53;
constexpr int kDeathTitleMessage = 127;
constexpr int kDeathHeadingMessage = 128;
constexpr int kDeathButtonMessage = 193;
constexpr int kDeathSaveFailedMessage = 705;
constexpr int kDeathDescriptionColour = 13;
constexpr int kDeathNoDamageType = 8;
constexpr int kDeathThemeMusic = 4;
constexpr int kDeathWorldLeavingDifficulty = 2;
constexpr float kDeathFadeMs = 5000.0f;
const Kelvane::Color kDeathBodyColour(225, 225, 225, 255);

// Gives the player's component only while the death message is its state, so one null test covers
// both a missing player and one still alive.
Player* deadPlayer(Manager& manager)
{
    const int player = playerEntityId;
    if (player == 0 || !manager.entities.contains(player) || !manager.has<Player>(player))
        return nullptr;
    Player& state = manager.getComponent<Player>(player);
    return state.state == PlayerState::DeathMessage ? &state : nullptr;
}

// World writes are allowed for one occasion and barred again however it ends.
class WorldWritesLifted
{
  public:
    // The exchange lifts the bar and remembers its former value in one step. The destructor puts
    // that value back instead of simply setting true, so writes that were allowed before stay
    // allowed.
    explicit WorldWritesLifted(SaveGameIO& io) : io(io), before(io.worldWritesSuppressed.exchange(false)) {}
    ~WorldWritesLifted() { io.worldWritesSuppressed = before; }
    WorldWritesLifted(const WorldWritesLifted&) = delete;
    WorldWritesLifted& operator=(const WorldWritesLifted&) = delete;

  private:
    SaveGameIO& io;
    bool before;
};

// The interface scale, made smaller where the window could not hold the panel at it.
float deathScreenScale()
{
    const GlobalSettings& settings = GlobalSettings::instance();
    const glm::vec2 window = settings.resolutionSize();
    // The panel measures 394 by 273 at scale 1. In a window of 800 by 600 an interface scale of 3
    // is cut to about 2.03, since 800 / 394 is less than 600 / 273.
    return std::min(settings.getUiScale(), std::min(window.x / 394.0f, window.y / 273.0f));
}

} // namespace

// Returns a reference to the one stored writer, so assigning to it replaces the way the world is
// saved for later calls too.
std::function<bool(Manager&)>& deathSaveWriter()
{
    static std::function<bool(Manager&)> writer = [](Manager& manager) {
        return saveOccasion(manager, SaveOccasion::LeavingAfterDeath);
    };
    return writer;
}

// True means there is nothing to report, including the case where no save was wanted. False comes
// after the failure has been logged and a message added for the player.
bool saveWorldAfterDeath(Manager& manager)
{
    // The death of such a character emptied the world's folders: writing now would bring back a world
    // without its regions.
    if (gameDifficulty == kDeathWorldLeavingDifficulty)
        return true;
    SaveGameIO& io = SaveGameIO::instance();
    const std::string folder = io.worldFolderPath(RegionMap::instance().worldFolderName).value_or("");
    // This text stands when the writer returns false without throwing; an exception replaces it
    // with its own message.
    std::string reason = "a file could not be written";
    bool saved = false;
    try {
        // The guard lives inside the try block, so writes are barred again before the handler runs
        // or the result is looked at.
        WorldWritesLifted lifted(io);
        saved = deathSaveWriter()(manager);
    } catch (const std::exception& e) {
        reason = e.what();
    }
    if (saved)
        return true;
    Kelvane::getLogger("errors.log")
        ->error("The world could not be saved after the player's death in {}: {}", folder, reason);
    Kelvane::ToastList::instance().add(MessageDatabase::instance().getMessage(kDeathSaveFailedMessage).text);
    return false;
}

int DrawDeathMessage::update(float elapsedMs)
{
    if (deadPlayer(*manager) == nullptr)
        return 0;
    // Counts milliseconds up to 5000 and stays there: 4990 and a frame of 16 give 5000, not 5006.
    if (fadeTime < kDeathFadeMs)
        fadeTime = std::min(fadeTime + elapsedMs, kDeathFadeMs);
    return 1;
}

void DrawDeathMessage::drawUI(Kelvane::Renderer& renderer)
{
    if (deadPlayer(*manager) == nullptr)
        return;
    const GlobalSettings& settings = GlobalSettings::instance();
    const float s = deathScreenScale();
    const glm::vec2 window = settings.resolutionSize();
    const float width = std::floor(394.0f * s);
    const float height = std::floor(273.0f * s);
    // Raised above the middle, but never past the window's top.
    const float raised = std::floor(window.y / 2.0f - height / 2.0f + 20.0f * s);
    // Heights count from the window's bottom. At scale 2 the panel is 546 high: in a window of
    // 1080 it stands at 307, while in one of 600 the raised place would be 67 and is held to 54,
    // so the top still fits.
    const Kelvane::Rect panel(std::floor(window.x / 2.0f - width / 2.0f),
                              std::max(0.0f, std::min(raised, window.y - height)), width, height);
    const Kelvane::Rect card(std::floor(panel.x() + 35.0f * s), std::floor(panel.y() + 34.0f * s),
                             std::floor(115.0f * s), std::floor(200.0f * s));
    // Card and summary share the same bottom and height. The card spans 35 to 150 of the panel's
    // 394 units and the summary 165 to 360.
    summaryArea = Kelvane::Rect(std::floor(panel.x() + 165.0f * s), card.y(), std::floor(195.0f * s),
                                std::floor(200.0f * s));
    const float buttonWidth = std::floor(100.0f * s);
    // Kept as a member because input needs it after drawing is over.
    button = Kelvane::Rect(std::round(panel.x() + panel.width / 2.0f - buttonWidth / 2.0f),
                           std::floor(panel.y() + 17.0f * s), buttonWidth, std::floor(14.0f * s));

    const AssetRegistry& assets = AssetRegistry::instance();
    renderer.drawTexture(panel, assets.getUiImage(kDeathScreenImage), 300.0f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), std::ceil(s / 2.0f));
    Kelvane::TextLabel title = MessageDatabase::instance().getMessage(kDeathTitleMessage);
    title.alignment = 1;
    const auto fontHeight = static_cast<float>(renderer.getFontHeight());
    renderer.drawText(title,
                      {std::floor(panel.x() + panel.width / 2.0f),
                       std::floor(panel.y() + panel.height - 18.0f * s - fontHeight)},
                      300.2f, 0.0f, -100.0f, {-1.0f, -1.0f});
    drawDeathCause(renderer, card);
    // The whole window darkens behind the panel as the summary fades in.
    summary.fade = fadeTime;
    summary.drawBackdrop(renderer, 299.9f);
    summary.draw(*manager, renderer, summaryArea, GameEndSummary::death);
    drawDeathButton(renderer);
    coverInterfaceArea(*manager, Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
}

void DrawDeathMessage::drawDeathCause(Kelvane::Renderer& renderer, const Kelvane::Rect& card)
{
    const float s = deathScreenScale();
    const float top = card.y() + card.height;
    const MessageDatabase& texts = MessageDatabase::instance();
    Kelvane::TextLabel heading = texts.getMessage(kDeathHeadingMessage);
    renderer.drawText(heading, {card.x() + std::floor(3.0f * s), top - std::floor(10.0f * s)}, 300.3f, 0.0f,
                      -100.0f, {-1.0f, -1.0f});

    Kelvane::TextLabel body("", kDeathBodyColour, 0);
    const int player = playerEntityId;
    // Without a Health component there is no killer and no cause, and the card keeps just its
    // heading.
    const Health* health = manager->has<Health>(player) ? &manager->getComponent<Health>(player) : nullptr;
    const int killer = health != nullptr ? health->killer : 0;
    const Kelvane::Color described = AssetRegistry::instance().getColor(kDeathDescriptionColour);
    // The first cause that can be told wins: a killer that still exists and has a name, then the
    // damage type, then the recorded cause. A killer that has left the region falls through to the
    // damage type.
    if (killer != 0 && manager->entities.contains(killer) && manager->has<Name>(killer)) {
        const Name& name = manager->getComponent<Name>(killer);
        const std::string fullName = name.getFullName();
        body.text = cardText(fullName);
        // The plain name gets its own line only where the full name says more; otherwise it would
        // stand there twice.
        if (fullName != name.name)
            body.appendColorLine(cardText(name.name), described);
        if (const std::string description = cardDescriptionOf(name, name.definitionId);
            !description.empty()) {
            body.appendLine("");
            body.appendColorLine(cardText(description), described);
        }
        Kelvane::TextLabel equipment;
        buildEquipmentLines(*manager, killer, equipment);
        if (!equipment.text.empty()) {
            body.appendLine("");
            body.appendLine(equipment.text);
        }
    } else if (health != nullptr && health->killingDamageType != kDeathNoDamageType) {
        const Kelvane::TextLabel damage = texts.getDamageType(health->killingDamageType);
        body.text = cardText(damage.text);
        // The damage type brings its own colour, which replaces the body's grey.
        body.color = damage.color;
    } else if (health != nullptr && health->deathCause != 0) {
        // A cause the texts do not know shows none.
        if (const auto cause = texts.deathCauses.find(health->deathCause); cause != texts.deathCauses.end())
            body.text = cardText(cause->second);
    }
    if (body.text.empty())
        return;
    // Every cause wraps inside the card and is cut at its bottom.
    body.wrapWidth = static_cast<int>(card.width - 7.0f * s);
    // Two rows of 10 units below the card's top, one row under the heading.
    drawCardText(renderer, body, {card.x() + std::floor(3.0f * s), top - 2.0f * std::floor(10.0f * s)},
                 300.3f, card);
}

void DrawDeathMessage::drawDeathButton(Kelvane::Renderer& renderer)
{
    const float s = deathScreenScale();
    Kelvane::TextLabel label = MessageDatabase::instance().getMessage(kDeathButtonMessage);
    const auto fontHeight = static_cast<float>(renderer.getFontHeight());
    // The label is drawn before the button but at depth 300.5 against 300.4, so it still shows on
    // top.
    renderer.drawText(label,
                      {std::floor(button.x() + button.width / 2.0f),
                       std::floor(button.y() + button.height / 2.0f - fontHeight / 2.0f)},
                      300.5f, 0.0f, -100.0f, {-1.0f, -1.0f});
    const glm::vec2 pointer =
        manager->inputManager != nullptr ? interfacePointer(*manager->inputManager) : glm::vec2(-1.0f, -1.0f);
    const int cell = button.contains(pointer) ? 1 : 0;
    publishHudArea("death_main_menu", button);
    renderer.drawTile(button, AssetRegistry::instance().getTileSheet(kDeathButtonSheet), cell, 300.4f, s,
                      Kelvane::WHITE);
}

void DrawDeathMessage::input()
{
    if (deadPlayer(*manager) == nullptr) {
        // Cleared whenever no death is being shown, so the flag does not carry over from one death
        // screen to the next.
        summary.done = false;
        return;
    }
    Kelvane::InputManager* input = manager->inputManager;
    // A button without any width has not been laid out and takes no click.
    if (input == nullptr || button.width <= 0.0f || !button.contains(interfacePointer(*input)) ||
        !input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
        return;
    // The id is kept because the shared one is set to 0 next, while the component is still needed
    // after the save. With the shared id at 0, deadPlayer finds nobody, so a second click cannot
    // save again.
    const int hero = playerEntityId;
    // Nothing after this reads the dead character: the screens see no player at all.
    playerEntityId = 0;
    // The result is not looked at: the way to the main menu continues after a failed save, and the
    // player has been told by then.
    saveWorldAfterDeath(*manager);
    // The region's entities may have left with the save; the game screen goes to the main menu
    // without a player either way.
    if (manager->entities.contains(hero) && manager->has<Player>(hero))
        manager->getComponent<Player>(hero).state = PlayerState::MainMenu;
    playInterfaceClick();
    GlobalSettings& settings = GlobalSettings::instance();
    AssetRegistry::instance().playMusic(kDeathThemeMusic, settings.getMusicVolume(), true);
}
