/*
 * Drives the colour panel through typed text, pasted text, slider drags and JSON, and checks that
 * its text box, its sliders and its saved array agree. Typed text is kept as written while the
 * sliders take the held values read from it; a drag goes the other way and rewrites the text.
 * Loaded numbers follow a third rule, since they are shown without being held to the slider range.
 * The last test measures the height of the panel with and without its alpha row.
 */
#include "editors/EditorTestSupport.h"

#include <cmath>

#include "data/json/JsonRead.h"
#include "editors/inputs/ColorInput.h"

namespace {

class ColourPanel : public EditorTest
{
  protected:
    // Reads all the sliders, including the alpha one, which stands at 255 when the panel was made
    // without alpha. That is why the expected lists have four numbers.
    static std::vector<int> values(const ColorInput& colour)
    {
        std::vector<int> found;
        for (const Kelvane::Slider& slider : colour.sliders)
            found.push_back(slider.value);
        return found;
    }

    // Types into the colour's box as a user does: click, clear, type (no Enter: it follows each key).
    void typeColour(ColorInput& colour, const std::string& text)
    {
        clickOn(colour, colour.textBox);
        press(SDLK_DELETE);
        // The delete key needs a frame of its own, so that the old text is gone before the new
        // text arrives.
        runFrame(colour);
        typeText(text);
        runFrame(colour);
    }

    // Drags slider k's knob to the right end of its track.
    void dragToEnd(ColorInput& colour, int k)
    {
        drawPanel(colour);
        const Kelvane::Slider& slider = colour.sliders[static_cast<std::size_t>(k)];
        press(leftButton);
        runFrame(colour, slider.knob.center());
        frame();
        // The pointer goes 50 past the end of the track, so the value also has to stop at its
        // maximum. The press was handled in an earlier frame, at the knob's centre, so the knob is
        // already held when the pointer moves.
        runFrame(colour, {slider.track.x() + slider.track.width + 50.0f, slider.knob.center().y});
        releaseAll();
        frame();
        runFrame(colour);
    }
};

TEST_F(ColourPanel, TypedPartsSetTheSlidersHeldTo255)
{
    struct Case
    {
        const char* text;
        std::vector<int> sliders;
    };
    // Each part is read by itself: 300 is held to 255, x gives 0 and a missing part gives 0. Only
    // plain digits count, so 1e9 and 0x1F give 0 too, and a number too long for an integer still
    // ends at 255.
    const Case table[] = {
        {"300,12,x", {255, 12, 0, 255}},
        {"", {0, 0, 0, 255}},
        {"99999999999999999999,0,0", {255, 0, 0, 255}},
        {"-5,1e9,0x1F", {0, 0, 0, 255}},
        {"7", {7, 0, 0, 255}},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.text);
        // A fresh input state per row keeps keys and clicks of the row before from reaching the
        // new panel.
        input = Kelvane::InputManager();
        ColorInput colour("Color");
        typeColour(colour, row.text);
        EXPECT_EQ(values(colour), row.sliders);
        EXPECT_EQ(colour.textBox.text, std::string(row.text).substr(0, ColorInput::textLengthLimit))
            << "the text stays as typed";
    }
}

TEST_F(ColourPanel, HostileTextLeavesComponentsTheReadersTake)
{
    // The second text is built with its length of 3 because it begins with a zero byte and would
    // otherwise be taken as empty.
    const std::string hostile[] = {"nan", std::string("\0\x1b\n", 3), "[link=webLink@http://x]a[/link]", "../../etc",
                                   std::string(100000, '9')};
    for (const std::string& text : hostile) {
        SCOPED_TRACE(text.substr(0, 40));
        input = Kelvane::InputManager();
        ColorInput colour("Color");
        clickOn(colour, colour.textBox);
        pasteText(text);
        runFrame(colour);
        releaseAll();
        EXPECT_LE(colour.textBox.text.size(), static_cast<std::size_t>(ColorInput::textLengthLimit));
        nlohmann::json saved;
        colour.saveJson(saved);
        // Each saved part must be readable as a whole number from 0 to 255, whatever was pasted.
        for (const nlohmann::json& component : saved) {
            const int value = jsonInt(component, "colour");
            EXPECT_GE(value, 0);
            EXPECT_LE(value, 255);
        }
    }
}

