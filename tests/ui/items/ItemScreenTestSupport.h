#pragma once
// The item screens on the HUD's fixture: every interface picture and tile sheet the screens draw by
// number, the title and small fonts, item pictures per definition, and a player who wears, carries and
// acts (Equipment, Statistics, Actor). Beside it, three tools the screens' tests share:
// - ItemScreenInput feeds SDL events (pointer, buttons, keys, text) through the engine's event path and
//   runs frames in the game screen's order on a clock it advances, so a drag lasts as long as a player's;
// - expectTextsInBoxesAtEveryResolution draws a screen at each resolution the settings offer (interface
//   scales 2 to 6) and checks that each text, as its clip leaves it, stands inside its box;
// - takeItemLedger counts every place an item can be, so a test can tell an item duplicated, a unit lost
//   or gold made from nothing.

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL_events.h>
#include <gtest/gtest.h>

#include "Kelvane/app/FrameClock.h"
#include "Kelvane/app/IGameScreen.h"
#include "Kelvane/app/IMainGame.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Party.h"
#include "components/Stackable.h"
#include "components/Statistics.h"
#include "components/Weight.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/System.h"
#include "systems/items/ItemHelper.h"
#include "ui/LayoutCheck.h"
#include "ui/hud/HudTestSupport.h"
#include "ui/menu/MenuTabScreen.h"

class ItemScreenTest : public HudTest
{
  protected:
    // Item pictures of every definition share one sheet of 8 x 8 cells.
    static constexpr std::uint32_t kItemPictures = 2950;

    void SetUp() override
    {
        HudTest::SetUp();
        for (int image : itemScreenImages())
            assets.uiImages[image] = namedTexture(hudImage(image), 32, 32);
        for (int sheet : itemScreenSheets())
            assets.tileSheets[sheet] = Kelvane::TileSheet(namedTexture(hudSheet(sheet), 64, 64), 8, 8);
        for (int font : {1, 2, 3})
            renderer.loadFont(font, dejaVuPath, 12 + font);
        manager.addComponent(player, Equipment{});
        manager.addComponent(player, Statistics{});
        manager.addComponent(player, Name("player", "Player", "", "", ""));
    }

    void TearDown() override
    {
        for (int image : itemScreenImages())
            assets.uiImages.erase(image);
        for (int sheet : itemScreenSheets())
            assets.tileSheets.erase(sheet);
        assets.itemTileSheets = savedItemSheets;
        HudTest::TearDown();
    }

    // An item of the definition with its picture cell; a count above 0 makes it a stack.
    int addItem(const std::string& definition, int itemType, int image, int count = 0, float weight = 1.0f)
    {
        assets.itemTileSheets[definition] = itemPictures();
        const int item = manager.createEntity();
        manager.addComponent(item, Item(itemType, image));
        manager.addComponent(item, Name(definition, definition, "", "", ""));
        Weight itemWeight;
        itemWeight.weight = weight;
        manager.addComponent(item, itemWeight);
        if (count > 0) {
            Stackable stack;
            stack.count = count;
            manager.addComponent(item, stack);
        }
        return item;
    }

    Equipment& playerEquipment() { return manager.getComponent<Equipment>(player); }

    // Notes of the screens' content: the pictures and the sheets they draw by number.
    static std::vector<int> itemScreenImages()
    {
        return {1,   5,   6,   9,   21,  22,  23,  24,  25,  26,  27,  34,  91,  92,  100, 101, 102,
                123, 142, 143, 145, 147, 148, 149, 152, 153, 154, 155, 156, 157, 164, 165, 168};
    }
    static std::vector<int> itemScreenSheets()
    {
        return {2, 3, 4, 8, 12, 22, 25, 29, 30, 31, 32, 36, 37, 40, 45, 54, 55, 62};
    }

    // The sheet every item definition of the fixture shows its picture from.
    static Kelvane::TileSheet itemPictures()
    {
        return Kelvane::TileSheet(namedTexture(kItemPictures, 256, 256), 8, 8);
    }

    const AssetRegistry::SheetCopies savedItemSheets = assets.itemTileSheets;
};

// ---- Menu tab host ---------------------------------------------------------------------------------

