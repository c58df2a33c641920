// The particle column of the animation maker: the glyph picked from the particle sheet and the colour
// and background swatches, clicked as a player would, reach the particle and the saved file; opening
// every particle of the core animations changes no file; at every resolution the game offers, the
// glyph picker and the colour being edited stay inside the window and apart from the column.
#include "editors/animator/AnimatorTestSupport.h"

#include <SDL2/SDL_keycode.h>

#include "editors/animator/AnimatorScreen.h"
#include "ui/LayoutCheck.h"

namespace {

using nlohmann::json;

// Drives the maker directly, without the surrounding screen. Tests set or click something, run a
// step, then read the particle's members or its JSON. The layout test at the end draws a whole
// AnimatorScreen instead.
class AnimatorParticle : public AnimatorFiles
{
  protected:
    // GoogleTest runs only the most derived SetUp, so the base one has to be called here by hand,
    // before the renderer is made ready.
    void SetUp() override
    {
        AnimatorFiles::SetUp();
        readyToMeasure(shown);
    }

    // One frame of the maker: its input at the pointer (a left click when asked), then its drawing.
    void step(glm::vec2 pointer, bool click = false, std::uint32_t key = 0)
    {
        // Input is handled before drawing, so a click is matched with the layout of an earlier
        // step, and whatever it opens gets its rectangles only in this step's drawing. That is why
        // tests take a step before the first click and after opening something. A key of 0 means
        // no key.
        frame();
        if (click)
            input.pressKey(leftButton);
        if (key != 0)
            input.pressKey(key);
        animations->handleInput(input, pointer);
        animations->draw(shown, 20.0f);
        // The press lasts a single frame, so a later step with the same button or key is a fresh
        // press.
        releaseAll();
        if (key != 0)
            input.releaseKey(key);
    }
    void clickAt(const Kelvane::Rect& where)
    {
        // The rectangle is often a live member of the particle, which the drawing inside step may
        // change; the centre is taken by value first. A failed assertion leaves only this helper,
        // and the calling test runs on.
        ASSERT_GT(where.width, 0.0f) << "not drawn";
        step(where.center(), true);
    }

