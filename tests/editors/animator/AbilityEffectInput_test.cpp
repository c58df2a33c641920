// The ability panel's effect rows: each effect type edited through the widget its value needs reaches
// the saved file and the game's ability; entries of a file become rows as the readers read them and
// are written back the same; at every resolution the rows of every value form stand inside the panel.
#include "editors/animator/AnimatorTestSupport.h"

#include <functional>
#include <optional>

#include "data/abilities/AbilityDatabase.h"
#include "data/abilities/DamageTypeNames.h"
#include "data/texts/MessageDatabase.h"
#include "editors/animator/AnimatorScreen.h"
#include "ui/LayoutCheck.h"

namespace {

using nlohmann::json;

// The row's type box and reference boxes work with plain integer ids, with -1 for no type, so the
// expected kinds are cast to the same form before they are selected or compared.
int typeOf(EffectKind kind)
{
    return static_cast<int>(kind);
}

// One effect type with the edit that fills it in and the result expected in the game. A case uses
// either `value` or `name`: when `value` is set the ability must hold a valued effect, otherwise a
// named one carrying `name`.
struct EffectCase
{
    const char* what;
    EffectKind kind;
    // Runs once the row has its options and its type, and fills in the value through the row's own
    // widget, as a user would.
    std::function<void(AbilityEffectInput&)> edit;
    // What the game's ability holds: a valued effect, or a named one.
    std::optional<EffectValue> value;
    // Empty for valued cases. When it is filled, the row must also report a missing choice before
    // the edit runs.
    std::string name;
};

// Each case goes through the whole round: a new row is edited and saved, the ability is read back
// from the game's database, then the definition is reopened and saved once more to show that
// nothing changes on the way.
TEST_F(AnimatorFiles, EachEffectTypeIsEditedThroughItsWidgetAndReachesTheGame)
{
    // The choices are taken from the loaded options instead of fixed keys, so each of these maps
    // needs at least one entry.
    const std::string entity = options.entities.begin()->first;
    const std::string tag = options.tags.begin()->first;
    const std::string ability = options.abilities.begin()->first;
    // Taking the last id means that, with more than one on offer, a box resting on its first entry
    // would not pass for a correct selection.
    const int damageType = std::prev(options.damageTypes.end())->first;
    // Stepping back from the end of an empty map is undefined, so the test stops here if no shapes
    // are loaded.
    ASSERT_FALSE(MessageDatabase::instance().aoeShapes.empty());
    const int shape = std::prev(MessageDatabase::instance().aoeShapes.end())->first;
    // The lambdas capture the keys and ids above by reference, which holds because those locals
    // live as long as this list does.
    std::vector<EffectCase> cases{
        {"float", EffectKind::MovementSpeed, [](AbilityEffectInput& row) { row.floatValueBox.text = "1.25"; },
         EffectValue::ofFloat(1.25f), ""},
        {"range", EffectKind::Heal,
         [](AbilityEffectInput& row) {
             row.valueBox.text = "3";
             row.maximumBox.text = "7";
         },
         EffectValue::ofPair(3, 7), ""},
        {"integer", EffectKind::Fear, [](AbilityEffectInput& row) { row.valueBox.text = "4"; }, EffectValue::ofInt(4),
         ""},
        {"entity", EffectKind::Summon, [&](AbilityEffectInput& row) { row.entityBox.selectByKey(entity); }, {}, entity},
        {"tag", EffectKind::Sense, [&](AbilityEffectInput& row) { row.tagBox.selectByKey(tag); }, {}, tag},
        {"damage type", EffectKind::DamageType, [&](AbilityEffectInput& row) { row.damageTypeBox.selectById(damageType); },
         EffectValue::ofInt(damageType), ""},
        {"area shape", EffectKind::AoeShape, [&](AbilityEffectInput& row) { row.areaShapeBox.selectById(shape); },
         EffectValue::ofInt(shape), ""},
        {"effect reference", EffectKind::Neutralize,
         [](AbilityEffectInput& row) { row.effectReferenceBox.selectById(typeOf(EffectKind::Stun)); },
         EffectValue::ofKind(EffectKind::Stun), ""},
        // Only damage left ticking can be consumed, so only those four effects are offered.
        {"consumed tick damage", EffectKind::ConsumeTickDamage,
         [](AbilityEffectInput& row) {
             // The offered ids are compared as a whole list, so an extra, absent or reordered
             // option fails.
             std::vector<int> offered;
             for (const auto& [id, label] : row.tickingReferenceBox.options)
                 offered.push_back(id);
             EXPECT_EQ(offered, (std::vector<int>{typeOf(EffectKind::PoisonEffect), typeOf(EffectKind::Burn),
                                                  typeOf(EffectKind::Bleed), typeOf(EffectKind::Frostbite)}));
             // Checked inside the edit because the loop below looks for a missing choice only in
             // cases with a name, and this one expects a value.
             EXPECT_FALSE(row.missingChoice().empty()) << "no choice yet";
             row.tickingReferenceBox.selectById(typeOf(EffectKind::Frostbite));
         },
         EffectValue::ofKind(EffectKind::Frostbite), ""},
        {"aura", EffectKind::Aura, [&](AbilityEffectInput& row) { row.auraBox.selectByKey(ability); }, {}, ability},
        {"stacker", EffectKind::Stacker, [&](AbilityEffectInput& row) { row.stackerBox.selectByKey(ability); }, {},
         ability},
        // Types whose value the game reads although no widget was asked of them: their values survive.
        {"resistance percent", EffectKind::ResistancePercent,
         [](AbilityEffectInput& row) { row.floatValueBox.text = "0.25"; }, EffectValue::ofFloat(0.25f), ""},
        {"distance damage", EffectKind::DistanceDamage, [](AbilityEffectInput& row) { row.valueBox.text = "3"; },
         EffectValue::ofInt(3), ""},
        {"skill level damage", EffectKind::SkillLevelDamage,
         [](AbilityEffectInput& row) { row.floatValueBox.text = "1.5"; }, EffectValue::ofFloat(1.5f), ""},
        {"stacker to dot", EffectKind::StackerToDot, [&](AbilityEffectInput& row) { row.stackerBox.selectByKey(ability); },
         {}, ability},
        {"summon on move", EffectKind::SummonOnMove, [&](AbilityEffectInput& row) { row.entityBox.selectByKey(entity); },
         {}, entity},
    };
    // Weathers are optional in the loaded data, so this case joins the list only when there is one
    // to choose.
    if (!options.weathers.empty()) {
        const std::string weather = options.weathers.begin()->first;
        // Captured by copy, unlike the cases above: `weather` ends with this block, while the edit
        // runs later in the loop.
        cases.push_back(
            {"weather", EffectKind::SummonWeather, [=](AbilityEffectInput& row) { row.weatherBox.selectByKey(weather); },
             {}, weather});
    }
    int made = 0;
    for (const EffectCase& effect : cases) {
        // Adds the case's label to each failure below, since all the cases share the same checks.
        SCOPED_TRACE(effect.what);
        const std::string name = "Effect Case " + std::to_string(++made);
        // The form is loaded anew for each case, because the checks below expect the one row added
        // here to be the ability's only effect.
        abilities->loadDefinition("");
        abilities->input.nameBox.text = name;
        abilities->input.effects.addRow();
        // Last used by the edit. After the definition is loaded again the checks fetch the row
        // from the panel afresh.
        AbilityEffectInput& row = abilities->input.effects.rows.back();
        // The options come before any selection, so that the boxes have entries to select from.
        row.useOptions(options);
        row.effectTypeBox.selectById(typeOf(effect.kind));
        // A damage type has to survive the trip from id to name and back. If two ids shared one
        // name, one of them would come back as the other.
        for (const auto& [id, label] : row.damageTypeBox.options)
            EXPECT_EQ(damageTypeFromName(damageTypeName(id)), id) << label << " is offered but read back as another";
        // An ASSERT ends the whole test, later cases included, since an edit to a row of the wrong
        // type would only produce misleading failures.
        ASSERT_EQ(row.effectType(), typeOf(effect.kind)) << "the type box offers it";
        if (!effect.name.empty())
            EXPECT_FALSE(row.missingChoice().empty()) << "a chooser without a choice holds the save back";
        effect.edit(row);
        const DefinitionSaveOutcome outcome = abilities->save();
        ASSERT_TRUE(outcome.saved) << outcome.message << " " << (outcome.arguments.empty() ? "" : outcome.arguments[0]);
        const Ability stored = AbilityDatabase::instance().getAbility(outcome.id);
        // Heal with 3 and 7 must arrive in `effects` as the pair (3, 7), while Summon must arrive
        // in `namedEffects` with the entity's key. The size checks also guard the calls to
        // front().
        if (effect.value) {
            ASSERT_EQ(stored.effects.size(), 1u);
            EXPECT_EQ(stored.effects.front(), (AbilityEffect{effect.kind, *effect.value}));
        } else {
            ASSERT_EQ(stored.namedEffects.size(), 1u);
            EXPECT_EQ(stored.namedEffects.front(), (NamedAbilityEffect{effect.kind, effect.name}));
        }
        // Opened again, the row writes what the file holds, and a save without edits gives the file back.
        const fs::path path = modFolder() / "abilities" / ("Effect_Case_" + std::to_string(made) + ".json");
        // The text is kept before anything is reopened, as the reference for the second save at
        // the end of the loop.
        const std::string file = animatorFileText(path);
        const json saved = json::parse(file);
        abilities->loadDefinition(outcome.id);
        ASSERT_EQ(abilities->input.effects.rows.size(), 1u);
        EXPECT_EQ(abilities->input.effects.rows.front().effectType(), typeOf(effect.kind));
        json form = json::object();
        abilities->input.saveJson(form);
        // A key absent on both sides gives null on both and passes, so a valued case also shows
        // that the form adds no `effects_keys` the file lacks.
        for (const char* key : {"effects", "effects_keys"})
            EXPECT_EQ(form.value(key, json()), saved.value(key, json())) << key;
        // Comparing the text and not the parsed JSON also catches changes in layout, key order or
        // the way numbers are written.
        ASSERT_TRUE(abilities->save().saved);
        EXPECT_EQ(animatorFileText(path), file);
    }
}

// Loads entries straight into the panel without a file, checks the rows they become, then has the
// rows write themselves back into JSON.
TEST_F(AnimatorFiles, EffectEntriesBecomeRowsAsTheReadersReadThem)
{
    AbilityInput& panel = abilities->input;
    abilities->loadDefinition("");
    const json entries = {{"effects",
                           {{"damage", {3, 7}},
                            {"neutralize", {"burn", "bleed"}},
                            {"stun", 1.25},
                            {"not_an_effect", 9},
                            {"aoe_shape", 2}}},
                          {"effects_keys", {{"summon", "a_creature"}}}};
    // The flag is true for the `effects` entries and false for the `effects_keys` ones. The second
    // call adds to the rows of the first, so the call order decides the row order checked below.
    panel.effects.loadEntries(entries["effects"], true, [&](AbilityEffectInput& row) { row.useOptions(options); });
    panel.effects.loadEntries(entries["effects_keys"], false, [&](AbilityEffectInput& row) { row.useOptions(options); });
    // In key order, "neutralize" giving one row per name; the "effects_keys" rows after them.
    const std::vector<int> types{typeOf(EffectKind::AoeShape), typeOf(EffectKind::Damage), typeOf(EffectKind::Neutralize),
                                 typeOf(EffectKind::Neutralize), -1, typeOf(EffectKind::Stun),
                                 typeOf(EffectKind::Summon)};
    // Must hold before the rows are indexed. Five entries and one key give seven rows:
    // "neutralize" takes two, and "not_an_effect" still gets a row, with type -1.
    ASSERT_EQ(panel.effects.rows.size(), types.size());
    for (std::size_t i = 0; i < types.size(); ++i)
        EXPECT_EQ(panel.effects.rows[i].effectType(), types[i]) << "row " << i;
    const auto& rows = panel.effects.rows;
    EXPECT_EQ(rows[1].valueBox.text, "3");
    EXPECT_EQ(rows[1].maximumBox.text, "7");
    EXPECT_EQ(rows[2].effectReferenceBox.selectedId, typeOf(EffectKind::Burn));
    EXPECT_EQ(rows[3].effectReferenceBox.selectedId, typeOf(EffectKind::Bleed));
    // 1.25 has an exact binary form, so the float can be compared for equality.
    EXPECT_EQ(rows[5].floatValueBox.getValue(), 1.25f);
    // A creature no mod has is kept, marked as unknown.
    EXPECT_EQ(rows[6].entityBox.selectedKey(), "a_creature");

    json written = json::object();
    // The rows write into one shared object, so the two "neutralize" rows have to join into a
    // single list again. The row of unknown type adds nothing, which is why "not_an_effect" is
    // absent from the expected text.
    for (AbilityEffectInput& row : panel.effects.rows)
        row.saveJson(written);
    EXPECT_TRUE(sameJson(written, R"({"effects": {"damage": [3, 7], "neutralize": ["burn", "bleed"], "stun": 1.25,
                                      "aoe_shape": 2}, "effects_keys": {"summon": "a_creature"}})"))
        << written.dump();

