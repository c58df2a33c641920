#pragma once
// What the settings screen and its panels share: interface units, their select boxes and labels, and
// the one way a change reaches the settings file.

#include <string>

#include "Kelvane/text/TextLabel.h"
#include "Kelvane/widgets/SelectBox.h"

namespace SettingsWidgets {

// Interface-scale units to whole pixels.
float unit(float value);
// A box of the settings' look with its list unfiltered; `listHeight` is the list scroll bar's height
// in units.
Kelvane::SelectBox makeBox(const Kelvane::OptionMap& options, float width, float height, float listHeight);
// The text colour the boxes are drawn with.
Kelvane::Color boxTextColor();
// The message in the panels' text colour, aligned as given.
Kelvane::TextLabel label(int messageId, int alignment);
void playClick();
// Writes the settings file. A failed write is logged by the writer and told once as a toast until a
// later save succeeds; the settings in memory keep the change either way.
bool save();
// The toast part of save, for writes made elsewhere; returns `saved`.
bool reportSave(bool saved);

} // namespace SettingsWidgets
