#pragma once
// The animator's makers over the core mod in a scratch folder: a scratch mod "play_edits" that requires
// core_2, its files listed and written, and one maker of each kind.

#include "editors/EditorTestSupport.h"

#include <algorithm>

#include "Kelvane/io/Files.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "core/WorldReset.h"
#include "data/mods/ModLoader.h"
#include "editors/animator/AbilityMaker.h"
#include "editors/animator/AnimationMaker.h"

namespace fs = std::filesystem;
inline constexpr const char* animatorScratchMod = "play_edits";

inline std::string animatorFileText(const fs::path& path)
{
    std::string text;
    Kelvane::readFile(path.string(), text);
    return text;
}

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

