/*
 * Checks a picker that lets the user click cells on a tile sheet and saves their numbers as JSON.
 * The helpers build sheets with 32-pixel cells and turn a cell number into a screen point using
 * the geometry of the last drawing, so a panel has to be drawn before it is clicked. A sheet wider
 * than the visible area gets a slider, whose offset shifts both the picture and the cell under the
 * pointer. The tests cover selection, loading, scrolling, the edges of the grid and the background
 * fill.
 */
#include "editors/EditorTestSupport.h"

#include <cmath>

#include "data/json/JsonRead.h"
#include "editors/inputs/ImageInput.h"

namespace {

class TilePicker : public EditorTest
{
  protected:
    // A sheet of 32-pixel cells.
    static Kelvane::TileSheet cellSheet(int columns, int rows)
    {
        return Kelvane::TileSheet(namedTexture(7777, columns * 32, rows * 32), columns, rows);
    }

    ImageInput picker(int columns, int rows, bool multiple = false)
    {
        ImageInput made(cellSheet(columns, rows), "image");
        // This gives 554 pixels. A sheet of 8 columns is 256 wide and fits, while one of 40
        // columns is 1280 wide and has to scroll.
        made.visibleWidth = std::floor(277.0f * 2.0f);
        made.allowMultiple = multiple;
        return made;
    }

    // The centre of a cell as last drawn: rows count up from the sheet's bottom.
    static glm::vec2 cellCentre(const ImageInput& image, int cell)
    {
        // Cells are numbered along a row first: with 8 columns, cell 9 is column 1 of row 1, so
        // its centre lies 48 pixels from the left and 48 from the bottom of the sheet.
        const int column = cell % image.sheet.columns;
        const int row = cell / image.sheet.columns;
        const float sheetHeight = static_cast<float>(image.sheet.texture.height);
        // The scroll offset is taken off because scrolling moves the sheet to the left under a
        // fixed grid.
        return {image.gridRect.x() + (static_cast<float>(column) + 0.5f) * 32.0f - image.scrollOffset,
                image.gridTop - sheetHeight + (static_cast<float>(row) + 0.5f) * 32.0f};
    }

    void clickCell(ImageInput& image, int cell)
    {
        // Drawing first refreshes the grid position and scroll offset that the cell's centre is
        // worked out from.
        drawPanel(image);
        clickAt(image, cellCentre(image, cell));
    }

