/*
 * Checks the panels that edit a glyph's animation frames, its random top layer and a background,
 * using loaded JSON, typed values and clicks on the frame strip. The glyph panel tracks the frame
 * being edited apart from the frame shown by the preview, and both indices have to stay valid as
 * frames come and go. Edits in the boxes reach the selected frame when a panel frame runs, so
 * tests run one before they read the data. Saving then shows which values are limited, left out or
 * kept.
 */
#include "editors/EditorTestSupport.h"

#include <cmath>

#include "editors/inputs/GlyphInputs.h"
#include "editors/inputs/RowLayout.h"

namespace {

class GlyphPanels : public EditorTest
{
  protected:
    // The different delays, 200 and 300, let the tests tell which frame's time is in use.
    const nlohmann::json twoFrames = nlohmann::json::parse(R"({"glyph": {"frames": [
        {"index": 5, "color": [255, 0, 0], "delay": 200}, {"index": 6, "color": [0, 255, 0], "delay": 300}],
        "random_frame_start": false}})");
};

TEST_F(GlyphPanels, ThePreviewStepsOneFrameAtATimeAndCarriesTheRest)
{
    GlyphInput glyph;
    glyph.resetPanel();
    glyph.loadDefinition(twoFrames);
    // Loading selects the first frame, so the picker shows its cell 5 and the time box its delay
    // of 200.
    EXPECT_EQ(glyph.picker.selection, std::set<int>{5});
    EXPECT_EQ(glyph.frameTimeBox.text, "200");
    struct Step
    {
        float elapsed;
        int frame;
        float carried;
    };
    // 150 is short of 200, so frame 0 stays. Adding 100 gives 250, which moves to frame 1 and
    // carries 50. Adding 300 gives 350, which passes that frame's 300, wraps to frame 0 and again
    // carries 50. Dropping the rest would make the preview run slow.
    for (const Step& step : {Step{150.0f, 0, 150.0f}, Step{100.0f, 1, 50.0f}, Step{300.0f, 0, 50.0f}}) {
        glyph.update(step.elapsed);
        EXPECT_EQ(glyph.currentFrame, step.frame);
        EXPECT_EQ(glyph.frameElapsed, step.carried);
    }
}

TEST_F(GlyphPanels, RemovingTheSelectedLastFrameLeavesNothingPointingPastTheFrames)
{
    GlyphInput glyph;
    glyph.resetPanel();
    glyph.loadDefinition(twoFrames);
    glyph.selectFrame(1);
    // 250 passes the first delay of 200, so the preview is on frame 1 as well. Both the selected
    // and the shown index then point at the frame about to be removed.
    glyph.update(250.0f);
    ASSERT_EQ(glyph.currentFrame, 1);
    glyph.removeFrame(1);
    // Drawing and updating after the removal would use an outdated index, so they are run before
    // the indices are checked. The same is done once no frame is left.
    runFrame(glyph);
    glyph.update(1000.0f);
    EXPECT_EQ(glyph.frames.size(), 1u);
    EXPECT_EQ(glyph.selectedFrame, 0);
    EXPECT_EQ(glyph.currentFrame, 0);
    glyph.removeFrame(0);
    runFrame(glyph);
    glyph.update(1000.0f);
    // With no frames, -1 stands for no selection, since 0 would already be past the end.
    EXPECT_EQ(glyph.selectedFrame, -1);
    nlohmann::json saved = nlohmann::json::object();
    glyph.saveJson(saved);
    EXPECT_TRUE(sameJson(saved, R"({"glyph": {"frames": [], "random_frame_start": false}})"));
}

TEST_F(GlyphPanels, TheFrameStripAddsSelectsAndRemovesFramesByClicks)
{
    GlyphInput glyph;
    glyph.resetPanel();
    const float windowHeight = settings.resolutionSize().y;
    // Frame i's cell, and the add button after the last frame, in the pointer's coordinates.
    auto cellPointer = [&](int i, bool preview) {
        const float s = editorScale();
        const float y = origin.y - glyph.rowStep - (preview ? glyph.rowStep : 0.0f);
        const float cell = std::floor(11.0f * s);
        const glm::vec2 corner{std::floor(static_cast<float>(i) * std::floor(12.0f * s) + origin.x + 2.0f * s),
                               std::floor(y + s)};
        // Layout heights grow upwards and pointer heights grow downwards, so y is turned over by
        // the window height.
        return glm::vec2{corner.x + cell / 2.0f, windowHeight - (corner.y + cell / 2.0f)};
    };
    auto clickStrip = [&](glm::vec2 pointer, std::uint32_t button) {
        press(button);
        input.pointer = pointer;
        // The position passed here is off the window, so the hit has to come from the pointer set
        // above. The release afterwards lets the next call count as a new press.
        runFrame(glyph, {-1.0f, -1.0f});
        input.releaseKey(button);
    };
    // Without any frames the add button sits in the first cell, so this click adds a frame.
    clickStrip(cellPointer(0, false), leftButton);
    ASSERT_EQ(glyph.frames.size(), 1u);
    nlohmann::json saved = nlohmann::json::object();
    glyph.saveJson(saved);
    EXPECT_TRUE(sameJson(saved["glyph"]["frames"], "[]")) << "a new frame has no cell yet";

    glyph.resetPanel();
    glyph.loadDefinition(twoFrames);
    runFrame(glyph);
    clickStrip(cellPointer(1, true), leftButton);
    EXPECT_EQ(glyph.selectedFrame, 1);
    EXPECT_EQ(glyph.frameTimeBox.text, "300");
    // Button 3 removes the frame it hits, where the left button selected it. The removed frame was
    // the selected one, so the selection falls back to 0.
    clickStrip(cellPointer(1, true), 3);
    EXPECT_EQ(glyph.frames.size(), 1u);
    EXPECT_EQ(glyph.selectedFrame, 0);
    runFrame(glyph);
    // The object still holds the empty list from the first save, so this also shows that saving
    // replaces the old frames.
    glyph.saveJson(saved);
    EXPECT_TRUE(sameJson(saved["glyph"]["frames"], R"([{"index": 5, "color": [255, 0, 0], "delay": 200}])"));
}

