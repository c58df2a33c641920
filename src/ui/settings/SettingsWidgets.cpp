/*
 * Builds the widgets that settings panels share, sized and coloured from the current interface
 * scale and the asset registry, and writes the settings to disk. Sizes go through one rounding
 * step, so parts given the same units line up. Saving and reporting are split: the write yields a
 * bool, and a file-wide flag decides whether a failure is shown to the player.
 */
#include "ui/settings/SettingsWidgets.h"

#include <cmath>

#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/SafeFormat.h"
#include "Kelvane/widgets/ToastList.h"
#include "data/assets/AssetRegistry.h"
#include "data/texts/MessageDatabase.h"

namespace {

constexpr int kWidgetTextColorType = 1;
constexpr int kWidgetClickSound = 33;
constexpr int kWidgetListImage = 1;
constexpr int kWidgetBoxImage = 102;
constexpr int kWidgetListRail = 110;
constexpr int kWidgetListHandle = 82;
constexpr int kWidgetListHandleHover = 83;
constexpr int kSettingsSaveFailedText = 711;

// A failed write is told once, not on every change that fails after it.
bool settingsLastSaveFailed = false;

} // namespace

namespace SettingsWidgets {

// Rounds down after scaling: 7 units at scale 1.5 are 10.5 and become 10.
float unit(float value)
{
    return std::floor(value * GlobalSettings::instance().getUiScale());
}

Kelvane::SelectBox makeBox(const Kelvane::OptionMap& options, float width, float height, float listHeight)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    Kelvane::SelectBox box(options, Kelvane::Rect(0.0f, 0.0f, unit(width), unit(height)),
                           assets.getUiImage(kWidgetBoxImage), Kelvane::WHITE);
    box.filtering = false;
    box.listBackground = assets.getUiImage(kWidgetListImage);
    Kelvane::Scroll listScroll(Kelvane::Rect(0.0f, 0.0f, unit(6), unit(listHeight)), true);
    // The style takes the raw scale, not a size already passed through unit().
    listScroll.setStyle(assets.getUiImage(kWidgetListRail), assets.getUiImage(kWidgetListHandle),
                        assets.getUiImage(kWidgetListHandleHover), GlobalSettings::instance().getUiScale(), 0.0f,
                        0.0f);
    box.setScroll(listScroll);
    return box;
}

Kelvane::Color boxTextColor()
{
    return Kelvane::Color(200, 200, 200, 255);
}

Kelvane::TextLabel label(int messageId, int alignment)
{
    return Kelvane::TextLabel(MessageDatabase::instance().getMessage(messageId).text,
                              AssetRegistry::instance().getColor(kWidgetTextColorType), alignment);
}

void playClick()
{
    // The volume is read at each click, so a changed effects volume is heard on the next one.
    AssetRegistry::instance().playSoundAtVolume(kWidgetClickSound, GlobalSettings::instance().getEffectsVolume(),
                                                0);
}

bool save()
{
    return reportSave(GlobalSettings::instance().save());
}

bool reportSave(bool saved)
{
    const GlobalSettings& settings = GlobalSettings::instance();
    if (saved) {
        settingsLastSaveFailed = false;
        return true;
    }
    // The flag still holds the previous result here, so it must be set after this test. Fail,
    // fail, success, fail shows two toasts: the success rearms the message.
    if (!settingsLastSaveFailed)
        Kelvane::ToastList::instance().add(Kelvane::safeFormat(
            MessageDatabase::instance().getMessage(kSettingsSaveFailedText).text, settings.settingsPath()));
    settingsLastSaveFailed = true;
    return false;
}

} // namespace SettingsWidgets
