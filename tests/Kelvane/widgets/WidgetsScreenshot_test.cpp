// Draws a panel of widgets and marked-up text through the real OpenGL backend into an offscreen
// framebuffer, checks pixels and saves the picture as screenshots/widgets_panel.png in the build folder.

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "../render/RenderTestSupport.h"
#include "../text/TextTestSupport.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/OffscreenGl.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/render/TextureLoader.h"
#include "Kelvane/widgets/Button.h"
#include "Kelvane/widgets/Checkbox.h"
#include "Kelvane/widgets/InputBox.h"
#include "Kelvane/widgets/SelectBox.h"
#include "Kelvane/widgets/Slider.h"
#include "Kelvane/widgets/ToastList.h"
#include "SourceTree.h"

using Kelvane::Color;
using Kelvane::Rect;
using Kelvane::Texture;

namespace {

constexpr int panelWidth = 480;
constexpr int panelHeight = 320;

// A single texel stretched to any size gives one flat colour, which is what lets the checks below
// compare pixels exactly.
Texture solid(Color c)
{
    return textureOfPixels(1, 1, {c});
}

// The framebuffer's rows come bottom first and a PNG's top first, so the rows are copied in
// reverse: row 319, starting at index 153120, is written first. Alpha is set to 255, which keeps
// the picture opaque whatever the framebuffer holds there.
void savePng(const std::filesystem::path& file, const std::vector<Color>& bottomUp)
{
    std::vector<std::uint8_t> topDown;
    // The row is signed because the loop ends by reaching -1.
    for (int row = panelHeight - 1; row >= 0; --row)
        for (int x = 0; x < panelWidth; ++x) {
            const Color c = bottomUp[static_cast<std::size_t>(row) * panelWidth + x];
            topDown.insert(topDown.end(), {c.r, c.g, c.b, 255});
        }
    // An ofstream creates the file but not a missing folder.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << makePng(panelWidth, panelHeight, topDown);
}

// How many pixels of the area have exactly this colour.
int countColor(const std::vector<Color>& pixels, const Rect& area, Color wanted)
{
    int count = 0;
    // The area uses the same bottom-up coordinates as the drawing and must lie within the panel,
    // since it indexes the buffer directly. Edges are cut to whole pixels and the far ones are
    // left out: x 14 with width 16 covers 14 to 29.
    for (int y = static_cast<int>(area.y()); y < static_cast<int>(area.y() + area.height); ++y)
        for (int x = static_cast<int>(area.x()); x < static_cast<int>(area.x() + area.width); ++x) {
            const Color c = pixels[static_cast<std::size_t>(y) * panelWidth + x];
            // Alpha takes no part in the comparison.
            count += c.r == wanted.r && c.g == wanted.g && c.b == wanted.b ? 1 : 0;
        }
    return count;
}

} // namespace

