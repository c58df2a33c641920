/*
 * Tests the panels for health, stamina, statistics and sight. Health keeps a corpse in its stored
 * form, a plain id or a list by damage type, until a choice changes, and then writes the form that
 * fits the choices. Statistics add up their minimum and maximum boxes, report reversed pairs and
 * leave out optional values that are zero. Stamina and sight fill in or normalize what they load.
 * Tab order is followed from health through its corpse boxes into stamina.
 */
#include "editors/EditorTestSupport.h"

#include "editors/inputs/VitalsInputs.h"

namespace {

class VitalsPanels : public EditorTest
{
};

TEST_F(VitalsPanels, CorpsesKeepTheirFormUntouchedAndFollowTheChoiceWhenChanged)
{
    struct Case
    {
        const char* name;
        const char* stored;
        // Damage type and definition picked after the load; none leaves the panel as loaded.
        std::vector<std::pair<int, std::string>> picks;
        const char* saved;
    };
    // Damage type 8 stands for any. Picks made as 8 then 1 are saved as 1 then 8, and when 8 is
    // the only one left the list shrinks to a plain id. Type 3 has no box here, yet its entry
    // survives an edit and keeps its place between 1 and 8.
    const Case table[] = {
        {"a plain id untouched", R"({"health": 5, "corpse": "ed_corpse"})", {}, R"({"health": 5, "corpse": "ed_corpse"})"},
        {"a plain number id untouched", R"({"health": 5, "corpse": 12})", {}, R"({"health": 5, "corpse": 12})"},
        {"fire and any, in damage type order", R"({"health": 5, "corpse": "ed_wolf"})",
         {{8, "ed_corpse"}, {1, "ed_wolf"}},
         R"({"health": 5, "corpse": [{"damage_type": 1, "id": "ed_wolf"}, {"damage_type": 8, "id": "ed_corpse"}]})"},
        {"fire alone stays a list", R"({"health": 5, "corpse": []})", {{1, "ed_corpse"}},
         R"({"health": 5, "corpse": [{"damage_type": 1, "id": "ed_corpse"}]})"},
        {"a list of one any becomes the id", R"({"health": 5, "corpse": [{"damage_type": 1, "id": "ed_wolf"}]})",
         {{1, ""}, {8, "ed_wolf"}}, R"({"health": 5, "corpse": "ed_wolf"})"},
        {"an unloaded corpse and damage type survive an edit",
         R"({"health": 5, "corpse": [{"damage_type": 3, "id": "other_mod_bones"}, {"damage_type": 8, "id": "gone"}]})",
         {{1, "ed_wolf"}},
         R"({"health": 5, "corpse": [{"damage_type": 1, "id": "ed_wolf"}, {"damage_type": 3, "id": "other_mod_bones"},
                                      {"damage_type": 8, "id": "gone"}]})"},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.name);
        HealthInput health(options);
        const nlohmann::json stored = nlohmann::json::parse(row.stored);
        health.resetPanel();
        health.loadDefinition(stored);
        for (const auto& [damageType, id] : row.picks) {
            // at() throws for a damage type without a box, so a wrong pick in the table fails
            // instead of adding a box.
            Kelvane::SelectBox& box = health.corpseBoxes.at(damageType);
            // An empty id in the table means no corpse, which is the box's entry with id -1.
            if (id.empty())
                box.selectById(-1);
            else
                box.selectByKey(id);
        }
        // Saving works on a copy of the stored definition, as an untouched corpse has to stay
        // exactly as it was.
        nlohmann::json saved = stored;
        health.saveOnto(saved);
        EXPECT_TRUE(sameJson(saved, row.saved));
    }
}

TEST_F(VitalsPanels, TabRunsThroughHealthAndTheCorpsesThenHandsOn)
{
    HealthInput health(options);
    StaminaInput stamina;
    drawPanel(health);
    clickOn(health, health.healthBox);
    std::vector<BaseEntityInput*> panels{&health, &stamina};
    std::vector<int> visited;
    for (std::size_t i = 0; i < health.corpseBoxes.size(); ++i) {
        tab(panels);
        // All boxes are searched after each Tab, so two focused at once would show up as an extra
        // entry.
        for (auto& [damageType, box] : health.corpseBoxes)
            if (box.focused)
                visited.push_back(damageType);
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 5, 8}));
    // One Tab more than there are corpse boxes must leave the panel.
    tab(panels);
    EXPECT_TRUE(stamina.staminaBox.focused);
    EXPECT_FALSE(health.corpseBoxes.at(8).focused);
}

