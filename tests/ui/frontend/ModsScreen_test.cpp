/*
 * Tests the mods list at three levels: the list alone over a temporary folder, the screen inside a
 * game whose neighbouring screens only record, and the screen publishing through a recording store
 * client. Drawing lays out the rows and also handles clicks on them, so a test draws before it
 * reads a rectangle and finds rows by folder name, since each change can reorder them. The enabled
 * mods are shared state: the screen changes them in the settings and saves them at once, and the
 * tests compare memory with the file. A store answer passes through completeCall, runCallbacks and
 * one more input frame before the screen has acted on it.
 */
#include "ui/frontend/ModsScreen.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FrontEndTestSupport.h"
#include "Kelvane/app/AppTestSupport.h"
#include "Kelvane/log/LogCapture.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "data/mods/LoaderSupport.h"
#include "platform/RecordingStoreClient.h"
#include "platform/SteamWrapper.h"
#include "ui/frontend/MenuBackground.h"

using nlohmann::json;
using testing::HasSubstr;

namespace {

// The name of an entry is its folder name, not the "name" in its mod.json: writeMod("a") gives the
// entry "a" although the file says "a mod".
std::vector<std::string> namesOf(const std::vector<ModEntry>& entries)
{
    std::vector<std::string> names;
    for (const ModEntry& entry : entries)
        names.push_back(entry.name);
    return names;
}

// The path is relative, so the fixture's temporary work folder must be in place before this runs.
// An existing mod.json is overwritten, which the publishing tests use to reset a mod between
// cases.
void writeModJson(const std::string& folder, const std::string& text)
{
    std::filesystem::create_directories("data/mods/" + folder);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a list reads it.
    std::ofstream("data/mods/" + folder + "/mod.json") << text;
}

// Writes the keys whose absence would make the mod damaged, name, version and author, and a
// description. It stores no publish id, so such a mod counts as not yet published.
void writeMod(const std::string& folder, const std::string& author = "Someone")
{
    writeModJson(folder, json{{"name", folder + " mod"}, {"version", "1.0"}, {"author", author},
                              {"description", "About " + folder}}
                             .dump());
}

std::vector<std::string> modsInFile(const std::string& path)
{
    // A settings file that is missing, cut or without "mods" makes this throw, which fails the
    // calling test instead of giving an empty list.
    std::ifstream in(path);
    return json::parse(in).at("mods").get<std::vector<std::string>>();
}

class ModListTest : public ::testing::Test
{
  protected:
    // Declared before the list so that the temporary folder exists first and goes away last.
    TempWorkFolder folder;
    LogCapture log;
    ModList list{"data/mods"};
    const Kelvane::SteamWrapper& workshop = Kelvane::SteamWrapper::instance();
};

TEST_F(ModListTest, EnabledModsComeFirstInTheirOrderThenTheOthersByName)
{
    struct Case
    {
        const char* row;
        std::vector<std::string> folders;
        std::vector<std::string> enabled;
        std::vector<std::string> rows;
    };
    // In the first case the enabled mods keep the order core_2, b, a, which is not alphabetical,
    // and only the remaining c and d are sorted. In the third case the odd names must not lead to
    // a folder outside the mods folder, nor to the mods folder itself as "a/.." would.
    const Case cases[] = {
        {"every enabled mod found", {"d", "c", "b", "a", "core_2"}, {"core_2", "b", "a"}, {"core_2", "b", "a", "c", "d"}},
        // A missing enabled mod takes no place: no disabled row comes between enabled ones.
        {"an enabled mod missing", {"b", "c", "core_2"}, {"core_2", "x", "b"}, {"core_2", "b", "c"}},
        {"names that are no folder name", {"a", "core_2"}, {"core_2", "../core_2", "/tmp", "a/..", ""},
         {"core_2", "a"}},
        {"nothing enabled", {"b", "a"}, {}, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Folders of the previous case would otherwise appear as extra disabled rows.
        std::filesystem::remove_all("data");
        for (const std::string& name : c.folders)
            writeMod(name);
        // A folder without mod.json is no mod.
        std::filesystem::create_directories("data/mods/notes");

        // The same list serves all cases, so a rebuild has to replace the old entries and not add
        // to them.
        list.rebuild(c.enabled, workshop);

        EXPECT_EQ(namesOf(list.entries), c.rows);
    }
    EXPECT_THAT(log.text(), HasSubstr("Unable to load mod info for mod ../core_2"));
}

TEST_F(ModListTest, ADamagedModJsonGivesARowNamingTheDamageLoggedOnce)
{
    struct Case
    {
        const char* folder;
        const char* text;
        int message;
        const char* detail;
    };
    // 712 stands for a file that cannot be parsed or is no JSON object. 713 stands for an object
    // lacking a needed key, and the detail names that key; a value of the wrong type, such as the
    // author 5, counts as lacking too.
    const Case cases[] = {
        {"cut", "{\"name\": ", 712, ""},
        {"list", "[1, 2]", 712, ""},
        {"empty", "", 712, ""},
        {"no_version", R"({"name": "N", "author": "A"})", 713, "version"},
        {"number_author", R"({"name": "N", "version": "1", "author": 5})", 713, "author"},
        {"no_name", R"({"version": "1", "author": "A"})", 713, "name"},
    };
    for (const Case& c : cases)
        writeModJson(c.folder, c.text);
    writeMod("sound");

    list.rebuild({"core_2", "cut"}, workshop);
    // The second rebuild is deliberate: it finds the same damage again, and the log must still
    // hold one line for each mod.
    list.rebuild({"core_2", "cut"}, workshop);

    // The six damaged mods and "sound" make seven rows. core_2 is enabled but has no folder here,
    // so it adds none, and "cut" comes first.
    ASSERT_EQ(list.entries.size(), std::size(cases) + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const ModEntry& entry = list.entries[static_cast<std::size_t>(list.rowOf(c.folder))];
        EXPECT_EQ(entry.damageMessage, c.message);
        EXPECT_EQ(entry.damageDetail, c.detail);
        const std::string line = std::string("Unable to load mod info for mod ") + c.folder;
        const std::string text = log.text();
        ASSERT_NE(text.find(line), std::string::npos);
        // The search starts one character after the first hit, so finding nothing means the line
        // occurs exactly once.
        EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << "logged once, not on every rebuild";
    }
    EXPECT_FALSE(list.entries[static_cast<std::size_t>(list.rowOf("sound"))].damaged());
    EXPECT_EQ(list.entries.front().name, "cut") << "an enabled damaged mod keeps its place";
}

TEST_F(ModListTest, TheCoreModStaysEnabledAndFirstAndDamagedModsCanOnlyBeDisabled)
{
    for (const char* name : {"core_2", "a", "b", "c"})
        writeMod(name);
    writeModJson("broken", "{");
    const std::vector<std::string> enabled{"core_2", "a", "broken", "b"};
    list.rebuild(enabled, workshop);
    ASSERT_EQ(namesOf(list.entries), (std::vector<std::string>{"core_2", "a", "broken", "b", "c"}));

    // The direction is -1 for up and 1 for down. The partner is the folder name of the mod to swap
    // with, or nothing when the row has no such arrow.
    struct Case
    {
        int row;
        int direction;
        std::optional<std::string> partner;
    };
    const Case cases[] = {
        {0, -1, std::nullopt},   // the first row
        {0, 1, std::nullopt},    // core_2 never goes below another mod
        {1, -1, std::nullopt},   // nor does another mod go above it
        {1, 1, "broken"},        // a damaged mod is ordered like any other
        {3, -1, "broken"},
        {3, 1, std::nullopt},    // the last enabled row
        {4, -1, std::nullopt},   // a disabled row has no arrows
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.arrowPartner(c.row, c.direction, enabled), c.partner) << c.row << " " << c.direction;

    // Looks the row up by name and returns a copy, so the checks below cannot change the list.
    auto entry = [&](const char* name) { return list.entries[static_cast<std::size_t>(list.rowOf(name))]; };
    EXPECT_FALSE(ModList::canToggle(entry("core_2"), true));
    EXPECT_TRUE(ModList::canToggle(entry("a"), true));
    EXPECT_TRUE(ModList::canToggle(entry("broken"), true));
    EXPECT_TRUE(ModList::canToggle(entry("c"), false));
    // The second argument of canToggle says whether the mod is enabled now. The same damaged entry
    // can be switched off but not on again.
    ModEntry disabledBroken = entry("broken");
    EXPECT_FALSE(ModList::canToggle(disabledBroken, false));
}

// The screen in a 1366 x 768 window (scale 2), entered from a recording main menu, over a temporary
// user settings file and mods folder.
class ModsScreenTest : public FrontEndTest
{
  protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        // With music reported as playing, the shared menu background starts none during these
        // tests.
        MenuBackground::instance().setMusicPlaying([] { return true; });
        // The settings outlive a test, so their path, document and mods are kept for TearDown
        // before the file is moved into the temporary folder.
        savedPath = settings.settingsPath();
        savedDocument = settings.document;
        savedMods = settings.mods;
        settings.useFile((folder.root() / "user_settings.json").string());
        // Every picture gets a texture id of its own, 3000 plus the image number, so the quads of
        // different images can be told apart.
        for (int image : {93, 94, 95, 142, 143, 155, 156, 157})
            assets.uiImages[image] = picture(static_cast<std::uint32_t>(3000 + image), 8, 8);
        for (int sheet : {2, 30, 31})
            assets.tileSheets[sheet] =
                Kelvane::TileSheet(picture(static_cast<std::uint32_t>(3500 + sheet), 64, 64), 4, 4);
        // The highest label used here is 714, so the table needs 715 places before the labels are
        // assigned.
        messages.messages.resize(715);
        messages.messages[250] = Kelvane::TextLabel("Mods", Kelvane::WHITE, 0);
        messages.messages[251] = Kelvane::TextLabel("Edit", Kelvane::WHITE, 0);
        messages.messages[712] = Kelvane::TextLabel("Damaged: unreadable.", Kelvane::WHITE, 0);
        messages.messages[713] = Kelvane::TextLabel("Damaged: no \"{}\".", Kelvane::WHITE, 0);
        messages.messages[714] = Kelvane::TextLabel("Needs the store.", Kelvane::WHITE, 0);
        for (const char* name : {"core_2", "alpha", "beta", "gamma"})
            writeMod(name, std::string(name) == "core_2" ? "Official" : "Someone");
        writeModJson("broken", "{");
        settings.mods = {"core_2", "alpha", "beta"};
        // The enabled mods stand both in the settings object and in its JSON document. Both are
        // set before saving, so memory and file start out equal.
        settings.document["mods"] = settings.mods;
        settings.debugEnabled = false;
        ASSERT_TRUE(settings.save());

        game.setLoadingScreen(std::make_unique<RecordingScreen>());
        game.setScreenFactory(ScreenId::MainMenu, [](Game&) { return std::make_unique<RecordingScreen>(); });
        // The game owns the screen it gets; the fixture keeps only a plain pointer, taken before
        // ownership passes on. The factories must be registered before the screens are added and
        // entered below.
        game.setScreenFactory(ScreenId::MapMaker, [this](Game&) {
            auto made = std::make_unique<RecordingScreen>();
            editor = made.get();
            return made;
        });
        game.setScreenFactory(ScreenId::Mods, [this](Game&) {
            auto made = std::make_unique<ModsScreen>();
            screen = made.get();
            return made;
        });
        // Replaces the way into the real editors: it records which mod was asked for and switches
        // to the recording screen, so a test can check both.
        ModsScreen::setEditorOpener([this](Game& owner, const std::string& mod) {
            opened.push_back(mod);
            owner.switchScreen(ScreenId::MapMaker);
            return true;
        });
        game.addLoadingScreen();
        game.addScreens();
        game.switchScreen(ScreenId::Mods);
        // The first drawing fills the row rectangles that the tests click on.
        screen->draw();
    }

    void TearDown() override
    {
        // The opener captures this fixture and is set on the class, so it has to be removed before
        // the fixture is gone.
        ModsScreen::setEditorOpener({});
        settings.useFile(savedPath);
        settings.document = savedDocument;
        settings.mods = savedMods;
        for (int image : {93, 94, 95, 142, 143, 155, 156, 157})
            assets.uiImages.erase(image);
        for (int sheet : {2, 30, 31})
            assets.tileSheets.erase(sheet);
        FrontEndTest::TearDown();
    }

    // One frame of input without a click.
    void idle()
    {
        game.input.beginFrame();
        // This is the interface point (1, 1) in the top left corner, counted from the bottom of
        // the window.
        game.input.pointer = {1.0f, 767.0f};
        screen->input();
        // The input may have left the screen, and only the current screen is drawn.
        if (game.getCurrentScreen() == screen)
            screen->draw();
    }

    // One frame with a click at the point (interface coordinates): input, then the drawing that
    // handles the list's clicks.
    void click(glm::vec2 point)
    {
        game.input.beginFrame();
        game.input.pointer = {point.x, 768.0f - point.y};
        game.input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
        screen->input();
        // A button such as Edit can switch the screen during input. The key is released here as
        // well, so the press does not reach the next frame, and the screen left behind is not
        // drawn.
        if (game.getCurrentScreen() != screen) {
            game.input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
            return;
        }
        screen->draw();
        // A quiet frame lays the rows out as the list now stands.
        game.input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
        game.input.beginFrame();
        game.input.pointer = {1.0f, 1.0f};
        screen->draw();
    }

    static glm::vec2 centre(const Kelvane::Rect& rect) { return {rect.x() + rect.width / 2.0f, rect.y() + rect.height / 2.0f}; }
    // The layouts and the entries share one index. A negative row would turn into a huge index,
    // which makes at() throw rather than read outside the vector. Take the rectangle anew after
    // every click, since a click can move the rows.
    const ModsScreen::RowLayout& row(const char* name) const
    {
        return screen->rows.at(static_cast<std::size_t>(screen->mods.rowOf(name)));
    }
    std::vector<std::string> rowNames() const { return namesOf(screen->mods.entries); }

    Game game;
    ModsScreen* screen = nullptr;
    RecordingScreen* editor = nullptr;
    std::vector<std::string> opened;
    std::string savedPath;
    json savedDocument;
    std::vector<std::string> savedMods;
};

TEST_F(ModsScreenTest, TheBoxesEnableAndDisableForTheNextWorldButCoreStaysTicked)
{
    ASSERT_EQ(rowNames(), (std::vector<std::string>{"core_2", "alpha", "beta", "broken", "gamma"}));
    struct Case
    {
        const char* box;
        std::vector<std::string> mods;
        std::vector<std::string> rows;
    };
    // The cases build on each other. Disabling alpha takes it out of its place, and enabling it
    // again appends it, so it ends up after gamma instead of returning to the front. Disabled rows
    // stay sorted by name, which puts alpha before broken.
    const Case cases[] = {
        {"core_2", {"core_2", "alpha", "beta"}, {"core_2", "alpha", "beta", "broken", "gamma"}},
        {"gamma", {"core_2", "alpha", "beta", "gamma"}, {"core_2", "alpha", "beta", "gamma", "broken"}},
        {"alpha", {"core_2", "beta", "gamma"}, {"core_2", "beta", "gamma", "alpha", "broken"}},
        // A damaged mod cannot be enabled.
        {"broken", {"core_2", "beta", "gamma"}, {"core_2", "beta", "gamma", "alpha", "broken"}},
        {"alpha", {"core_2", "beta", "gamma", "alpha"}, {"core_2", "beta", "gamma", "alpha", "broken"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        click(centre(row(c.box).checkBox));
        EXPECT_EQ(settings.mods, c.mods);
        EXPECT_EQ(modsInFile(settings.settingsPath()), c.mods) << "each change is saved at once";
        EXPECT_EQ(screen->selection, 0) << "a box click selects nothing";
        EXPECT_EQ(rowNames(), c.rows);
    }
}

TEST_F(ModsScreenTest, ArrowsSwapAModWithTheEnabledModBesideItByName)
{
    // "lost" is enabled but has no folder: it has no row and no arrow skips over it.
    settings.mods = {"core_2", "lost", "alpha", "beta"};
    settings.document["mods"] = settings.mods;
    // Leaving and entering again makes the screen take up the mods set above, and the drawing then
    // lays out the new rows.
    game.switchScreen(ScreenId::MainMenu);
    game.switchScreen(ScreenId::Mods);
    screen->draw();
    ASSERT_EQ(rowNames(), (std::vector<std::string>{"core_2", "alpha", "beta", "broken", "gamma"}));
    // A width of 0 means that the row has no such arrow.
    EXPECT_EQ(row("core_2").upArrow.width, 0.0f);
    EXPECT_EQ(row("core_2").downArrow.width, 0.0f) << "the core mod is never moved below another";
    EXPECT_EQ(row("alpha").upArrow.width, 0.0f);
    EXPECT_EQ(row("beta").downArrow.width, 0.0f) << "the last enabled row";
    EXPECT_EQ(row("gamma").upArrow.width, 0.0f) << "a disabled row";

    // The swap has to go by name because rows and settings count differently. beta and alpha are
    // rows 2 and 1, but swapping places 2 and 1 of the settings would give core_2, alpha, lost,
    // beta. By name, "lost" keeps its place and only the two mods change.
    click(centre(row("beta").upArrow));
    EXPECT_EQ(modsInFile(settings.settingsPath()), (std::vector<std::string>{"core_2", "lost", "beta", "alpha"}));
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"core_2", "beta", "alpha", "broken", "gamma"}));
    click(centre(row("beta").downArrow));
    EXPECT_EQ(modsInFile(settings.settingsPath()), (std::vector<std::string>{"core_2", "lost", "alpha", "beta"}));
    EXPECT_EQ(settings.mods, modsInFile(settings.settingsPath()));
}