TEST(WidgetsScreenshot, DrawsAPanelOfWidgetsAndMarkedUpText)
{
    REQUIRE_DISPLAY_OR_SKIP();
    ASSERT_TRUE(std::filesystem::exists(dejaVuPath)) << "install fonts-dejavu-core";
    // The path is made absolute before the temporary folder exists, so a later change of working
    // directory can't move the screenshot.
    const std::filesystem::path screenshot =
        std::filesystem::current_path() / "screenshots/widgets_panel.png";
    TempWorkFolder folder;
    std::filesystem::create_directory_symlink(sourceRoot() / "data", "data");
    // The context has to come before the first texture, as GL calls need a current one.
    OffscreenGl gl(panelWidth, panelHeight, Color(20, 20, 26, 255));
    ASSERT_EQ(gl.error, "");

    const Color white(255, 255, 255, 255), grey(90, 90, 100, 255), frame(60, 60, 75, 255);
    const Color red(255, 60, 60, 255), green(60, 220, 90, 255), linkBlue(80, 160, 255, 255);
    const Color linkHover(255, 230, 60, 255), yellow(240, 200, 40, 255), orange(255, 140, 0, 255);
    const Texture frameTexture = solid(white);
    // One row of three tiles: 0 grey, 1 yellow, 2 green. The checks at the end expect grey for the
    // unchecked box and yellow for both the checked box and the hovered button.
    const Kelvane::TileSheet states(textureOfPixels(3, 1, {grey, yellow, green}), 3, 1);

    Kelvane::Renderer renderer;
    renderer.loadFont(0, dejaVuPath, 16);
    renderer.setFontColors(linkBlue, linkHover);
    Kelvane::Camera2D camera;
    // The camera covers just the panel, so one unit is one pixel and the checks can reuse the
    // coordinates the widgets are drawn at.
    camera.init(Rect(0, 0, panelWidth, panelHeight));
    camera.updateMatrix();
    renderer.begin(camera.cameraMatrix, Rect(0, 0, panelWidth, panelHeight));

    // Marked-up text with the pointer over its link.
    Kelvane::TextLabel heading("[color=255,60,60,255]Red[/color] and [color=60,220,90,255]green[/color], a "
                               "[link=webLink@https://example.org]link[/link] and " +
                                   Kelvane::escapeMarkup("[link=x@y]name[/link]"),
                               white, 0);
    const glm::vec2 headingAt(12, 290);
    // This first draw lays the heading out, which gives the font the link's rectangles; the
    // pointer position for the second draw is taken from them.
    renderer.drawText(heading, headingAt, 5.0f);
    ASSERT_EQ(renderer.getCurrentFont().links.size(), 1u);
    const glm::vec2 overLink = renderer.getCurrentFont().links[0].rects.front().center();

    Kelvane::Checkbox checked(Rect(12, 250, 20, 20), states);
    checked.checked = true;
    Kelvane::Checkbox unchecked(Rect(40, 250, 20, 20), states);
    checked.draw(renderer, 1.0f, 1.0f, white, Rect());
    unchecked.draw(renderer, 1.0f, 1.0f, white, Rect());

    Kelvane::Button button(Rect(80, 245, 110, 30), Rect(), states, 0, 1, 2, -1, Kelvane::TileSheet(), -1);
    button.hovered = true;
    button.label = Kelvane::TextLabel("Start", white, 1);
    button.draw(renderer, 1.0f, 1.0f, Rect());

    Kelvane::InputBox input(Rect(12, 200, 180, 30), frameTexture, frame);
    input.singleLine = true;
    input.text = "Typed [text]";
    input.focused = true;
    input.caret = static_cast<int>(input.text.size());
    input.draw(renderer, 1.0f, 1.0f, white, Rect());

    Kelvane::SelectBox select({{1, "Iron"}, {2, "Iron ore"}, {3, "Copper"}}, Rect(230, 240, 200, 30),
                              frameTexture, frame);
    select.filtering = false;
    select.selectById(2);
    select.focused = true;
    select.highlighted = 2;
    select.draw(renderer, 1.0f, 1.0f, white, Rect());

    Kelvane::Slider slider;
    slider.trackWidth = 180.0f;
    slider.trackHeight = 8.0f;
    slider.knobWidth = 10.0f;
    slider.knobHeight = 18.0f;
    slider.fillThickness = 8;
    slider.trackTexture = solid(grey);
    slider.fillTexture = solid(orange);
    slider.knobTexture = solid(white);
    slider.draw(renderer, {12, 150}, 1.0f, 1.0f, Rect());
    slider.setValue(60);
    // Beginning the batch again drops what was queued so far, so everything above has to be drawn
    // a second time, now with the pointer over the link and the slider at 60.
    renderer.spriteBatch->begin(); // the first draw only measured the track
    renderer.drawText(heading, headingAt, 5.0f, 0.0f, 0.0f, overLink);
    checked.draw(renderer, 1.0f, 1.0f, white, Rect());
    unchecked.draw(renderer, 1.0f, 1.0f, white, Rect());
    button.draw(renderer, 1.0f, 1.0f, Rect());
    input.draw(renderer, 1.0f, 1.0f, white, Rect());
    select.draw(renderer, 1.0f, 1.0f, white, Rect());
    slider.draw(renderer, {12, 150}, 1.0f, 1.0f, Rect());

    Kelvane::ToastList toasts;
    toasts.lifetime = 1000.0f;
    toasts.anchor = {panelWidth, 110};
    toasts.background = solid(frame);
    toasts.add("Saved the world");
    toasts.update(500.0f);
    toasts.draw(renderer, 3.0f, 1.0f);

    renderer.end();
    // Waits until GL has carried out the drawing, so the pixels read next are those of the
    // finished picture.
    glFinish();
    const std::vector<Color> pixels = gl.pixels();
    // Saved ahead of the pixel checks, so there is a picture to look at when one of them fails.
    savePng(screenshot, pixels);

    const float fh = static_cast<float>(renderer.getFontHeight());
    const Rect headingRow(headingAt.x, headingAt.y, panelWidth - headingAt.x, fh);
    // Glyph pixels blended with the background don't match the exact colour, so a single match is
    // enough.
    EXPECT_GT(countColor(pixels, headingRow, red), 0) << "red span";
    EXPECT_GT(countColor(pixels, headingRow, green), 0) << "green span";
    EXPECT_GT(countColor(pixels, headingRow, linkHover), 0) << "hovered link";
    // The one real link is hovered and takes the hover colour, so any blue here would come from
    // the escaped text having become a link.
    EXPECT_EQ(countColor(pixels, headingRow, linkBlue), 0) << "the escaped name is no link";
    // The area is the 20 pixel box less 2 on each side, so all 256 pixels must match.
    EXPECT_EQ(countColor(pixels, Rect(14, 252, 16, 16), yellow), 16 * 16) << "checked box: sheet tile 1";
    EXPECT_EQ(countColor(pixels, Rect(42, 252, 16, 16), grey), 16 * 16) << "unchecked box";
    // The area holds 106 * 26 = 2756 pixels; asking for 1000 leaves room for the label.
    EXPECT_GT(countColor(pixels, Rect(82, 247, 106, 26), yellow), 1000) << "hovered button";
    // Looks at the first 60 of the track's 180 pixels, 480 pixels in all.
    EXPECT_GT(countColor(pixels, Rect(12, 150, 60, 8), orange), 100) << "slider fill";
    // Spaces leave the background showing between the words.
    const Rect spaceAfterRed(headingAt.x + renderer.getCurrentFont().measureLine("Red", 0, 3), headingAt.y,
                             renderer.getCurrentFont().measureLine(" ", 0, 1), fh);
    EXPECT_EQ(countColor(pixels, spaceAfterRed, white), 0) << "space";
    // The area ends where the select box begins, at y 240, so it covers the list below it. The
    // colour is the frame's 60, 60, 75 with 35 added to each channel.
    EXPECT_GT(countColor(pixels, Rect(240, 100, 180, 140), Color(95, 95, 110, 255)), 100)
        << "highlighted row";
    std::cout << "screenshot: " << screenshot.string() << "\n";
}
