// The fields of the ability and animation panels: each reaches the file, reads back into its box and
// is written again unchanged; hostile values stay within what the game reads; at every resolution the
// game offers, every row of the ability maker stands inside its panel apart from the others, and the
// animation maker shows its repetition rows and the open particle's rows inside the window.
#include "editors/animator/AnimatorTestSupport.h"

#include <algorithm>
#include <functional>

#include "Kelvane/render/QueuedQuad.h"
#include "Kelvane/util/SafeFormat.h"
#include "core/maps/RegionMap.h"
#include "data/texts/MessageDatabase.h"
#include "editors/animator/AnimatorScreen.h"
#include "ui/LayoutCheck.h"

namespace {

using nlohmann::json;

struct FieldCase
{
    const char* what;
    std::function<void()> set;
    const char* pointer;
    json expected;
};

// Sets every field, saves, checks each in the file; opens the file again and checks the panel writes
// each the same; a save without edits then gives the file byte for byte.
template <class Maker, class Settle, class Form>
void expectFieldsRoundTrip(Maker& maker, const std::vector<FieldCase>& fields, const fs::path& file, Settle settle,
                           Form form)
{
    for (const FieldCase& field : fields)
        field.set();
    settle();
    const DefinitionSaveOutcome outcome = maker.save();
    ASSERT_TRUE(outcome.saved) << outcome.message << " " << (outcome.arguments.empty() ? "" : outcome.arguments[0]);
    const std::string written = animatorFileText(file);
    const json document = json::parse(written);
    maker.loadDefinition(outcome.id);
    const json reread = form();
    for (const FieldCase& field : fields) {
        SCOPED_TRACE(field.what);
        const json::json_pointer at(field.pointer);
        ASSERT_TRUE(document.contains(at));
        EXPECT_EQ(document.at(at), field.expected);
        ASSERT_TRUE(reread.contains(at)) << "the panel lost it on reading";
        EXPECT_EQ(reread.at(at), field.expected);
    }
    ASSERT_TRUE(maker.save().saved);
    EXPECT_EQ(animatorFileText(file), written);
}

TEST_F(AnimatorFiles, EveryAbilityFieldGoesThroughTheFileAndBack)
{
    AbilityInput& panel = abilities->input;
    startAbility("Field Bolt");
    const std::string entity = options.entities.begin()->first;
    const int itemType = std::prev(options.itemTypes.end())->first;
    const auto& requirements = MessageDatabase::instance().abilityRequirements;
    ASSERT_GE(requirements.size(), 3u);
    const int firstRequirement = requirements.begin()->first;
    const int secondRequirement = std::next(requirements.begin())->first;
    const int lastRequirement = std::prev(requirements.end())->first;
    const std::vector<FieldCase> fields{
        {"offensive slots", [&] { panel.offensiveBox.text = "2"; }, "/slots/offensive", 2},
        {"defensive slots", [&] { panel.defensiveBox.text = "3"; }, "/slots/defensive", 3},
        {"utility slots", [&] { panel.utilityBox.text = "1"; }, "/slots/utility", 1},
        {"entity cost", [&] { panel.itemCostBox.selectByKey(entity); }, "/cost/item", entity},
        {"item type cost", [&] { panel.itemTypeCostBox.selectById(itemType); }, "/cost/item_type", itemType},
        {"ammo cost", [&] { panel.ammoBox.text = "4"; }, "/cost/ammo", 4},
        {"stamina cost", [&] { panel.staminaBox.text = "12"; }, "/cost/stamina", 12},
        {"require one of", [&] { panel.requireOneOfBox.setSelectedIds({firstRequirement, secondRequirement}); },
         "/requirements/one_of", json::array({firstRequirement, secondRequirement})},
        {"require all", [&] { panel.requireAllBox.setSelectedIds({lastRequirement}); }, "/requirements/always",
         json::array({lastRequirement})},
        {"minimum range", [&] { panel.minRangeBox.text = "2"; }, "/min_range", 2},
        {"picture", [&] { panel.imagePicker.selection = {7}; }, "/image", 7},
        {"description over lines", [&] { panel.descriptionBox.text = "Two\nlines"; }, "/description", "Two\nlines"},
        // -1 casts at the wielded weapon's attack speed.
        {"cast time of the weapon", [&] { panel.castTimeBox.text = "-1"; }, "/cast_time", -1.0},
    };
    expectFieldsRoundTrip(*abilities, fields, modFolder() / "abilities/Field_Bolt.json", [] {}, [&] {
        json form = json::object();
        panel.saveJson(form);
        return form;
    });
    // The game reads them as they were typed.
    const Ability stored = AbilityDatabase::instance().getAbility("play_edits_Field_Bolt");
    EXPECT_EQ(stored.minRange, 2);
    EXPECT_EQ(stored.castTime, -1.0f);
    EXPECT_EQ(stored.costAmmo, 4);
    EXPECT_EQ(stored.costItem, entity);
    EXPECT_EQ(stored.costItemType, itemType);
    EXPECT_EQ(stored.slots, (std::map<int, int>{{1, 2}, {2, 3}, {3, 1}}));
    EXPECT_EQ(stored.requireOneOf, (std::vector<int>{firstRequirement, secondRequirement}));
    EXPECT_EQ(stored.requireAlways, std::vector<int>{lastRequirement});
}

TEST_F(AnimatorFiles, EveryAnimationAndParticleFieldGoesThroughTheFileAndBack)
{
    AnimationInput& panel = animations->input;
    ParticleInput& particle = panel.particleInput;
    animations->loadDefinition("");
    animations->active = true;
    panel.nameBox.text = "Field Flash";
    panel.addParticle();
    panel.openParticleNumber(1);
    const std::string inner = "120";
    const std::vector<FieldCase> fields{
        {"inner animation", [&] { panel.innerAnimationBox.selectByKey(inner); }, "/animation", inner},
        {"repeat", [&] { panel.repeatBox.text = "3"; }, "/repeat", 3},
        {"random delay", [&] { panel.delayMinBox.text = "2"; panel.delayMaxBox.text = "5"; }, "/random_delay",
         json::array({2, 5})},
        {"random target", [&] { panel.randomTargetBox.checked = true; }, "/random_target", true},
        {"area", [&] { panel.aoeRadiusBox.text = "4"; }, "/explosion_range", 4},
        {"ignore roof", [&] { panel.ignoreRoofBox.checked = true; }, "/ignore_roof", true},
        {"origin self", [&] { panel.originSelfBox.checked = true; }, "/animation_origin_self", true},
        {"chained", [&] { panel.chainParticlesBox.checked = true; }, "/chain_particles", true},
        {"not blocking", [&] { panel.blockingBox.checked = false; }, "/blocking", false},
        {"shake type", [&] { panel.shakeTypeBox.selectById(1); }, "/camera_shake/type", 1},
        {"shake duration", [&] { panel.shakeDurationBox.setValue(0.5f); }, "/camera_shake/duration", 0.5},
        {"shake power", [&] { panel.shakePowerBox.text = "3"; }, "/camera_shake/power", 3},
        {"shake bounces", [&] { panel.shakeBouncesBox.text = "2"; }, "/camera_shake/bounces", 2},
        {"particle height", [&] { particle.heightBox.text = "2"; }, "/particles/0/height", 2},
        {"particle elevation", [&] { particle.elevationBox.text = "-3"; }, "/particles/0/elevation", -3},
        {"particle area", [&] { particle.aoeRadiusBox.text = "1"; }, "/particles/0/explosion_range", 1},
        {"particle repeat", [&] { particle.repeatBox.text = "2"; }, "/particles/0/repeat", 2},
        {"particle repeat delay", [&] { particle.repeatDelayBox.text = "50"; }, "/particles/0/repeat_delay", 50.0},
        {"particle spin", [&] { particle.spinBox.text = "-90"; }, "/particles/0/spin", -90.0},
        {"particle life", [&] { particle.lifeBox.text = "500"; }, "/particles/0/life", 500.0},
        {"particle glyph", [&] { particle.glyphPicker.selection = {5}; }, "/particles/0/tile_id", 5},
        {"particle colour", [&] { particle.addColor(); particle.selectColor(0); particle.colorInput.setColor({9, 8, 7, 6}); },
         "/particles/0/color", json::array({json::array({9, 8, 7, 6})})},
        {"particle background", [&] { particle.addBackground(); }, "/particles/0/background",
         json::array({json::array({0, 0, 0, 255})})},
        {"particle impact", [&] { particle.onImpactBox.selectByKey(inner); }, "/particles/0/on_impact", inner},
        {"particle flags 2 + 32768", [&] { particle.flagsBox.setSelectedIds({2, 16}); }, "/particles/0/flags", 32770},
    };
    // The particle panel writes into its particle at the input step.
    const auto step = [&] {
        frame();
        panel.handleInput(input, {-1.0f, -1.0f});
    };
    expectFieldsRoundTrip(*animations, fields, modFolder() / "animations/Field_Flash.json", step, [&] {
        panel.openParticleNumber(1);
        step();
        json form = json::object();
        panel.saveJson(form);
        return form;
    });
}

TEST_F(AnimatorFiles, HostileValuesStayWithinWhatTheGameReads)
{
    AbilityInput& ability = abilities->input;
    json stored = json::parse(animatorFileText(sourceRoot() / "data/mods/core_2/abilities/12.json"));
    stored["slots"] = {{"offensive", 1e12}, {"defensive", -4}, {"utility", "many"}};
    stored["cost"]["ammo"] = -5;
    stored["cost"]["item_type"] = 987654;
    ability.loadJson(stored);
    EXPECT_EQ(ability.offensiveBox.getValue(), std::numeric_limits<int>::max());
    EXPECT_EQ(ability.defensiveBox.getValue(), 0);
    EXPECT_EQ(ability.utilityBox.getValue(), 0);
    EXPECT_EQ(ability.ammoBox.getValue(), 0);
    json form = json::object();
    ability.saveJson(form);
    EXPECT_EQ(form["cost"]["item_type"], 987654) << "an item type no mod lists is kept, not dropped";
    EXPECT_FALSE(form["slots"].contains("defensive"));
    stored["requirements"] = {{"one_of", "x"}};
    EXPECT_THROW(ability.loadJson(stored), std::exception) << "a requirement list that is no list";

    // A particle's flags out of every range, and own flag keys.
    ParticleInput& particle = animations->input.particleInput;
    struct FlagCase
    {
        const char* what;
        json particle;
        unsigned long long flags;
        std::vector<int> switchedOn;
        json saved;
    };
    const FlagCase flagCases[] = {
        {"negative", {{"flags", -1}}, 0, {2}, {{"flags", 2}}},
        {"past 32 bits", {{"flags", 1e20}}, 4294967295ull, {}, {{"flags", 4294967295ull - ((1ull << 23) - 1)}}},
        {"own key kept while chosen", {{"flags", 2}, {"orbit_opposite", true}}, 2 + 524288, {2, 20},
         {{"flags", 2}, {"orbit_opposite", true}}},
        {"own key switched off", {{"flags", 2}, {"orbit_opposite", true}}, 2 + 524288, {2}, {{"flags", 2}}},
    };
    for (const FlagCase& flagCase : flagCases) {
        SCOPED_TRACE(flagCase.what);
        particle.resetPanel();
        particle.loadDefinition(flagCase.particle);
        EXPECT_EQ(particle.flagsValue(), flagCase.flags);
        particle.flagsBox.setSelectedIds(flagCase.switchedOn);
        json saved = flagCase.particle;
        particle.saveOnto(saved);
        EXPECT_EQ(saved, flagCase.saved);
    }

    // Animation numbers of the wrong kind or out of range.
    AnimationInput& animation = animations->input;
    animation.loadJson({{"name", "x"},
                        {"random_delay", {"soon", 1e15}},
                        {"repeat", -1e15},
                        {"camera_shake", {{"duration", 1}, {"power", 2}, {"type", 7}}},
                        {"particles", {{{"color", {5}}, {"background", "grey"}, {"tile_id", {"a"}}}}}});
    EXPECT_EQ(animation.delayMinBox.getValue(), 0);
    EXPECT_EQ(animation.delayMaxBox.getValue(), std::numeric_limits<int>::max());
    EXPECT_EQ(animation.repeatBox.getValue(), std::numeric_limits<int>::min());
    json animationForm = json::object();
    animation.saveJson(animationForm);
    EXPECT_EQ(animationForm["camera_shake"]["type"], 7) << "a shake type this game does not name is kept";
    // A particle whose colours are no colours is listed without a preview and without a fault.
    MeasuringRenderer renderer;
    renderer.loadFont(0, AssetRegistry::instance().getFontPath(GlobalSettings::instance().mainFont),
                      GlobalSettings::instance().mainFontSizeUiSmall);
    renderer.initSpriteBatch();
    renderer.spriteBatch->begin();
    glm::vec2 at{100.0f, 700.0f};
    EXPECT_NO_THROW(animation.draw(renderer, at, 20.0f));
}

// The boxes placed apart from one another and inside the area they belong to.
void expectBoxesApart(const std::vector<std::pair<std::string, Kelvane::Rect>>& boxes, const Kelvane::Rect& within)
{
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_TRUE(layoutInside(boxes[i].second, within))
            << boxes[i].first << " at " << layoutRectText(boxes[i].second) << " leaves " << layoutRectText(within);
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(Kelvane::Rect::overlaps(boxes[i].second, boxes[j].second))
                << boxes[i].first << " and " << boxes[j].first << " overlap at " << layoutRectText(boxes[i].second)
                << " and " << layoutRectText(boxes[j].second);
    }
}