    static nlohmann::json saved(ImageInput& image)
    {
        nlohmann::json object = nlohmann::json::object();
        image.saveJson(object);
        return object;
    }
};

TEST_F(TilePicker, ClicksPickOneCellOrSeveral)
{
    ImageInput single = picker(8, 4);
    clickCell(single, 5);
    clickCell(single, 9);
    EXPECT_EQ(single.selection, (std::set<int>{9}));
    // A second click on the selected cell takes it back, and an empty selection then writes no key
    // at all.
    clickCell(single, 9);
    EXPECT_TRUE(single.selection.empty());
    EXPECT_TRUE(sameJson(saved(single), "{}"));

    ImageInput several = picker(8, 4, true);
    // The clicks come out of order, but the selection is a sorted set, so the cells are saved as
    // 1, 2, 3.
    for (int cell : {3, 1, 2})
        clickCell(several, cell);
    EXPECT_TRUE(sameJson(saved(several), R"({"image": [1, 2, 3]})"));
}

TEST_F(TilePicker, LoadingTakesANumberOrAnArray)
{
    ImageInput image = picker(8, 4);
    // The starting cell shows how the two forms differ: a number is added to it, giving 2 and 4,
    // whereas an array replaces the selection and drops its duplicates. An object without the key
    // changes nothing.
    image.selection = {2};
    image.loadJson(nlohmann::json::parse(R"({"image": 4})"));
    EXPECT_EQ(image.selection, (std::set<int>{2, 4}));
    image.loadJson(nlohmann::json::parse(R"({"image": [7, 7, 1]})"));
    EXPECT_EQ(image.selection, (std::set<int>{1, 7}));
    image.loadJson(nlohmann::json::parse(R"({"other": 3})"));
    EXPECT_EQ(image.selection, (std::set<int>{1, 7}));
    // A fraction is refused, not rounded, and a text is not converted.
    for (const char* bad : {R"({"image": 4.5})", R"({"image": "x"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(image.loadJson(nlohmann::json::parse(bad)), DataReadError);
    }
    ImageInput single = picker(8, 4);
    // A picker for one cell may be given an array, but it must still save a single number.
    single.loadJson(nlohmann::json::parse(R"({"image": [8, 3]})"));
    EXPECT_TRUE(sameJson(saved(single), R"({"image": 3})"));
}

TEST_F(TilePicker, AWideSheetScrollsToItsLastColumn)
{
    ImageInput wide = picker(40, 2);
    drawPanel(wide);
    ASSERT_GT(wide.overflow(), 0.0f);
    const glm::vec2 knob = wide.scrollSlider.knob.center();
    press(leftButton);
    runFrame(wide, knob);
    // The drag needs two frames, one to grab the knob and one to move it, with the button held
    // throughout.
    frame();
    runFrame(wide, {knob.x + 2000.0f, knob.y});
    releaseAll();
    // The pull of 2000 pixels goes far past the track, so the offset must stop at its greatest
    // value, 1280 - 554 = 726.
    EXPECT_EQ(wide.scrollOffset, 40.0f * 32.0f - std::floor(277.0f * 2.0f));
    frame();
    drawPanel(wide);
    // One pixel inside the right and bottom edges is column 39 of row 0, which is cell 39 only if
    // the click takes the scroll offset into account.
    clickAt(wide, {wide.gridRect.x() + wide.gridRect.width - 1.0f, wide.gridRect.y() + 1.0f});
    EXPECT_EQ(wide.selection, (std::set<int>{39})) << "the last column of the bottom row";
}

TEST_F(TilePicker, ASheetThatFitsShowsNoSliderRowAndStartsAtThePen)
{
    ImageInput narrow = picker(8, 4);
    const float bottom = drawPanel(narrow);
    EXPECT_EQ(narrow.gridTop, origin.y);
    EXPECT_EQ(narrow.gridRect.y() + narrow.gridRect.height, origin.y);
    // The height used is 20 for the gap plus 128 for four rows of cells, with nothing added for a
    // slider.
    EXPECT_EQ(origin.y - bottom, std::floor(10.0f * 2.0f) + 4 * 32.0f);
    EXPECT_TRUE(quadsOf(editorImageTexture(91)).empty()) << "no slider track";
}

TEST_F(TilePicker, OnlyCellsOfTheDrawnSheetCanBePicked)
{
    ImageInput wide = picker(40, 2);
    const float bottom = drawPanel(wide);
    // The rectangle is copied, so the points stay those of the first drawing while the panel is
    // drawn again in the loop.
    const Kelvane::Rect grid = wide.gridRect;
    const float sheetTop = wide.gridTop;
    // Below the sheet, on the slider's row above it, and in the gap before the next row.
    for (glm::vec2 point : {glm::vec2{grid.x() + 5.0f, grid.y() - 2.0f}, glm::vec2{grid.x() + 5.0f, sheetTop + 5.0f},
                            glm::vec2{grid.x() + 5.0f, bottom + 1.0f}}) {
        clickAt(wide, point);
        drawPanel(wide);
    }
    EXPECT_TRUE(wide.selection.empty());
    // These clicks lie exactly on the right edge, in steps of 7 from the bottom to the top edge,
    // where rounding could name a column or row too many. Whether one selects a cell is left open,
    // but the number must be within 0 to 79, as the sheet has 40 * 2 cells.
    for (float y = grid.y(); y <= grid.y() + grid.height; y += 7.0f) {
        clickAt(wide, {grid.x() + grid.width, y});
        drawPanel(wide);
    }
    for (int cell : wide.selection) {
        EXPECT_GE(cell, 0);
        EXPECT_LT(cell, 80);
    }
}

TEST_F(TilePicker, ATrackOfNoLengthNeverDivides)
{
    ImageInput wide = picker(40, 2);
    // With no visible width the slider's track has no length either, so turning the drag into an
    // offset by dividing by that length would give an infinite or undefined number.
    wide.visibleWidth = 0.0f;
    drawPanel(wide);
    const glm::vec2 knob = wide.scrollSlider.knob.center();
    press(leftButton);
    runFrame(wide, knob);
    frame();
    runFrame(wide, {knob.x + 50.0f, knob.y});
    releaseAll();
    EXPECT_TRUE(std::isfinite(wide.scrollOffset));
    EXPECT_GE(wide.scrollOffset, 0.0f);
    EXPECT_LE(wide.scrollOffset, wide.overflow());
}

TEST_F(TilePicker, ABackgroundColourFillsTheGridBehindTheSheet)
{
    ImageInput image = picker(8, 4);
    drawPanel(image);
    EXPECT_TRUE(quadsOf(editorImageTexture(1)).empty());
    image.backgroundColor = Kelvane::Color(35, 15, 15, 255);
    // The queue still holds the quads of the first drawing, so it is emptied to count only the
    // fill of the next one.
    clearQueue();
    drawPanel(image);
    const std::vector<Kelvane::QueuedQuad> fills = quadsOf(editorImageTexture(1));
    ASSERT_EQ(fills.size(), 1u);
    // A reset also removes the colour, and an alpha of 0 means that no fill is wanted.
    image.reset();
    EXPECT_EQ(image.backgroundColor.a, 0);
}

} // namespace
