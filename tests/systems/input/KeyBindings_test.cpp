/*
 * Checks how KeyBindings builds its table and answers questions about keys. Construction takes the
 * defaults, lays the rows of the user's key map over them, and adds keys for the loaded production
 * actions; save writes the table back, and isPressed and isHeld compare a binding with an
 * InputManager. Broken input must cost as little as possible: one bad row loses only itself, and
 * an unusable file gives the defaults. Tests with a file work in a temporary folder and restore
 * the shared production actions afterwards. The last test instead compares the core data with the
 * default keys.
 */
#include "systems/input/KeyBindings.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"
#include "SourceTree.h"
#include "data/character/CharacterDatabase.h"
#include "systems/input/DefaultKeyBindings.h"

using nlohmann::json;

namespace {

// The default of action 8. The name is what the user sees, while the code is the unshifted key, so
// '>' is stored as '.' with shift.
const KeyBinding moveUp{"Move Up", ">", '.', true};
const KeyBinding moveForward{"Move Forward", "w", 'w', false};

// A code of -1 stands for an action without a key.
ProductionAction productionAction(const std::string& id, const std::string& name, const std::string& key,
                                  int code)
{
    ProductionAction action;
    action.id = id;
    action.name = name;
    action.key = key;
    action.actionKey = code;
    return action;
}

// Key maps in a folder of their own, with the production actions of the test's own making.
class KeyBindingsTest : public testing::Test
{
  protected:
    // Start-up makes the user's data folder before anything can be saved there.
    KeyBindingsTest() { std::filesystem::create_directories("data"); }
    // CharacterDatabase is shared by the whole process, so actions made by one test would
    // otherwise show up in the next.
    ~KeyBindingsTest() override { characters.productionActions = savedActions; }

    void writeKeymap(const std::string& text) { writeTestFile(path, text); }