// The rows' labels stand inside the area, clear of every box.
void expectLabelsClear(const std::vector<ShownText>& shown, const std::vector<std::string>& labels,
                       const std::vector<std::pair<std::string, Kelvane::Rect>>& boxes, const Kelvane::Rect& within)
{
    for (const std::string& label : labels) {
        const auto text = std::find_if(shown.begin(), shown.end(), [&](const ShownText& t) { return t.text == label; });
        ASSERT_NE(text, shown.end()) << "\"" << label << "\" is not shown";
        if (text->glyphs.width <= 0.0f)
            continue; // cut away by a scrolled area
        EXPECT_TRUE(layoutInside(text->glyphs, within)) << label << " at " << layoutRectText(text->glyphs);
        for (const auto& [name, box] : boxes)
            EXPECT_FALSE(Kelvane::Rect::overlaps(text->glyphs, box)) << "\"" << label << "\" lies over " << name;
    }
}

// A notice naming a long file wraps over several lines; every one of them stays in the window.
TEST_F(AnimatorFiles, ALongNoticeKeepsEveryLineInTheWindowAtEachResolution)
{
    AnimatorScreen screen;
    atEachResolution(screen, [&](glm::ivec2 size) {
        MeasuredScreen measured(screen);
        MeasuringRenderer& renderer = measured.renderer;
        frame();
        screen.notice = Kelvane::safeFormat(MessageDatabase::instance().getMessage(AnimatorText::ChangedOutside).text,
                                            "data/mods/play_edits/abilities/" + std::string(48, 'W') + ".json");
        screen.drawInterface(input, {-1.0f, -1.0f});
        const auto shown = std::find_if(renderer.shown.begin(), renderer.shown.end(),
                                        [&](const ShownText& text) { return text.text == screen.notice; });
        ASSERT_NE(shown, renderer.shown.end());
        EXPECT_GT(shown->area.height, static_cast<float>(renderer.getFontHeight())) << "it wraps";
        EXPECT_TRUE(layoutInside(shown->area, Kelvane::Rect(0.0f, 0.0f, size.x, size.y))) << layoutRectText(shown->area);
        screen.notice.clear();
    });
}