TEST_F(GlyphPanels, ColoursAloneRecolourTheFramesThereAre)
{
    GlyphInput glyph;
    glyph.resetPanel();
    glyph.loadJson(twoFrames);
    // These frames have colours but no index, so they are matched by position to the frames
    // already loaded. The third colour has no partner and must not create a frame.
    glyph.loadJson(nlohmann::json::parse(R"({"glyph": {"frames": [{"color": [1, 2, 3]}, {"color": [4, 5, 6]},
                                                                    {"color": [7, 8, 9]}]}})"));
    nlohmann::json saved = nlohmann::json::object();
    glyph.saveJson(saved);
    EXPECT_TRUE(sameJson(saved, R"({"glyph": {"frames": [{"index": 5, "color": [1, 2, 3], "delay": 200},
        {"index": 6, "color": [4, 5, 6], "delay": 300}], "random_frame_start": false}})"));
}

TEST_F(GlyphPanels, TypedValuesStayWithinWhatTheGameReads)
{
    struct Case
    {
        const char* name;
        const char* typed;
        int delay;
    };
    // The limits are 0 and 86400000, and a value one step outside either is moved to the limit,
    // not refused.
    const Case table[] = {{"a negative delay", "-1", 0}, {"a delay past a day", "86400001", 86400000}};
    for (const Case& row : table) {
        SCOPED_TRACE(row.name);
        GlyphInput glyph;
        glyph.resetPanel();
        glyph.loadDefinition(twoFrames);
        drawPanel(glyph);
        retype(glyph, glyph.frameTimeBox, row.typed);
        // The typed delay reaches frame 0, the one selected by loading, only once a frame has run.
        runFrame(glyph);
        EXPECT_EQ(glyph.frames[0].delay, row.delay);
    }

    GlyphInput glyph;
    glyph.resetPanel();
    nlohmann::json past = twoFrames;
    // 16 * 24 is 384, and with cells counted from 0 the last valid one is 383, so this is the
    // first index outside.
    past["glyph"]["frames"][1]["index"] = 16 * 24;
    glyph.loadDefinition(past);
    EXPECT_EQ(glyph.missingChoices(), std::vector<std::string>{"Frame"}) << "a cell past the glyph sheet";

    GlyphTopInput top;
    top.resetPanel();
    top.loadDefinition(nlohmann::json::parse(
        R"({"glyph": {"random_top": {"count": 3, "max_range": 2, "max_alpha": 100, "colors": null, "glyph_ids": [4]}}})"));
    EXPECT_EQ(top.missingChoices(), std::vector<std::string>{"Colors"});
    drawPanel(top);
    // Each entry breaks one limit: 300 becomes 255, 999 becomes 256 and -5 becomes 0. The null
    // colours stay null in the output, and wind is written as false though the definition lacked
    // it.
    retype(top, top.alphaBox, "300");
    retype(top, top.countBox, "999");
    retype(top, top.maxRangeBox, "-5");
    nlohmann::json saved = nlohmann::json::object();
    top.saveJson(saved);
    EXPECT_TRUE(sameJson(saved, R"({"glyph": {"random_top": {"count": 256, "max_range": 0, "max_alpha": 255,
                                    "colors": null, "wind": false, "glyph_ids": [4]}}})"));
}

TEST_F(GlyphPanels, BackgroundWritesItsOptionalValuesOnlyWhenSet)
{
    BackgroundInput background;
    struct Case
    {
        const char* name;
        const char* stored;
        const char* form;
    };
    // Zeros for the noise intensity and the penalty survive the round trip but are absent from the
    // panel's own form. The third case follows one with a penalty of 0.5 on the same panel, so its
    // form also shows that nothing carries over. Sound 70 must be kept though it has no name to
    // show.
    const Case table[] = {
        {"colour alone", R"({"background": {"color": [1, 2, 3], "noise_intensity": 0, "movement_penalty": 0}})",
         R"({"background": {"color": [1, 2, 3]}})"},
        {"half a penalty and a sound", R"({"background": {"color": [1, 2, 3], "noise": 4, "movement_penalty": 0.5}})",
         R"({"background": {"color": [1, 2, 3], "noise": 4, "movement_penalty": 0.5}})"},
        {"a sound no list names", R"({"background": {"color": [1, 2, 3], "noise": 70}})",
         R"({"background": {"color": [1, 2, 3], "noise": 70}})"},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.name);
        const nlohmann::json stored = nlohmann::json::parse(row.stored);
        EXPECT_EQ(roundTrip(background, stored), stored);
        nlohmann::json form = nlohmann::json::object();
        background.saveJson(form);
        EXPECT_TRUE(sameJson(form, row.form));
    }
}

} // namespace