TEST_F(ModsScreenTest, TheEditButtonOpensTheChosenLocalModInTheEditors)
{
    struct Case
    {
        const char* mod;
        bool debug;
        bool offered;
    };
    // The core mod can be edited only with debug on, another sound local mod without it, and a
    // damaged mod not at all.
    const Case cases[] = {
        {"core_2", false, false}, {"core_2", true, true}, {"alpha", false, true}, {"broken", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mod) + (c.debug ? " with debug" : ""));
        settings.debugEnabled = c.debug;
        // A case that opened the editor has left the mods screen, so the next one enters it again
        // and draws to get fresh rows.
        if (game.getCurrentScreen() != screen) {
            game.switchScreen(ScreenId::Mods);
            screen->draw();
        }
        if (screen->selection != screen->mods.rowOf(c.mod))
            click(centre(row(c.mod).row));
        ASSERT_EQ(screen->selectedEntry()->name, c.mod);
        EXPECT_EQ(screen->editOffered(), c.offered);
        opened.clear();
        // The click is made even where the button is not offered, to show that it then opens
        // nothing and the mods screen stays current.
        click(centre(screen->editButton));
        EXPECT_EQ(opened, c.offered ? std::vector<std::string>{c.mod} : std::vector<std::string>{});
        EXPECT_EQ(game.getCurrentScreen() == editor, c.offered);
    }
    settings.debugEnabled = false;
}

