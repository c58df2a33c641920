/*
 * Gives tests a skills screen that runs on registry contents small enough to know by heart. SetUp
 * copies the shared registries aside, refills them, gives the player matching components and only
 * then builds the screen and its host. A test then places the pointer with pointAt, runs
 * drawFrame, and reads back the texts and quads that the renderer recorded or the sounds that the
 * hook collected. The databases outlive a test, so TearDown has to undo what SetUp put into them.
 */
#pragma once
// The skills tab on the item screens' fixture: a small skill registry of its own (blades with milestones
// at levels 1 and 3 and a stat point at level 2, archery without an icon, a disabled fishing, cooking),
// amplifiers of the three slot types, a passive the blades and cooking milestones both give and the
// player's race gives too, and a player who owns two abilities, one with three slots of type 1 and two
// of type 3. The registries are put back as they were afterwards.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "components/AbilityUser.h"
#include "components/Humanoid.h"
#include "components/Skills.h"
#include "data/character/CharacterDatabase.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "ui/items/ItemScreenTestSupport.h"
#include "ui/menu/MenuSound.h"
#include "ui/skills/SkillsScreen.h"

// SetUp and TearDown are a pair: an entry added to a registry or a tile sheet added to the assets
// in one needs its counterpart in the other, or it stays behind for the tests that follow.
class SkillsTabTest : public ItemScreenTest
{
  protected:
    // Each icon sheet its own texture, so a test can tell what a quad shows.
    static constexpr std::uint32_t kSkillIcons = 2970;
    static constexpr std::uint32_t kPassiveIcons = 2971;
    static constexpr std::uint32_t kAmplifierIcons = 2972;
    static constexpr std::uint32_t kAbilityIcons = 2973;

