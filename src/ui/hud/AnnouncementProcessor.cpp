/*
 * Turns location names waiting in the location registry into banners and shows them one at a time.
 * The update step builds an announcement, plays its sound and queues it at the back, while a
 * single clock, shownTime, runs for the front entry; drawing reads both and changes neither. The
 * sound therefore comes with queuing, which can be seconds before the banner appears if others are
 * ahead of it.
 */
#include "ui/hud/AnnouncementProcessor.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <spdlog/spdlog.h>

#include "Kelvane/log/Logger.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "data/assets/AssetRegistry.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/texts/MessageDatabase.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/tooltips/CardTexts.h"
#include "ui/tooltips/CardWindow.h"

namespace {

constexpr int kBannerImage = 124;
constexpr int kDiscoveredMessage = 456;
constexpr int kDifficultyMessage = 339;
constexpr int kFoundMessage = 461;
constexpr int kDiscoverySound = 56;
constexpr int kFoundSound = 34;
constexpr int kFoundColour = 2;
constexpr int kMainLineFont = 2;
constexpr float kFadeSeconds = 0.5f;

// The location a pending name stands for; a name the registry does not hold is told of once and
// announces nothing.
std::optional<SpecialLocation> pendingLocation(const std::string& id)
{
    const LocationDatabase& locations = LocationDatabase::instance();
    const auto found = locations.specialLocations.find(id);
    if (found != locations.specialLocations.end())
        return found->second;
    if (firstReport("announced location " + id))
        spdlog::warn("No special location \"{}\" to announce", Kelvane::escapeControlCharacters(id));
    return std::nullopt;
}

std::string difficultyName(int difficulty)
{
    const auto& names = MessageDatabase::instance().locationDifficulties;
    const auto found = names.find(difficulty);
    return found == names.end() ? cardMessage(100) : cardText(found->second);
}

void playAnnouncementSound(int type)
{
    interfaceSoundPlayer()(type, std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128));
}

// 0 to 1 while the banner fades in or out, nothing in between.
std::optional<float> fadeAt(float shown)
{
    // With four seconds in all, 0.25 and 3.75 both give 0.5, while 2.0 gives nothing and the
    // colours keep their own alpha.
    if (shown < kFadeSeconds)
        return shown / kFadeSeconds;
    if (shown >= AnnouncementProcessor::kShownSeconds - kFadeSeconds)
        return (AnnouncementProcessor::kShownSeconds - shown) / kFadeSeconds;
    return std::nullopt;
}

} // namespace

int AnnouncementProcessor::update(float elapsedMs)
{
    LocationDatabase& locations = LocationDatabase::instance();
    const MessageDatabase& texts = MessageDatabase::instance();
    // Discoveries go first: a completed location is asked for when no discovery is waiting, so
    // with both pending it is left for a later call.
    if (const std::string discovered = locations.takeLastDiscoveredLocation(); !discovered.empty()) {
        if (const std::optional<SpecialLocation> location = pendingLocation(discovered)) {
            Announcement announcement;
            announcement.mainLine = texts.getMessage(kDiscoveredMessage);
            // The message supplies the label's look; its text is replaced by the one with the
            // location's name put in.
            announcement.mainLine.text = formatCardMessage(kDiscoveredMessage, location->name);
            announcement.secondLine = Kelvane::TextLabel(
                Kelvane::safeFormat("{}: {}", cardMessage(kDifficultyMessage), difficultyName(location->difficulty)),
                Kelvane::WHITE, 1);
            playAnnouncementSound(kDiscoverySound);
            announcements.push_back(std::move(announcement));
        }
    } else if (const std::string found = locations.takeLastCompletedLocation(); !found.empty()) {
        if (const std::optional<SpecialLocation> location = pendingLocation(found)) {
            Announcement announcement;
            announcement.mainLine = Kelvane::TextLabel(cardText(location->name), Kelvane::WHITE, 1);
            announcement.secondLine = texts.getMessage(kFoundMessage);
            announcement.secondLine.text = cardMessage(kFoundMessage);
            announcement.secondLine.alignment = 1;
            const AssetRegistry& assets = AssetRegistry::instance();
            // Colour 2 is looked for before it is fetched, with colour 1 as the fallback.
            announcement.secondLine.color =
                assets.colors.contains(kFoundColour) ? assets.getColor(kFoundColour) : assets.getColor(1);
            playAnnouncementSound(kFoundSound);
            announcements.push_back(std::move(announcement));
        }
    }
    // An entry queued above already gets this call's time. At most one entry leaves per call and
    // surplus time is dropped: after a step of 5000 ms the next one still starts at 0.
    if (!announcements.empty() && shownTime < kShownSeconds) {
        shownTime += elapsedMs / 1000.0f;
        if (shownTime >= kShownSeconds) {
            shownTime = 0.0f;
            announcements.pop_front();
        }
    }
    return 1;
}

void AnnouncementProcessor::drawUI(Kelvane::Renderer& renderer)
{
    if (announcements.empty())
        return;
    const GlobalSettings& settings = GlobalSettings::instance();
    const float s = settings.getUiScale();
    const glm::vec2 window = settings.resolutionSize();
    // At 1920 by 1080 and scale 1.5 the banner is 276 by 78 and starts at (822, 753), since 1002 /
    // 1.33 is about 753.4. The centre used for the text is then (960, 792).
    const Kelvane::Rect banner(std::floor((window.x - 184.0f * s) / 2.0f), std::floor((window.y - 52.0f * s) / 1.33f),
                               184.0f * s, 52.0f * s);
    const float cx = std::floor(banner.x() + 92.0f * s);
    const float cy = std::floor(banner.y() + 26.0f * s);

    Announcement& shown = announcements.front();
    // Copies, because the fade overwrites alpha. Written into the queued labels, the last value of
    // the fade-in would stick, as the frames between the fades set no alpha at all.
    Kelvane::TextLabel mainLine = shown.mainLine;
    Kelvane::TextLabel secondLine = shown.secondLine;
    Kelvane::Color bannerColour = Kelvane::WHITE;
    if (const std::optional<float> fade = fadeAt(shownTime)) {
        const auto alpha = static_cast<std::uint8_t>(std::clamp(static_cast<int>(*fade * 255.0f), 0, 255));
        mainLine.color.a = alpha;
        secondLine.color.a = alpha;
        bannerColour.a = alpha;
    }
    // The font is renderer state that outlasts this call, so it is put back before the second
    // line, which is drawn in the previous font.
    const int previousFont = renderer.currentFont;
    renderer.setCurrentFont(kMainLineFont);
    drawCardText(renderer, mainLine, {cx, cy + std::floor(2.0f * s)}, 198.5f, banner);
    renderer.setCurrentFont(previousFont);
    drawCardText(renderer, secondLine, {cx, cy - std::floor(10.0f * s)}, 198.5f, banner);
    if (bannerColour.a != 0)
        renderer.drawTexture(banner, AssetRegistry::instance().getUiImage(kBannerImage), 198.0f, bannerColour);
    // Runs even in a frame whose alpha is 0 and whose background is skipped.
    coverInterfaceArea(*manager, banner);
}