// The files of a mod that the last load left out are named with the mod, not only in errors.log.
TEST_F(ModsScreenTest, TheChosenModNamesTheFilesTheLastLoadCouldNotRead)
{
    messages.messages.resize(819);
    messages.messages[818] = Kelvane::TextLabel("Left out: {}", Kelvane::WHITE, 0);
    // This list is shared by the whole program and is emptied again below. Of its three paths two
    // belong to alpha; the expected text joins them with a comma and leaves out the
    // "data/mods/alpha/" in front.
    unreadModFiles() = {"data/mods/alpha/entities/jar.json", "data/mods/beta/entities/pot.json",
                        "data/mods/alpha/building_maps/hut.smap"};
    std::vector<std::string> drawn;
    // The observer is set on the renderer class and refers to a local vector, so it must be
    // removed before the test returns.
    Kelvane::Renderer::observeTexts([&](const std::string& text, const Kelvane::Rect&) { drawn.push_back(text); });
    click(centre(row("alpha").row));
    // The click has drawn frames of its own, and only the texts of the next drawing should count.
    drawn.clear();
    screen->draw();
    Kelvane::Renderer::observeTexts({});
    unreadModFiles().clear();
    EXPECT_THAT(drawn, testing::Contains(std::string("Left out: entities/jar.json, building_maps/hut.smap")));
    EXPECT_THAT(drawn, testing::Not(testing::Contains(HasSubstr("pot.json")))) << "another mod's file";
}

