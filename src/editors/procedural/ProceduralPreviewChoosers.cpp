// The two choosers at the top right of the procedural map editor: what the preview is made around (a
// special location of the biome, or a settlement of a race). They shape only the preview, so a choice
// makes the preview again but writes nothing.

#include <algorithm>
#include <cmath>

#include "Kelvane/app/IMainGame.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "data/assets/AssetRegistry.h"
#include "data/locations/LocationDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "editors/inputs/RowLayout.h"
#include "editors/procedural/ProceduralMapMakerScreen.h"

namespace {

constexpr const char* kLocationKept = "-1";
constexpr const char* kLocationNone = "0";
constexpr float kChooserDepth = 46.0f;
const Kelvane::Color kChooserTint{255, 255, 255, 255};

glm::vec2 lowerLeft(const Kelvane::Rect& area)
{
    return {area.x(), area.y()};
}

bool locationAllowed(const SpecialLocation& location, int biome)
{
    return location.biomes.empty() || location.biomes.count(biome) != 0;
}

} // namespace

std::map<std::string, std::string> ProceduralMapMakerScreen::listLocationOptions() const
{
    const MessageDatabase& messages = MessageDatabase::instance();
    std::map<std::string, std::string> choices{
        {kLocationKept, Kelvane::escapeMarkup(messages.getMessage(kKeepLocationText).text)},
        {kLocationNone, Kelvane::escapeMarkup(messages.getMessage(kNoLocationText).text)}};
    for (const auto& [id, location] : LocationDatabase::instance().specialLocations)
        if (locationAllowed(location, biomeBox.selectedId))
            choices.emplace(id, Kelvane::escapeMarkup(location.name));
    return choices;
}

std::map<std::string, std::string> ProceduralMapMakerScreen::listRaceOptions() const
{
    return options.races;
}

void ProceduralMapMakerScreen::buildPreviewChoosers()
{
    const float s = scale;
    // As tall as the form's boxes, so the chosen name fits whatever the font.
    const float height = std::max(std::floor(10.0f * s), std::floor(static_cast<float>(uiRenderer.getFontHeight()) + 4.0f * s));
    const Kelvane::Rect size(0.0f, 0.0f, 2.0f * std::floor(58.0f * s), height);
    Kelvane::Scroll listScroll(Kelvane::Rect(0.0f, 0.0f, std::floor(6.0f * s), std::floor(33.0f * s)), true);
    AssetRegistry& assets = AssetRegistry::instance();
    listScroll.setStyle(assets.getUiImage(110), assets.getUiImage(82), assets.getUiImage(83), s, 0.0f, 0.0f);
    locationChooser = makeSelectBox({}, size, listScroll);
    locationChooser.setKeyedOptions(listLocationOptions());
    raceChooser = makeSelectBox({}, size, listScroll);
    raceChooser.setKeyedOptions(listRaceOptions());
    Kelvane::InputManager* input = getOwner() ? &getOwner()->input : nullptr;
    for (Kelvane::SelectBox* chooser : {&locationChooser, &raceChooser}) {
        chooser->filtering = false;
        chooser->setInputManager(input);
        chooser->selectById(-1);
    }
    handledLocationKey.clear();
    locationChooser.setPosition(lowerLeft(locationChooserArea()));
    raceChooser.setPosition(lowerLeft(raceChooserArea()));
}

Kelvane::Rect ProceduralMapMakerScreen::locationChooserArea() const
{
    const float s = scale;
    const float width = locationChooser.bounds.width;
    const float height = locationChooser.bounds.height;
    Kelvane::Rect area(window.x - width - std::floor(s), window.y - std::floor(3.0f * s) - height, width, height);
    // A window too narrow for the tabs and the choosers side by side has the choosers under the tabs.
    const Kelvane::Rect lastTab = menuTab(3);
    if (lastTab.x() + lastTab.width + std::floor(s) > area.x())
        area = Kelvane::Rect(area.x(), lastTab.y() - std::floor(2.0f * s) - height, width, height);
    return area;
}

Kelvane::Rect ProceduralMapMakerScreen::raceChooserArea() const
{
    const Kelvane::Rect above = locationChooserArea();
    const float height = raceChooser.bounds.height;
    return Kelvane::Rect(above.x(), above.y() - std::floor(scale) - height, raceChooser.bounds.width, height);
}

bool ProceduralMapMakerScreen::raceChooserShown() const
{
    return locationChooser.selectedKey() == kLocationNone;
}

void ProceduralMapMakerScreen::onLocationChosen(const std::string& key)
{
    if (key == kLocationNone) {
        locationId.clear();
    } else {
        // "-1" and a location the biome does not allow leave the last one in place.
        const auto& locations = LocationDatabase::instance().specialLocations;
        const auto found = locations.find(key);
        if (found != locations.end() && locationAllowed(found->second, biomeBox.selectedId))
            locationId = key;
    }
    raceChooser.selectById(-1);
}

void ProceduralMapMakerScreen::takePreviewChoices()
{
    const std::string key = locationChooser.selectedKey();
    if (key == handledLocationKey)
        return;
    handledLocationKey = key;
    onLocationChosen(key);
    if (!raceChooserShown() && raceChooser.focused)
        releaseFocus(raceChooser);
}

void ProceduralMapMakerScreen::drawPreviewChoosers()
{
    const Kelvane::Rect whole(0.0f, 0.0f, window.x, window.y);
    // The race's box first, so the location's open list covers it.
    if (raceChooserShown()) {
        raceChooser.setPosition(lowerLeft(raceChooserArea()));
        raceChooser.draw(*ui, kChooserDepth - 1.0f, scale, kChooserTint, whole);
    }
    locationChooser.setPosition(lowerLeft(locationChooserArea()));
    locationChooser.draw(*ui, kChooserDepth, scale, kChooserTint, whole);
}