    void SetUp() override
    {
        ItemScreenTest::SetUp();
        SkillDatabase& database = SkillDatabase::instance();
        // These are copies, taken before clear() empties the database; TearDown feeds them back
        // entry by entry.
        savedSkills = database.skills();
        savedMilestones = database.milestones();
        savedPassives = database.passives();
        savedAmplifiers = database.amplifiers();
        savedServices = database.services();
        savedRaces = characters.races;
        savedActions = characters.productionActions;
        database.clear();
        database.buildExperienceTable();
        SkillServices services;
        // The limit of 40 lies far above the player's maxLevels of 8, 3 and 5, so a test about
        // reaching it must raise those first.
        services.maxSkillPotential = [] { return 40; };
        // Reads the member at each call, so a test can change `difficulty` after SetUp. It
        // captures this fixture and must not stay registered once the test is over.
        services.difficulty = [this] { return difficulty; };
        database.setServices(services);

        addSkill("blades", "Blades", 2, {2});
        addSkill("archery", "Archery", -1, {});
        addSkill("fishing", "Fishing", 1, {}).disabled = true;
        addSkill("cooking", "Cooking", 3, {});
        // addSkill had registered fishing before `disabled` was set on the copy in `skills`, so
        // the skill is registered a second time to bring the flag into the database.
        database.setSkill(skills["fishing"]);
        // Level 1: an ability, an empty reward, a production action; level 3: two groups, sorted by name.
        addMilestone("b1", "Slashing", "blades", 1, {reward("ability", "slash"), MilestoneReward{}, reward("production", "fell")});
        addMilestone("b3z", "Zeta", "blades", 3, {reward("passive", "tough")});
        addMilestone("b3a", "Alpha", "blades", 3, {reward("amplifier", "quick")});
        // One reward with two fields filled, the production action "fell" and action 4; the "fell"
        // reward of b1 leaves `action` at its default.
        MilestoneReward both = reward("production", "fell");
        both.action = 4;
        addMilestone("c1", "Campfire", "cooking", 1, {reward("passive", "tough"), both});
        Passive tough;
        tough.id = "tough";
        tough.name = "Tough";
        tough.image = 1;
        database.setPassive(tough);
        // Slash has three slots of type 1 and there are three amplifiers for them, but only
        // "lucky" for its two slots of type 3. The id serves as the name too.
        for (const auto& [id, type] : std::vector<std::pair<std::string, int>>{
                 {"quick", 1}, {"wide", 1}, {"swift", 1}, {"ward", 2}, {"lucky", 3}}) {
            AbilityAmplifier amplifier;
            amplifier.id = id;
            amplifier.name = id;
            amplifier.type = type;
            amplifier.image = 2;
            database.setAmplifier(amplifier);
            assets.amplifierTileSheets[id] = Kelvane::TileSheet(namedTexture(kAmplifierIcons, 64, 64), 4, 4);
        }
        assets.passiveTileSheets["tough"] = Kelvane::TileSheet(namedTexture(kPassiveIcons, 64, 64), 4, 4);
        // Archery gets a sheet although it shows no icon: that comes from its image of -1, not
        // from a missing sheet. Fishing gets none.
        for (const char* id : {"blades", "archery", "cooking"})
            assets.skillTileSheets[id] = Kelvane::TileSheet(namedTexture(kSkillIcons, 64, 64), 4, 4);
        for (const char* id : {"slash", "parry"})
            assets.abilityTileSheets[id] = Kelvane::TileSheet(namedTexture(kAbilityIcons, 64, 64), 4, 4);
        Race human;
        human.id = "human";
        human.name = "Human";
        human.passives = {"tough"};
        characters.races["human"] = human;
        ProductionAction fell;
        fell.id = "fell";
        fell.name = "Fell Trees";
        fell.description = "Brings a tree down.";
        fell.image = 7;
        characters.addProductionAction(fell);

        Skills learnt;
        // Blades at 4 and cooking at 1 meet the required level of every milestone above. Archery
        // is known at level 0, and fishing has no entry at all.
        learnt.levels = {{"blades", 4}, {"archery", 0}, {"cooking", 1}};
        learnt.maxLevels = {{"blades", 8}, {"archery", 3}, {"cooking", 5}};
        learnt.experience = {{"blades", 50}, {"archery", 0}, {"cooking", 0}};
        manager.addComponent(player, learnt);
        AbilityUser user;
        for (const char* id : {"slash", "parry"}) {
            Ability ability;
            ability.id = id;
            ability.name = id;
            ability.image = 1;
            user.abilities.push_back(ability);
        }
        // The indices follow the loop above: 0 is slash, 1 is parry. Each pair is a slot type and
        // a count, so parry has a single slot of type 2.
        user.abilities[0].slots = {{1, 3}, {3, 2}};
        user.abilities[1].slots = {{2, 1}};
        user.knownAmplifiers = {"quick", "wide", "swift", "ward", "lucky"};
        manager.addComponent(player, user);
        Humanoid humanoid;
        humanoid.race = "human";
        manager.addComponent(player, humanoid);

        const std::pair<int, const char*> texts[] = {
            {263, "Potential cannot go above {}."}, {382, "Skills"}, {390, "Milestones"}, {391, "Progress"},
            {398, "Passives"}, {399, "Abilities"}, {400, "Amplifiers"}, {401, "Actions"},
            {465, "Ability slots"}, {466, "Slot"}};
        for (const auto& [id, text] : texts)
            messages.messages[static_cast<std::size_t>(id)] = Kelvane::TextLabel(text, Kelvane::Color(200, 200, 200, 255), 0);
        savedSlotTypes = messages.abilityAmplifierTypes;
        // Type 3 is left without a name here, though slash has slots of that type.
        messages.abilityAmplifierTypes = {{1, "Offensive"}, {2, "Defensive"}};
        setMenuSoundHook([this](int type) { sounds.push_back(type); });
        // Built last, once the registries, texts and components are filled. The host is given a
        // reference to the tab, so the tab must exist first.
        tab = std::make_unique<SkillsScreen>(manager);
        host = std::make_unique<MenuTabHost>(manager, *tab);
    }

    void TearDown() override
    {
        // The host goes before the tab it refers to.
        host.reset();
        tab.reset();
        // The hook captures this fixture, so it is removed before the fixture is gone.
        setMenuSoundHook({});
        messages.abilityAmplifierTypes = savedSlotTypes;
        SkillDatabase& database = SkillDatabase::instance();
        // The setters below only add or replace entries; without clearing first, ids such as
        // "blades" would remain beside the restored ones.
        database.clear();
        for (const auto& [id, skill] : savedSkills)
            database.setSkill(skill);
        for (const auto& [id, milestone] : savedMilestones)
            database.setMilestone(milestone);
        for (const auto& [id, passive] : savedPassives)
            database.setPassive(passive);
        for (const auto& [id, amplifier] : savedAmplifiers)
            database.setAmplifier(amplifier);
        database.setServices(savedServices);
        characters.races = savedRaces;
        characters.productionActions = savedActions;
        // Sheets are erased by id rather than saved and restored, so an id added in SetUp must be
        // added to these lists too.
        for (const char* id : {"quick", "wide", "swift", "ward", "lucky"})
            assets.amplifierTileSheets.erase(id);
        assets.passiveTileSheets.erase("tough");
        for (const char* id : {"blades", "archery", "cooking"})
            assets.skillTileSheets.erase(id);
        for (const char* id : {"slash", "parry"})
            assets.abilityTileSheets.erase(id);
        ItemScreenTest::TearDown();
    }

