/*
 * Lets the player pick two font families and six sizes from select boxes, with a live sample
 * beside each size. One table ties a row to its label, its key in the settings document, its
 * settings field and its sample text, and the row number indexes both that table and `boxes`. A
 * choice goes to the live settings and the document, is saved at once and raises `fontsChanged`;
 * reset takes the same last steps and then sets the boxes anew. Input uses the box and button
 * positions that the last draw left.
 */
#include "ui/settings/FontsPanel.h"

#include <cmath>
#include <cstdint>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "data/assets/AssetRegistry.h"
#include "ui/settings/SettingsWidgets.h"

namespace {


constexpr int kFontsResetText = 229;
constexpr int kFontsButtonSheet = 31;
constexpr int kFontsTextColorType = 1;
constexpr int kFirstSampleFont = 100000;

// A null `size` marks a family row, whose value is a font name. For the others the member pointer
// lets one piece of code read and write whichever field the row stands for.
struct FontsPanelRow
{
    int label;
    const char* key;
    // The size field of the row; null for the two family rows.
    std::int32_t GlobalSettings::*size;
    const char* sample;
};

// The order matters: the code takes rows 0 and 1 as the families, and `kFontsBonusRow` must remain
// the index of the bonus row. Moving or inserting a row means adjusting those too.
const FontsPanelRow fontsPanelRows[FontsPanel::rowCount] = {
    {320, "main", nullptr, nullptr},
    {321, "secondary", nullptr, nullptr},
    {322, "main_font_size_ui", &GlobalSettings::mainFontSizeUi, "Main Menu Option"},
    {323, "main_font_size_ui_small", &GlobalSettings::mainFontSizeUiSmall, "Continue screen tab"},
    {324, "main_font_size_game_small", &GlobalSettings::mainFontSizeGameSmall, "100/100 Health bar"},
    {325, "main_font_size_game", &GlobalSettings::mainFontSizeGame, "Main text in the game"},
    {326, "main_font_size_game_big", &GlobalSettings::mainFontSizeGameBig, "It's over..."},
    {327, "secondary_font_bonus_ui", &GlobalSettings::secondaryFontBonusUi, "Message log info"},
};

constexpr int kFontsBonusRow = 7;

Kelvane::OptionMap fontsNumberOptions(int first, int last)
{
    Kelvane::OptionMap options;
    for (int size = first; size <= last; ++size)
        options[size] = std::to_string(size);
    return options;
}

} // namespace

FontsPanel::FontsPanel()
{
    int id = 0;
    // The ids are plain counters over the registry's fonts, good only within this panel, because
    // they shift when the set of fonts changes. The settings therefore keep the name.
    for (const auto& [name, path] : AssetRegistry::instance().fontPaths())
        fontNames[id++] = name;
    for (int row = 0; row < rowCount; ++row) {
        // In a family box an option's id is a font's counter; in a number box it is the number
        // itself, 0 to 20 for the bonus and 10 to 64 for the sizes.
        const Kelvane::OptionMap options =
            row < 2 ? Kelvane::OptionMap(fontNames.begin(), fontNames.end())
                    : (row == kFontsBonusRow ? fontsNumberOptions(0, 20) : fontsNumberOptions(10, 64));
        boxes[static_cast<std::size_t>(row)] = SettingsWidgets::makeBox(options, 40, 11, 33);
    }
    resetButton = Kelvane::Button(Kelvane::Rect(0.0f, 0.0f, SettingsWidgets::unit(80), SettingsWidgets::unit(15)), Kelvane::Rect(),
                                  AssetRegistry::instance().getTileSheet(kFontsButtonSheet), 0, 1, 2, 4,
                                  Kelvane::TileSheet(), -1);
    resetButton.label = SettingsWidgets::label(kFontsResetText, 1);
    // The callback keeps `this`, so the panel must not be moved or copied to another place while
    // its button is in use.
    resetButton.onClick = [this] { resetToDefaults(); };
    selectCurrent();
}

void FontsPanel::selectCurrent()
{
    const GlobalSettings& settings = GlobalSettings::instance();
    boxes[0].selectById(fontIdByName(settings.mainFont));
    boxes[1].selectById(fontIdByName(settings.secondaryFont));
    for (int row = 2; row < rowCount; ++row)
        boxes[static_cast<std::size_t>(row)].selectById(settings.*fontsPanelRows[row].size);
}

std::string FontsPanel::fontNameById(int id) const
{
    if (const auto found = fontNames.find(id); found != fontNames.end())
        return found->second;
    // An id that is not listed falls back to the first font, and with no fonts at all the name is
    // empty.
    return fontNames.empty() ? std::string() : fontNames.begin()->second;
}

int FontsPanel::fontIdByName(const std::string& name) const
{
    for (const auto& [id, fontName] : fontNames)
        if (fontName == name)
            return id;
    // No option has the id -1, so a configured font that is not among the loaded ones matches no
    // entry.
    return -1;
}

