/*
 * Moves a creature's skills, gender, race and mind between its JSON definition and select boxes.
 * The constructors build the boxes and end in reset, which fills the choices from the shared
 * EditorOptions; loadJson then selects what the definition holds, and saveJson turns the selection
 * back into JSON. The options are held by pointer, so they must outlive the panels. The skills and
 * mind loaders leave a box alone when its part is absent, so reset has to run first if an earlier
 * selection is not to stay. In the drawing code y shrinks down the screen.
 */
#include "editors/inputs/CharacterInputs.h"

#include <algorithm>
#include <cmath>

#include "data/json/JsonRead.h"
#include "editors/inputs/RowLayout.h"

namespace {

const Kelvane::OptionMap genderOptions{{0, "All"}, {1, "Only male"}, {2, "Only female"}};
// These two must match the ids in genderOptions; loading and saving compare against them, and any
// other id counts as "All".
constexpr int onlyMale = 1;
constexpr int onlyFemale = 2;

// For boxes whose selection no other box depends on: there is no callback, so a caller that must
// react to a change cannot use this.
void runMultiSelect(Kelvane::MultiSelectBox& box, Kelvane::InputManager& input, glm::vec2 pointer)
{
    box.setInputManager(&input);
    box.handleInputNoCallback(pointer);
}

} // namespace

SkillsInput::SkillsInput(const EditorOptions& options) : options(&options)
{
    // The milestone box starts without choices, because what it offers depends on the chosen
    // skills; reset fills it through rebuildMilestoneOptions.
    skillsBox = makeMultiSelectBox(options.skills, wideBoxRect, listScroll);
    milestonesBox = makeMultiSelectBox({}, wideBoxRect, listScroll);
    SkillsInput::reset();
}

void SkillsInput::rebuildMilestoneOptions()
{
    // Both selections are read as keys before the milestone options are replaced, so the choice
    // can be matched by key against the new list.
    const std::vector<std::string> skills = skillsBox.selectedKeys();
    const std::vector<std::string> chosen = milestonesBox.selectedKeys();
    std::map<std::string, std::string> offered;
    for (const auto& [id, milestone] : options->milestones)
        if (std::find(skills.begin(), skills.end(), milestone.skill) != skills.end())
            offered.emplace(id, milestone.name);
    // Ids in unknownMilestones are added whatever skills are chosen. Example: with only skill "a"
    // chosen, m1 of "a" and m2 of "b" known, and m9 unknown, the box offers m1 and m9; an earlier
    // choice of m1, m2 and m9 shrinks to m1 and m9.
    offered = withUnknownKeys(std::move(offered), unknownMilestones);
    milestonesBox.setKeyedOptions(offered);
    std::vector<std::string> kept;
    for (const std::string& id : chosen)
        if (offered.count(id))
            kept.push_back(id);
    milestonesBox.setSelectedKeys(kept);
}

void SkillsInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    skillsBox.setInputManager(&input);
    // The skills box goes first, so the milestone box already has its new options when it handles
    // the same input.
    skillsBox.handleInput(pointer, [this](const std::vector<int>&) { rebuildMilestoneOptions(); });
    runMultiSelect(milestonesBox, input, pointer);
}

void SkillsInput::loadJson(const nlohmann::json& definition)
{
    const nlohmann::json* skills = findPath(definition, "skills");
    if (!skills)
        return;
    // A required list that is missing is noted and reads as empty.
    if (findPath(definition, "skills.skills"))
        chooseKeys(skillsBox, options->skills, *skills, "skills");
    // The unknown ids must be gathered before rebuildMilestoneOptions, which reads them to decide
    // what to offer.
    unknownMilestones.clear();
    const std::vector<std::string> milestones =
        findPath(definition, "skills.milestones") ? readIdList(*skills, "milestones") : std::vector<std::string>{};
    for (const std::string& id : milestones)
        if (!options->milestones.count(id))
            unknownMilestones.push_back(id);
    // Clearing the old choice keeps the rebuild from carrying it over. The loaded milestones are
    // selected after the rebuild, once their options exist.
    milestonesBox.setSelectedIds({});
    rebuildMilestoneOptions();
    // A milestone of a skill the creature lacks is never reached: it is dropped.
    milestonesBox.setSelectedKeys(milestones);
}