TEST_F(ModsScreenTest, RowTextsAndButtonsStayInsideTheirRowsAndPanel)
{
    std::vector<std::pair<std::string, Kelvane::Rect>> drawn;
    Kelvane::Renderer::observeTexts([&](const std::string& text, const Kelvane::Rect& area) { drawn.emplace_back(text, area); });
    for (glm::ivec2 size : {glm::ivec2{1366, 768}, glm::ivec2{1600, 900}, glm::ivec2{1920, 1080}, glm::ivec2{2560, 1440}}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        settings.resolution = size;
        game.switchScreen(ScreenId::MainMenu);
        // The layout is built anew for the changed resolution while another screen is current, and
        // entering afterwards fills the list.
        screen->build();
        game.switchScreen(ScreenId::Mods);
        // Texts of the previous window size could otherwise satisfy the search below.
        drawn.clear();
        screen->draw();
        ASSERT_EQ(screen->rows.size(), 5u);
        for (std::size_t i = 0; i < screen->rows.size(); ++i) {
            const ModEntry& entry = screen->mods.entries[i];
            const Kelvane::Rect& rowRect = screen->rows[i].row;
            SCOPED_TRACE(entry.name);
            // A damaged mod has no readable document, so its row shows the folder name, and the
            // damage message takes the place of the author.
            const std::string name = entry.damaged() ? entry.name : entry.document["name"].get<std::string>();
            const std::string second = entry.damaged() ? "Damaged: unreadable." : entry.document["author"].get<std::string>();
            for (const std::string& text : {name, second}) {
                // The text alone is not enough, since alpha, beta and gamma have the same author;
                // the top of the text must also lie in this row. A text up to 1 above the row is
                // still found, and the bounds check then reports it with its position.
                const auto found = std::find_if(drawn.begin(), drawn.end(), [&](const auto& d) {
                    return d.first == text && d.second.y() >= rowRect.y() - 1.0f && d.second.y() < rowRect.y() + rowRect.height;
                });
                ASSERT_NE(found, drawn.end()) << text;
                const Kelvane::Rect& area = found->second;
                EXPECT_TRUE(area.x() >= rowRect.x() && area.x() + area.width <= rowRect.x() + rowRect.width &&
                            area.y() >= rowRect.y() && area.y() + area.height <= rowRect.y() + rowRect.height)
                    << text << " at " << area.x() << ", " << area.y() << " size " << area.width << " x " << area.height
                    << " in the row at " << rowRect.x() << ", " << rowRect.y() << " size " << rowRect.width << " x "
                    << rowRect.height;
            }
            for (const Kelvane::Rect& part : {screen->rows[i].icon, screen->rows[i].checkBox}) {
                EXPECT_GE(part.x(), rowRect.x());
                EXPECT_LE(part.x() + part.width, rowRect.x() + rowRect.width);
                EXPECT_GE(part.y(), rowRect.y());
                EXPECT_LE(part.y() + part.height, rowRect.y() + rowRect.height);
            }
        }
        for (const Kelvane::Rect& button : {screen->editButton, screen->publishButton}) {
            EXPECT_GE(button.x(), screen->panel.x());
            EXPECT_LE(button.x() + button.width, screen->panel.x() + screen->panel.width);
        }
    }
    Kelvane::Renderer::observeTexts({});
    // The settings are shared between tests, so the usual window size is put back.
    settings.resolution = {1366, 768};
}