TEST_F(ColourPanel, ADraggedSliderRewritesItsPartOrTheWholeShortText)
{
    ColorInput colour("Color");
    typeColour(colour, "300,12,x");
    press(SDLK_RETURN);
    runFrame(colour);
    // Only the second part is replaced. The 300 and the x stay as typed, although their sliders
    // stand at 255 and 0.
    dragToEnd(colour, 1);
    EXPECT_EQ(colour.sliders[1].value, 255);
    EXPECT_EQ(colour.textBox.text, "300,255,x");

    ColorInput shortText("Color");
    typeColour(shortText, "7");
    press(SDLK_RETURN);
    runFrame(shortText);
    // The text 7 has no third part to replace, so the whole text is written anew from the sliders:
    // 7, 0 and 255.
    dragToEnd(shortText, 2);
    EXPECT_EQ(shortText.textBox.text, "7,0,255");
}

TEST_F(ColourPanel, LoadingReadsAnArrayOfWholeNumbers)
{
    ColorInput colour("Color");
    colour.loadJson(nlohmann::json::parse("[10, 20, 30]"));
    EXPECT_EQ(colour.textBox.text, "10,20,30");
    // Loading does not hold values to 0 to 255, so -5 and 400 stay as the file has them. A decimal
    // loses its fraction: 7.9 becomes 7.
    colour.loadJson(nlohmann::json::parse("[-5, 400, 7.9]"));
    EXPECT_EQ(values(colour), (std::vector<int>{-5, 400, 7, 255}));
    EXPECT_EQ(colour.textBox.text, "-5,400,7");
    colour.loadJson(nlohmann::json::parse("[1, 2]"));
    EXPECT_EQ(colour.textBox.text, "1,2,0") << "a short array reads its missing parts as 0";
    // An object, a string and an array with a string in it are all refused, where a short array is
    // accepted.
    for (const char* bad : {R"({"r": 1})", R"("red")", R"([1, "2", 3])"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(colour.loadJson(nlohmann::json::parse(bad)), DataReadError);
    }
}

TEST_F(ColourPanel, ResetShowsTheColourItSaves)
{
    // A reset gives black, with alpha at 255 where the panel has it, and the text must show the
    // same parts that are saved.
    for (bool alpha : {false, true}) {
        ColorInput colour("Color", alpha);
        colour.loadJson(nlohmann::json::parse("[10, 20, 30, 40]"));
        colour.reset();
        nlohmann::json saved;
        colour.saveJson(saved);
        EXPECT_EQ(saved, alpha ? nlohmann::json::parse("[0, 0, 0, 255]") : nlohmann::json::parse("[0, 0, 0]"));
        EXPECT_EQ(colour.textBox.text, alpha ? "0,0,0,255" : "0,0,0");
    }
}

TEST_F(ColourPanel, WithAlphaThePanelCountsTheAlphaRow)
{
    for (float scale : {2.0f, 2.5f}) {
        useScale(scale);
        for (bool alpha : {false, true}) {
            SCOPED_TRACE(alpha);
            ColorInput colour("Color", alpha);
            const float bottom = drawPanel(colour);
            // Each row height is rounded down by itself before adding. At scale 2.5 the panel
            // takes 132 and the alpha row 32, 164 together, while rounding the sum of 66 units
            // would give 165.
            EXPECT_EQ(origin.y - bottom, std::floor(53 * scale) + (alpha ? std::floor(13 * scale) : 0.0f));
            const Kelvane::Slider& last = colour.sliders[alpha ? 3 : 2];
            // The last slider's letter sits 2 s below its track; all of it stays above the next row.
            EXPECT_GE(last.track.y() - 2.0f * scale, bottom);
        }
    }
}

} // namespace