    // Registers the skill and returns a reference to a separate copy in `skills`. A change made
    // through that reference reaches the database only by another setSkill.
    Skill& addSkill(const std::string& id, const std::string& name, int image, std::vector<int> statPoints)
    {
        Skill skill;
        skill.id = id;
        skill.name = name;
        skill.description = name + " at work.";
        skill.image = image;
        skill.statPoints = std::move(statPoints);
        SkillDatabase::instance().setSkill(skill);
        return skills[id] = skill;
    }

    // `skill` is the id, such as "blades", not the displayed name "Blades".
    void addMilestone(const std::string& id, const std::string& name, const std::string& skill, int level,
                      std::vector<MilestoneReward> rewards)
    {
        Milestone milestone;
        milestone.id = id;
        milestone.name = name;
        milestone.skillId = skill;
        milestone.requiredLevel = level;
        milestone.rewards = std::move(rewards);
        SkillDatabase::instance().setMilestone(milestone);
    }

    // Fills the one field that `kind` selects. A kind not listed, a misspelt one included, ends up
    // as a recipe.
    static MilestoneReward reward(const std::string& kind, const std::string& name)
    {
        MilestoneReward made;
        if (kind == "ability")
            made.ability = name;
        else if (kind == "passive")
            made.passive = name;
        else if (kind == "amplifier")
            made.amplifier = name;
        else if (kind == "production")
            made.productionAction = name;
        else
            made.recipe = name;
        return made;
    }

    Skills& playerSkills() { return manager.getComponent<Skills>(player); }
    AbilityUser& playerUser() { return manager.getComponent<AbilityUser>(player); }

    // One frame without input of its own: update, layout and drawing.
    void drawFrame()
    {
        // Emptied so that anyTextHolds answers for this frame alone.
        renderer.texts.clear();
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        host->update(17.0f);
        host->drawUI(renderer);
    }

    // The pointer at interface point `at` for the next frame, with the left button newly pressed or not.
    void pointAt(glm::vec2 at, bool leftPress = false, bool rightPress = false)
    {
        // A press is new only after the button came up.
        input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
        input.releaseKey(3);
        // Stands between the releases and the presses, so that both buttons are up when the new
        // frame begins.
        input.beginFrame();
        // Flips the vertical axis: an `at.y` of 100 becomes 980. The 1080 must match the height
        // drawFrame passes to the renderer.
        input.pointer = {at.x, 1080.0f - at.y};
        if (leftPress)
            input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
        if (rightPress)
            input.pressKey(3);
    }

    // Looks for a case-sensitive part of a single text, so "Cook" also finds "Cooking"; words
    // split over two texts are not found.
    bool anyTextHolds(const std::string& part) const
    {
        for (const auto& text : renderer.texts)
            if (text.text.find(part) != std::string::npos)
                return true;
        return false;
    }

    // Returns copies in queue order, empty if nothing was drawn from the texture. Skills share one
    // texture, so it tells the kind of icon, not which skill.
    std::vector<Kelvane::QueuedQuad> quadsOfTexture(std::uint32_t texture) const
    {
        std::vector<Kelvane::QueuedQuad> found;
        for (const Kelvane::QueuedQuad& quad : renderer.queuedQuads())
            if (quad.texture == texture)
                found.push_back(quad);
        return found;
    }

    CharacterDatabase& characters = CharacterDatabase::instance();
    std::map<std::string, Skill> skills;
    std::map<std::string, Skill> savedSkills;
    std::map<std::string, Milestone> savedMilestones;
    std::map<std::string, Passive> savedPassives;
    std::map<std::string, AbilityAmplifier> savedAmplifiers;
    std::map<std::string, Race> savedRaces;
    std::vector<ProductionAction> savedActions;
    std::map<int, std::string> savedSlotTypes;
    SkillServices savedServices;
    int difficulty = 1;
    std::unique_ptr<SkillsScreen> tab;
    std::unique_ptr<MenuTabHost> host;
    // Sound types in the order heard, gathered over all frames of the test.
    std::vector<int> sounds;
};
