/*
 * Brings up the singletons that later screens rely on and connects them through hooks.
 * startServices does the bulk: store, texts, hooks, weather, HTTP, version check and tutorial;
 * finishStartUpServices then places the toasts and registers the link listeners. Each hook
 * function takes a copy of the current service struct, fills its own fields and sets the whole
 * struct back, so the hooks add up; starting from an empty struct would wipe those set earlier.
 * The hooks capture nothing and look up the singletons or playerEntityId when called, so they
 * follow later changes.
 */
#include "core/StartUpServices.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include <curl/curl.h>

#include "Kelvane/audio/AudioEngine.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/widgets/ToastList.h"
#include "Kelvane/widgets/WebLinkListener.h"
#include "components/Achievements.h"
#include "core/FrontEndBackdrop.h"
#include "core/Tutorial.h"
#include "core/WorldClock.h"
#include "core/WorldMapListener.h"
#include "core/maps/RegionMap.h"
#include "data/artifacts/ArtifactData.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/mods/ModLoader.h"
#include "data/portraits/PortraitDatabase.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/ComponentTextSources.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/MessageLog.h"
#include "data/world/WeatherDatabase.h"
#include "data/world/RegionListLock.h"
#include "data/world/WorldEventRegistry.h"
#include "platform/AchievementTable.h"
#include "platform/SteamWrapper.h"

namespace {

constexpr float toastLifetimeMs = 15000.0f;
constexpr int toastBackgroundImage = 133;

bool httpInitialised = false;

// Owns both listeners; the event registry is handed only bare pointers to them.
struct LinkListeners
{
    std::unique_ptr<WorldMapListener> worldMap;
    std::unique_ptr<WebLinkListener> web;
};

// Registered listeners must outlive every dispatch, so they live until the process ends.
LinkListeners& linkListeners()
{
    static LinkListeners listeners;
    return listeners;
}

void startStore(const GlobalSettings& settings)
{
    Kelvane::SteamWrapper& steam = Kelvane::SteamWrapper::instance();
    // A store that is already started keeps the sink and the achievement rule it has.
    if (steam.started)
        return;
    // The sink is set before start, so a notice raised while the store starts already has a way to
    // the toast list.
    steam.setNoticeSink([](const std::string& text) { Kelvane::ToastList::instance().add(text); });
    steam.start(settings.debugEnabled);
    // A character that used the cheat console, or a game with other mods, earns no achievements.
    AchievementTable::instance().mayReport = [] {
        Manager& manager = Manager::instance();
        const int player = playerEntityId;
        // Player 0 means there is no player yet. The id is looked up in the registry before its
        // components are asked for, and without a player only the mod list decides.
        if (player != 0 && manager.entities.contains(player) && manager.has<Achievements>(player) &&
            manager.getComponent<Achievements>(player).cheatUsed)
            return false;
        return onlyCoreContentLoaded();
    };
}

} // namespace

bool onlyCoreContentLoaded()
{
    const std::vector<std::string>& mods = ModLoader::instance().modList;
    // An empty list counts as core content. One entry passes only if it is coreModName; the core
    // plus one other mod makes two and fails.
    return mods.empty() || (mods.size() == 1 && mods.front() == coreModName);
}

namespace {

void startTexts()
{
    MessageDatabase& messages = MessageDatabase::instance();
    if (messages.started)
        return;
    messages.started = true;
    MessageLog::instance();
    installComponentTextSources([](const std::string& definitionId) {
        return EntityTemplates::instance().getNameText(definitionId);
    });
}

void startWeather()
{
    WeatherDatabase& weather = WeatherDatabase::instance();
    if (weather.started)
        return;
    weather.started = true;
    // The entity templates start under the weather database's flag, so they too are started once
    // from here.
    EntityTemplates::instance().start();
}

// Spawning reads the date and minute of the world clock.
void startClock()
{
    WorldClock& clock = WorldClock::instance();
    if (clock.started)
        return;
    clock.started = true;
    EntityServices services = EntityDatabase::instance().services();
    services.worldTime = [] {
        // Read at each call, so a spawn gets the date of its own moment and not that of the start.
        const WorldClock& now = WorldClock::instance();
        return WorldTime{now.year, now.day, now.minute};
    };
    EntityDatabase::instance().setServices(services);
}

} // namespace

void startServices()
{
    GlobalSettings& settings = GlobalSettings::instance();
    Kelvane::AudioEngine::instance().init();
    startStore(settings);
    EntityDatabase::instance().started = true;
    AssetRegistry::instance().started = true;
    Kelvane::getLogger("", settings.debugEnabled);
    startTexts();
    settings.started = true;
    startServiceHooks();
    ArtifactData::instance().started = true;
    startWeather();
    WorldEventRegistry::instance();
    // The version check may reach the network from a pool worker: the library must be set up first.
    initialiseHttp();
    frontEndBackdrop().startVersionCheck();
    SkillDatabase::instance().buildExperienceTable();
    // The first use of the instance reads both tutorial files; load then builds its tables from
    // them.
    Tutorial::instance().load();
}

void startServiceHooks()
{
    startClock();
    startRegionMap();
    startPlayerEntity();
    startPortraits();
}

