#pragma once
// The animator's makers over the core mod in a scratch folder: a scratch mod "play_edits" that requires
// core_2, its files listed and written, and one maker of each kind; the animator screen at each
// resolution the game offers, drawn where the place of every text is noted.

#include "editors/EditorTestSupport.h"

#include <algorithm>
#include <functional>

#include "Kelvane/io/Files.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "core/WorldReset.h"
#include "data/mods/ModLoader.h"
#include "editors/animator/AbilityMaker.h"
#include "editors/animator/AnimationMaker.h"
#include "editors/animator/AnimatorScreen.h"
#include "ui/LayoutCheck.h"

namespace fs = std::filesystem;
inline constexpr const char* animatorScratchMod = "play_edits";

inline std::string animatorFileText(const fs::path& path)
{
    std::string text;
    Kelvane::readFile(path.string(), text);
    return text;
}

// A renderer that notes where each text lands, in the game's main font at its small size, ready for quads.
inline void readyToMeasure(MeasuringRenderer& renderer)
{
    const GlobalSettings& settings = GlobalSettings::instance();
    renderer.loadFont(0, AssetRegistry::instance().getFontPath(settings.mainFont), settings.mainFontSizeUiSmall);
    renderer.initSpriteBatch();
    renderer.spriteBatch->begin();
}

// The screen draws into `renderer` while this lives, then into its own again.
class MeasuredScreen
{
  public:
    explicit MeasuredScreen(AnimatorScreen& screen) : screen(screen)
    {
        readyToMeasure(renderer);
        screen.ui = &renderer;
    }
    ~MeasuredScreen() { screen.ui = &screen.uiRenderer; }
    MeasuredScreen(const MeasuredScreen&) = delete;
    MeasuredScreen& operator=(const MeasuredScreen&) = delete;

    MeasuringRenderer renderer;

  private:
    AnimatorScreen& screen;
};

class AnimatorFiles : public EditorTest
{
  protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        fs::create_directories(temp.root() / "data" / "mods" / animatorScratchMod);
        fs::create_directory_symlink(sourceRoot() / "data" / "mods" / "core_2", temp.root() / "data" / "mods" / "core_2");
        fs::create_directory_symlink(sourceRoot() / "data" / "Assets", temp.root() / "Assets");
        writeModJson(R"({"name": "play_edits", "mods_required": ["core_2"]})");
        AssetRegistry::instance().setCursorLoader(
            [](AssetRegistry::CursorTable&, std::int32_t, const std::string&, int, int) {});
        GlobalSettings::instance().mods = {"core_2"};
        resetWorldState();
        ModLoader::instance().loadMods({"core_2"});
        ModLoader::instance().currentMod = animatorScratchMod;
        options = EditorOptions::fromRegistries();
        abilities = std::make_unique<AbilityMaker>(options);
        animations = std::make_unique<AnimationMaker>(options);
    }
    void TearDown() override
    {
        ModLoader::instance().currentMod.clear();
        abilities.reset();
        animations.reset();
        resetWorldState();
        EditorTest::TearDown();
    }

    void writeModJson(const std::string& text) { Kelvane::writeFile(text, (modFolder() / "mod.json").string()); }
    fs::path modFolder() const { return temp.root() / "data" / "mods" / animatorScratchMod; }
    std::vector<std::string> filesOf(const std::string& folder) const
    {
        std::vector<std::string> names;
        if (fs::is_directory(modFolder() / folder))
            for (const auto& entry : fs::directory_iterator(modFolder() / folder))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void putFile(const std::string& folder, const std::string& name, const nlohmann::json& document)
    {
        fs::create_directories(modFolder() / folder);
        Kelvane::writeFile(document.dump(1, '\t'), (modFolder() / folder / name).string());
    }
    // `check` at each resolution the game offers, the window that size with its fonts and the screen
    // entered again; the window and fonts are put back afterwards, whatever failed.
    void atEachResolution(AnimatorScreen& screen, const std::function<void(glm::ivec2)>& check)
    {
        const glm::ivec2 resolution = settings.resolution;
        const glm::ivec2 windowSize = settings.windowSize;
        for (const auto& [index, size] : settings.resolutions) {
            SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
            settings.resolution = size;
            settings.windowSize = size;
            settings.applyFontDefaults();
            screen.onEntry();
            check(size);
        }
        settings.resolution = resolution;
        settings.windowSize = windowSize;
        settings.applyFontDefaults();
    }
    // A new ability with a name and one effect row.
    void startAbility(const std::string& name)
    {
        abilities->loadDefinition("");
        abilities->input.nameBox.text = name;
        abilities->input.addEffectRow("heal", nlohmann::json::array({2, 5}));
    }

    TempWorkFolder temp;
    EditorOptions options;
    std::unique_ptr<AbilityMaker> abilities;
    std::unique_ptr<AnimationMaker> animations;
};

