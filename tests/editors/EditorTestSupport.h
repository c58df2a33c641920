#pragma once
// The entity editor's panels driven headless: a 1366 x 768 window (interface scale 2), the core mod's
// font on the recording backend, the interface pictures and sheets the panels use as named textures,
// synthetic input (clicks on a widget, typing, paste, Tab, Ctrl, Shift, the capture flag), small
// registry fixtures and a JSON comparison that shows both documents.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <SDL2/SDL.h>
#include <csignal>
#include <sys/resource.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Kelvane/input/Clipboard.h"
#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/render/TextureLoader.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/widgets/InputBox.h"
#include "SourceTree.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/character/ProductionAction.h"
#include "data/character/Race.h"
#include "data/entities/EntityDatabase.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/DialogueDatabase.h"
#include "data/world/WeatherDatabase.h"
#include "editors/inputs/BaseEntityInput.h"
#include "editors/inputs/EditorOptions.h"

// Texture ids of the pictures the fixture registers: interface image n is 5000 + n, sheet n 6000 + n.
inline std::uint32_t editorImageTexture(int image)
{
    return static_cast<std::uint32_t>(5000 + image);
}
inline std::uint32_t editorSheetTexture(int sheet)
{
    return static_cast<std::uint32_t>(6000 + sheet);
}

// Registry contents for the option lists, put back as they were afterwards: item types 1 "Weapon",
// 2 "Armor", 5 "Food"; dialogues "d1" "Greeting", "d2" "Farewell"; abilities "a1" "Zap", "a2" "Bolt",
// "a3" "Heal"; tags "1" "Human", "2" "Beast"; damage types 0 "Physical", 1 "Fire", 5 "Poison";
// weapon types 1 "Sword", 9 "Unarmed"; equipment slots -1 "backpack", 0 "head_armor", 5 "right_hand";
// entity definitions "ed_corpse" "Bones", "ed_helm" (an item of type 1) "Helm", "ed_sword" (type 4)
// "Sword", "ed_wolf" "Wolf"; the animation "slash" "Slash"; skills "s1" "Swords", "s2" "Maces" with the
// milestones "m1" "Edge" (of s1) and "m2" "Weight" (of s2); races "r1" "Tarn", "r2" "Grask";
// behaviours 0 "Idle", 2 "Guard", 5 "Flee" and 3 without a text; production actions "p1" "Shear";
// tool types 1 "Knife", 2 "Saw"; resource types 4 "Wood", 6 "Stone"; weathers "w_rain" "Rain",
// "w_clear" "Clear".
class EditorRegistries
{
  public:
    EditorRegistries()
    {
        messages.itemTypes = {{1, Kelvane::TextLabel("Weapon", Kelvane::WHITE, 0)},
                              {2, Kelvane::TextLabel("Armor", Kelvane::WHITE, 0)},
                              {5, Kelvane::TextLabel("Food", Kelvane::WHITE, 0)}};
        dialogues.dialogues.clear();
        for (auto [id, name] : {std::pair{"d1", "Greeting"}, std::pair{"d2", "Farewell"}}) {
            DialogueDefinition dialogue;
            dialogue.id = id;
            dialogue.name = name;
            dialogues.setDialogue(dialogue);
        }
        std::map<std::string, Ability> loaded;
        for (auto [id, name] : {std::pair{"a1", "Zap"}, std::pair{"a2", "Bolt"}, std::pair{"a3", "Heal"}}) {
            Ability ability;
            ability.id = id;
            ability.name = name;
            loaded[id] = ability;
        }
        abilities.replaceAbilities(loaded);
        characters.tagNames = {{"1", "Human"}, {"2", "Beast"}};
        messages.damageTypes = {{0, Kelvane::TextLabel("Physical", Kelvane::WHITE, 0)},
                                {1, Kelvane::TextLabel("Fire", Kelvane::WHITE, 0)},
                                {5, Kelvane::TextLabel("Poison", Kelvane::WHITE, 0)}};
        messages.weaponTypes = {{1, "Sword"}, {9, "Unarmed"}};
        messages.equipmentSlotIds = {{-1, "backpack"}, {0, "head_armor"}, {5, "right_hand"}};
        messages.equipmentSlotNames = {{-1, "Backpack"}, {0, "Head"}, {5, "Right Hand"}};
        std::map<std::string, nlohmann::json> definitions;
        for (const nlohmann::json& definition : nlohmann::json::parse(R"([
                 {"id": "ed_corpse", "name": "Bones", "description": "", "components": ["name"]},
                 {"id": "ed_helm", "name": "Helm", "description": "", "components": ["name", "item"], "item": {"type": 1}},
                 {"id": "ed_sword", "name": "Sword", "description": "", "components": ["name", "item"], "item": {"type": 4}},
                 {"id": "ed_wolf", "name": "Wolf", "description": "", "components": ["name"]}])"))
            definitions[definition["id"].get<std::string>()] = definition;
        entities.loadDefinitions(definitions);
        entities.setAnimations({{"slash", {{"name", "Slash"}}}});
        skills.clear();
        for (auto [id, name] : {std::pair{"s1", "Swords"}, std::pair{"s2", "Maces"}}) {
            Skill skill;
            skill.id = id;
            skill.name = name;
            skills.setSkill(skill);
        }
        for (auto [id, name, skill] : {std::tuple{"m1", "Edge", "s1"}, std::tuple{"m2", "Weight", "s2"}}) {
            Milestone milestone;
            milestone.id = id;
            milestone.name = name;
            milestone.skillId = skill;
            skills.setMilestone(milestone);
        }
        characters.races.clear();
        for (auto [id, name] : {std::pair{"r1", "Tarn"}, std::pair{"r2", "Grask"}}) {
            Race race;
            race.id = id;
            race.name = name;
            characters.races[id] = race;
        }
        ProductionAction shear;
        shear.id = "p1";
        shear.name = "Shear";
        characters.productionActions = {shear};
        messages.aiBehaviors = {{0, "Idle"}, {2, "Guard"}, {3, ""}, {5, "Flee"}};
        messages.toolTypes = {{1, "Knife"}, {2, "Saw"}};
        messages.resourceTypes = {{4, "Wood"}, {6, "Stone"}};
        weathers.definitions.clear();
        for (auto [id, name] : {std::pair{"w_rain", "Rain"}, std::pair{"w_clear", "Clear"}}) {
            WeatherDefinition weather;
            weather.id = id;
            weather.name = name;
            weathers.definitions.push_back(weather);
        }
    }