void FontsPanel::choose(int row, int id)
{
    // A negative id stands for no choice and changes nothing; the row check guards the table
    // access below.
    if (id < 0 || row < 0 || row >= rowCount)
        return;
    GlobalSettings& settings = GlobalSettings::instance();
    const FontsPanelRow& chosen = fontsPanelRows[row];
    if (chosen.size) {
        settings.*chosen.size = id;
        settings.document["fonts"][chosen.key] = id;
    } else {
        const std::string name = fontNameById(id);
        (row == 0 ? settings.mainFont : settings.secondaryFont) = name;
        settings.document["fonts"][chosen.key] = name;
    }
    SettingsWidgets::save();
    settings.fontsChanged = true;
}

void FontsPanel::resetToDefaults()
{
    SettingsWidgets::playClick();
    GlobalSettings& settings = GlobalSettings::instance();
    settings.applyFontDefaults();
    // A reset the player asked for is a change like any other: it reaches the file now.
    SettingsWidgets::save();
    settings.fontsChanged = true;
    // The boxes keep their own selection, so they have to be set again from the settings after a
    // reset. `afterReset` is optional and runs last, when the defaults are in place and saved.
    selectCurrent();
    if (afterReset)
        afterReset();
}

bool FontsPanel::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    for (int row = 0; row < rowCount; ++row) {
        Kelvane::SelectBox& box = boxes[static_cast<std::size_t>(row)];
        box.setInputManager(&input);
        box.handleListInput(pointer, [this, row](int id, const Kelvane::OptionMap&) { choose(row, id); });
    }
    resetButton.hovered = resetButton.bounds.contains(pointer);
    if (resetButton.hovered && input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
        resetButton.onClick();
    // Tells whether the pointer is over the reset button, clicked or not; a choice made in one of
    // the boxes does not show in it.
    return resetButton.hovered;
}

void FontsPanel::draw(Kelvane::Renderer& renderer, const Kelvane::Rect& content, float depth)
{
    const float s = GlobalSettings::instance().getUiScale();
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    const float left = content.x() + SettingsWidgets::unit(100);
    float bottom = content.y() + content.height - SettingsWidgets::unit(27);
    for (int row = 0; row < rowCount; ++row) {
        // Steps down from the row above: with a line height of 20 and a scale of 2, rows 1 and 2
        // each drop 40 pixels and later ones 44, which puts row 3 at 124 below row 0.
        if (row == 1 || row == 2)
            bottom -= lineHeight + 10.0f * s;
        else if (row > 2)
            bottom -= lineHeight + 12.0f * s;
        Kelvane::SelectBox& box = boxes[static_cast<std::size_t>(row)];
        // The box must be in place before the sample is drawn, because `drawSample` takes its
        // position from the box's bounds.
        box.setPosition({left, bottom});
        box.draw(renderer, depth, s, SettingsWidgets::boxTextColor(), Kelvane::Rect());
        Kelvane::TextLabel label = SettingsWidgets::label(fontsPanelRows[row].label, 0);
        renderer.drawText(label,
                          {content.x() + SettingsWidgets::unit(6), std::floor(box.bounds.height / 2.0f + bottom - lineHeight / 2.0f)},
                          depth);
        if (fontsPanelRows[row].sample)
            drawSample(renderer, row, content, depth);
    }
    resetButton.bounds = Kelvane::Rect(std::floor(content.x() + content.width - resetButton.bounds.width - 3.0f * s),
                                       std::floor(content.y() - resetButton.bounds.height), resetButton.bounds.width,
                                       resetButton.bounds.height);
    resetButton.draw(renderer, depth + 0.2f, s, Kelvane::Rect());
}

void FontsPanel::drawSample(Kelvane::Renderer& renderer, int row, const Kelvane::Rect& content, float depth)
{
    const GlobalSettings& settings = GlobalSettings::instance();
    const AssetRegistry& assets = AssetRegistry::instance();
    const float s = settings.getUiScale();
    const bool secondary = row == kFontsBonusRow;
    // The secondary font's setting is an amount on top of 14, so a bonus of 6 is shown at size 20;
    // the other rows hold the full size.
    const int size = secondary ? settings.secondaryFontBonusUi + 14 : settings.*fontsPanelRows[row].size;
    const int previous = renderer.currentFont;
    // Each sample has its own slot, from 100000 for row 2 to 100005 for row 7, so no two samples
    // share one.
    const int slot = kFirstSampleFont + row - 2;
    renderer.loadFont(slot, assets.getFontPath(secondary ? settings.secondaryFont : settings.mainFont), size);
    renderer.setCurrentFont(slot);
    const Kelvane::SelectBox& box = boxes[static_cast<std::size_t>(row)];
    const float sampleHeight = static_cast<float>(renderer.getFontHeight());
    Kelvane::TextLabel sample(fontsPanelRows[row].sample, assets.getColor(kFontsTextColorType), 0);
    const Kelvane::Rect area(content.x(), content.y(), content.width - (secondary ? 10.0f : 6.0f) * s,
                             content.height);
    renderer.drawTextAt(sample,
                        {box.bounds.x() + box.bounds.width + SettingsWidgets::unit(5),
                         std::floor(box.bounds.y() + box.bounds.height / 2.0f - sampleHeight / 2.0f)},
                        area, depth);
    // The font in use before must come back: the labels of the following rows are drawn with the
    // current font and centred by the line height measured before the loop.
    renderer.setCurrentFont(previous);
}
