#pragma once
// What every panel of the entity editor shares: the labelled row layout, the Tab step, the standard
// widget set-ups and the limits on what a box may hold.

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "Kelvane/render/Color.h"
#include "Kelvane/render/Rect.h"
#include "Kelvane/widgets/Checkbox.h"
#include "Kelvane/widgets/FloatInputBox.h"
#include "Kelvane/widgets/InputBox.h"
#include "Kelvane/widgets/IntegerInputBox.h"
#include "Kelvane/widgets/MultiSelectBox.h"
#include "Kelvane/widgets/SelectBox.h"

namespace Kelvane {
class InputManager;
class Renderer;
} // namespace Kelvane

inline const Kelvane::Color editorTextColor{200, 200, 200, 255};

// Longest texts a box takes, in bytes: names, other single-line texts, descriptions.
inline constexpr int nameLengthLimit = 48;
inline constexpr int lineLengthLimit = 200;
inline constexpr int descriptionLengthLimit = 2000;
// A float box's text: the largest float with its decimals fits.
inline constexpr int decimalLengthLimit = 48;

float editorScale();
// The window less 6 s on either side and an 18 s strip at the top.
Kelvane::Rect defaultEditorArea();

Kelvane::Rect layoutInputRow(Kelvane::InputBox& widget, const std::string& label, glm::vec2& position,
                             Kelvane::Renderer& renderer, float labelWidth, float depth, const Kelvane::Rect& area);
Kelvane::Rect layoutSelectBoxRow(Kelvane::SelectBox& box, const std::string& label, glm::vec2& position,
                                 Kelvane::Renderer& renderer, float labelWidth, float depth,
                                 const Kelvane::Rect& area);
Kelvane::Rect layoutMultiSelectRow(Kelvane::MultiSelectBox& box, const std::string& label, glm::vec2& position,
                                   Kelvane::Renderer& renderer, float labelWidth, float depth,
                                   const Kelvane::Rect& area);
Kelvane::Rect layoutInputRowWithWidget(Kelvane::InputBox& first, Kelvane::InputBox& second,
                                       const std::string& label, glm::vec2& position, Kelvane::Renderer& renderer,
                                       float labelWidth, float depth, const Kelvane::Rect& area);
Kelvane::Rect layoutCheckboxRow(Kelvane::Checkbox& box, const std::string& label, glm::vec2& position,
                                Kelvane::Renderer& renderer, float labelWidth, float depth,
                                const Kelvane::Rect& area);

// The label column, in interface units, that the widest of the labels needs with the row layout's gap
// before its widget (7 units, 17 before a checkbox); never less than `least`.
float labelColumnUnits(Kelvane::Renderer& renderer, std::initializer_list<const char*> labels, float least,
                       float gap = 7.0f);

// The box made `width` wide, keeping its place.
void fitWidth(Kelvane::InputBox& box, float width);

// The label's text becomes prefix + tail, the tail losing its front behind "..." (whole letters) only as
// far as the label needs to measure at most `room` wide in the renderer's current font: an id's end names it.
void keepTailWithin(Kelvane::Renderer& renderer, Kelvane::TextLabel& label, const std::string& prefix,
                    const std::string& tail, float room);

// Draws a notice (wrapped at its label's width) with its last line at `bottomLeft`, so a long one climbs
// rather than running out at the window's foot; gives the height it takes.
float drawNoticeUpFrom(Kelvane::Renderer& renderer, Kelvane::TextLabel& notice, glm::vec2 bottomLeft, float depth);

// Input for a panel's boxes, the one holding the keyboard first: the click that ends its edit is then
// taken, in the same frame, by the box it landed on.
void handleBoxesFocusedFirst(const std::vector<Kelvane::InputBox*>& boxes, Kelvane::InputManager& input,
                             glm::vec2 pointer);
inline void handleBoxesFocusedFirst(std::initializer_list<Kelvane::InputBox*> boxes, Kelvane::InputManager& input,
                                    glm::vec2 pointer)
{
    handleBoxesFocusedFirst(std::vector<Kelvane::InputBox*>(boxes), input, pointer);
}

void handleCheckboxes(std::initializer_list<Kelvane::Checkbox*> boxes, Kelvane::InputManager& input,
                      glm::vec2 pointer);
// A focused box gives the focus and the keyboard up, as Tab away from it would.
void releaseFocus(Kelvane::InputBox& box);

// Gives the box the focus when pass is set, as a click would (the box then holds the keyboard);
// otherwise a focused box gives it up and sets pass. True when the box took the focus.
bool passTabFocus(Kelvane::InputBox& box, bool& pass);

Kelvane::InputBox makeTextBox(const Kelvane::Rect& rect, int lengthLimit);
Kelvane::IntegerInputBox makeIntegerBox(const Kelvane::Rect& rect);
Kelvane::FloatInputBox makeFloatBox(const Kelvane::Rect& rect);
Kelvane::SelectBox makeSelectBox(const Kelvane::OptionMap& options, const Kelvane::Rect& rect,
                                 const Kelvane::Scroll& listScroll);
Kelvane::MultiSelectBox makeMultiSelectBox(const std::map<std::string, std::string>& options,
                                           const Kelvane::Rect& rect, const Kelvane::Scroll& listScroll);
Kelvane::Checkbox makeCheckbox(const Kelvane::Rect& rect);

// The decimal a float box shows, as a JSON number: the shortest decimal that reads back as the same
// float (0.1, not 0.10000000149011612).
double shownDecimal(float value);

// The float box's value held to its limits as committing it would, 0 staying 0: what a save writes
// of a box whose typing was not ended with Enter. A value set from the file and not typed over is kept.
float boundedValue(const Kelvane::FloatInputBox& box);

// The options with an extra one for each key they lack, labelled "<key> (unknown)", so a reference
// into a mod that is not loaded survives a save.
std::map<std::string, std::string> withUnknownKeys(std::map<std::string, std::string> options,
                                                   const std::vector<std::string>& keys);
Kelvane::OptionMap withUnknownId(Kelvane::OptionMap options, int id);

// Selects the key, offering it marked unknown when no option has it.
void chooseKey(Kelvane::SelectBox& box, const std::map<std::string, std::string>& options, const std::string& key);
// The ids of a list of keys: an array's elements, an object's member values, one value alone, none
// for null.
std::vector<std::string> elementKeys(const nlohmann::json& value, std::string_view what);

// The keys (or ids) of the array at object.key chosen in the box, keeping those no loaded mod has as
// options marked unknown.
void chooseKeys(Kelvane::MultiSelectBox& box, const std::map<std::string, std::string>& options,
                const nlohmann::json& object, std::string_view key);
void chooseIds(Kelvane::MultiSelectBox& box, const Kelvane::OptionMap& options, const nlohmann::json& object,
               std::string_view key);
// The box lists its chosen entries below its row; answers the y under the last one.
float belowEntries(const Kelvane::MultiSelectBox& box, const Kelvane::Rect& placed);

// The sound of a slider knob or scroll handle being grabbed.
void playGrabSound();
