#pragma once
// The skills tab of the in-game menu. The first column lists the player's skills with their progress
// and potential; the second shows what the chosen skill grants level by level; on the right the
// passives and actions the player has unlocked, the abilities (dragged from here onto the action bar
// below the panels), the amplifiers the player knows and the amplifier slots of the chosen ability,
// into which amplifiers are dragged and out of which a right click takes them. Closing the menu keeps
// the selections, the drag and the scroll positions.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"
#include "Kelvane/widgets/Scroll.h"
#include "components/SkillTable.h"
#include "ui/menu/MenuTabScreen.h"
#include "ui/skills/AmplifierDrops.h"

struct Ability;
struct AbilityUser;
struct Milestone;
struct MilestoneReward;
struct Skill;
struct Skills;

// A skill's share of the way to its next level: 0 when the table asks for nothing; may pass 1.
float skillProgressFraction(int experience, int required);
// "<word> 50/200 (25.00%)".
std::string skillProgressLine(const std::string& progressWord, int experience, int required);

// The name of an amplifier slot type, or its number when the texts name none.
std::string amplifierSlotTypeName(int type);

class SkillsScreen : public MenuTabScreen
{
  public:
    explicit SkillsScreen(Manager& manager);

    int update(float elapsedMs) override;
    void drawUI(Kelvane::Renderer& renderer) override;
    void input() override;
    void layout(const Kelvane::Rect& content, Kelvane::Renderer& renderer, float scale) override;

    // The milestones of the selected skill, by level and then name; gathered again only when the
    // selection or the skill registry changed.
    const std::vector<const Milestone*>& selectedMilestones();

    std::string selectedSkill;
    int selectedAbility = -1;
    AmplifierDrag amplifierDrag;

    Kelvane::Rect contentRect{};
    Kelvane::Rect skillListRect{};
    Kelvane::Rect milestonesRect{};
    Kelvane::Rect passivesRect{};
    Kelvane::Rect actionsRect{};
    Kelvane::Rect abilitiesRect{};
    Kelvane::Rect amplifiersRect{};
    Kelvane::Rect abilitySlotsRect{};
    Kelvane::Rect actionBarRect{};
    Kelvane::Scroll skillListScroll;
    Kelvane::Scroll milestonesScroll;
    Kelvane::Scroll passivesScroll;
    Kelvane::Scroll actionsScroll;
    Kelvane::Scroll abilitiesScroll;
    Kelvane::Scroll amplifiersScroll;

    // Where the last drawing put each skill row, by skill id, and each slot of the chosen ability.
    std::vector<std::pair<std::string, Kelvane::Rect>> skillRows;
    std::vector<Kelvane::Rect> amplifierSlots;
    // How often the milestones were gathered and sorted, for the benchmark.
    long long milestoneSorts = 0;

  private:
    struct Frame;

    void drawScrollBars(Kelvane::Renderer& renderer);
    void drawPanelFrame(Kelvane::Renderer& renderer, int titleMessage, const Kelvane::Rect& panel);

    // The skill list (SkillList.cpp).
    void drawSkillList(Kelvane::Renderer& renderer, const Frame& frame);
    void drawSkillRow(Kelvane::Renderer& renderer, const Frame& frame, int row, const Skill& skill, int level,
                      int potential, int experience);
    void drawPotential(Kelvane::Renderer& renderer, const Frame& frame, const Skills& skills);
    int skillValue(const SkillTable& values, const std::string& id, const char* what);

    // The milestones (MilestonesPanel.cpp).
    void drawMilestones(Kelvane::Renderer& renderer, const Frame& frame);
    float drawReward(Kelvane::Renderer& renderer, const Frame& frame, glm::vec2 origin, int columns, int cell,
                     const MilestoneReward& reward, const Kelvane::Rect& clip);
    void drawRecipeGlyph(Kelvane::Renderer& renderer, const std::string& recipe, const Kelvane::Rect& icon,
                         const Kelvane::Rect& clip);

    // Passives, actions and abilities (UnlockedPanels.cpp).
    void drawPassives(Kelvane::Renderer& renderer, const Frame& frame);
    void drawActions(Kelvane::Renderer& renderer, const Frame& frame);
    void drawAbilities(Kelvane::Renderer& renderer, const Frame& frame);

    // Amplifiers and the chosen ability's slots (AmplifierPanels.cpp).
    void drawAmplifiers(Kelvane::Renderer& renderer, const Frame& frame);
    void drawAbilitySlots(Kelvane::Renderer& renderer, const Frame& frame);
    void drawDraggedAmplifier(Kelvane::Renderer& renderer, const Frame& frame);
    // The chosen ability, else the one being cast; null when there is neither.
    Ability* slotsAbility(AbilityUser& user);

    void click() const;
    void consume(int button) const;

    std::string sortedFor = "\n";
    unsigned long long sortedRevision = ~0ULL;
    std::vector<const Milestone*> sortedMilestones;
    std::set<std::string> reportedMissing;
    std::set<std::string> reportedGlyphs;
};
