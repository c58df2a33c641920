#pragma once
// The panels of what a creature is and how it behaves: its skills and milestones, its gender and race,
// and its mind (allies, enemies, behaviours and the production it may use).

#include <array>
#include <string>
#include <vector>

#include "Kelvane/widgets/MultiSelectBox.h"
#include "Kelvane/widgets/SelectBox.h"
#include "editors/inputs/BaseEntityInput.h"
#include "editors/inputs/EditorOptions.h"

class SkillsInput : public BaseEntityInput
{
  public:
    Kelvane::MultiSelectBox skillsBox;
    Kelvane::MultiSelectBox milestonesBox;

    explicit SkillsInput(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 61; }

    // The milestones offered are those of the chosen skills, and any no loaded mod has; a chosen
    // milestone whose skill is no longer chosen goes with it.
    void rebuildMilestoneOptions();

  private:
    const EditorOptions* options;
    // Loaded milestone ids no loaded mod has: their skill is unknown, so they stay on offer.
    std::vector<std::string> unknownMilestones;
};

class HumanoidInput : public BaseEntityInput
{
  public:
    Kelvane::SelectBox genderBox;
    Kelvane::SelectBox raceBox;

    explicit HumanoidInput(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    // "gender" only for one gender; "All" leaves the key out.
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 29; }

  private:
    const EditorOptions* options;
};

class ArtificialIntelligenceInput : public BaseEntityInput
{
  public:
    // Allies, then enemies.
    std::array<Kelvane::MultiSelectBox, 2> relationBoxes;
    Kelvane::MultiSelectBox behaviorsBox;
    Kelvane::MultiSelectBox allowProductionBox;

    explicit ArtificialIntelligenceInput(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void loadJson(const nlohmann::json& definition) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override;
    void saveJson(nlohmann::json& definition) override;
    int componentTypeId() const override { return 5; }

  private:
    const EditorOptions* options;
};