void SkillsInput::reset()
{
    // Cleared before the rebuild below, or the ids of the last definition would be offered again.
    unknownMilestones.clear();
    skillsBox.setKeyedOptions(options->skills);
    skillsBox.setSelectedIds({});
    milestonesBox.setSelectedIds({});
    rebuildMilestoneOptions();
}

void SkillsInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    glm::vec2 left = position;
    const float skillsBottom =
        belowEntries(skillsBox, layoutMultiSelectRow(skillsBox, "Skills", left, renderer, labelWidth, depth, {}));
    glm::vec2 right{position.x + columnOffset, position.y};
    const float milestonesBottom = belowEntries(
        milestonesBox, layoutMultiSelectRow(milestonesBox, "Milestones", right, renderer, labelWidth, depth, {}));
    // The panel ends at the lower of its two columns, which is the smaller y: bottoms of 120 and
    // 90 give 90.
    position.y = std::min(skillsBottom, milestonesBottom);
}

bool SkillsInput::focusNext(bool& pass)
{
    // The order here is the Tab order; the || stops at the first box that takes the focus.
    return passTabFocus(skillsBox, pass) || passTabFocus(milestonesBox, pass);
}

void SkillsInput::saveJson(nlohmann::json& definition)
{
    // Replaces the whole "skills" object, so other members of the object passed in are lost. Both
    // lists are written even when empty.
    definition["skills"] = {{"skills", skillsBox.selectedKeys()}, {"milestones", milestonesBox.selectedKeys()}};
}

HumanoidInput::HumanoidInput(const EditorOptions& options) : options(&options)
{
    genderBox = makeSelectBox(genderOptions, wideBoxRect, listScroll);
    raceBox = makeSelectBox({}, wideBoxRect, listScroll);
    HumanoidInput::reset();
}

void HumanoidInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    for (Kelvane::SelectBox* box : {&genderBox, &raceBox}) {
        box->setInputManager(&input);
        box->handleInputNoCallback(pointer);
    }
}

void HumanoidInput::loadJson(const nlohmann::json& definition)
{
    // Unlike the other two panels, this one sets its defaults itself, so a definition without
    // gender or race reads as "All" and no race.
    genderBox.selectById(0);
    raceBox.selectById(-1);
    if (const nlohmann::json* gender = findMember(definition, "gender")) {
        if (*gender == "male")
            genderBox.selectById(onlyMale);
        else if (*gender == "female")
            genderBox.selectById(onlyFemale);
    }
    // Looked up with findMember rather than findPath, so a missing race is not reported in
    // missingKeys.
    const nlohmann::json* humanoid = findMember(definition, "humanoid");
    const nlohmann::json* race = humanoid ? findMember(*humanoid, "race") : nullptr;
    if (race) {
        const std::string id = jsonId(*race, "humanoid.race");
        // A race that the options lack is added to them first, so that selectByKey can find it.
        raceBox.setKeyedOptions(withUnknownKeys(options->races, {id}));
        raceBox.selectByKey(id);
    }
}

void HumanoidInput::reset()
{
    genderBox.selectById(0);
    raceBox.setKeyedOptions(options->races);
    raceBox.selectById(-1);
}

void HumanoidInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    glm::vec2 left = position;
    layoutSelectBoxRow(genderBox, "Gender", left, renderer, labelWidth, depth, {});
    glm::vec2 right{position.x + columnOffset, position.y};
    layoutSelectBoxRow(raceBox, "Race", right, renderer, labelWidth, depth, {});
    position.y = right.y;
}

bool HumanoidInput::focusNext(bool& pass)
{
    return passTabFocus(genderBox, pass) || passTabFocus(raceBox, pass);
}

void HumanoidInput::saveJson(nlohmann::json& definition)
{
    if (genderBox.selectedId == onlyMale)
        definition["gender"] = "male";
    else if (genderBox.selectedId == onlyFemale)
        definition["gender"] = "female";
    else
        definition.erase("gender");
    // With no race chosen an empty string is written, so the key is present either way; other
    // members of "humanoid" stay.
    definition["humanoid"]["race"] = raceBox.selectedId >= 0 ? raceBox.selectedKey() : std::string();
}