// The animation maker's title keeps a long id's end inside its panel, as much of its front given up behind
// "..." as the panel needs at each resolution.
TEST_F(AnimatorFiles, ALongIdInTheMakersTitleKeepsItsEndInsideThePanel)
{
    AnimatorScreen screen;
    atEachResolution(screen, [&](glm::ivec2) {
        screen.openAnimation("120");
        screen.animationMaker->definitionId = "play_edits_Wandering_Lanterns_of_the_Far_Marsh_at_Evening";
        MeasuredScreen measured(screen);
        MeasuringRenderer& renderer = measured.renderer;
        frame();
        screen.drawInterface(input, {-1.0f, -1.0f});
        const auto title = std::find_if(renderer.shown.begin(), renderer.shown.end(), [](const ShownText& text) {
            return text.text.rfind("Editing Animation ", 0) == 0;
        });
        ASSERT_NE(title, renderer.shown.end());
        EXPECT_TRUE(title->text.ends_with("g")) << title->text;
        EXPECT_TRUE(layoutInside(title->glyphs, screen.animationMaker->panelRect))
            << title->text << " at " << layoutRectText(title->glyphs);
    });
}

TEST_F(AnimatorFiles, EveryRowOfBothMakersIsShownInTheWindowAtEachResolution)
{
    AnimatorScreen screen;
    atEachResolution(screen, [&](glm::ivec2 size) {
        // The ability maker; the animation maker with a particle open; the same with an inner animation.
        for (int maker = 0; maker < 3; ++maker) {
            if (maker == 0) {
                screen.openAbility("core_2_Cleave");
            } else {
                screen.openAnimation("120");
                screen.animationMaker->input.openParticleNumber(1);
                if (maker == 2)
                    screen.animationMaker->input.innerAnimationBox.selectByKey("120");
            }
            MeasuredScreen measured(screen);
            MeasuringRenderer& renderer = measured.renderer;
            frame();
            screen.drawInterface(input, {-1.0f, -1.0f});
            renderer.shown.clear();
            screen.drawInterface(input, {-1.0f, -1.0f});
            expectQuadsInWindow(renderer, glm::vec2(size));
            if (maker == 0) {
                AbilityInput& panel = screen.abilityMaker->input;
                const std::vector<std::pair<std::string, Kelvane::Rect>> boxes{
                    {"name", panel.nameBox.bounds},           {"skill", panel.skillBox.bounds},
                    {"animation", panel.animationBox.bounds}, {"cast time", panel.castTimeBox.bounds},
                    {"duration", panel.durationBox.bounds},   {"cooldown", panel.cooldownBox.bounds},
                    {"offensive", panel.offensiveBox.bounds}, {"defensive", panel.defensiveBox.bounds},
                    {"utility", panel.utilityBox.bounds},     {"description", panel.descriptionBox.bounds},
                    {"stamina", panel.staminaBox.bounds},     {"health", panel.healthBox.bounds},
                    {"entity", panel.itemCostBox.bounds},     {"item type", panel.itemTypeCostBox.bounds},
                    {"ammo", panel.ammoBox.bounds},           {"target", panel.targetBox.bounds},
                    {"range", panel.rangeBox.bounds},         {"minimum range", panel.minRangeBox.bounds},
                    {"require all", panel.requireAllBox.bounds}, {"require one of", panel.requireOneOfBox.bounds},
                    {"save", screen.abilityMaker->saveButtonRect}, {"close", screen.abilityMaker->closeRect}};
                // A row scrolled wholly out of the area is not drawn; the rest is cut to it.
                const Kelvane::Rect& area = panel.scrolledArea;
                std::vector<std::pair<std::string, Kelvane::Rect>> shownBoxes;
                for (const auto& [name, box] : boxes) {
                    const bool scrolled = box.y() + box.height <= panel.nameBox.bounds.y();
                    if (!scrolled) {
                        shownBoxes.emplace_back(name, box);
                    } else if (Kelvane::Rect::overlaps(box, area)) {
                        const float bottom = std::max(box.y(), area.y());
                        const float top = std::min(box.y() + box.height, area.y() + area.height);
                        shownBoxes.emplace_back(name, Kelvane::Rect(box.x(), bottom, box.width, top - bottom));
                    }
                }
                expectBoxesApart(shownBoxes, screen.abilityMaker->panelRect);
                expectLabelsClear(renderer.shown,
                                  {"Name", "Skill", "Animation", "Cast Time", "Duration", "Cooldown", "Amp. Offensive",
                                   "Amp. Defensive", "Amp. Utility", "Description", "Stamina Cost", "Health Cost",
                                   "Entity Cost", "Item Type Cost", "Ammo Cost", "Target", "Range", "Min. Range",
                                   "Require All", "Require One Of"},
                                  shownBoxes, screen.abilityMaker->panelRect);
            } else {
                // The open particle's rows, and the particle list or the inner animation's rows.
                const std::vector<const char*> withList{"Camera Shake Type", "Camera Shake Bounces", "Chain Particles",
                                                        "Particles", "Particle 1", "Repeat Particle", "Repeat Delay (ms)",
                                                        "Glyph Spin (deg/s)", "Play On Impact", "Settings"};
                const std::vector<const char*> withInner{"Repeat Animation", "Random Animation Delay", "Random Target",
                                                         "Ignore Roof", "Animation Origin Self", "Chain Particles",
                                                         "Repeat Particle", "Settings"};
                for (const char* label : maker == 1 ? withList : withInner)
                    EXPECT_TRUE(std::any_of(renderer.shown.begin(), renderer.shown.end(),
                                            [&](const ShownText& text) { return text.text == label; }))
                        << "\"" << label << "\" is not shown";
                // A particle's preview glyphs stand beside its row's name, not over it.
                const std::uint32_t glyphs = AssetRegistry::instance().getTileSheet(13).texture.id;
                for (const ShownText& text : renderer.shown)
                    if (text.text.starts_with("Particle ") && text.glyphs.width > 0.0f)
                        for (const Kelvane::QueuedQuad& quad : renderer.queuedQuads())
                            EXPECT_FALSE(quad.texture == glyphs && Kelvane::Rect::overlaps(quad.destination, text.glyphs))
                                << "a preview glyph at " << layoutRectText(quad.destination) << " lies over \""
                                << text.text << "\" at " << layoutRectText(text.glyphs);
            }
        }
    });
}