    ~EditorRegistries()
    {
        messages.itemTypes = savedItemTypes;
        dialogues.dialogues = savedDialogues;
        abilities.replaceAbilities(savedAbilities);
        characters.tagNames = savedTags;
        messages.damageTypes = savedDamageTypes;
        messages.weaponTypes = savedWeaponTypes;
        messages.equipmentSlotIds = savedSlotIds;
        messages.equipmentSlotNames = savedSlotNames;
        entities.loadDefinitions(savedDefinitions);
        entities.setAnimations(savedAnimations);
        skills.clear();
        for (const auto& [id, skill] : savedSkills)
            skills.setSkill(skill);
        for (const auto& [id, milestone] : savedMilestones)
            skills.setMilestone(milestone);
        characters.races = savedRaces;
        characters.productionActions = savedActions;
        messages.aiBehaviors = savedBehaviors;
        messages.toolTypes = savedToolTypes;
        messages.resourceTypes = savedResourceTypes;
        weathers.definitions = savedWeathers;
    }

    EditorRegistries(const EditorRegistries&) = delete;
    EditorRegistries& operator=(const EditorRegistries&) = delete;

    MessageDatabase& messages = MessageDatabase::instance();
    DialogueDatabase& dialogues = DialogueDatabase::instance();
    AbilityDatabase& abilities = AbilityDatabase::instance();
    CharacterDatabase& characters = CharacterDatabase::instance();
    EntityDatabase& entities = EntityDatabase::instance();
    SkillDatabase& skills = SkillDatabase::instance();
    WeatherDatabase& weathers = WeatherDatabase::instance();