    // Being the first member, the folder exists before the constructor body makes "data" and
    // before any relative path is used, and it is the last to be destroyed.
    TempWorkFolder folder;
    const std::string path = "data/keymap.json";
    CharacterDatabase& characters = CharacterDatabase::instance();
    // Copied at construction, before a test can replace the list, and declared after the reference
    // it reads through.
    const std::vector<ProductionAction> savedActions = characters.productionActions;
};

// One row of a key map as text. The label defaults to a word no default binding uses, so a test
// can tell whether a label came from the file or from the program.
std::string element(int id, std::uint32_t code, const std::string& name, bool shift,
                    const std::string& label = "Anything")
{
    return json{{"gameplay_key", id},
                {"kvn_key", code},
                {"string_key", name},
                {"description", label},
                {"shift", shift}}
        .dump();
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

TEST_F(KeyBindingsTest, WithoutAFileEveryDefinedActionHasItsDefaultAndNothingIsWritten)
{
    KeyBindings keys(path);

    EXPECT_EQ(keys.bindings.size(), 67u);
    EXPECT_EQ(keys.bindings, keys.defaultBindings);
    EXPECT_EQ(keys.bindings.at(8), moveUp);
    EXPECT_EQ(keys.keyName(20), "R");
    EXPECT_EQ(keys.keyName(41), "1");
    EXPECT_EQ(keys.keyName(52), "=");
    EXPECT_EQ(keys.bindings.at(72), (KeyBinding{"Camera Mode", "F11", SDLK_F11, false}));
    // These ids have no default. They are absent from the table rather than present with an empty
    // key.
    for (GameplayKey unbound : {16, 24, 25, 27, 28, 29, 53})
        EXPECT_FALSE(keys.bindings.contains(unbound)) << unbound;
    // Asking for an id without a binding is an error of the caller and throws. It is not answered
    // with an empty name or with "not pressed".
    EXPECT_THROW(keys.keyName(16), std::out_of_range);
    Kelvane::InputManager input;
    EXPECT_THROW(keys.isPressed(16, input), std::out_of_range);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// One broken element, between two good ones, costs only itself; the file is left as it was.
TEST_F(KeyBindingsTest, MalformedElementIsSkippedWithOneLineNamingFileIndexAndKey)
{
    struct Case
    {
        std::string element;
        std::string named;
    };
    // Each row breaks one thing about action 8. The JSON library would turn true into the number 1
    // for a 32-bit code, so it has to be refused by its type. 4294967296 is one more than 32 bits
    // can hold and would be cut to 0. Where several keys are missing, the first one read is named.
    const Case cases[] = {
        {R"({"gameplay_key": 8, "kvn_key": 47, "string_key": "/", "description": "x", "shift": 1})", "shift"},
        {R"({"gameplay_key": 8, "kvn_key": "47", "string_key": "/", "description": "x", "shift": false})",
         "kvn_key"},
        {R"({"gameplay_key": 8, "kvn_key": true, "string_key": "/", "description": "x", "shift": false})",
         "kvn_key"},
        {R"({"gameplay_key": 8, "kvn_key": -47, "string_key": "/", "description": "x", "shift": false})",
         "kvn_key"},
        {R"({"gameplay_key": 8, "kvn_key": 4294967296, "string_key": "/", "description": "x", "shift": false})",
         "kvn_key"},
        {R"({"gameplay_key": "8", "kvn_key": 47, "string_key": "/", "description": "x", "shift": false})",
         "gameplay_key"},
        {R"({"gameplay_key": 8, "kvn_key": 47, "string_key": 47, "description": "x", "shift": false})",
         "string_key"},
        {R"({"gameplay_key": 8, "kvn_key": 47, "string_key": "/", "description": null, "shift": false})",
         "description"},
        {R"({"gameplay_key": 8, "kvn_key": 47, "string_key": "/", "description": "x"})", "shift"},
        {R"({"gameplay_key": 8})", "kvn_key"},
        {R"([8, 47, "/"])", "expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // The broken element stands at index 1, counted from 0, between an action the program
        // knows and one it does not. Both neighbours must load, which shows that reading goes on
        // after the error.
        const std::string text = "[" + element(1, SDLK_UP, "Up", false) + ",\n" + c.element + ",\n" +
                                 element(99, 'k', "k", true) + "]";
        writeKeymap(text);
        LogCapture log;

        KeyBindings keys(path);

        // The key comes from the file, but the label is the program's "Move Forward" instead of
        // the "Anything" written there. Action 99 has no label in the program, so it keeps the one
        // from the file.
        EXPECT_EQ(keys.bindings.at(1), (KeyBinding{"Move Forward", "Up", SDLK_UP, false}));
        EXPECT_EQ(keys.bindings.at(99), (KeyBinding{"Anything", "k", 'k', true}));
        EXPECT_EQ(keys.bindings.at(8), moveUp);
        EXPECT_EQ(occurrences(log.text(), "[error]"), 1u) << log.text();
        EXPECT_NE(log.text().find("keymap.json, element 1: " + c.named), std::string::npos) << log.text();
        EXPECT_EQ(readTestFile(path), text);
    }
}

TEST_F(KeyBindingsTest, AFileWithoutUsableTopLevelGivesTheDefaults)
{
    struct Case
    {
        std::string text;
        std::string logged;
    };
    // The first text is valid JSON but a bare object, the second lacks its closing bracket, and
    // the third is empty. The good binding inside the first two is not rescued, because nothing is
    // read without a complete array.
    const Case cases[] = {
        {element(1, SDLK_UP, "Up", false), "expected an array of bindings"},
        {"[" + element(1, SDLK_UP, "Up", false), "Unable to load file data/keymap.json"},
        {"", "Unable to load file data/keymap.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeKeymap(c.text);
        LogCapture log;

        KeyBindings keys(path);

        EXPECT_EQ(keys.bindings, keys.defaultBindings);
        EXPECT_EQ(occurrences(log.text(), "[error]"), 1u) << log.text();
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        // Loading never rewrites the file, so users can still mend their text by hand.
        EXPECT_EQ(readTestFile(path), c.text);
    }
}

TEST_F(KeyBindingsTest, AHostileKeymapNeverStopsTheStartAndIsKeptUntilTheKeysAreSaved)
{
    // Nesting this deep could exhaust the stack of a reader that calls itself for each level.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case
    {
        const char* row;
        std::function<void()> make;
        const char* logged;
        // Whether the Up binding of the file survives beside the broken part.
        bool upRead;
        // Whether a copy with the ending ".unreadable" appears. Among these cases only text that
        // cannot be parsed gets one.
        bool keptAside;
    };
    // Opening a pipe for reading waits for a writer, so the kind of file has to be known before it
    // is opened, or the start would hang. The link leads to a good key map, so following it would
    // show up as an Up binding that should not be there.
    const Case cases[] = {
        {"an element nested 100,000 deep",
         [&] { writeKeymap("[" + element(1, SDLK_UP, "Up", false) + ", " + deep + "]"); },
         "the value of key /1/0/0", true, false},
        {"a named pipe", [&] { ::mkfifo(path.c_str(), 0600); }, "not a file", false, false},
        {"a link out of the folder",
         [&] {
             // The target is given as an absolute path because a relative one would be looked up
             // from the link's own folder, "data".
             writeTestFile("elsewhere.json", "[" + element(1, SDLK_UP, "Up", false) + "]");
             std::filesystem::create_symlink(std::filesystem::absolute("elsewhere.json"), path);
         },
         "a symbolic link, not followed", false, false},
        {"text that is no JSON", [&] { writeKeymap("[{\"gameplay_key\": 1,"); }, "Unable to load file", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Each case makes its own object at the path, and neither a pipe nor a link can be made
        // where something already exists. Removing a link leaves its target alone.
        std::filesystem::remove(path);
        std::filesystem::remove(path + ".unreadable");
        c.make();
        LogCapture log;

        KeyBindings keys(path);

        // The message is cut short because the log might repeat the deeply nested text.
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text().substr(0, 300);
        // The default of action 1 is 'w', so the Up code can only have come from the file.
        EXPECT_EQ(keys.bindings.at(1).keyCode == SDLK_UP, c.upRead);
        EXPECT_EQ(keys.bindings.size(), keys.defaultBindings.size());
        EXPECT_EQ(std::filesystem::exists(path + ".unreadable"), c.keptAside);
    }
    // The target of the link was neither changed nor replaced.
    EXPECT_EQ(readTestFile("elsewhere.json"), "[" + element(1, SDLK_UP, "Up", false) + "]");
}

// The user's keys and ids the program does not know survive a save; labels are the program's own.
TEST_F(KeyBindingsTest, SavedKeymapLoadsBackToTheSameBindingsAndBytes)
{
    // Action 2 appears twice and the later row wins, so it ends on Down. "Walk" is dropped for the
    // program's own label.
    writeKeymap("[" + element(1, SDLK_UP, "Up", false, "Walk") + "," + element(2, 'x', "x", false) + "," +
                element(2, SDLK_DOWN, "Down", false) + "," + element(99, 'k', "K", true) + "]");
    KeyBindings first(path);
    ASSERT_EQ(first.bindings.at(1), (KeyBinding{"Move Forward", "Up", SDLK_UP, false}));
    ASSERT_EQ(first.bindings.at(2), (KeyBinding{"Move Backward", "Down", SDLK_DOWN, false}));
    ASSERT_EQ(first.bindings.at(99), (KeyBinding{"Anything", "K", 'k', true}));

    ASSERT_TRUE(first.save());
    const std::string saved = readTestFile(path);
    const json document = json::parse(saved);
    ASSERT_TRUE(document.is_array());
    // The 67 defaults and the unknown action 99, which must not be lost when the user saves.
    EXPECT_EQ(document.size(), 68u);
    EXPECT_EQ(document.front(), (json{{"description", "Move Forward"},
                                      {"gameplay_key", 1},
                                      {"kvn_key", SDLK_UP},
                                      {"shift", false},
                                      {"string_key", "Up"}}));
    EXPECT_EQ(document.back()["gameplay_key"], 99);
    // Rows are in order of id and indented by four spaces a level. The names inside a row are in
    // alphabetical order, as the JSON library sorts them.
    EXPECT_NE(saved.find("{\n        \"description\": \"Move Forward\",\n        \"gameplay_key\": 1,"),
              std::string::npos);
    EXPECT_EQ(saved.back(), '\n');

    KeyBindings second(path);
    EXPECT_EQ(second.bindings, first.bindings);
    ASSERT_TRUE(second.save());
    // Saving what was just loaded gives the same bytes, so repeated saves do not make the file
    // drift.
    EXPECT_EQ(readTestFile(path), saved);
}

TEST_F(KeyBindingsTest, FailedSaveKeepsTheOldFileAndSaysSo)
{
    const std::string old = "[" + element(1, SDLK_UP, "Up", false) + "]";
    writeKeymap(old);
    KeyBindings keys(path);
    // Not text JSON can hold.
    keys.bindings.at(2).keyName = "\xff";
    LogCapture log;

    // The JSON library throws on bytes that are not UTF-8. The save has to turn that into a false
    // result and a log line, and the old keys must still be on disk.
    EXPECT_FALSE(keys.save());

    EXPECT_EQ(readTestFile(path), old);
    EXPECT_NE(log.text().find("Unable to write file data/keymap.json, reason: "), std::string::npos);
}

TEST_F(KeyBindingsTest, ResetTakesTheDefaultsWithoutTouchingTheFile)
{
    const std::string text =
        "[" + element(1, SDLK_UP, "Up", false) + "," + element(99, 'k', "k", false) + "]";
    writeKeymap(text);
    KeyBindings keys(path);

    // The unknown action 99 goes as well, since the whole table equals the defaults afterwards.
    keys.resetToDefaults();

    EXPECT_EQ(keys.bindings, keys.defaultBindings);
    EXPECT_EQ(readTestFile(path), text);
    // A new object still reads Up, so a reset lasts only if it is followed by a save.
    EXPECT_EQ(KeyBindings(path).bindings.at(1).keyName, "Up");
}

TEST_F(KeyBindingsTest, ProductionKeysFollowTheActionsNowLoaded)
{
    // The first action with an id keeps it, so the second "chop" on 'v' is ignored. "sing" has no
    // key and gets no entry.
    characters.productionActions = {productionAction("chop", "Chop", "c", 'c'),
                                    productionAction("sing", "Sing", "", -1),
                                    productionAction("chop", "Chop twice", "v", 'v')};
    KeyBindings keys(path);
    EXPECT_EQ(keys.productionBindings,
              (std::map<std::string, KeyBinding>{{"chop", KeyBinding{"Chop", "c", 'c', false}}}));

    // Another mod list: the old action's key goes with it.
    characters.productionActions = {productionAction("fish", "Fish", "f", 'f')};
    // The production table is built anew from the list as it is now, not added to.
    keys.installDefaults();
    EXPECT_EQ(keys.productionBindings,
              (std::map<std::string, KeyBinding>{{"fish", KeyBinding{"Fish", "f", 'f', false}}}));

    ASSERT_TRUE(keys.save());
    // Production keys belong to the loaded actions and are not part of the user's file, so a stale
    // one cannot come back from it.
    EXPECT_EQ(readTestFile(path).find("Fish"), std::string::npos);
}

// Through the real input manager: presses within one frame, the keep flag, marks, the keyboard
// captured by a text box, and shift, including the defaults that are shifted symbols.
TEST_F(KeyBindingsTest, PressedAndHeldFollowTheKeyTheMarksAndTheCapture)
{
    constexpr std::uint32_t none = 0;
    struct Case
    {
        const char* what;
        bool shift;
        std::uint32_t key;
        bool captured;
        GameplayKey marked;
        GameplayKey asked;
        bool keep;
        bool held;
        // The expected answers of successive isPressed calls within one frame. Without keep the
        // first call uses up the press or the mark, hence true and then false.
        std::vector<bool> pressed;
    };
    // The two questions treat an extra shift differently: with shift down, 'w' still counts as
    // held for action 1 but not as pressed. Action 73 is an exception and accepts '=' with shift.
    // A mark answers isPressed even while the keyboard is captured, but it never makes a key held.
    const Case cases[] = {
        {"a press is seen once", false, 'w', false, 0, 1, false, true, {true, false}},
        {"kept, it is seen again", false, 'w', false, 0, 1, true, true, {true, true}},
        {"a mark counts once", false, none, false, 10, 10, false, false, {true, false}},
        {"a kept mark stays", false, none, false, 10, 10, true, false, {true, true}},
        {"captured keys are not seen", false, 'w', true, 0, 1, false, false, {false}},
        {"marks are, even then", false, none, true, 10, 10, false, false, {true, false}},
        {"shift asked, not held", false, 'r', false, 0, 20, false, false, {false}},
        {"shift asked and held", true, 'r', false, 0, 20, false, true, {true, false}},
        {"no shift asked, held", true, 'r', false, 0, 18, false, true, {false}},
        {"held with shift also", true, 'w', false, 0, 1, false, true, {false}},
        {"move up is '.' with shift", true, '.', false, 0, 8, false, true, {true, false}},
        {"move up wants the shift", false, '.', false, 0, 8, false, false, {false}},
        {"move down is ',' with shift", true, ',', false, 0, 9, false, true, {true, false}},
        {"z-level up with or without", true, '=', false, 0, 73, false, true, {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyBindings keys(path);
        Kelvane::InputManager input;
        // The new frame makes shift a key that is held down rather than one pressed just now, as
        // when a user holds it before the other key.
        if (c.shift) {
            input.pressKey(SDLK_LSHIFT);
            input.beginFrame();
        }
        if (c.key != none)
            input.pressKey(c.key);
        input.keyboardCaptured = c.captured;
        if (c.marked != 0)
            keys.markAction(c.marked);

        // Asked before isPressed on purpose: it must not use up the press that the first query
        // below still expects.
        EXPECT_EQ(keys.isHeld(c.asked, input), c.held);
        for (std::size_t i = 0; i < c.pressed.size(); ++i)
            EXPECT_EQ(keys.isPressed(c.asked, input, c.keep), c.pressed[i]) << "query " << i;
    }
}

TEST_F(KeyBindingsTest, ClearedMarksAreGone)
{
    KeyBindings keys(path);
    Kelvane::InputManager input;
    // Two marks, so that clearing is seen to remove all of them and not just the latest.
    keys.markAction(21);
    keys.markAction(22);
    keys.clearMarks();
    EXPECT_FALSE(keys.isPressed(21, input));
    EXPECT_FALSE(keys.isPressed(22, input));
}

// A production key that play on the map also reads either is lost to it or takes over: a walking
// key is read as held, so each step also starts choosing a producer, and that choice then keeps the
// walking keys from moving the player until the key is pressed again.
TEST(CoreProductionKeys, LeaveTheKeysOfPlayOnTheMapFree)
{
    std::ifstream in(sourceRoot() / "data" / "mods" / "core_2" / "character.json");
    ASSERT_TRUE(in);
    const json character = json::parse(in);
    // Read only over a chosen item of the inventory, where the production keys act on the item.
    const std::set<GameplayKey> itemScreenKeys = {26, 30, 31, 32, 34, 36, 37, 54, 71};
    // With an empty list the loop below would check nothing and still pass.
    ASSERT_FALSE(character.at("production_actions").empty());
    for (const json& action : character.at("production_actions")) {
        const auto code = action.at("askey").get<std::uint32_t>();
        for (const auto& [id, binding] : defaultKeyTable()) {
            // Production keys are bound without shift, so a binding that needs shift can share the
            // same key code.
            if (itemScreenKeys.contains(id) || binding.shift)
                continue;
            EXPECT_NE(code, binding.keyCode) << action.at("name").get<std::string>() << " takes the key of "
                                             << binding.label;
        }
    }
}