    // Two rows of one type: the later one's value is the file's.
    panel.effects.reset();
    panel.addEffectRow("fear", 2);
    panel.addEffectRow("fear", 5);
    json twice = json::object();
    for (AbilityEffectInput& row : panel.effects.rows)
        row.saveJson(twice);
    // Unlike "neutralize", whose rows gather into a list, "fear" holds one number: 2 is written
    // first and 5 replaces it.
    EXPECT_EQ(twice["effects"]["fear"], 5);

    // A new row has no type and writes nothing; a type without a value widget writes nothing either.
    panel.effects.addRow();
    panel.effects.rows.back().useOptions(options);
    EXPECT_EQ(panel.effects.rows.back().effectType(), -1);
    json nothing = json::object();
    panel.effects.rows.back().saveJson(nothing);
    // Empty means that not even a bare "effects" object is left behind.
    EXPECT_TRUE(nothing.empty());
}

// Fills the ability maker with rows of many value forms, scrolls to them at each resolution, and
// checks from the drawn positions that the widgets stay inside the panel and clear of one another.
TEST_F(AnimatorFiles, EffectRowsOfEveryFormStandInsideTheAbilityMakerAtEachResolution)
{
    const std::string entity = options.entities.begin()->first;
    const json effects = {{"effects",
                           {{"damage", {3, 7}},
                            {"stun", 1.25},
                            {"fear", 3},
                            {"neutralize", {"burn"}},
                            {"damage_type", "fire"},
                            {"aoe_shape", 1}}},
                          {"effects_keys", {{"summon", entity}, {"stacker_to_dot", "x"}}}};
    AnimatorScreen screen;
    // One screen serves all the sizes, so each pass opens the ability at its start and closes the
    // maker at its end.
    atEachResolution(screen, [&](glm::ivec2 size) {
        screen.openAbility("core_2_Cleave");
        AbilityInput& panel = screen.abilityMaker->input;
        const auto prepare = [&](AbilityEffectInput& row) { row.useOptions(*screen.options); };
        // These rows join whatever the opened ability brought along, so the checks below go by the
        // panel's actual row count and not a fixed one.
        panel.effects.loadEntries(effects["effects"], true, prepare);
        panel.effects.loadEntries(effects["effects_keys"], false, prepare);
        MeasuredScreen measured(screen);
        MeasuringRenderer& renderer = measured.renderer;
        frame();
        screen.drawInterface(input, {-1.0f, -1.0f});
        // Scrolled to the bottom of the content: the effect rows in view.
        panel.panelScroll.offset = 0.0f;
        // Forgets the texts of the draw before scrolling, so the label check at the end counts
        // only what is shown at the new offset.
        renderer.shown.clear();
        screen.drawInterface(input, {-1.0f, -1.0f});
        screen.drawInterface(input, {-1.0f, -1.0f});
        expectQuadsInWindow(renderer, glm::vec2(size));
        const Kelvane::Rect& area = panel.scrolledArea;
        std::vector<std::pair<std::string, Kelvane::Rect>> placed;
        // The rows whose remove button is shown: a row the area cuts has none and is drawn cut.
        std::size_t inView = 0;
        for (std::size_t i = 0; i < panel.effects.rows.size(); ++i) {
            AbilityEffectInput& row = panel.effects.rows[i];
            const std::string name = "row " + std::to_string(i);
            // `removeButtonRects` runs parallel to the rows, entry i belonging to row i.
            if (!Kelvane::Rect::overlaps(panel.effects.removeButtonRects[i], area))
                continue;
            ++inView;
            placed.emplace_back(name + " type", row.effectTypeBox.bounds);
            // A row owns the boxes of every form whatever its type, so only those belonging to its
            // current form are collected. Range is the one form here with two value boxes.
            switch (abilityEffectForm(row.effectType())) {
            case AbilityEffectForm::Float:
                placed.emplace_back(name + " value", row.floatValueBox.bounds);
                break;
            case AbilityEffectForm::Range:
                placed.emplace_back(name + " value", row.valueBox.bounds);
                placed.emplace_back(name + " maximum", row.maximumBox.bounds);
                break;
            case AbilityEffectForm::Integer:
                placed.emplace_back(name + " value", row.valueBox.bounds);
                break;
            case AbilityEffectForm::Entity:
                placed.emplace_back(name + " entity", row.entityBox.bounds);
                break;
            case AbilityEffectForm::Stacker:
                placed.emplace_back(name + " stacker", row.stackerBox.bounds);
                break;
            case AbilityEffectForm::DamageType:
                placed.emplace_back(name + " damage type", row.damageTypeBox.bounds);
                break;
            case AbilityEffectForm::AreaShape:
                placed.emplace_back(name + " shape", row.areaShapeBox.bounds);
                break;
            case AbilityEffectForm::EffectReference:
                placed.emplace_back(name + " reference", row.effectReferenceBox.bounds);
                break;
            default:
                // Without this, a row of an unlisted form would pass with its value widget never
                // measured.
                ADD_FAILURE() << name << " has a form this case does not list";
            }
            placed.emplace_back(name + " remove", panel.effects.removeButtonRects[i]);
        }
        // At the bottom of the content the last rows are in view, apart from one another and in the panel.
        EXPECT_GE(inView, 3u);
        const Kelvane::Rect& panelRect = screen.abilityMaker->panelRect;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_TRUE(layoutInside(placed[i].second, area) && layoutInside(placed[i].second, panelRect))
                << placed[i].first << " at " << layoutRectText(placed[i].second) << " leaves "
                << layoutRectText(area);
            // Starting at i + 1 compares each pair once, both within a row and across rows.
            for (std::size_t j = i + 1; j < placed.size(); ++j)
                EXPECT_FALSE(Kelvane::Rect::overlaps(placed[i].second, placed[j].second))
                    << placed[i].first << " and " << placed[j].first << " overlap";
        }
        // The whole text has to match, so "Effects" does not stand in for "Effect". The value
        // labels also show that rows of those forms were really drawn.
        for (const char* label : {"Effects", "Effect", "Range", "Value", "Entity", "Stacker"})
            EXPECT_TRUE(std::any_of(renderer.shown.begin(), renderer.shown.end(),
                                    [&](const ShownText& text) { return text.text == label; }))
                << "\"" << label << "\" is not shown";
        screen.abilityMaker->close();
    });
}

} // namespace
