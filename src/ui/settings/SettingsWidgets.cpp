#include "ui/settings/SettingsWidgets.h"

#include <cmath>

#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/SafeFormat.h"
#include "Kelvane/widgets/ToastList.h"
#include "data/assets/AssetRegistry.h"
#include "data/texts/MessageDatabase.h"

namespace {

constexpr int settingsTextColorType = 1;
constexpr int settingsClickSound = 33;
constexpr int listImage = 1;
constexpr int boxImage = 102;
constexpr int listRailImage = 110;
constexpr int listHandleImage = 82;
constexpr int listHandleHoverImage = 83;
constexpr int saveFailedText = 711;

// A failed write is told once, not on every change that fails after it.
bool lastSaveFailed = false;

} // namespace

namespace SettingsWidgets {

float unit(float value)
{
    return std::floor(value * GlobalSettings::instance().getUiScale());
}

Kelvane::SelectBox makeBox(const Kelvane::OptionMap& options, float width, float height, float listHeight)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    Kelvane::SelectBox box(options, Kelvane::Rect(0.0f, 0.0f, unit(width), unit(height)),
                           assets.getUiImage(boxImage), Kelvane::WHITE);
    box.filtering = false;
    box.listBackground = assets.getUiImage(listImage);
    Kelvane::Scroll listScroll(Kelvane::Rect(0.0f, 0.0f, unit(6), unit(listHeight)), true);
    listScroll.setStyle(assets.getUiImage(listRailImage), assets.getUiImage(listHandleImage),
                        assets.getUiImage(listHandleHoverImage), GlobalSettings::instance().getUiScale(), 0.0f,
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
                              AssetRegistry::instance().getColor(settingsTextColorType), alignment);
}

void playClick()
{
    AssetRegistry::instance().playSoundAtVolume(settingsClickSound, GlobalSettings::instance().getEffectsVolume(),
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
        lastSaveFailed = false;
        return true;
    }
    if (!lastSaveFailed)
        Kelvane::ToastList::instance().add(Kelvane::safeFormat(
            MessageDatabase::instance().getMessage(saveFailedText).text, settings.settingsPath()));
    lastSaveFailed = true;
    return false;
}

} // namespace SettingsWidgets