// The same screen over a store client that runs: a recording one, with its wrapper.
class ModsPublishTest : public ModsScreenTest
{
  protected:
    void SetUp() override
    {
        ModsScreenTest::SetUp();
        // The notices are collected in order, so a test can count them as well as read them.
        wrapper.setNoticeSink([this](const std::string& text) { notices.push_back(text); });
        wrapper.start(true);
        // Starting the wrapper may already have called the store; the tests look only at what
        // follows.
        store.clearCalls();
        // The screen keeps a plain pointer to the wrapper, and entering the screen again rebuilds
        // its list with it.
        screen->workshop = &wrapper;
        game.switchScreen(ScreenId::MainMenu);
        game.switchScreen(ScreenId::Mods);
        screen->draw();
    }

    void TearDown() override
    {
        // Members of this fixture are destroyed before those of its base, so the wrapper goes
        // before the game and its screen. Clearing the pointer keeps the screen from holding one
        // to a destroyed wrapper.
        screen->workshop = nullptr;
        ModsScreenTest::TearDown();
    }

    void choose(const char* mod)
    {
        click(centre(row(mod).row));
        // A failed assertion here ends only this helper; the calling test goes on.
        ASSERT_EQ(screen->selectedEntry()->name, mod);
    }

    // Calls are compared as whole strings, arguments included, so a call with another id does not
    // match.
    bool called(const std::string& call) const
    {
        return std::find(store.calls().begin(), store.calls().end(), call) != store.calls().end();
    }

