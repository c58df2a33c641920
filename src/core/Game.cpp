/*
 * Builds the program up and takes it down around two stores: `screens` owns the screen objects,
 * and the base class's screen list holds plain pointers to them in id order. start puts just the
 * loading screen in the list; addScreens, which that screen calls once its steps are done, adds
 * the rest. A restart empties the list and refills it from the same objects, while exitGame runs
 * the current screen's onExit before letting go. Factories therefore have to be set before
 * addScreens.
 */
#include "core/Game.h"

#include <nlohmann/json.hpp>

#include "Kelvane/app/IGameScreen.h"
#include "Kelvane/audio/AudioEngine.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/io/Http.h"
#include "Kelvane/io/UserFolders.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/render/TextureCache.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "core/LoadingScreen.h"
#include "core/ScreenId.h"
#include "core/ScreenSupport.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "platform/SteamWrapper.h"

namespace {

constexpr const char* windowTitle = "Tolvren 2";

// Anything but a JSON true counts as false: a missing viewport, a missing key, or a number such as
// 1. The type checks come first because get would throw on another type.
bool viewportFlag(const nlohmann::json& document, const char* key)
{
    if (!document.is_object())
        return false;
    const auto viewport = document.find("viewport");
    if (viewport == document.end() || !viewport->is_object())
        return false;
    const auto flag = viewport->find(key);
    return flag != viewport->end() && flag->is_boolean() && flag->get<bool>();
}

// Holds the place of a screen this build does not have, so that every other screen keeps its id.
class AbsentScreen final : public Kelvane::IGameScreen
{
  public:
    explicit AbsentScreen(int id) : id(id) {}

    void build() override {}
    void destroy() override {}
    void onEntry() override
    {
        Kelvane::getLogger("errors.log")->error("Screen {} is not part of this version of the game", id);
        auto* game = dynamic_cast<Game*>(getOwner());
        if (game && id != ScreenId::MainMenu && game->hasScreen(ScreenId::MainMenu))
            game->switchScreen(ScreenId::MainMenu);
    }
    void onExit() override {}
    // Without this the window could not even be closed.
    void input() override
    {
        if (getOwner())
            pollEvents(*getOwner());
    }
    void update(float) override {}
    void draw() override { clearFrame(); }

  private:
    int id;
};

} // namespace

unsigned int windowFlags(bool fullscreen, bool borderless)
{
    return (fullscreen ? Kelvane::WINDOW_FULLSCREEN : 0u) | (borderless ? Kelvane::WINDOW_BORDERLESS : 0u);
}

Game::Game() : factories(ScreenId::count), screens(ScreenId::count), absent(ScreenId::count, false)
{
}

Game::~Game()
{
    // The base destructor walks the screen list; the screens it holds die with this object first.
    getScreenList().destroyAll();
}

void Game::setScreenFactory(int screenId, ScreenFactory factory)
{
    // Other ids are silently ignored; the loading screen has its own setter.
    if (screenId > ScreenId::Loading && screenId < ScreenId::count)
        factories[static_cast<std::size_t>(screenId)] = std::move(factory);
}

bool Game::hasScreen(int screenId) const
{
    if (screenId < 0 || screenId >= ScreenId::count)
        return false;
    const auto index = static_cast<std::size_t>(screenId);
    // False until addOwned has filled the slot, even when a factory is already set.
    return screens[index] != nullptr && !absent[index];
}

void Game::setLoadingScreen(std::unique_ptr<Kelvane::IGameScreen> screen)
{
    screens[ScreenId::Loading] = std::move(screen);
}

void Game::start()
{
    // Before the window: creating it writes the settings file into the user folder.
    prepareUserFolders();
    createWindow();
    Kelvane::AudioEngine& audio = Kelvane::AudioEngine::instance();
    audio.init();
    AssetRegistry::instance().loadCoreAssets(audio);
    addLoadingScreen();
}

void Game::addLoadingScreen()
{
    // A screen given beforehand, or kept from before a restart, is used again.
    if (!screens[ScreenId::Loading])
        screens[ScreenId::Loading] = std::make_unique<LoadingScreen>();
    getScreenList().addScreen(screens[ScreenId::Loading].get());
    getScreenList().setCurrentIndex(ScreenId::Loading);
}

void Game::addScreens()
{
    for (int id = ScreenId::Loading + 1; id < ScreenId::count; ++id)
        addOwned(id);
}

void Game::addOwned(int screenId)
{
    const auto index = static_cast<std::size_t>(screenId);
    // A filled slot is left alone, so on a restart its factory does not run again and `absent`
    // keeps its value. A factory that returns null is treated like a missing one.
    if (!screens[index]) {
        if (factories[index])
            screens[index] = factories[index](*this);
        absent[index] = screens[index] == nullptr;
        if (absent[index])
            screens[index] = std::make_unique<AbsentScreen>(screenId);
    }
    // An id doubles as the position in the list, so the two must agree. Adding screen 1 before the
    // loading screen would find size 0 and stop here.
    if (getScreenList().size() != screenId)
        Kelvane::fatalError(
            fmt::format("Screen {} would be added as screen {}", screenId, getScreenList().size()));
    getScreenList().addScreen(screens[index].get());
}

void Game::createWindow()
{
    GlobalSettings& settings = GlobalSettings::instance();
    const unsigned int flags = windowFlags(viewportFlag(settings.document, "fullscreen"),
                                           viewportFlag(settings.document, "borderless"));
    window.create(windowTitle, settings.resolution.x, settings.resolution.y, flags, settings.display);

    // The window may come out in another size than asked for, so the size it reports goes back
    // into the settings.
    settings.resolution = {window.width, window.height};
    settings.windowSize = settings.resolution;
    nlohmann::json& resolution = settings.document["viewport"]["resolution"];
    resolution["w"] = window.width;
    resolution["h"] = window.height;
    settings.saveUnlessHeld();
    settings.displayCount = static_cast<int>(window.displays.size());
}

void Game::exitGame()
{
    if (exited)
        return;
    // Set before the teardown, so that an exit asked for from a screen's onExit returns at once.
    exited = true;
    GlobalSettings& settings = GlobalSettings::instance();
    if (settings.applyRequestedSize())
        settings.saveUnlessHeld();
    // Nothing may keep the thread pool's join waiting: the store's answers and running transfers end here.
    Kelvane::SteamWrapper::instance().shutdown();
    Kelvane::abortHttpTransfers();
    // onExit has to come before destroyAll: it is where the game screen saves its world.
    if (Kelvane::IGameScreen* screen = getCurrentScreen())
        screen->onExit();
    getScreenList().destroyAll();
    stopRunning();
}

void Game::restart()
{
    // The screens let go of their drawing objects while the old window's context still exists.
    getScreenList().destroyAll();
    window.destroy();
    createWindow();
    Kelvane::AudioEngine& audio = Kelvane::AudioEngine::instance();
    audio.init();
    // Textures belong to the context that went with the old window, so they are loaded anew.
    Kelvane::TextureCache::reloadAll();
    AssetRegistry::instance().loadCoreAssets(audio);
    // The same screen objects under the same ids; the start-up load is not run again.
    addLoadingScreen();
    addScreens();
    // The callback gives the rebuilt manager its pointer to this game's input again.
    Manager::instance().rebuild([this](Manager& manager) { manager.inputManager = &input; });
    switchScreen(hasScreen(ScreenId::Options) ? ScreenId::Options : ScreenId::MainMenu);
}
