#pragma once
// The particle column's panel: one particle of an animation, its timing, placement, repetition and
// spin, the glyph picked from the particle sheet, the glyph's colours and background colours as rows
// of swatches edited one at a time, the animation played on impact and the flags. It writes through
// the pass-through of its base, so a value the file holds that the boxes would reshape (a velocity of
// 33.7, a "tile_id" list) stays as the file had it until it is edited.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Kelvane/render/Color.h"
#include "Kelvane/widgets/IntegerInputBox.h"
#include "Kelvane/widgets/MultiSelectBox.h"
#include "Kelvane/widgets/Scroll.h"
#include "Kelvane/widgets/SelectBox.h"
#include "editors/inputs/BaseEntityInput.h"
#include "editors/inputs/ColorInput.h"
#include "editors/inputs/ImageInput.h"

class EditorOptions;

// Small pieces the animation panel shares with this one.
// The number at the key, 0 when there is none or it is no number.
double animatorNumberAt(const nlohmann::json& object, const char* key);
// The options with "(none)" under the empty key, which a reference that is not set stores.
std::map<std::string, std::string> withNoneOffered(std::map<std::string, std::string> options);
// A box for a whole number, 17 by 10 units.
Kelvane::IntegerInputBox animatorWholeBox();
// A box with its label standing above it, as the name, sound and picker rows have it.
void drawBoxUnderLabel(Kelvane::Renderer& renderer, Kelvane::InputBox& box, const std::string& label, glm::vec2 corner,
                       float labelX, float depth, const Kelvane::Rect& clip = Kelvane::Rect());

// The particle flags the editor offers, by id: flag n is bit n - 1 of "flags".
const std::map<int, std::string>& particleFlagLabels();

class ParticleInput : public BaseEntityInput
{
  public:
    // Set by the owner while the particle column shows this panel.
    bool open = false;
    bool glyphPickerOpen = false;
    // The colour, or the background colour, that colorInput edits; -1 none. At most one is set.
    int selectedColor = -1;
    int selectedBackground = -1;
    ColorInput colorInput{"Color", true};
    // colorInput was drawn at the last draw: scrolled partly out of the column it is neither drawn
    // nor handled.
    bool colorInputShown = false;
    std::vector<Kelvane::Color> colors;
    std::vector<Kelvane::Color> backgrounds;
    ImageInput glyphPicker;
    Kelvane::MultiSelectBox flagsBox;
    Kelvane::IntegerInputBox lifeBox;
    Kelvane::IntegerInputBox velocityBox;
    Kelvane::IntegerInputBox delayBox;
    Kelvane::IntegerInputBox pulseBackgroundBox;
    Kelvane::SelectBox onImpactBox;
    Kelvane::IntegerInputBox heightBox;
    Kelvane::IntegerInputBox elevationBox;
    Kelvane::IntegerInputBox aoeRadiusBox;
    Kelvane::IntegerInputBox repeatBox;
    Kelvane::IntegerInputBox repeatDelayBox;
    Kelvane::IntegerInputBox spinBox;
    // Counted in pixels of the picker from its top.
    Kelvane::Scroll glyphScroll;
    Kelvane::Rect glyphPaneRect;
    // Where the panel may draw: the particle column.
    Kelvane::Rect clip;
    // A window too low for every row scrolls the rows under the column's title; the bar stands at the
    // column's left edge only then.
    Kelvane::Scroll columnScroll;
    Kelvane::Rect scrolledArea;

    // The buttons as last drawn; a frame handles input before it draws.
    Kelvane::Rect glyphButtonRect;
    Kelvane::Rect addColorRect;
    Kelvane::Rect addBackgroundRect;
    std::vector<Kelvane::Rect> colorSwatchRects;
    std::vector<Kelvane::Rect> backgroundSwatchRects;

    explicit ParticleInput(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    // Reads the particle object's keys that are present, without clearing first: colours and
    // backgrounds are added to those shown.
    void loadJson(const nlohmann::json& particle) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& particle) override;
    bool holdsKeyboard() const;

    void loadFlags(const nlohmann::json& particle);
    void saveFlags(nlohmann::json& particle) const;
    // The "flags" the chosen flags make, with the bits of the loaded value that no flag names.
    unsigned long long flagsValue() const;
    // The picker over the particle sheet as the assets now have it, keeping the chosen tiles.
    void refreshGlyphPicker();

    // The smallest chosen glyph tile, -1 when none.
    int chosenGlyph() const;
    void toggleGlyphPicker();
    // Selects the entry, or deselects it when it was selected, and shows it in colorInput.
    void selectColor(int index);
    void selectBackground(int index);
    // A colour needs a glyph to colour: without one nothing is added.
    void addColor();
    void addBackground();
    // The Delete key: the selected colour or background, else the chosen glyph while the picker is
    // open. False when there was nothing to delete.
    bool deleteSelection();

  private:
    const EditorOptions* options;
    glm::vec2 lastPointer{-1.0f, -1.0f};
    unsigned long long unnamedBits = 0;
    // Own flag keys the loaded particle had, with their values: kept while their flag stays chosen.
    std::map<std::string, nlohmann::json> ownKeys;
    std::vector<Kelvane::InputBox*> boxes();
    std::vector<Kelvane::IntegerInputBox*> numberBoxes();
    void handleButtons(Kelvane::InputManager& input, glm::vec2 pointer);
    // Inside the column's scrolled area (anywhere while the owner gives no column).
    bool withinArea(const Kelvane::Rect& rect) const;
    void drawGlyphPane(Kelvane::Renderer& renderer, float columnLeft, float x, float depth);
    float drawSwatchRow(Kelvane::Renderer& renderer, const std::vector<Kelvane::Color>& entries, int selected,
                        bool glyphs, std::vector<Kelvane::Rect>& swatches, Kelvane::Rect& add, float x, float row,
                        float depth);
};