// Drives a tab as the menu does.
class MenuTabHost : public System
{
  public:
    MenuTabHost(Manager& manager, MenuTabScreen& tab) : System(manager), tab(tab) {}
    int update(float elapsedMs) override { return tab.update(elapsedMs); }
    void input() override { tab.input(); }
    void drawUI(Kelvane::Renderer& renderer) override
    {
        tab.layout(menuContent(), renderer, GlobalSettings::instance().getUiScale());
        tab.drawUI(renderer);
    }
    // The menu's content panel for the window of the settings.
    static Kelvane::Rect menuContent()
    {
        const GlobalSettings& settings = GlobalSettings::instance();
        const float s = settings.getUiScale();
        const glm::vec2 window = settings.resolutionSize();
        return Kelvane::Rect(std::floor(4.0f * s), std::floor(4.0f * s), window.x - std::floor(7.0f * s),
                             window.y - std::floor(25.0f * s));
    }

  private:
    MenuTabScreen& tab;
};

// ---- Input driver ----------------------------------------------------------------------------------

// Runs frames the way the game does: the clock moves on, the systems update in fixed steps, the window's
// events reach the input manager through IMainGame::handleEvent, the systems take their input, then the
// interface is drawn. Points are interface coordinates (y up), as the screens use them.
class ItemScreenInput
{
  public:
    ItemScreenInput(Manager& manager, Kelvane::Renderer& renderer, glm::vec2 window)
        : manager(manager), renderer(renderer), window(window)
    {
        game.setFrameClock(clock);
        game.getScreenList().addScreen(&screen);
        game.switchScreen(0);
        savedInput = manager.inputManager;
        manager.inputManager = &game.input;
    }
    ~ItemScreenInput() { manager.inputManager = savedInput; }
    ItemScreenInput(const ItemScreenInput&) = delete;
    ItemScreenInput& operator=(const ItemScreenInput&) = delete;

    // The systems run each frame, in this order.
    void run(System& system) { systems.push_back(&system); }
    // Drawing of the test's own after the systems', in the same pass.
    std::function<void(Kelvane::Renderer&)> afterDraw;

    void moveTo(glm::vec2 point)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = static_cast<Sint32>(point.x);
        event.motion.y = static_cast<Sint32>(window.y - point.y);
        pending.push_back(event);
    }
    void press(int button = 1) { pending.push_back(buttonEvent(SDL_MOUSEBUTTONDOWN, button)); }
    void release(int button = 1) { pending.push_back(buttonEvent(SDL_MOUSEBUTTONUP, button)); }
    void keyDown(SDL_Keycode key) { pending.push_back(keyEvent(SDL_KEYDOWN, key)); }
    void keyUp(SDL_Keycode key) { pending.push_back(keyEvent(SDL_KEYUP, key)); }
    void type(const std::string& text)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        text.copy(event.text.text, sizeof(event.text.text) - 1);
        pending.push_back(event);
    }

    // One frame after `milliseconds` of play.
    void frame(std::uint32_t milliseconds = 17)
    {
        clock.now += milliseconds;
        game.input.beginFrame();
        game.update();
        Kelvane::beginFormatFrame();
        game.draw();
        Kelvane::endFormatFrame();
    }
    // A player's click: down in one frame, up in the next.
    void click(glm::vec2 at)
    {
        moveTo(at);
        press();
        frame();
        release();
        frame();
    }
    void tap(SDL_Keycode key)
    {
        keyDown(key);
        frame();
        keyUp(key);
        frame();
    }
    // Pressed at `from`, moved to `to` over `milliseconds` of frames, released there.
    void drag(glm::vec2 from, glm::vec2 to, std::uint32_t milliseconds = 300)
    {
        moveTo(from);
        press();
        frame();
        const int steps = static_cast<int>(milliseconds / 17) + 1;
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            moveTo(from + (to - from) * t);
            frame();
        }
        release();
        frame();
    }

    Kelvane::InputManager& input() { return game.input; }
    std::uint32_t now() const { return clock.now; }

  private:
    class DriverClock : public Kelvane::FrameClock
    {
      public:
        std::uint32_t ticks() override { return now; }
        void delay(std::uint32_t milliseconds) override { now += milliseconds; }
        std::uint32_t now = 0;
    };

    class DriverGame : public Kelvane::IMainGame
    {
      public:
        void onInit() override {}
        void start() override {}
        void addScreens() override {}
        void exit() override { stopRunning(); }
    };

    class DriverScreen : public Kelvane::IGameScreen
    {
      public:
        explicit DriverScreen(ItemScreenInput& driver) : driver(driver) {}
        void build() override {}
        void destroy() override {}
        void onEntry() override {}
        void onExit() override {}
        void input() override
        {
            for (const SDL_Event& event : driver.pending)
                driver.game.handleEvent(event);
            driver.pending.clear();
            for (System* system : driver.systems)
                system->input();
        }
        void update(float milliseconds) override
        {
            for (System* system : driver.systems)
                system->update(milliseconds);
        }
        void draw() override
        {
            driver.renderer.begin(glm::mat4(1.0f),
                                  Kelvane::Rect(0.0f, 0.0f, driver.window.x, driver.window.y));
            for (System* system : driver.systems)
                system->drawUI(driver.renderer);
            if (driver.afterDraw)
                driver.afterDraw(driver.renderer);
        }

      private:
        ItemScreenInput& driver;
    };

    static SDL_Event buttonEvent(Uint32 type, int button)
    {
        SDL_Event event{};
        event.type = type;
        event.button.button = static_cast<Uint8>(button);
        return event;
    }
    static SDL_Event keyEvent(Uint32 type, SDL_Keycode key)
    {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = key;
        return event;
    }

    Manager& manager;
    Kelvane::Renderer& renderer;
    glm::vec2 window;
    Kelvane::InputManager* savedInput = nullptr;
    DriverClock clock;
    // Before the game, which destroys its screens when it goes.
    DriverScreen screen{*this};
    DriverGame game;
    std::vector<System*> systems;
    std::vector<SDL_Event> pending;
};

