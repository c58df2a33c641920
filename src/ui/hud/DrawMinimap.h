#pragma once
// The minimap in the top-right corner: 78 x 78 tiles around the player on the player's level, the
// region's name and the level shown, markers for the region's special place and objectives or for
// the building or creature the player follows, the buttons that leave the region or look a level up
// or down, and the button to spend unspent attribute points. The picture is made again only when
// game time has passed.

#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "Kelvane/render/Color.h"
#include "Kelvane/render/Rect.h"
#include "Kelvane/render/Texture.h"
#include "Kelvane/util/GridPosition.h"
#include "data/manager/System.h"

class DrawMinimap : public System
{
  public:
    static constexpr int kSide = 78;

    explicit DrawMinimap(Manager& manager);

    int update(float elapsedMs) override;
    void drawUI(Kelvane::Renderer& renderer) override;

    // Makes the picture of the tiles around `centre` and uploads it, and finds the markers' tiles. A
    // frame the window never shows finds the markers only; its picture waits for a shown frame.
    void refresh(const Kelvane::GridPosition& centre);
    void makePicture(const Kelvane::GridPosition& centre);
    void findMarkers(const Kelvane::GridPosition& centre);
    // The colour the picture shows for a tile: its remembered top layer's, else opaque black.
    static Kelvane::Color tileColour(const Kelvane::GridPosition& tile);

    float markerClock = 0.0f;
    float buttonClock = 0.0f;
    Kelvane::Texture texture;
    std::vector<Kelvane::Color> pixels;
    // How many times the picture was made; the benchmark and tests read it.
    int refreshes = 0;
    // Time passed while the frames went unshown (play runs): the picture is made at the next shown one.
    bool picturePending = false;
    // Found at the last refresh.
    std::optional<Kelvane::GridPosition> locationTarget;
    std::vector<Kelvane::GridPosition> objectives;
    std::optional<Kelvane::GridPosition> buildingTarget;
    std::string buildingName;
    // Laid out by the last draw.
    Kelvane::Rect frame;
    Kelvane::Rect picture;
    Kelvane::Rect levelUpButton;
    Kelvane::Rect levelDownButton;
    Kelvane::Rect leaveButton;
    Kelvane::Rect pointsButton;
    // The markers drawn last, full-size or on the border.
    std::vector<Kelvane::Rect> markers;

  private:
    void drawMarker(Kelvane::Renderer& renderer, const Kelvane::GridPosition& target,
                    const Kelvane::GridPosition& at, int sheet, int cell, glm::vec2 half, glm::vec2 edgeHalf,
                    float tileScale);
    void drawSideButtons(Kelvane::Renderer& renderer, glm::vec2 pointer);
    void drawPointsButton(Kelvane::Renderer& renderer, glm::vec2 pointer);
};

// Where a marker of half sizes `half` for `target` goes on a picture `picture` whose centre is the
// tile `at`, one tile `tilePixels` wide: full size when it fits inside, else at `edgeHalf` on the
// picture's border in the target's direction.
Kelvane::Rect minimapMarkerRect(const Kelvane::Rect& picture, const Kelvane::GridPosition& target,
                                const Kelvane::GridPosition& at, float tilePixels, glm::vec2 half,
                                glm::vec2 edgeHalf);