  private:
    const std::map<int, Kelvane::TextLabel> savedItemTypes = messages.itemTypes;
    const std::map<std::string, DialogueDefinition> savedDialogues = dialogues.dialogues;
    const std::map<std::string, Ability> savedAbilities = abilities.abilities();
    const std::map<std::string, std::string> savedTags = characters.tagNames;
    const std::map<int, Kelvane::TextLabel> savedDamageTypes = messages.damageTypes;
    const std::map<int, std::string> savedWeaponTypes = messages.weaponTypes;
    const std::map<int, std::string> savedSlotIds = messages.equipmentSlotIds;
    const std::map<int, std::string> savedSlotNames = messages.equipmentSlotNames;
    const std::map<std::string, nlohmann::json> savedDefinitions = entities.definitions();
    const std::map<std::string, nlohmann::json> savedAnimations = entities.animations();
    const std::map<std::string, Skill> savedSkills = skills.skills();
    const std::map<std::string, Milestone> savedMilestones = skills.milestones();
    const std::map<std::string, Race> savedRaces = characters.races;
    const std::vector<ProductionAction> savedActions = characters.productionActions;
    const std::map<int, std::string> savedBehaviors = messages.aiBehaviors;
    const std::map<int, std::string> savedToolTypes = messages.toolTypes;
    const std::map<int, std::string> savedResourceTypes = messages.resourceTypes;
    const std::vector<WeatherDefinition> savedWeathers = weathers.definitions;
};

class EditorTest : public RecordingGpuTest
{
  protected:
    static constexpr std::uint32_t leftButton = 1;
    static constexpr std::uint32_t tabKey = 9;

    void SetUp() override
    {
        // Cases load the same pictures into a backend of their own; each file is decoded once.
        Kelvane::keepDecodedPictures(true);
        useScale(2.0f);
        const std::filesystem::path font = sourceRoot() / "data/mods/core_2/assets/fonts/romulus.ttf";
        ASSERT_TRUE(std::filesystem::exists(font)) << font;
        renderer.loadFont(0, font.string(), 16);
        renderer.initSpriteBatch();
        renderer.spriteBatch->begin();
        for (int image : {1, 2, 81, 82, 83, 91, 92, 93, 94, 95, 100, 101, 102, 110, 118})
            assets.uiImages[image] = namedTexture(editorImageTexture(image), 16, 16);
        // Sheet sizes as the core mod's: cells of 32 x 32 (items and glyphs), buttons of 16.
        addSheet(1, 16, 24, 32);
        addSheet(2, 4, 4, 16);
        addSheet(5, 16, 6, 32);
        addSheet(6, 16, 8, 32);
        addSheet(13, 8, 4, 32);
        addSheet(51, 4, 1, 16);
        options = EditorOptions::fromRegistries();
    }

    void TearDown() override
    {
        settings.resolution = savedResolution;
        settings.scaling = savedScaling;
        assets.uiImages = savedImages;
        assets.tileSheets = savedSheets;
        Kelvane::setClipboardSource({});
    }

    // s = 2 in a 1366-wide window; other scales in a window wide enough to use the scaling setting.
    void useScale(float scale)
    {
        settings.resolution = scale == 2.0f ? glm::ivec2{1366, 768} : glm::ivec2{1920, 1080};
        settings.scaling = scale;
    }

    void addSheet(int id, int columns, int rows, int cell)
    {
        assets.tileSheets[id] =
            Kelvane::TileSheet(namedTexture(editorSheetTexture(id), columns * cell, rows * cell), columns, rows);
    }

    // --- Input. Each call starts a frame of its own unless it says otherwise.
    void frame() { input.beginFrame(); }
    void press(std::uint32_t key)
    {
        frame();
        input.pressKey(key);
    }
    void releaseAll()
    {
        for (std::uint32_t key : {leftButton, static_cast<std::uint32_t>(SDLK_LCTRL), static_cast<std::uint32_t>(SDLK_LSHIFT),
                                  static_cast<std::uint32_t>('v')})
            input.releaseKey(key);
    }
    void typeText(const std::string& text)
    {
        frame();
        input.typeText(text);
    }
    void pasteText(const std::string& text)
    {
        Kelvane::setClipboardSource([text]() -> std::optional<std::string> { return text; });
        frame();
        input.pressKey(SDLK_LCTRL);
        input.pressKey('v');
    }