// ---- Layout checker --------------------------------------------------------------------------------

// Draws with `draw` at every resolution of the settings (the interface scale follows it) on a measuring
// renderer; `boxes` names the boxes of that drawing, and every text must stand inside one of them as its
// clip leaves it. The resolution is put back afterwards.
inline void
expectTextsInBoxesAtEveryResolution(const std::function<void(Kelvane::Renderer&, glm::vec2 window)>& draw,
                                    const std::function<std::vector<Kelvane::Rect>(glm::vec2 window)>& boxes,
                                    const std::vector<int>& fonts = {0, 1, 2, 3, 5})
{
    GlobalSettings& settings = GlobalSettings::instance();
    const glm::ivec2 saved = settings.resolution;
    for (const auto& [index, resolution] : settings.resolutions) {
        settings.resolution = resolution;
        const glm::vec2 window(static_cast<float>(resolution.x), static_cast<float>(resolution.y));
        SCOPED_TRACE(std::to_string(resolution.x) + " x " + std::to_string(resolution.y) + " at scale " +
                     std::to_string(settings.getUiScale()));
        MeasuringRenderer measuring;
        for (int font : fonts)
            measuring.loadFont(font, dejaVuPath, 12 + font);
        measuring.initShaders();
        measuring.initSpriteBatch();
        measuring.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
        draw(measuring, window);
        expectTextsInBoxes(measuring.shown, boxes(window));
    }
    settings.resolution = saved;
}

// ---- Item ledger -----------------------------------------------------------------------------------

// Where every item is. Places: the slots and backpacks of the player and of every party member, the
// tiles of the loaded levels, the item sets and stocks of families and settlements, what crafters hold
// for their work and what orders not yet started were handed. An order's ingredients pass to its crafter
// when the work starts, so a started order is counted in the crafter only.
struct ItemLedger
{
    // Units by definition: a stack counts its count, any other item 1, stocks their amount.
    std::map<std::string, double> units;
    // Gold by holder: "entity <id>", "family <id>", "settlement <id>".
    std::map<std::string, std::int64_t> gold;
    // Which place holds each item id.
    std::map<int, std::string> places;
    // An id held in two places, a carried weight that is not the sum of what is carried.
    std::vector<std::string> faults;
};