TEST_F(VitalsPanels, StatisticsSumInWideNumbersAndRefuseAPairTheReaderRefuses)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, std::string>> typed;
        const char* sum;
        std::vector<std::string> refused;
    };
    // Even boxes hold minimums and odd ones maximums, so the first case sums 10 + 8 = 18 and 12 +
    // 9 = 21. Five times 999999999 is 4999999995, too large for 32 bits. In the last case the box
    // keeps nine characters, -21474836, and 7 - 21474836 = -21474829; boxes 4 and 5 hold 7 and 3,
    // a minimum above its maximum, so Dexterity is refused.
    const Case table[] = {
        {"strength and endurance", {{0, "10"}, {1, "12"}, {2, "8"}, {3, "9"}}, "Sum: 18 - 21", {}},
        {"a lone minus counts 0", {{0, "-"}, {1, "4"}}, "Sum: 0 - 4", {}},
        {"five at the largest nine digits",
         {{0, "999999999"}, {1, "999999999"}, {2, "999999999"}, {3, "999999999"}, {4, "999999999"},
          {5, "999999999"}, {6, "999999999"}, {7, "999999999"}, {8, "999999999"}, {9, "999999999"}},
         "Sum: 4999999995 - 4999999995",
         {}},
        {"a minimum above its maximum", {{4, "7"}, {5, "3"}, {8, "-2147483648"}}, "Sum: -21474829 - 3", {"Dexterity"}},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.name);
        StatisticsInput statistics;
        statistics.resetPanel();
        drawPanel(statistics);
        for (const auto& [box, text] : row.typed)
            retype(statistics, statistics.statBoxes[static_cast<std::size_t>(box)], text);
        EXPECT_EQ(statistics.sumLine(), row.sum);
        EXPECT_EQ(statistics.missingChoices(), row.refused);
    }
}

TEST_F(VitalsPanels, StatisticsWriteThePairsAlwaysAndTheRestOnlyWhenSet)
{
    StatisticsInput statistics;
    nlohmann::json saved = nlohmann::json::object();
    statistics.resetPanel();
    statistics.saveOnto(saved);
    // The five pairs are written even at zero; regeneration and hearing are absent because they
    // are not set.
    EXPECT_TRUE(sameJson(saved, R"({"statistics": {"strength": [0, 0], "endurance": [0, 0], "dexterity": [0, 0],
                                                   "intelligence": [0, 0], "willpower": [0, 0]}})"));

    const nlohmann::json stored = nlohmann::json::parse(R"({"statistics": {"strength": [1, 2], "endurance": [1, 2],
        "dexterity": [1, 2], "intelligence": [1, 2], "willpower": [1, 2], "health_regen": 150, "hearing": 3}})");
    EXPECT_EQ(roundTrip(statistics, stored), stored) << "a value the box would clamp stays until edited";
    EXPECT_EQ(statistics.healthRegenBox.text, "150.0") << "shown as the file holds it";

    nlohmann::json edited = stored;
    // Starting from 5 makes the 150 typed below a real change, so the box's limit applies, whereas
    // the same number merely loaded above was kept.
    edited["statistics"]["health_regen"] = 5;
    statistics.resetPanel();
    statistics.loadDefinition(edited);
    drawPanel(statistics);
    retype(statistics, statistics.healthRegenBox, "150");
    // Box 11 lies past the ten boxes of the pairs and holds hearing; a 0 there removes the key
    // from the saved object.
    retype(statistics, statistics.statBoxes[11], "0");
    statistics.saveOnto(edited);
    // Compared as text, because 100 and 100.0 are equal as json numbers and only the dump shows
    // that a decimal was written.
    EXPECT_EQ(edited["statistics"]["health_regen"].dump(), "100.0");
    EXPECT_FALSE(edited["statistics"].contains("hearing"));
}

TEST_F(VitalsPanels, StaminaAndSightReadEitherFormAndWriteEveryKey)
{
    StaminaInput stamina;
    SightInput sight;
    struct Case
    {
        const char* name;
        BaseEntityInput* panel;
        const char* stored;
        const char* saved;
    };
    // Left out, fatigue becomes 100 and the regeneration 0.0. An infravision of 1 is written back
    // as true, and "threesixty" appears only where it was set.
    const Case table[] = {
        {"stamina without fatigue", &stamina, R"({"stamina": {"stamina": 40}})",
         R"({"stamina": {"stamina": 40, "fatigue": 100, "stamina_regen": 0.0}})"},
        {"infravision as a number", &sight, R"({"sight": {"range": 6, "infravision": 1}})",
         R"({"sight": {"range": 6, "infravision": true}})"},
        {"infravision as a flag", &sight, R"({"sight": {"range": 6, "infravision": true, "threesixty": true}})",
         R"({"sight": {"range": 6, "infravision": true, "threesixty": true}})"},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.name);
        // Both sight cases share one panel, so it is reset to keep values of an earlier case out
        // of the next.
        row.panel->reset();
        row.panel->loadJson(nlohmann::json::parse(row.stored));
        nlohmann::json saved = nlohmann::json::object();
        row.panel->saveJson(saved);
        EXPECT_TRUE(sameJson(saved, row.saved));
    }
}

} // namespace