    // One frame of a panel: input at the pointer, then a draw from `origin`; returns the bottom drawn.
    float runFrame(BaseEntityInput& panel, glm::vec2 pointer = {-1.0f, -1.0f})
    {
        panel.handleInput(input, pointer);
        return drawPanel(panel);
    }
    float drawPanel(BaseEntityInput& panel)
    {
        glm::vec2 pen = origin;
        panel.draw(renderer, pen, 5.0f);
        return pen.y;
    }
    // Lays the panel out, then clicks the centre of the widget and lets the panel handle it.
    template <class Widget> void clickOn(BaseEntityInput& panel, const Widget& widget)
    {
        drawPanel(panel);
        clickAt(panel, widget.bounds.center());
    }
    void clickAt(BaseEntityInput& panel, glm::vec2 point)
    {
        press(leftButton);
        runFrame(panel, point);
        releaseAll();
    }
    // Types into whatever box of the panel holds the keyboard and ends the edit with Enter.
    void typeInto(BaseEntityInput& panel, const std::string& text)
    {
        typeText(text);
        runFrame(panel);
        press(SDLK_RETURN);
        runFrame(panel);
    }
    // Clicks the box, empties it and types the text, ending the edit with Enter.
    void retype(BaseEntityInput& panel, Kelvane::InputBox& box, const std::string& text)
    {
        clickOn(panel, box);
        press(SDLK_DELETE);
        runFrame(panel);
        typeInto(panel, text);
    }
    // The panel's own form: what its saveJson writes into an empty definition.
    static nlohmann::json formOf(BaseEntityInput& panel)
    {
        nlohmann::json form = nlohmann::json::object();
        panel.saveJson(form);
        return form;
    }
    // The editor's Tab: the panels in order, until one takes the focus.
    static void tab(const std::vector<BaseEntityInput*>& panels)
    {
        bool pass = false;
        for (BaseEntityInput* panel : panels)
            if (panel->focusNext(pass))
                return;
    }

    std::vector<Kelvane::QueuedQuad> quadsOf(std::uint32_t texture) const
    {
        std::vector<Kelvane::QueuedQuad> found;
        for (const Kelvane::QueuedQuad& quad : renderer.queuedQuads())
            if (quad.texture == texture)
                found.push_back(quad);
        return found;
    }
    void clearQueue() { renderer.spriteBatch->begin(); }

    // What the editor writes for a panel loaded from `stored` and saved again.
    static nlohmann::json roundTrip(BaseEntityInput& panel, const nlohmann::json& stored)
    {
        panel.resetPanel();
        panel.loadDefinition(stored);
        nlohmann::json saved = stored;
        panel.saveOnto(saved);
        return saved;
    }

    const glm::vec2 origin{20.0f, 700.0f};
    EditorRegistries registries;
    GlobalSettings& settings = GlobalSettings::instance();
    AssetRegistry& assets = AssetRegistry::instance();
    const glm::ivec2 savedResolution = settings.resolution;
    const float savedScaling = settings.scaling;
    const std::map<std::int32_t, Kelvane::Texture> savedImages = assets.uiImages;
    const std::map<std::int32_t, Kelvane::TileSheet> savedSheets = assets.tileSheets;
    Kelvane::Renderer renderer;
    Kelvane::InputManager input;
    EditorOptions options;
};

// Both documents in the failure message, compared as JSON values.
inline testing::AssertionResult sameJson(const nlohmann::json& actual, const std::string& expected)
{
    const nlohmann::json want = nlohmann::json::parse(expected);
    if (actual == want)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got " << actual.dump() << "\nwant " << want.dump();
}

// A disk that takes no more than `bytes` bytes of any file written while this lives, as a full disk does;
// the super-user meets it too, where a folder's permissions would not stop it.
class FileSizeLimit
{
  public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved{};
    void (*previousHandler)(int) = SIG_DFL;
};
