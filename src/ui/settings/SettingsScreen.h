#pragma once
// The settings panel: general, sound, controls and fonts tabs over the user's settings file. Every
// change is written at once; what needs a new window raises the restart notice. In play it is one of
// the game's systems, shown in player state 17; the options screen hosts its own for the main menu.

#include <array>

#include "Kelvane/render/Rect.h"
#include "Kelvane/widgets/SelectBox.h"
#include "Kelvane/widgets/Slider.h"
#include "ui/BaseScreen.h"
#include "ui/settings/FontsPanel.h"

class SettingsScreen : public BaseScreen
{
  public:
    enum Tab : int { General = 0, Sound = 1, Controls = 2, Fonts = 3 };

    explicit SettingsScreen(Manager& manager, bool openedFromMenu = false);

    void drawUI(Kelvane::Renderer& renderer) override;
    void input() override;
    void handleInput() { input(); }
    // Keeps the tile size the box holds (a custom size stays when it holds none), then closes.
    void close() override;

    int currentTab = General;
    bool openedFromMenu = false;
    Kelvane::Rect panelRect;
    Kelvane::Rect tabColumn;
    Kelvane::Rect contentArea;
    Kelvane::SelectBox resolutionBox;
    Kelvane::SelectBox tileSizeBox;
    Kelvane::SelectBox animationSpeedBox;
    Kelvane::SelectBox displayBox;
    Kelvane::Slider masterSlider;
    Kelvane::Slider musicSlider;
    Kelvane::Slider effectsSlider;
    FontsPanel fontsPanel;

    // The panel for a window of the size, at the interface scale.
    static Kelvane::Rect panelFor(glm::vec2 window);
    // The tab buttons' rectangles for the column and line height.
    std::array<Kelvane::Rect, 4> tabButtons(float lineHeight) const;
    // The general tab's group frames and the two checkbox squares of each.
    std::array<Kelvane::Rect, 5> groupFrames() const;
    Kelvane::Rect checkboxIn(int group, int row) const;

    // The change handlers; an id of -1 (a cleared box) changes nothing.
    void onResolutionSelected(int id);
    void onTileSizeSelected(int id);
    void onAnimationSpeedSelected(int id);
    void onDisplaySelected(int id);
    // Flips the switch of the general tab's group (1-5) and row (1-2).
    void toggleSwitch(int group, int row);
    // The volume under `key` ("master", "music", "effects") in the document; saved when the drag ends.
    void onVolumeChanged(const char* key, int value);

  private:
    // Whether the screen acts this frame: always from the menu, in play while the state is 17.
    bool shown() const;
    bool openOrCloseInPlay();
    void drawTabButtons(Kelvane::Renderer& renderer, glm::vec2 pointer);
    void drawGeneralTab(Kelvane::Renderer& renderer, glm::vec2 pointer);
    void drawVolumeRow(Kelvane::Renderer& renderer, int messageId, const Kelvane::Rect& row,
                       Kelvane::Slider& slider);
    std::array<Kelvane::Rect, 3> volumeRows() const;
    void placeBoxes(float lineHeight);
    // Saves the document once a slider is let go.
    void finishDrags();
    bool volumeDirty = false;
};
