#pragma once
// Loading assets headless: the mixer on SDL's dummy driver, textures through a recording backend,
// and the small fixture mods under tests/fixtures/mods.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Kelvane/audio/AudioEngine.h"
#include "Kelvane/audio/AudioTestSupport.h"
#include "Kelvane/io/Json.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "SourceTree.h"
#include "data/assets/AssetRegistry.h"

inline std::string fixtureModFolder(const std::string& name)
{
    return (sourceRoot() / "tests" / "fixtures" / "mods" / name).lexically_normal().string();
}

class AssetLoadingTest : public RecordingGpuTest
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(sdl.ok) << SDL_GetError();
        engine = std::make_unique<Kelvane::AudioEngine>();
        engine->init();
        ASSERT_TRUE(engine->isOpen());
    }
    void TearDown() override
    {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        engine.reset();
    }

    // The fixture mod's own "assets.json", as the mod loader hands it over.
    void loadMod(const std::string& name, bool coreMod)
    {
        registry.document = nlohmann::json();
        ASSERT_TRUE(Kelvane::readJsonFile(registry.document, fixtureModFolder(name) + "/assets.json"));
        registry.loadAssetsJson(fixtureModFolder(name), *engine, coreMod);
    }

    // Any document, read as if it were the named fixture mod's.
    void loadDocument(const nlohmann::json& document, bool coreMod, const std::string& name = "sample_core")
    {
        registry.document = document;
        registry.loadAssetsJson(fixtureModFolder(name), *engine, coreMod);
    }

    SdlAudioScope sdl;
    std::unique_ptr<Kelvane::AudioEngine> engine;
    AssetRegistry registry;
};