ArtificialIntelligenceInput::ArtificialIntelligenceInput(const EditorOptions& options) : options(&options)
{
    // Rounded down to whole pixels: at a scale of 1.5, 13.5 becomes 13.
    const float entryHeight = std::floor(9.0f * editorScale());
    for (Kelvane::MultiSelectBox& box : relationBoxes) {
        box = makeMultiSelectBox(options.tags, wideBoxRect, listScroll);
        box.entryHeight = entryHeight;
    }
    behaviorsBox = makeMultiSelectBox({}, wideBoxRect, listScroll);
    behaviorsBox.entryHeight = entryHeight;
    allowProductionBox = makeMultiSelectBox(options.productionActions, wideBoxRect, listScroll);
    allowProductionBox.entryHeight = entryHeight;
    ArtificialIntelligenceInput::reset();
}

void ArtificialIntelligenceInput::handleInput(Kelvane::InputManager& input, glm::vec2 pointer)
{
    for (Kelvane::MultiSelectBox* box : {&relationBoxes[0], &relationBoxes[1], &behaviorsBox, &allowProductionBox})
        runMultiSelect(*box, input, pointer);
}

void ArtificialIntelligenceInput::loadJson(const nlohmann::json& definition)
{
    const nlohmann::json* mind = findPath(definition, "artificial_intelligence");
    if (!mind)
        return;
    // Allies and enemies go through findPath, which notes them when missing; behaviors and
    // allow_production are optional and pass unnoted.
    if (findPath(definition, "artificial_intelligence.allies"))
        chooseKeys(relationBoxes[0], options->tags, *mind, "allies");
    if (findPath(definition, "artificial_intelligence.enemies"))
        chooseKeys(relationBoxes[1], options->tags, *mind, "enemies");
    if (findMember(*mind, "behaviors")) {
        chooseIds(behaviorsBox, options->behaviors, *mind, "behaviors");
    }
    if (findMember(*mind, "allow_production"))
        chooseKeys(allowProductionBox, options->productionActions, *mind, "allow_production");
}

void ArtificialIntelligenceInput::reset()
{
    for (Kelvane::MultiSelectBox& box : relationBoxes) {
        box.setKeyedOptions(options->tags);
        box.setSelectedIds({});
    }
    // Behaviours are chosen by integer id, the other three lists by string key, which is why
    // saveJson writes selection for one and selectedKeys for the others.
    behaviorsBox.setOptions(options->behaviors);
    behaviorsBox.setSelectedIds({});
    allowProductionBox.setKeyedOptions(options->productionActions);
    allowProductionBox.setSelectedIds({});
}

void ArtificialIntelligenceInput::draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth)
{
    const float labels = std::floor(30.0f * editorScale());
    const float gap = std::floor(2.0f * editorScale());
    const std::pair<Kelvane::MultiSelectBox*, const char*> rows[] = {{&relationBoxes[0], "Allies"},
                                                                     {&relationBoxes[1], "Enemies"},
                                                                     {&behaviorsBox, "Behavior"},
                                                                     {&allowProductionBox, "Allow Production"}};
    glm::vec2 pen = position;
    for (const auto& [box, label] : rows) {
        const Kelvane::Rect placed = layoutMultiSelectRow(*box, label, pen, renderer, labels, depth, {});
        // The next row starts below the entries of this one, back at the left edge. The last row
        // adds no gap, so position.y ends right at its bottom.
        pen = {position.x, belowEntries(*box, placed) - (box == &allowProductionBox ? 0.0f : gap)};
    }
    position.y = pen.y;
}

bool ArtificialIntelligenceInput::focusNext(bool& pass)
{
    return passTabFocus(relationBoxes[0], pass) || passTabFocus(relationBoxes[1], pass) ||
           passTabFocus(behaviorsBox, pass) || passTabFocus(allowProductionBox, pass);
}

void ArtificialIntelligenceInput::saveJson(nlohmann::json& definition)
{
    // Creates the object when it is absent and otherwise keeps its other members.
    nlohmann::json& mind = definition["artificial_intelligence"];
    mind["allies"] = relationBoxes[0].selectedKeys();
    mind["enemies"] = relationBoxes[1].selectedKeys();
    // Optional for the game: written when something is chosen.
    if (!behaviorsBox.selection.empty())
        mind["behaviors"] = behaviorsBox.selection;
    if (!allowProductionBox.selection.empty())
        mind["allow_production"] = allowProductionBox.selectedKeys();
}