    static std::string modText(const char* mod)
    {
        // Binary mode keeps line ends as they are, so comparing two texts compares the bytes of
        // the files.
        std::ifstream in(std::string("data/mods/") + mod + "/mod.json", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The wrapper refers to the store, so the store is declared first and destroyed last.
    platform::RecordingStoreClient store;
    Kelvane::SteamWrapper wrapper{store};
    std::vector<std::string> notices;
};

TEST_F(ModsPublishTest, ANewItemIsCreatedThenItsIdWrittenIntoTheModItWasStartedFor)
{
    struct Case
    {
        const char* row;
        std::optional<json> storedId;
        platform::CreateItemResult created;
        bool rebuildMeanwhile;
    };
    // The first value is the store's result and the second the id of the new item. In the last
    // case the result is not the success code and the id stays 0.
    const Case cases[] = {
        {"created", std::nullopt, {platform::storeResultOk, 777, false}, false},
        {"a stored id of 0 counts as unpublished", json(0), {platform::storeResultOk, 778, false}, false},
        {"the list reordered while the store answers", std::nullopt, {platform::storeResultOk, 779, false}, true},
        {"the creation failed", std::nullopt, {15, 0, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        json document = {{"name", "gamma mod"}, {"version", "1.0"}, {"author", "Someone"}, {"description", "About gamma"}};
        if (c.storedId)
            document["steam_publish_id"] = *c.storedId;
        // Written with an indent of 4, while the screen writes tabs, so even a rewrite with equal
        // content would show in the comparison after a failed creation.
        writeModJson("gamma", document.dump(4));
        const std::string before = modText("gamma");
        const std::string alphaBefore = modText("alpha");
        game.switchScreen(ScreenId::MainMenu);
        game.switchScreen(ScreenId::Mods);
        screen->draw();
        choose("gamma");
        store.clearCalls();

        click(centre(screen->publishButton));
        ASSERT_TRUE(called("createItem(480, 0)"));
        EXPECT_TRUE(screen->publishing);
        if (c.rebuildMeanwhile) {
            // The enabled mods go from core_2, alpha, beta to core_2, beta, gamma, which moves
            // gamma from row 4 to row 2 and leaves broken in row 4. The answer must reach gamma by
            // what was remembered at the start, not by its old row.
            click(centre(row("gamma").checkBox));
            click(centre(row("alpha").checkBox));
            ASSERT_NE(screen->mods.rowOf("gamma"), 4);
        }
        // The answer is queued for the pending call, delivered by the callbacks and then taken up
        // by the screen in its next frame; leaving out a step would leave the screen waiting.
        store.completeCall(store.lastHandle(), c.created);
        store.runCallbacks();
        idle();

        if (c.created.publishedFileId == 0) {
            EXPECT_FALSE(screen->publishing);
            EXPECT_FALSE(called("startItemUpdate(480, 0)")) << "nothing is sent for an item that does not exist";
            EXPECT_EQ(modText("gamma"), before) << "the player's mod.json is left as it was";
            continue;
        }
        const std::string id = std::to_string(c.created.publishedFileId);
        EXPECT_TRUE(called("startItemUpdate(480, " + id + ")"));
        EXPECT_TRUE(screen->publishing) << "until the update is answered";
        // The whole document must survive with only the id added or, for a stored 0, replaced. The
        // JSON type sorts its keys, so both texts have the same order.
        json expected = document;
        expected["steam_publish_id"] = c.created.publishedFileId;
        EXPECT_EQ(modText("gamma"), expected.dump(1, '\t'));
        EXPECT_EQ(modText("alpha"), alphaBefore);

        // The last handle now belongs to the update that followed the creation, no longer to the
        // creation itself.
        store.completeCall(store.lastHandle(), platform::SubmitItemUpdateResult{platform::storeResultOk, false});
        store.runCallbacks();
        idle();
        EXPECT_FALSE(screen->publishing);
        // The entry in memory must know the id too, not only the file.
        EXPECT_EQ(screen->mods.entries[static_cast<std::size_t>(screen->mods.rowOf("gamma"))].document["steam_publish_id"],
                  c.created.publishedFileId);
    }
}

TEST_F(ModsPublishTest, APublishedModIsUpdatedAndTheAnswerTold)
{
    struct Case
    {
        const char* row;
        platform::SubmitItemUpdateResult answer;
        const char* notice;
    };
    const Case cases[] = {
        {"updated", {platform::storeResultOk, false}, "Mod updated successfully."},
        {"the legal agreement", {platform::storeResultOk, true}, "Steam Legal Agreement"},
        {"refused", {9, false}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // The stored id 808 makes this an update, so no item may be created and the id must appear
        // in the update call.
        writeModJson("gamma", R"({"name": "gamma mod", "version": "1.0", "author": "Someone", "steam_publish_id": 808})");
        const std::string before = modText("gamma");
        game.switchScreen(ScreenId::MainMenu);
        game.switchScreen(ScreenId::Mods);
        screen->draw();
        choose("gamma");
        store.clearCalls();
        // The count of exactly one notice below holds for this case alone.
        notices.clear();

        click(centre(screen->publishButton));
        EXPECT_FALSE(called("createItem(480, 0)"));
        EXPECT_TRUE(called("startItemUpdate(480, 808)"));
        EXPECT_TRUE(screen->publishing);
        store.completeCall(store.lastHandle(), c.answer);
        store.runCallbacks();
        idle();

        EXPECT_FALSE(screen->publishing);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_THAT(notices[0], HasSubstr(c.notice));
        EXPECT_EQ(modText("gamma"), before) << "an update writes nothing into mod.json";
    }
}

TEST_F(ModsPublishTest, TheButtonIsOfferedOnlyForThePlayersOwnLocalModsWithTheStoreRunning)
{
    struct Case
    {
        const char* mod;
        bool storeRuns;
        bool offered;
    };
    // The same mod appears with and without a running store, which shows that the store decides in
    // the last case and the mod itself in the two before it.
    const Case cases[] = {
        {"alpha", true, true}, {"core_2", true, false}, {"broken", true, false}, {"alpha", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mod) + (c.storeRuns ? "" : " without the store"));
        platform::RecordingStoreClient otherStore;
        // A client that refuses to start gives a wrapper that exists but does not run.
        otherStore.answers.starts = false;
        Kelvane::SteamWrapper stopped(otherStore);
        stopped.start(true);
        screen->workshop = c.storeRuns ? &wrapper : &stopped;
        choose(c.mod);
        store.clearCalls();
        // The attempt to start may have been recorded, so it is dropped; the publish click must
        // then add no call.
        otherStore.clearCalls();

        EXPECT_EQ(screen->publishOffered(), c.offered);
        click(centre(screen->publishButton));
        EXPECT_EQ(screen->publishing, c.offered);
        EXPECT_EQ(called("createItem(480, 0)"), c.offered);
        EXPECT_TRUE(otherStore.calls().empty()) << "no store, no call";
        if (screen->publishing) {
            // A failed creation ends the publishing without writing an id, so the next case starts
            // idle and alpha stays unpublished.
            store.completeCall(store.lastHandle(), platform::CreateItemResult{15, 0, false});
            store.runCallbacks();
            idle();
        }
        // The stopped wrapper ends with this round of the loop, so the screen gets back the one
        // that lives as long as the fixture.
        screen->workshop = &wrapper;
    }
}

} // namespace
