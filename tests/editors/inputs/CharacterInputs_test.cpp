/*
 * Loads definitions written as JSON text into the skills, humanoid and artificial intelligence
 * panels and compares what they write back. Two ways of saving are told apart: saveOnto edits a
 * copy of the stored definition, while saveJson fills an empty object with the panel's own form.
 * The panels take their choices from the fixture's options, and keys outside those options have to
 * survive loading and saving. A panel used again is reset before the next load, so that each check
 * starts from a known state.
 */
#include "editors/EditorTestSupport.h"

#include "data/json/JsonRead.h"
#include "editors/inputs/CharacterInputs.h"

namespace {

class CharacterPanels : public EditorTest
{
};

TEST_F(CharacterPanels, ChoicesLoadByIdAndKeepIdsNoLoadedModHas)
{
    SkillsInput skills(options);
    HumanoidInput humanoid(options);
    ArtificialIntelligenceInput mind(options);
    struct Case
    {
        const char* name;
        BaseEntityInput* panel;
        const char* stored;
        // The panel's own form; the stored definition saves back unchanged.
        const char* form;
    };
    // The first row shows why both results are needed. Milestone m2 belongs to s2, which is not
    // chosen, so the panel's form leaves it out, yet the untouched definition still saves back
    // with m2 in it.
    const Case table[] = {
        {"a milestone of a skill not chosen", &skills, R"({"skills": {"skills": ["s1"], "milestones": ["m1", "m2"]}})",
         R"({"skills": {"skills": ["s1"], "milestones": ["m1"]}})"},
        {"a skill listed twice", &skills, R"({"skills": {"skills": ["s2", "s2"], "milestones": []}})",
         R"({"skills": {"skills": ["s2"], "milestones": []}})"},
        {"skills and milestones of another mod", &skills,
         R"({"skills": {"skills": ["s1", "far"], "milestones": ["far_1"]}})",
         R"({"skills": {"skills": ["s1", "far"], "milestones": ["far_1"]}})"},
        {"only male", &humanoid, R"({"gender": "male", "humanoid": {"race": "r2"}})",
         R"({"gender": "male", "humanoid": {"race": "r2"}})"},
        {"a race of another mod", &humanoid, R"({"humanoid": {"race": "elf"}})", R"({"humanoid": {"race": "elf"}})"},
        {"allies in the order chosen", &mind,
         R"({"artificial_intelligence": {"allies": ["2", "1"], "enemies": ["far"], "behaviors": [5, 2, 3]}})",
         R"({"artificial_intelligence": {"allies": ["2", "1"], "enemies": ["far"], "behaviors": [5, 2, 3]}})"},
        {"no behaviours and no production", &mind,
         R"({"artificial_intelligence": {"allies": [], "enemies": [], "behaviors": []}})",
         R"({"artificial_intelligence": {"allies": [], "enemies": []}})"},
        {"production", &mind,
         R"({"artificial_intelligence": {"allies": [], "enemies": [], "allow_production": ["p1"]}})",
         R"({"artificial_intelligence": {"allies": [], "enemies": [], "allow_production": ["p1"]}})"},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.name);
        const nlohmann::json stored = nlohmann::json::parse(row.stored);
        // This has to run before saveJson below: it leaves the row's definition loaded in the
        // panel, and the form is then written from that state. The panels are shared between rows,
        // so a row also fails if something of the row before it stays behind.
        EXPECT_EQ(roundTrip(*row.panel, stored), stored);
        nlohmann::json form = nlohmann::json::object();
        row.panel->saveJson(form);
        EXPECT_TRUE(sameJson(form, row.form));
    }
}

TEST_F(CharacterPanels, ASkillTakenOutTakesItsMilestonesWithIt)
{
    SkillsInput skills(options);
    // The milestones are stored in the opposite order to their skills, so a milestone has to be
    // matched to its skill by id and not by its place in the list.
    const nlohmann::json stored =
        nlohmann::json::parse(R"({"skills": {"skills": ["s1", "s2"], "milestones": ["m2", "m1"]}})");
    skills.resetPanel();
    skills.loadDefinition(stored);
    drawPanel(skills);
    // The remove mark of the first chosen skill, as the user clicks it.
    clickAt(skills, skills.skillsBox.removeMark(0).center());
    nlohmann::json saved = stored;
    skills.saveOnto(saved);
    // With s1 gone its milestone m1 goes too, and m2 stays because s2 is still chosen.
    EXPECT_TRUE(sameJson(saved, R"({"skills": {"skills": ["s2"], "milestones": ["m2"]}})"));
    EXPECT_EQ(skills.milestonesBox.options.size(), 1u) << "only the milestones of the skills left are offered";
}

TEST_F(CharacterPanels, GenderAllTakesTheKeyOutAndANewHumanoidHasNoRace)
{
    HumanoidInput humanoid(options);
    nlohmann::json stored = nlohmann::json::parse(R"({"gender": "male", "humanoid": {"race": "r1"}})");
    humanoid.resetPanel();
    humanoid.loadDefinition(stored);
    // Id 0 is the choice for all genders, which is stored as no gender key at all. Saving onto the
    // male definition therefore has to erase a key, not just skip writing it.
    humanoid.genderBox.selectById(0);
    humanoid.saveOnto(stored);
    EXPECT_TRUE(sameJson(stored, R"({"humanoid": {"race": "r1"}})"));

    humanoid.resetPanel();
    nlohmann::json fresh = nlohmann::json::object();
    humanoid.saveOnto(fresh);
    EXPECT_TRUE(sameJson(fresh, R"({"humanoid": {"race": ""}})"));
}

TEST_F(CharacterPanels, MissingListsAreNotedAndReadAsEmpty)
{
    SkillsInput skills(options);
    ArtificialIntelligenceInput mind(options);
    skills.resetPanel();
    // A missing list is reported by its dotted path and does not stop the load: s1 is still
    // selected.
    skills.loadDefinition(nlohmann::json::parse(R"({"skills": {"skills": ["s1"]}})"));
    EXPECT_EQ(skills.missingKeys(), std::vector<std::string>{"skills.milestones"});
    EXPECT_EQ(skills.skillsBox.selectedKeys(), std::vector<std::string>{"s1"});
    mind.resetPanel();
    // Only allies is reported here, although behaviors and allow_production are absent as well;
    // those two may be left out.
    mind.loadDefinition(nlohmann::json::parse(R"({"artificial_intelligence": {"enemies": ["1"]}})"));
    EXPECT_EQ(mind.missingKeys(), std::vector<std::string>{"artificial_intelligence.allies"});
    // A list that is present but of the wrong type is an error, unlike a missing one, which reads
    // as empty.
    EXPECT_THROW(mind.loadDefinition(nlohmann::json::parse(R"({"artificial_intelligence": {"allies": 3}})")),
                 DataReadError);
}

} // namespace