void startRegionMap()
{
    RegionMap::instance();
    EntityServices services = EntityDatabase::instance().services();
    services.addUniqueEntity = [](const std::string& definitionId) {
        RegionMap::instance().worldChanges.addUniqueEntity(definitionId);
    };
    services.currentRegion = [] { return RegionMap::instance().regionIndex; };
    services.regionResources = [](int region) -> std::optional<RegionResources> {
        const WorldRegions& world = RegionMap::instance().worldRegions;
        // Held until the result is built, so the list cannot change under a writer's lock between
        // the range check and the reading of the record.
        std::shared_lock guard(regionListLock());
        // The sign is tested before the cast, which would turn -1 into a huge index. With 10
        // regions 0 to 9 pass, while -1 and 10 give no resources.
        if (region < 0 || static_cast<std::size_t>(region) >= world.regions.size())
            return std::nullopt;
        const WorldRegion& record = world.getRegion(region);
        return RegionResources{record.features.names(), record.specialLocation};
    };
    services.pushLayer = [](const TileLayer& layer, const Kelvane::GridPosition& position) {
        RegionMap::instance().pushLayer(layer, position);
    };
    EntityDatabase::instance().setServices(services);
    ModLoader::instance().setWorldChangesClearer([] { RegionMap::instance().worldChanges.clear(); });
}

void startPortraits()
{
    EntityServices services = EntityDatabase::instance().services();
    services.randomPortrait = [](const std::string& definitionId, const std::string& race, const std::string& subrace,
                                 int gender) {
        // The database keeps the parts it selected: history tasks that spawn take turns.
        static std::mutex portraitTurn;
        // The mutex is static, so every call of the hook shares it, and it is held until the
        // portrait has been drawn.
        std::lock_guard guard(portraitTurn);
        return PortraitDatabase::instance().randomPortrait(definitionId, race, subrace, gender);
    };
    EntityDatabase::instance().setServices(services);
}

void startPlayerEntity()
{
    EntityServices services = EntityDatabase::instance().services();
    services.playerEntity = [] { return playerEntityId.load(); };
    EntityDatabase::instance().setServices(services);
    // Without these the player's health and stamina limits never followed its endurance and passives,
    // and timed effects were measured against minute 0.
    setDerivedStatisticsServices({[] { return playerEntityId.load(); },
                                  [] { return WorldClock::instance().minute; }});
    // Without the player the skills never unlocked a milestone nor told a level gained: a new
    // character's chosen skills gave none of their first abilities.
    SkillServices skills = SkillDatabase::instance().services();
    skills.playerEntity = [] { return playerEntityId.load(); };
    // The skill code knows only the base Kelvane::Manager, while the limits are computed on the
    // game's own Manager. Any other kind of manager is passed over without an error.
    skills.updateMaxHealth = [](Kelvane::Manager& manager, int entity) {
        if (auto* game = dynamic_cast<Manager*>(&manager))
            updateMaxHealth(*game, entity);
    };
    skills.updateMaxStamina = [](Kelvane::Manager& manager, int entity) {
        if (auto* game = dynamic_cast<Manager*>(&manager))
            updateMaxStamina(*game, entity);
    };
    SkillDatabase::instance().setServices(skills);
}

void finishStartUpServices()
{
    // Does nothing when startServices already succeeded with it; after a failure there this is a
    // second attempt.
    initialiseHttp();
    const GlobalSettings& settings = GlobalSettings::instance();
    Kelvane::ToastList& toasts = Kelvane::ToastList::instance();
    toasts.lifetime = toastLifetimeMs;
    // At a resolution of 1920 by 1080 the anchor is x 1920 and y 635, since 1080 / 1.7 is 635.29
    // and is rounded down to a whole pixel.
    toasts.anchor = {std::floor(static_cast<float>(settings.resolution.x)),
                     std::floor(static_cast<float>(settings.resolution.y) / 1.7f)};
    toasts.background = AssetRegistry::instance().getUiImage(toastBackgroundImage);
    Manager::instance();
    registerLinkListeners();
}

void registerLinkListeners()
{
    LinkListeners& listeners = linkListeners();
    // The world map listener doubles as the mark that both were registered.
    if (listeners.worldMap)
        return;
    listeners.worldMap = std::make_unique<WorldMapListener>(Manager::instance());
    listeners.web = std::make_unique<WebLinkListener>();
    LinkEventRegistry::instance().addListener("worldMap", listeners.worldMap.get());
    LinkEventRegistry::instance().addListener("webLink", listeners.web.get());
}

WorldMapListener* worldMapListener()
{
    return linkListeners().worldMap.get();
}

void initialiseHttp()
{
    if (httpInitialised)
        return;
    const CURLcode result = curl_global_init(CURL_GLOBAL_ALL);
    // A failure is logged and leaves the flag false, so cleanUpHttp skips its work and the next
    // initialiseHttp tries again.
    if (result != CURLE_OK) {
        Kelvane::getLogger("errors.log")
            ->error("Unable to initialise libcurl: {}", curl_easy_strerror(result));
        return;
    }
    httpInitialised = true;
}

void cleanUpHttp()
{
    if (!httpInitialised)
        return;
    curl_global_cleanup();
    // Clearing the flag keeps one clean-up to each successful set-up and lets the library be
    // initialised again later.
    httpInitialised = false;
}
