#pragma once
// The text field: takes the keyboard when clicked, edits at a caret, reports every change, and gives
// the keyboard back on Escape, a click elsewhere or (single-line) Enter. While edited it holds the
// input manager's keyboardCaptured flag between frames, so nothing else sees key presses.

#include "Kelvane/render/Texture.h"
#include "Kelvane/render/TileSheet.h"
#include "Kelvane/text/TextLabel.h"
#include "Kelvane/widgets/Entity2D.h"
#include "Kelvane/widgets/Scroll.h"

#include <functional>
#include <string>

namespace Kelvane {

class InputManager;

using TextCallback = std::function<void(std::string)>;

class InputBox : public Entity2D
{
  public:
    // Set by the owner before every input call; not owned.
    InputManager* inputManager = nullptr;
    Texture frameTexture;
    Color frameColor{220, 220, 220, 255};
    // Drawn instead of frameTexture when its tile width is positive.
    TileSheet tileSheet;
    int normalTile = -1;
    int hoverTile = -1;
    int focusedTile = -1;
    // Scroll of a multi-line text area; owners normally replace it through setScroll.
    Scroll scroll;
    // The text's height may have changed: the next draw recomputes the scroll range.
    bool textChanged = false;
    bool focused = false;
    bool hovered = false;
    // Enter ends the edit and the box fits its height to its text.
    bool singleLine = false;
    int maxLength = -1; // -1: no limit
    std::string text;
    // A click that should place the caret at the next draw; (-1, -1) when none.
    glm::vec2 clickPosition{-1.0f, -1.0f};
    // Caret as an index into the text as laid out (wrapped), -1 when not editing; textIndex is the
    // same place in `text` itself, re-mapped from the caret at every draw.
    int caret = -1;
    int textIndex = 0;
    // An edit moved textIndex: the next draw places the caret from it, as the text may wrap anew.
    bool caretFollowsText = false;
    TextLabel cursorLabel;

    InputBox();
    InputBox(const Rect& rect, const Texture& frame, Color frameTint);

    // Also moves the scroll bar inside the box along its right edge.
    void setPosition(glm::vec2 point) override;
    void handleInput(glm::vec2 pointer, const TextCallback& onText);
    virtual void handleInputNoCallback(glm::vec2 pointer);
    virtual void setInputManager(InputManager* manager) { inputManager = manager; }
    // Runs when an edit ends; the number boxes bring the text into their number form here.
    virtual void applyFilter() {}
    virtual void setScroll(const Scroll& newScroll) { scroll = newScroll; }
    // Delete clears the whole text.
    virtual void handleDelete(const TextCallback& onText);
    // Ctrl+V replaces the whole text with the clipboard's, control characters dropped, cut to maxLength.
    void handlePaste(const TextCallback& onText);
    void setTileSheet(const TileSheet& sheet);
    void draw(Renderer& renderer, float depth, float scale, const Color& color, const Rect& clip) override;
    // The height a single-line box of that width takes for its text when drawn: wrapped text makes it
    // taller, downward from its top.
    float fittedHeight(const Renderer& renderer, float width, float scale) const;

  protected:
    // The user changed the text (typing, Backspace, Delete, paste), just before the change callback.
    virtual void textEdited() {}
    // Gives the keyboard back and forgets the caret.
    void endEdit();
    // Keeps caret and textIndex inside a text that the owner or a paste may have shortened.
    void clampCaret(int laidOutLength);

  private:
    bool takeFocus(glm::vec2 pointer);
    // Inserts the text typed this frame at the caret, character by character, up to maxLength.
    void typeText(const std::string& typed, const TextCallback& onText);
    // Backspace, the arrows, Home and End, each stepping over whole characters.
    void handleCaretKeys(const TextCallback& onText);
    void moveTextIndex(int to);
    void drawLengthLimit(Renderer& renderer, glm::vec2 textPosition, float depth, float scale, const Rect& clip);
    void placeClickedCaret(Renderer& renderer, TextLabel label, float scale);
    void fitHeight(const Renderer& renderer, float scale);
    void updateScrollRange(Renderer& renderer, const TextLabel& label, float scale);
    void drawFrame(Renderer& renderer, float depth, float scale, const Rect& clip);
    int wrapWidth(float scale) const { return wrapWidthFor(bounds.width, scale); }
    int wrapWidthFor(float width, float scale) const;
};

} // namespace Kelvane