inline ItemLedger takeItemLedger(Manager& manager)
{
    ItemLedger ledger;
    const auto count = [&](int item, const std::string& place) {
        if (item == 0)
            return;
        const auto [at, fresh] = ledger.places.try_emplace(item, place);
        if (!fresh) {
            ledger.faults.push_back("item " + std::to_string(item) + " is in " + at->second + " and in " +
                                    place);
            return;
        }
        const std::string definition = manager.has<Name>(item) ? manager.getComponent<Name>(item).definitionId
                                                               : "entity " + std::to_string(item);
        ledger.units[definition] +=
            manager.has<Stackable>(item) ? manager.getComponent<Stackable>(item).count : 1;
    };

    std::vector<int> holders;
    if (playerEntityId != 0 && manager.entities.contains(playerEntityId))
        holders.push_back(playerEntityId);
    for (const int entity : manager.getStorage<Party>().direct)
        if (entity != playerEntityId)
            holders.push_back(entity);
    for (int holder : holders) {
        if (!manager.has<Equipment>(holder))
            continue;
        const Equipment& equipment = manager.getComponent<Equipment>(holder);
        const std::string who = "entity " + std::to_string(holder);
        for (std::size_t slot = 0; slot < equipment.slots.size(); ++slot)
            count(static_cast<int>(equipment.slots[slot]), who + " slot " + std::to_string(slot));
        for (std::size_t entry = 0; entry < equipment.backpack.size(); ++entry)
            count(static_cast<int>(equipment.backpack[entry]), who + " backpack " + std::to_string(entry));
        ledger.gold[who] = equipment.gold;
        Equipment fresh = equipment;
        ItemHelper::recomputeCarriedWeight(manager, fresh);
        if (std::abs(fresh.carriedWeight - equipment.carriedWeight) > 1e-3f)
            ledger.faults.push_back(who + " carries " + std::to_string(equipment.carriedWeight) +
                                    " but its items weigh " + std::to_string(fresh.carriedWeight));
    }

    const RegionMap& map = RegionMap::instance();
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot) {
        const LocalMap* level = map.levelInSlot(slot);
        if (level == nullptr)
            continue;
        // Plain pointers over each column: tests are built unoptimised, and a property test takes a ledger
        // after every step, where each vector and stack accessor of a whole level's tiles was a call.
        const std::vector<LayerStack>* columns = level->tiles.data();
        const std::size_t width = level->tiles.size();
        for (std::size_t x = 0; x < width; ++x) {
            const LayerStack* column = columns[x].data();
            const std::size_t height = columns[x].size();
            for (std::size_t y = 0; y < height; ++y) {
                const std::size_t layers = column[y].size();
                if (layers == 0)
                    continue;
                const TileLayer* stack = column[y].data();
                for (std::size_t at = 0; at < layers; ++at)
                    if (stack[at].entityId != 0 && manager.has<Item>(stack[at].entityId))
                        count(stack[at].entityId, "tile " + std::to_string(x) + "," + std::to_string(y) +
                                                      " of level " + std::to_string(slot));
            }
        }
    }

    const FactionRegistry& factions = FactionRegistry::instance();
    for (const auto& [kind, table] :
         {std::pair<std::string, const std::map<int, Faction>*>{"family", &factions.families},
          std::pair<std::string, const std::map<int, Faction>*>{"settlement", &factions.settlements}})
        for (const auto& [id, faction] : *table) {
            const std::string who = kind + " " + std::to_string(id);
            for (unsigned item : faction.items)
                count(static_cast<int>(item), who + " items");
            for (const auto& [definition, amount] : faction.resources)
                ledger.units[definition] += amount;
            ledger.gold[who] = faction.wealth;
        }

    for (const int entity : manager.getStorage<Crafter>().direct)
        for (const auto& [definition, amount] : manager.getComponent<Crafter>(entity).ingredients)
            ledger.units[definition] += amount;
    for (const auto& [building, orders] : BuildingRegistry::instance().orders)
        for (const CraftingOrder& order : orders)
            if (!order.started && !order.done)
                for (const auto& [definition, amount] : order.ingredients)
                    ledger.units[definition] += amount;
    return ledger;
}

// What differs between two ledgers, as lines to read: units by definition and gold by holder, then the
// faults of the later one.
inline std::vector<std::string> ledgerChanges(const ItemLedger& before, const ItemLedger& after)
{
    std::vector<std::string> changes;
    std::map<std::string, std::pair<double, double>> units;
    for (const auto& [definition, amount] : before.units)
        units[definition].first = amount;
    for (const auto& [definition, amount] : after.units)
        units[definition].second = amount;
    for (const auto& [definition, amounts] : units)
        if (std::abs(amounts.first - amounts.second) > 1e-9)
            changes.push_back(definition + ": " + std::to_string(amounts.first) + " -> " +
                              std::to_string(amounts.second));
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> gold;
    for (const auto& [holder, amount] : before.gold)
        gold[holder].first = amount;
    for (const auto& [holder, amount] : after.gold)
        gold[holder].second = amount;
    for (const auto& [holder, amounts] : gold)
        if (amounts.first != amounts.second)
            changes.push_back(holder + " gold: " + std::to_string(amounts.first) + " -> " +
                              std::to_string(amounts.second));
    changes.insert(changes.end(), after.faults.begin(), after.faults.end());
    return changes;
}