// The screen's help under the pointer (a target button, a list row's open and copy buttons) is a
// card: its text lies on the tooltip's background, not loose over the lists.
TEST_F(AnimatorFiles, TheScreensHelpIsDrawnOnACard)
{
    AnimatorScreen screen;
    screen.onEntry();
    screen.searchAbilities("");
    screen.searchAnimations("");
    const MessageDatabase& messages = MessageDatabase::instance();
    MeasuredScreen measured(screen);
    MeasuringRenderer& renderer = measured.renderer;
    const auto drawAt = [&](glm::vec2 pointer) {
        renderer.shown.clear();
        renderer.spriteBatch->begin();
        frame();
        screen.drawInterface(input, pointer);
    };
    drawAt({-1.0f, -1.0f});
    const auto centreOfFirst = [&](const std::string& caption) {
        for (const ShownText& text : renderer.shown)
            if (text.text == caption && text.glyphs.width > 0.0f)
                return text.glyphs.center();
        ADD_FAILURE() << "no \"" << caption << "\" button is shown";
        return glm::vec2(-1.0f, -1.0f);
    };
    struct Case
    {
        const char* what;
        glm::vec2 pointer;
        std::string tip;
    };
    const Case cases[] = {
        {"a target button", screen.targetButton(0).center(), messages.getMessage(271).text},
        {"a row's open button", centreOfFirst(">"), messages.getMessage(269).text},
        {"a row's copy button", centreOfFirst("+"), messages.getMessage(270).text},
    };
    const Kelvane::Texture& card = assets.getUiImage(15);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drawAt(c.pointer);
        const auto tip = std::find_if(renderer.shown.begin(), renderer.shown.end(), [&](const ShownText& text) {
            return !c.tip.empty() && text.text.rfind(c.tip, 0) == 0;
        });
        ASSERT_NE(tip, renderer.shown.end()) << "the help is shown";
        // The card is drawn in nine pieces: the text lies within all of them together.
        expectTextOnCard(renderer, *tip, card);
    }
}