    MeasuringRenderer shown;
};

TEST_F(AnimatorParticle, PickingAGlyphAndSwatchesEditsTheParticleAndItsFile)
{
    // A reference, not a copy, so it shows the state after each step.
    ParticleInput& particle = animations->input.particleInput;
    animations->loadDefinition("");
    animations->active = true;
    animations->input.nameBox.text = "Swatch Spark";
    animations->input.addParticle();
    // Particles are numbered from 1 here but from 0 in the JSON list: number 1 is particles.at(0).
    animations->input.openParticleNumber(1);
    ASSERT_TRUE(particle.open);
    // A pointer at (-1, -1) lies outside the window, so this step touches no control and only lays
    // out the column for the clicks that follow.
    step({-1.0f, -1.0f});

    // Without a glyph there is nothing to colour; a background needs none.
    clickAt(particle.addColorRect);
    EXPECT_TRUE(particle.colors.empty());
    clickAt(particle.addBackgroundRect);
    EXPECT_EQ(particle.backgrounds.size(), 1u);

    // The glyph button opens the picker beside the column; a cell clicked there is the glyph.
    clickAt(particle.glyphButtonRect);
    ASSERT_TRUE(particle.glyphPickerOpen);
    step({-1.0f, -1.0f});
    const Kelvane::Rect grid = particle.glyphPicker.gridRect;
    ASSERT_GT(grid.width, 0.0f);
    EXPECT_TRUE(layoutInside(grid, particle.glyphPaneRect)) << layoutRectText(grid);
    // Cells are taken as square and y grows upwards. With tiles 16 wide at scale 2 a cell is 32,
    // so the click lands 80 right of the grid's edge and 16 below its top: the middle of the third
    // cell in the top row.
    const float cell = static_cast<float>(particle.glyphPicker.sheet.tileWidth) * particle.glyphPicker.cellScale;
    step({grid.x() + cell * 2.5f, particle.glyphPicker.gridTop - cell * 0.5f}, true);
    // The glyph is read back rather than assumed, and the later checks compare with this value. No
    // glyph is -1, so zero is a valid pick.
    const int glyph = particle.chosenGlyph();
    ASSERT_GE(glyph, 0);
    EXPECT_TRUE(particle.glyphPickerOpen) << "picking keeps the picker open";

    // A colour swatch closes the picker; a background swatch takes the colour's place in the sliders.
    clickAt(particle.addColorRect);
    ASSERT_EQ(particle.colors.size(), 1u);
    clickAt(particle.colorSwatchRects.at(0));
    EXPECT_EQ(particle.selectedColor, 0);
    EXPECT_FALSE(particle.glyphPickerOpen);
    // Setting the colour input takes the place of dragging its sliders; the next step carries the
    // value into the selected swatch.
    particle.colorInput.setColor({10, 20, 30, 40});
    step({-1.0f, -1.0f});
    clickAt(particle.backgroundSwatchRects.at(0));
    // Only one swatch feeds the sliders: choosing a background resets the colour selection to -1,
    // so the next slider value cannot land in the colour.
    EXPECT_EQ(particle.selectedColor, -1);
    EXPECT_EQ(particle.selectedBackground, 0);
    particle.colorInput.setColor({1, 2, 3, 255});
    // This step stores the slider value in background 0 before a second background is added. The
    // new one keeps its starting value, opaque black.
    step({-1.0f, -1.0f});
    clickAt(particle.addBackgroundRect);
    // A second background shows the pulse row; its box writes a whole number with a fraction.
    particle.pulseBackgroundBox.text = "300";
    step({-1.0f, -1.0f});

    // Whole objects are compared, so an extra or missing key fails too. Colours are lists inside a
    // list even when there is just one, and flags is written though the test never sets it.
    const json expected = {{"tile_id", glyph},
                           {"color", {{10, 20, 30, 40}}},
                           {"background", {{1, 2, 3, 255}, {0, 0, 0, 255}}},
                           {"pulse_background", 300.0},
                           {"flags", 0}};
    EXPECT_EQ(animations->input.particles.at(0), expected);
    ASSERT_TRUE(animations->save().saved);
    // The space in the name becomes an underscore in the file name.
    const json file = json::parse(animatorFileText(modFolder() / "animations/Swatch_Spark.json"));
    EXPECT_EQ(file["particles"][0], expected);
    // The database is read without a reload, so saving must have updated it as well as the file.
    EXPECT_EQ(EntityDatabase::instance().animations().at("play_edits_Swatch_Spark")["particles"][0], expected);

    // Delete takes away the selected colour, else the glyph while the picker is open; else nothing.
    animations->input.openParticleNumber(1);
    step({-1.0f, -1.0f});
    clickAt(particle.colorSwatchRects.at(0));
    step({-1.0f, -1.0f}, false, SDLK_DELETE);
    EXPECT_TRUE(particle.colors.empty());
    step({-1.0f, -1.0f}, false, SDLK_DELETE);
    EXPECT_EQ(particle.chosenGlyph(), glyph) << "Delete with nothing selected and the picker closed";
    clickAt(particle.glyphButtonRect);
    step({-1.0f, -1.0f}, false, SDLK_DELETE);
    EXPECT_EQ(particle.chosenGlyph(), -1);
    EXPECT_FALSE(particle.glyphPickerOpen);
    // A removed glyph or an emptied colour list takes its key out of the JSON; neither -1 nor an
    // empty list is stored.
    EXPECT_FALSE(animations->input.particles.at(0).contains("tile_id"));
    EXPECT_FALSE(animations->input.particles.at(0).contains("color"));
}

TEST_F(AnimatorParticle, NumbersTheBoxesCannotShowStayAsTheFileHasThemUntilEdited)
{
    ParticleInput& particle = animations->input.particleInput;
    // Each value is one the column cannot show exactly: fractions, a list of glyphs, a colour
    // without alpha, and a key it does not know.
    const json stored = {{"velocity", 33.7}, {"life", 500}, {"spin", -12.5}, {"tile_id", {4, 2}},
                         {"color", {{1, 2, 3}}}, {"random_delay", {1, 4}}, {"mystery", "kept"}, {"flags", 2}};
    animations->loadDefinition("");
    animations->active = true;
    animations->input.particles = {stored};
    animations->input.openParticleNumber(1);
    // Boxes cut the fraction towards zero: 33.7 shows as 33 and -12.5 as -12, not -13. Writing
    // these back on every frame would damage the file's numbers.
    EXPECT_EQ(particle.velocityBox.getValue(), 33);
    EXPECT_EQ(particle.spinBox.getValue(), -12);
    EXPECT_EQ(particle.chosenGlyph(), 2) << "the smallest of the list";
    EXPECT_EQ(particle.colors.at(0), Kelvane::Color(1, 2, 3, 255));
    step({-1.0f, -1.0f});
    EXPECT_EQ(animations->input.particles.at(0), stored) << "opened and not edited";

    particle.velocityBox.text = "40";
    particle.lifeBox.text = "0";
    step({-1.0f, -1.0f});
    json edited = stored;
    edited["velocity"] = 40.0;
    // A zero in the life box removes the key, while the spin stays -12.5 because its box was not
    // touched.
    edited.erase("life");
    EXPECT_EQ(animations->input.particles.at(0), edited) << "only the edited numbers change";
}

TEST_F(AnimatorParticle, OpeningEveryParticleOfTheCoreAnimationsChangesNoFile)
{
    int opened = 0;
    for (const auto& [id, stored] : EntityDatabase::instance().animations()) {
        animations->loadDefinition(id);
        if (!animations->found)
            continue;
        SCOPED_TRACE(id);
        animations->active = true;
        // A copy taken before any particle is opened, so later changes to the document cannot leak
        // into the comparison.
        const json before = animations->found->document;
        for (int n = 1; n <= static_cast<int>(animations->input.particles.size()); ++n) {
            animations->input.openParticleNumber(n);
            // Opening alone is not enough to test: edits reach the JSON during a step, so each
            // particle gets one.
            step({-1.0f, -1.0f});
            ++opened;
        }
        animations->refreshDefinition();
        EXPECT_EQ(animations->definition, before);
    }
    // Without this count the test would pass even if every animation were skipped and nothing
    // compared.
    EXPECT_GT(opened, 30);
}

TEST_F(AnimatorParticle, ThePickerAndTheColourSlidersStayInTheWindowAtEachResolution)
{
    AnimatorScreen screen;
    atEachResolution(screen, [&](glm::ivec2 size) {
        screen.openAnimation("120");
        AnimationInput& panel = screen.animationMaker->input;
        ParticleInput& particle = panel.particleInput;
        panel.openParticleNumber(1);
        // A colour needs a glyph to belong to, so one is chosen before the swatches are added.
        particle.glyphPicker.selection = {3};
        // Fourteen colours and three backgrounds make the column long, and indexes 13 and 2 below
        // are the last swatches. More than one background also brings in the pulse row.
        particle.colors.resize(14, Kelvane::Color(200, 40, 40, 255));
        particle.backgrounds.resize(3, Kelvane::Color(0, 0, 0, 255));
        for (int state = 0; state < 3; ++state) {
            // The picker open; a colour in the sliders; a background in the sliders.
            if (state == 0)
                particle.toggleGlyphPicker();
            else if (state == 1)
                particle.selectColor(13);
            else
                particle.selectBackground(2);
            // A window too low for every row shows the first rows, then the last ones scrolled to.
            particle.columnScroll.offset = particle.columnScroll.range;
            for (int scrolled = 0; scrolled < 2; ++scrolled) {
                if (scrolled == 1) {
                    // The offset equals the range at the first rows and 0 at the foot. With no
                    // range all rows fit, so the first pass has already checked everything.
                    if (particle.columnScroll.range <= 0.0f)
                        break;
                    particle.columnScroll.offset = 0.0f;
                }
                MeasuredScreen measured(screen);
                MeasuringRenderer& renderer = measured.renderer;
                frame();
                screen.drawInterface(input, {-1.0f, -1.0f});
                expectQuadsInWindow(renderer, glm::vec2(size));
                const Kelvane::Rect column = panel.particleColumn();
                const Kelvane::Rect& area = particle.scrolledArea;
                EXPECT_TRUE(layoutInside(area, column)) << layoutRectText(area);
                std::vector<std::pair<std::string, Kelvane::Rect>> parts{
                    {"glyph button", particle.glyphButtonRect}, {"colour add", particle.addColorRect},
                    {"background add", particle.addBackgroundRect}, {"last colour", particle.colorSwatchRects.back()},
                    {"last background", particle.backgroundSwatchRects.back()}};
                // Boxes are cut to the area where they leave it; only those wholly shown are checked.
                for (const auto& [name, box] : {std::pair<std::string, Kelvane::InputBox*>{"settings", &particle.flagsBox},
                                                {"pulse", &particle.pulseBackgroundBox}})
                    if (layoutInside(box->bounds, area))
                        parts.emplace_back(name, box->bounds);
                if (particle.colorInputShown)
                    parts.emplace_back("colour text", particle.colorInput.textBox.bounds);
                if (state == 0 && scrolled == 0) {
                    const Kelvane::Rect pane = particle.glyphPaneRect;
                    // The allowed space ends where the column begins. With a column at x 900 in a
                    // window 720 high, the pane must lie within 0 to 900 across and 0 to 720 up.
                    EXPECT_TRUE(layoutInside(pane, Kelvane::Rect(0.0f, 0.0f, column.x(), static_cast<float>(size.y))))
                        << "the picker leaves the window or covers the column: " << layoutRectText(pane);
                    EXPECT_TRUE(layoutInside(particle.glyphPicker.gridRect, pane))
                        << layoutRectText(particle.glyphPicker.gridRect);
                    EXPECT_GT(particle.glyphPicker.gridRect.height, 0.0f);
                }
                for (const auto& [name, rect] : parts)
                    if (rect.width > 0.0f)
                        EXPECT_TRUE(layoutInside(rect, area)) << name << " at " << layoutRectText(rect);
                // A part scrolled out of view has no width; it is dropped so that its leftover
                // position cannot count as an overlap.
                std::erase_if(parts, [](const auto& part) { return part.second.width <= 0.0f; });
                for (std::size_t i = 0; i < parts.size(); ++i)
                    for (std::size_t j = i + 1; j < parts.size(); ++j)
                        EXPECT_FALSE(Kelvane::Rect::overlaps(parts[i].second, parts[j].second))
                            << parts[i].first << " and " << parts[j].first;
                // Where nothing scrolls, the single pass is both first and last and must show all
                // five labels; otherwise three are due at the top and two at the foot.
                const bool last = scrolled == 1 || particle.columnScroll.range <= 0.0f;
                std::vector<const char*> labels;
                if (scrolled == 0)
                    labels = {"Delay (ms)", "Glyph", "Glyph Colors"};
                if (last)
                    labels.insert(labels.end(), {"Glyph Backgrounds", "Settings"});
                for (const char* label : labels)
                    EXPECT_TRUE(std::any_of(renderer.shown.begin(), renderer.shown.end(), [&](const ShownText& text) {
                        // Text without visible glyph width does not count as shown, even if it was
                        // passed to the renderer.
                        return text.text == label && text.glyphs.width > 0.0f;
                    })) << "\"" << label << "\" is not shown";
                if (last) {
                    EXPECT_GT(particle.flagsBox.bounds.y(), area.y()) << "the last row is reached";
                    // State 0 has the picker open and no colour being edited, so the sliders must
                    // be absent there and present in the other two.
                    EXPECT_EQ(particle.colorInputShown, state > 0) << "the colour's sliders are reached";
                }
            }
        }
        // The maker's own rows with the inner animation's shown: scrolled to their foot, the particle
        // list stands above the Save button, and no row lies under it.
        panel.innerAnimationBox.selectByKey("120");
        AnimationMaker& maker = *screen.animationMaker;
        for (int scrolled = 0; scrolled < 2; ++scrolled) {
            // Offset 0 is the foot here too. Unlike the column loop this one does not stop early;
            // where all rows fit, the second pass repeats the checks.
            if (scrolled == 1)
                panel.rowsScroll.offset = 0.0f;
            MeasuredScreen measured(screen);
            MeasuringRenderer& renderer = measured.renderer;
            frame();
            screen.drawInterface(input, {-1.0f, -1.0f});
            expectQuadsInWindow(renderer, glm::vec2(size));
            EXPECT_FALSE(Kelvane::Rect::overlaps(panel.rowsArea, maker.saveButtonRect));
            EXPECT_TRUE(layoutInside(panel.rowsArea, maker.panelRect)) << layoutRectText(panel.rowsArea);
            for (const Kelvane::Rect& box : {panel.shakeTypeBox.bounds, panel.delayMaxBox.bounds, panel.nameBox.bounds})
                EXPECT_LE(box.x() + box.width, maker.panelRect.x() + maker.panelRect.width) << layoutRectText(box);
            if (scrolled == 1 || panel.rowsScroll.range <= 0.0f) {
                EXPECT_GT(panel.addParticleRect.width, 0.0f) << "the particle list is reached";
                EXPECT_TRUE(layoutInside(panel.addParticleRect, panel.rowsArea));
                // Asserted rather than expected, because front() on an empty list is undefined. A
                // failure leaves the lambda, ending the checks for this resolution.
                ASSERT_FALSE(panel.particleButtons.empty());
                EXPECT_TRUE(layoutInside(panel.particleButtons.front().remove, panel.rowsArea));
            }
        }
    });
}

} // namespace