// Both lists hold more entries than their panels show: the wheel over a list brings every entry into
// view, the first ones go up out of it, and a new search starts again at the top.
TEST_F(AnimatorFiles, TheWheelBringsEveryListedEntryIntoView)
{
    AnimatorScreen screen;
    screen.onEntry();
    screen.searchAbilities("");
    screen.searchAnimations("");
    MeasuredScreen measured(screen);
    MeasuringRenderer& renderer = measured.renderer;
    const auto drawAt = [&](glm::vec2 pointer, int notches) {
        renderer.shown.clear();
        renderer.spriteBatch->begin();
        frame();
        input.scrollWheel(notches);
        screen.drawInterface(input, pointer);
    };
    const auto isShown = [&](const std::string& text) {
        return std::any_of(renderer.shown.begin(), renderer.shown.end(),
                           [&](const ShownText& shown) { return shown.text == text; });
    };
    struct Case
    {
        const char* list;
        std::string first;
        std::string last;
        const Kelvane::Scroll* scroll;
        std::function<void()> searchAgain;
        std::size_t entries;
    };
    const Case cases[] = {
        {"abilities", screen.abilityList.begin()->second.name, screen.abilityList.rbegin()->second.name,
         &screen.abilityScroll, [&] { screen.searchAbilities(""); }, screen.abilityList.size()},
        {"animations", screen.animationList.begin()->second, screen.animationList.rbegin()->second,
         &screen.animationScroll, [&] { screen.searchAnimations(""); }, screen.animationList.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        drawAt({-1.0f, -1.0f}, 0);
        ASSERT_TRUE(isShown(c.first));
        ASSERT_FALSE(isShown(c.last)) << "the core's list fits its panel; the case shows nothing";
        const glm::vec2 overList(c.scroll->bounds.x() - 20.0f, c.scroll->bounds.y() + c.scroll->bounds.height / 2.0f);
        for (std::size_t notch = 0; notch < c.entries; ++notch)
            drawAt(overList, -1);
        drawAt(overList, 0);
        EXPECT_TRUE(isShown(c.last)) << "the last entry is never shown";
        EXPECT_FALSE(isShown(c.first)) << "the first entry stays while the list scrolls";
        c.searchAgain();
        drawAt({-1.0f, -1.0f}, 0);
        EXPECT_TRUE(isShown(c.first)) << "a new search does not start at the top";
    }
}

// A click on a row's open button does not put another definition in place of the ability being edited,
// which would lose its edits; with the maker closed the same button opens its row.
TEST_F(AnimatorFiles, AnAbilityBeingEditedIsNotReplacedFromTheLists)
{
    AnimatorScreen screen;
    screen.onEntry();
    screen.searchAbilities("");
    screen.searchAnimations("");
    MeasuredScreen measured(screen);
    MeasuringRenderer& renderer = measured.renderer;
    const auto drawAt = [&](glm::vec2 pointer, bool click) {
        renderer.shown.clear();
        renderer.spriteBatch->begin();
        if (click)
            press(leftButton);
        else
            frame();
        screen.drawInterface(input, pointer);
        releaseAll();
    };
    drawAt({-1.0f, -1.0f}, false);
    const std::string heading = MessageDatabase::instance().getMessage(507).text;
    float animationsTop = -1.0f;
    std::vector<glm::vec2> openButtons;
    for (const ShownText& text : renderer.shown) {
        if (text.text == heading)
            animationsTop = text.glyphs.y();
        if (text.text == ">" && text.glyphs.width > 0.0f)
            openButtons.push_back(text.glyphs.center());
    }
    ASSERT_GT(animationsTop, 0.0f);
    ASSERT_GE(openButtons.size(), 3u);
    const auto firstAnimationRow = std::find_if(openButtons.begin(), openButtons.end(),
                                                [&](glm::vec2 at) { return at.y < animationsTop; });
    ASSERT_NE(firstAnimationRow, openButtons.end());
    const std::string first = screen.abilityList.begin()->first;
    const std::string second = std::next(screen.abilityList.begin())->first;

    screen.openAbility(first);
    ASSERT_EQ(screen.abilityMaker->definitionId, first);
    screen.abilityMaker->input.nameBox.text = "Edited Name";
    struct Case
    {
        const char* what;
        glm::vec2 at;
    };
    for (const Case& c : {Case{"another ability's row", openButtons[1]}, Case{"an animation's row", *firstAnimationRow}}) {
        SCOPED_TRACE(c.what);
        drawAt(c.at, true);
        EXPECT_TRUE(screen.abilityMaker->active);
        EXPECT_FALSE(screen.animationMaker->active);
        EXPECT_EQ(screen.abilityMaker->definitionId, first);
        EXPECT_EQ(screen.abilityMaker->input.nameBox.text, "Edited Name");
    }
    screen.abilityMaker->close();
    drawAt(openButtons[1], true);
    EXPECT_TRUE(screen.abilityMaker->active);
    EXPECT_EQ(screen.abilityMaker->definitionId, second);
}

} // namespace
